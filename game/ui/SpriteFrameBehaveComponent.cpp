/*
 * Creates a frame-swapping component without attaching its sprite to a button, and puts the
 * default look back when the component is removed.
 */
#include "game/ui/SpriteFrameBehaveComponent.h"

namespace ashvale {

SpriteFrameBehaveComponent* SpriteFrameBehaveComponent::createFromSpriteFrameName(int priority,
                                                                                  const char* defaultFrame,
                                                                                  const char* hooverFrame,
                                                                                  const char* selectedFrame)
{
    // Returned without autorelease, so the new object's first reference passes to the caller.
    auto* component = new SpriteFrameBehaveComponent(priority);
    component->initFrames(defaultFrame, hooverFrame, selectedFrame);
    return component;
}

void SpriteFrameBehaveComponent::onRemoved()
{
    // Drops a pending reset, so it cannot fire later and overwrite a frame shown for the next
    // button.
    cancelReset();
    show(defaultFrame);
}

} // namespace ashvale
