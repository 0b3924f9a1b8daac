/*
 * Builds the slides and fades of the menu screens as action sequences that run on the nodes passed
 * in.
 */
#include "game/ui/MenuScreen.h"

#include <utility>

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/render/KTSprite.h"
#include "game/core/LambdaAction.h"
#include "game/ui/SceneHelpers.h"

namespace ashvale {

void MenuScreen::moveAfter(kite::KTNode* node, float delay, float time, kite::KTPoint to, std::function<void()> then)
{
    if (node == nullptr) {
        return;
    }
    // An empty function gets a sequence without the closing step, so nothing tries to call it.
    if (then) {
        node->runAction(kite::KTSequence::create(kite::KTDelayTime::create(delay), kite::KTMoveTo::create(time, to),
                                                 ostrevia::LambdaAction::create(std::move(then)), nullptr));
    } else {
        node->runAction(
            kite::KTSequence::create(kite::KTDelayTime::create(delay), kite::KTMoveTo::create(time, to), nullptr));
    }
}

void MenuScreen::fadeArrow(kite::KTSprite* arrow, int32_t& state, uint8_t opacity, int32_t newState, float time)
{
    // This also drops the closing step of a fade still running, which would set `state` to 0
    // during the new one.
    arrow->stopAllActions();
    // The closing step holds `state` by reference, so the caller's variable must outlive the fade.
    arrow->runAction(kite::KTSequence::create(kite::KTFadeTo::create(time, opacity),
                                              ostrevia::LambdaAction::create([&state] { state = 0; }), nullptr));
    state = newState;
}

EdgeShade MenuScreen::addCornerGradients(kite::KTNode* parent, int z)
{
    return EdgeShade::add(parent, winSize(), z);
}

} // namespace ashvale
