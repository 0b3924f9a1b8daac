#ifndef ASHVALE_MAP_CACHEDTERRAIN_H
#define ASHVALE_MAP_CACHEDTERRAIN_H

#include <cstdint>

#include "engine/base/KTNode.h"
#include "engine/base/kmMat4.h"

namespace kite {
class KTRenderTexture;
}

namespace ashvale {

// The map's ground: the batches of the level's terrain layers, which never change during a match.
// Hundreds of overlapping blended tiles cost a software renderer most of a frame, so while the
// camera stands still the picture is drawn once into a texture the size of the viewport and each
// frame copies that texture to the screen in one quad. The texture covers the whole ground (or,
// on a map too large for one, the viewport with a margin around it), so a camera that scrolls by
// whole pixels copies the part it shows from the same texture, texel for pixel. A frame whose
// view differs otherwise (a zoom, a move by part of a pixel, the frame a move starts in) draws the
// tiles directly; the first frame that repeats the last one's view fills the texture again if
// the picture it holds does not serve that view.
//
// The texture holds the ground with premultiplied alpha over transparent black and is laid over
// whatever the target holds with the same blending the tiles use, so the picture is the one the
// tiles themselves would draw. Where the ground is the first thing drawn on a screen cleared to
// an opaque colour (the match, see setOverClearedScreen) the texture holds the ground over that
// colour instead and replaces the pixels without blending: the pixels the tiles would draw (a
// channel may round a step or two apart, as with the blended copy), for much less than a blended
// copy costs a software renderer.
class CachedTerrain : public kite::KTNode {
public:
    CachedTerrain();
    ~CachedTerrain() override;

    static CachedTerrain* create();

    // With caching off every frame draws the tiles directly.
    void setCaching(bool value);
    bool isCaching() const { return caching; }
    // Whether the ground is the first thing drawn on its target after the clear (the game scene
    // draws its map first and is shown alone): the copy then replaces the cleared pixels instead
    // of blending over them. Without an opaque clear colour it blends all the same.
    void setOverClearedScreen(bool value);
    bool isOverClearedScreen() const { return overClearedScreen; }
    // Call after adding, removing or changing pieces: the next still frame draws them again.
    void invalidate() { cacheValid = false; }
    // Whether the last frame was copied from the texture rather than drawn tile by tile.
    bool wasLastFrameCached() const { return lastFrameCached; }

    void visit() override;

private:
    struct View {
        kmMat4 modelView;
        kmMat4 projection;
        int32_t viewport[4];
        // A drawing into a render texture is another view than the screen's.
        int32_t framebuffer;
        bool operator==(const View& other) const;
        // Whether `other` is this view moved on screen only, by whole pixels: then `shift` holds
        // how far in pixels (right and up).
        bool isShiftedBy(const View& other, int32_t shift[2]) const;
    };

    void drawPieces();
    // The part of the viewport's pixels (left, bottom, width, height; it may reach past the
    // viewport) the texture is to hold for `view`: the ground's extent with the viewport, or the
    // viewport with a margin when that would be too large.
    void chooseRegion(const View& view, int32_t region[4]);
    // A texture of the given size in pixels, made anew when the size changes; false when none can
    // be made for it (the tiles are then drawn directly).
    bool prepareTexture(int32_t width, int32_t height);
    // Draws the pieces into the texture over `background` (premultiplied).
    void fillTexture(const View& view, const float background[4]);
    // Copies the texture with its picture moved by `shift` pixels from where it was filled.
    void drawTexture(bool replace, const int32_t shift[2]);
    // Whether the texture, moved by `shift` pixels, covers the whole viewport.
    bool coversViewport(const int32_t shift[2]) const;

    kite::KTRenderTexture* texture;
    View lastView;
    // The view the texture was filled for and the viewport's pixels it holds (see chooseRegion).
    View filledView;
    int32_t filledRegion[4] = {0, 0, 0, 0};
    // Whether the region holds all of the ground.
    bool filledWholeGround = false;
    // What the texture's ground was drawn over.
    float filledOver[4];
    bool haveLastView;
    // Whether this frame's view is the last frame's.
    bool frameWasStill = false;
    // Whether the last frame's view had moved from the one before.
    bool lastFrameMoved = false;
    // Whether this frame continues a move (its view and the last one's both moved).
    bool frameContinuesMove = false;
    bool cacheValid;
    bool caching;
    bool overClearedScreen;
    bool lastFrameCached;
};

} // namespace ashvale

#endif
