/*
 * Keeps an on/off picture in step with clicks: a press previews the other state, losing focus
 * without a click puts the current one back, and a click flips the state and shows it.
 */
#include "game/ui/SpriteFrameToggleComponent.h"

namespace ashvale {

SpriteFrameToggleComponent* SpriteFrameToggleComponent::createFromSpriteFrameName(MenuButton* button, int priority,
                                                                                  const char* defaultFrame,
                                                                                  const char* hooverFrame,
                                                                                  const char* selectedFrame)
{
    auto* component = new SpriteFrameToggleComponent(priority);
    component->initFromSpriteFrameName(button, defaultFrame, hooverFrame, selectedFrame);
    return component;
}

void SpriteFrameToggleComponent::onFocusGained()
{
    // A reset still pending would put the default frame back over the preview.
    cancelReset();
    show(isOn ? defaultFrame : hooverFrame);
}

void SpriteFrameToggleComponent::onFocusLost(bool clicked)
{
    // After a click the frame is left to onClicked.
    if (!clicked) {
        show(isOn ? hooverFrame : defaultFrame);
    }
}

void SpriteFrameToggleComponent::onClicked()
{
    isOn = !isOn;
    show(isOn ? hooverFrame : defaultFrame);
}

} // namespace ashvale
