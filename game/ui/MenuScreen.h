#ifndef ASHVALE_UI_MENUSCREEN_H
#define ASHVALE_UI_MENUSCREEN_H

#include <cstdint>
#include <functional>

#include "engine/base/KTGeometry.h"
#include "game/ui/EdgeShade.h"

namespace kite {
class KTNode;
class KTSprite;
} // namespace kite

namespace ashvale {

// What the menu screens with a header share (the level selections and the shop): the header's
// height and how far it hides above the window, the darkening of the edges, the slides of the
// header and buttons and the fades of the paging arrows.
struct MenuScreen {
    static constexpr float kHeaderHeight = 62.0f;
    static constexpr float kHeaderOverhang = 20.0f;

    // The menu screens' darkening of the top and bottom edges over the whole window; its bands.
    static EdgeShade addCornerGradients(kite::KTNode* parent, int z);
    // After `delay`, a move of `time` seconds to `to`, then `then` when given.
    static void moveAfter(kite::KTNode* node, float delay, float time, kite::KTPoint to,
                          std::function<void()> then = nullptr);
    // A paging arrow fades to `opacity` over `time`; `state` holds `newState` until the fade ends.
    static void fadeArrow(kite::KTSprite* arrow, int32_t& state, uint8_t opacity, int32_t newState, float time);
};

} // namespace ashvale

#endif
