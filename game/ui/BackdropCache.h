#ifndef ASHVALE_UI_BACKDROPCACHE_H
#define ASHVALE_UI_BACKDROPCACHE_H

#include "engine/base/KTNode.h"

namespace kite {
class KTRenderTexture;
}

namespace ashvale {

// Holds the still layers of a backdrop that covers the screen (its first layer is opaque) and draws
// them once into a texture the size of the screen; each frame shows that texture alone, without
// blending. A software renderer then fills the screen once instead of
// once per layer. The layers are drawn again while one of them (or one of theirs) runs an action,
// in the frame after the last action ends, when a layer comes or goes, and when the surface
// changes its size. Content that changes by other means calls `invalidate`.
class BackdropCache : public kite::KTNode {
public:
    static BackdropCache* create(const kite::KTSize& size);
    ~BackdropCache() override;

    bool initWithSize(const kite::KTSize& size);
    void visit() override;

    void invalidate() { dirty = true; }
    // Frames in which the layers were drawn into the texture, for tests and measurements.
    unsigned int getRedrawCount() const { return redraws; }

private:
    bool needsRedraw();
    bool prepareTarget();
    void redraw();

    kite::KTRenderTexture* target = nullptr;
    kite::KTSize targetPixels;
    unsigned int drawnChildren = 0;
    unsigned int redraws = 0;
    bool dirty = true;
    bool wasMoving = false;
};

} // namespace ashvale

#endif
