#ifndef ASHVALE_UI_EDGESHADE_H
#define ASHVALE_UI_EDGESHADE_H

#include "engine/base/KTGeometry.h"

namespace kite {
class KTLayerGradient;
class KTNode;
}

namespace ashvale {

class BackdropCache;

// The menus' darkening of the screen's top and bottom: each edge is darkened by 70 % and the shade
// fades linearly to nothing at the middle. Two bands of vertex colours, one per half, draw it: with
// no texture to sample, a software renderer fills the screen for them at a fraction of the cost
// of stretched gradient images. The bands only darken what lies below (black, blended by the
// destination's colour) and keep its alpha; they stay black (a colour given to them would
// brighten what lies below).
struct EdgeShade {
    static constexpr float kEdgeDarkening = 0.7f;

    kite::KTLayerGradient* top = nullptr;
    kite::KTLayerGradient* bottom = nullptr;

    // Adds the bands over `size` (from the parent's origin) at depth `z`; both stay null when a
    // band cannot be made.
    static EdgeShade add(kite::KTNode* parent, const kite::KTSize& size, int z);

    // The same picture without the bands' fill of the screen each frame: the bands are drawn
    // once into `backdrop`'s picture over its layers, and the sprites `scene` draws after the
    // backdrop (from depth `fromZ`, the backdrop's) up to depth `toZ` darken themselves by the
    // same shade at their corners. What `scene` adds at `toZ` from now on lies above the shade,
    // as over the bands. Falls back to `add(scene, size, toZ)` without a backdrop.
    static EdgeShade addUnderSprites(BackdropCache* backdrop, kite::KTNode* scene, const kite::KTSize& size,
                                     int fromZ, int toZ);
};

} // namespace ashvale

#endif
