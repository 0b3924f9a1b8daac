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
// frame copies that texture to the screen in one quad. A frame whose transform, projection or
// viewport differs from the last one draws the tiles directly (a scrolling camera pays nothing
// extra); the first frame that repeats the last one's view fills the texture again.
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
    };

    void drawPieces();
    // A texture of the viewport's size in pixels, made anew when the size changes; false when
    // none can be made for it (the tiles are then drawn directly).
    bool prepareTexture(int32_t width, int32_t height);
    // Draws the pieces into the texture over `background` (premultiplied).
    void fillTexture(const View& view, const float background[4]);
    void drawTexture(bool replace);

    kite::KTRenderTexture* texture;
    View lastView;
    // What the texture's ground was drawn over.
    float filledOver[4];
    bool haveLastView;
    // Whether this frame's view is the last frame's.
    bool frameWasStill = false;
    bool cacheValid;
    bool caching;
    bool overClearedScreen;
    bool lastFrameCached;
};

} // namespace ashvale

#endif
