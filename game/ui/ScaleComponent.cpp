/*
 * Animates a button's scale on press and release through one tagged action, whose presence tells
 * whether the current scale is the resting one.
 */
#include "game/ui/ScaleComponent.h"

#include "engine/actions/KTScaleTo.h"
#include "game/ui/MenuButton.h"

namespace ashvale {

namespace {
constexpr float kPressScale = 1.2f;
constexpr float kDuration = 0.1f;
}

void ScaleComponent::onFocusGained()
{
    // With a rest scale of 0.5, a press caught at 0.55 on the way back still aims for 0.6, not
    // 0.66.
    if (button->getActionByTag(ACTION_TAG) != nullptr) {
        button->stopActionByTag(ACTION_TAG);
    } else {
        restScaleX = button->getScaleX();
        restScaleY = button->getScaleY();
    }
    scaleTo(restScaleX * kPressScale, restScaleY * kPressScale);
}

void ScaleComponent::onFocusLost(bool)
{
    button->stopActionByTag(ACTION_TAG);
    scaleTo(restScaleX, restScaleY);
}

void ScaleComponent::scaleTo(float scaleX, float scaleY)
{
    kite::KTScaleTo* action = kite::KTScaleTo::create(kDuration, scaleX, scaleY);
    action->setTag(ACTION_TAG);
    button->runAction(action);
}

} // namespace ashvale
