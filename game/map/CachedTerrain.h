#ifndef ASHVALE_MAP_CACHEDTERRAIN_H
#define ASHVALE_MAP_CACHEDTERRAIN_H

#include <cstdint>
#include <vector>

#include "engine/base/KTNode.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/base/kmMat4.h"
#include "engine/render/KTPictureBlit.h"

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
// copy costs a software renderer. Such a copy that held its place since the frame before reaches
// the window by framebuffer blits of the parts the frame draws (see KTPictureBlit), which a software
// renderer makes as row copies.
//
// A translucent layer over the ground (the fog, see setOverlay) is drawn into a second picture with
// the ground while it stands still: a frame then copies ground and layer in one quad and the layer
// draws nothing. What the map draws between the two (the buildings under the fog, the range
// shapes, the tiles' markers) keeps its place: its draws are measured first (where they would
// land, see KTScreenDamage::beginMeasuring) and in those boxes, the holes, the ground alone is
// copied, the draws are made and the layer is drawn over them. Both pictures show what the ground
// and the layer drawn one after the other show, pixel for pixel, so a frame listed for its changes
// lists the same draws either way; the layer is baked only over the cleared screen (see
// setOverClearedScreen), whose copy replaces the pixels, and only on the screen.
class CachedTerrain : public kite::KTNode {
public:
    // A layer drawn after the ground among its siblings that may be drawn into its still picture.
    class Overlay {
    public:
        virtual ~Overlay() = default;
        virtual kite::KTNode* getOverlayNode() = 0;
        // Whether it shows what it showed in the frame before (nothing fades).
        virtual bool isOverlayStill() const = 0;
        // Changes whenever what it shows may change.
        virtual uint64_t getOverlayVersion() const = 0;
        // The boxes of window pixels it is still to be drawn in, the rest of it being in the
        // ground's picture; null: everywhere, as without the picture.
        virtual void setDrawnOnlyIn(const std::vector<kite::KTScreenBox>* boxes) = 0;
    };

    // At most this many holes: each costs a copy of the ground and the layer's draw in it.
    static constexpr int kMaxHoles = 8;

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
    // The layer to draw into the still picture (null for none); it must stay among this node's
    // siblings, drawn after it, while set.
    void setOverlay(Overlay* value);
    // Whether the last frame drawn on the screen copied the ground with the layer in it, and the
    // holes it left for what lies between them.
    bool wasLastFrameBaked() const { return lastFrameBaked; }
    const std::vector<kite::KTScreenBox>& getHoles() const { return holes; }
    // Times the picture with the layer was filled.
    unsigned getBakeCount() const { return bakeCount; }
    // Copies of a picture to the screen made by framebuffer blits instead of its quad.
    unsigned getBlitCount() const { return blitCount; }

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
    // Copies the ground with the overlay over it and the ground alone in the holes, measured
    // among the siblings drawn between the two under `parentView`; false when the overlay is not
    // to be baked now (nothing drawn then): while listing, and for a view moved (`shift`) from
    // the one the picture was filled for.
    bool drawBaked(const View& view, const kmMat4& parentView, const int32_t shift[2]);
    // Fills the picture with the layer: the ground's picture with the overlay drawn over it.
    bool bake(const View& view, const kmMat4& parentView);
    void measureHoles(const View& view, const kmMat4& parentView, int32_t overlayAt);
    // Whether the overlay may be drawn into the picture now: set, still, shown after this node,
    // over the cleared screen, on the screen.
    bool mayBake() const;
    // The overlay's place among the siblings, or -1 when it is not drawn after this node.
    int32_t overlayIndex() const;
    // Copies a picture of the viewport's pixels `region` (see chooseRegion), moved by `shift`.
    void copy(kite::KTRenderTexture* from, const int32_t region[4], bool replace, const int32_t shift[2]);
    // Copies `from`, which replaces the pixels under its quad `rect` (clip space, identity
    // matrices), to the screen by blits of the parts the frame draws; false (nothing copied) where
    // its quad is to be drawn (see KTPictureBlit::place).
    bool blit(kite::KTRenderTexture* from, const kite::KTRect& rect);

    kite::KTRenderTexture* texture;
    // The ground with the overlay over the viewport's pixels, filled from `texture`.
    kite::KTRenderTexture* baked = nullptr;
    Overlay* overlay = nullptr;
    bool bakedValid = false;
    Overlay* bakedFor = nullptr;
    uint64_t bakedVersion = 0;
    unsigned bakeCount = 0;
    bool lastFrameBaked = false;
    std::vector<kite::KTScreenBox> holes;
    // The ground's picture and the one with the layer reach the screen by blits while they and
    // their places hold: a software renderer copies their rows without shading each pixel.
    kite::KTPictureBlit groundBlit;
    kite::KTPictureBlit bakedBlit;
    std::vector<kite::KTScreenBox> blitParts;
    unsigned blitCount = 0;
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
