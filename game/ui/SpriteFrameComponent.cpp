/*
 * Creates the swapping sprite and fits it to a button, sizing the button from the sprite if it has
 * no size yet. The frame changes themselves come from the base class.
 */
#include "game/ui/SpriteFrameComponent.h"

#include "engine/render/KTSprite.h"
#include "game/ui/MenuButton.h"

namespace ashvale {

SpriteFrameComponent* SpriteFrameComponent::createFromSpriteFrameName(MenuButton* button, int priority,
                                                                      const char* defaultFrame,
                                                                      const char* hooverFrame,
                                                                      const char* selectedFrame)
{
    auto* component = new SpriteFrameComponent(priority);
    component->initFromSpriteFrameName(button, defaultFrame, hooverFrame, selectedFrame);
    return component;
}

void SpriteFrameComponent::initFromSpriteFrameName(MenuButton* owner, const char* defaultName,
                                                   const char* hooverName, const char* selectedName)
{
    // A plain pointer without a retain: the component does not keep its button alive.
    button = owner;
    // Has to come first, because it creates the sprite that is measured and placed below.
    initFrames(defaultName, hooverName, selectedName);
    const kite::KTSize& size = button->getContentSize();
    // Only a button with both sides at zero takes the sprite's size. A 64 by 32 sprite makes it 64
    // by 32 and is then placed at (32, 16).
    if (size.width == 0.0f && size.height == 0.0f) {
        button->setContentSize(sprite->getContentSize());
    }
    const kite::KTSize& buttonSize = button->getContentSize();
    sprite->setPosition(kite::KTPoint(buttonSize.width / 2, buttonSize.height / 2));
    button->addChild(sprite);
}

} // namespace ashvale
