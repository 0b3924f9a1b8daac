#ifndef ASHVALE_UI_BACKDROPCACHE_H
#define ASHVALE_UI_BACKDROPCACHE_H

#include <cstdint>
#include <vector>

#include "engine/base/KTNode.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/render/KTPictureBlit.h"

namespace kite {
class KTLayerColor;
class KTRenderTexture;
class KTTexture2D;
class KTGLProgram;
}

namespace ashvale {

// Holds the still layers of a backdrop that covers the screen (its first layer is opaque) and draws
// them once into a texture the size of the screen; each frame shows that texture alone, without
// blending. A software renderer then fills the screen once instead of
// once per layer. The layers are drawn again while one of them (or one of theirs) runs an action,
// in the frame after the last action ends, when a layer comes or goes, and when the surface
// changes its size. Content that changes by other means calls `invalidate`.
//
// A light (`addLight`) is a layer of one colour over the whole backdrop whose only change is its
// opacity, such as a lightning flash over the sky. A layer's contribution is linear in its opacity,
// so the picture with the light at opacity a is the still picture blended towards the picture with
// the light at full opacity by a. Both are kept as textures: a flickering light costs one blended
// fill instead of drawing every layer again. Lights at once share colour and depth (their combined
// opacity is 1 - (1 - a1)(1 - a2)...), and they may take themselves away like any layer. The lit
// picture is blended only over the cells of a grid where it differs from the still one (a flash
// over the sky behind opaque hills changes the sky between and above them alone), one quad per
// rectangle of such cells: elsewhere the blend would leave the pixels as they are, and a frame
// drawn by its changes redraws only those cells while a light flickers. Where the pictures'
// texels lie on the window's pixels, the frame fills each pixel once instead: the still picture
// outside those cells, the two pictures mixed by the lights' opacity inside them.
//
// Where GL blits between framebuffers, the still picture reaches the screen by blits of the parts
// the frame draws from a copy of what its quad shows (kite::KTPictureBlit) rather than by the
// quad, once the picture and its place have held for a frame, at any scale of its texels to the
// window's pixels.
class BackdropCache : public kite::KTNode {
public:
    static BackdropCache* create(const kite::KTSize& size);
    ~BackdropCache() override;

    bool initWithSize(const kite::KTSize& size);
    void visit() override;

    void invalidate() { dirty = true; }
    void addLight(kite::KTLayerColor* light, int z);
    // Frames in which the layers were drawn into the texture, for tests and measurements.
    unsigned int getRedrawCount() const { return redraws; }
    // Frames in which the still picture reached the screen by blits, and whether it may (on by
    // default; off, it is drawn as a quad), for tests and measurements.
    unsigned int getBlitFrames() const { return blitFrames; }
    void setCopiesByBlit(bool value) { copiesByBlit = value; }
    // The lights' combined opacity, 0..255.
    int lightOpacity() const;
    // The box around where a light changes the picture, in the backdrop's points (empty when
    // nowhere), as last found when the lit picture was drawn.
    const kite::KTRect& getLitBox() const { return litBox; }
    // Where it changes it: rectangles of the texture's pixels (rows from the bottom) made of
    // whole cells of about kLitCell window pixels, not overlapping; with the cells next to a
    // changed texel as well, for a picture whose texels do not fall on the window's pixels.
    const std::vector<kite::KTScreenBox>& getLitRects() const { return litRects; }
    const std::vector<kite::KTScreenBox>& getLitRectsNear() const { return litRectsNear; }
    static constexpr int kLitCell = kite::KTScreenDamage::kCell;

private:
    bool needsRedraw();
    bool prepareTarget();
    void redraw();
    void drawLayers(kite::KTRenderTexture* into, kite::KTLayerColor* fullLight);
    void dropDepartedLights();
    bool isLight(const kite::KTNode* node) const;
    unsigned int layerCount() const;

    void showLit(int opacity);
    // Finds litRects and litBox by comparing the two pictures' pixels.
    void measureLitBox();
    // Blends a rectangle of the lit picture by drawing all of it under a scissor, for when its
    // quad cannot be queued.
    void drawLitRectAlone(const kite::KTScreenBox& rect);
    // Whether the lit picture's texels fall on the window's pixels one to one.
    bool texelsOnPixels();
    // Whether `picture`'s texels do, and then the window pixel of its first (`x`, `y`).
    bool texelsOnPixels(kite::KTRenderTexture* picture, int& x, int& y);
    static void rectsOfCells(const std::vector<uint8_t>& cells, int columns, int bands, int cell, int wide, int high,
                             std::vector<kite::KTScreenBox>& rects);
    // Copies the still picture onto the screen at the backdrop's place.
    void drawStill();
    // Copies the still picture (`texture`, its first texel at window pixel (`x`, `y`)) under
    // the frame's changed rectangles, cut to the clip, in one draw call; false when the frame is
    // not drawn by rectangles.
    bool drawStillInFrameRects(kite::KTTexture2D* texture, int x, int y);
    // Lays the boxes of window pixels of `picture`'s parts (a box of window pixels) that the
    // frame draws (its changed rectangles, or all of it), cut to the clip; with `areas`
    // (rectangles of texels, the first at window pixel (`x`, `y`)) only their parts inside them,
    // or outside them with `outside`.
    void layParts(const kite::KTScreenBox& picture, int x, int y, const std::vector<kite::KTScreenBox>* areas,
                  bool outside);
    // The box of window pixels of `texture`'s texels, the first at window pixel (`x`, `y`).
    static kite::KTScreenBox texelBox(kite::KTTexture2D* texture, int x, int y);
    // Draws the parts laid as two triangles each with `program`, `texture` (its first texel at
    // window pixel (`x`, `y`)) on the first unit.
    void drawParts(kite::KTGLProgram* program, kite::KTTexture2D* texture, int x, int y);
    // Whether draws now reach the screen: not a frame being listed or measured, nor a drawing
    // into a texture.
    static bool drawsOnScreen();
    // The still picture's quad in the backdrop's points (upside down, as a framebuffer's rows are).
    kite::KTRect stillRect() const;
    // Copies the still picture's parts laid to the screen by blits when its copy is placed, cut to
    // the scissor; false (nothing copied) otherwise.
    bool blitParts();
    // The still picture and, over the cells a light changes, the lit one mixed with it by the
    // light's opacity, each pixel filled once; false when the pictures' texels do not lie on the
    // window's pixels or the frame is being listed (the copy and the blend are then drawn
    // one after the other).
    bool drawStillLit(int opacity);
    bool prepareMixProgram();
    // Makes the lit picture and finds where it differs, when due; false without one.
    bool prepareLit();

    kite::KTRenderTexture* target = nullptr;
    // The picture with a light at full opacity; made when a light first shows.
    kite::KTRenderTexture* litTarget = nullptr;
    std::vector<kite::KTLayerColor*> lights;
    bool litDirty = true;
    kite::KTRect litBox;
    std::vector<kite::KTScreenBox> litRects;
    std::vector<kite::KTScreenBox> litRectsNear;
    kite::KTSize targetPixels;
    // The parts laid, in window pixels; their corners (x, y, s, t) as last drawn, kept for their
    // storage; and whether each picture is sampled nearest.
    std::vector<kite::KTScreenBox> partBoxes;
    std::vector<float> partVertices;
    bool stillNearest = false;
    bool litNearest = false;
    kite::KTGLProgram* mixProgram = nullptr;
    int mixAmount = -1;
    unsigned int drawnChildren = 0;
    unsigned int redraws = 0;
    // The still picture's copy that blits read.
    kite::KTPictureBlit stillBlit;
    bool copiesByBlit = true;
    unsigned int blitFrames = 0;
    bool dirty = true;
    bool wasMoving = false;
};

} // namespace ashvale

#endif
