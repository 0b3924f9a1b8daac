/*
 * Flips a sprite button on and off per click and lets only one member of a group stay on. A click
 * that switches a button on clicks the other active members off, while toggle() leaves the group
 * alone. The group's list holds plain pointers, so joining, leaving and destruction must keep it
 * up to date.
 */
#include "game/ui/MenuButtonToggleSprite.h"

#include <algorithm>

#include "game/ui/SpriteFrameToggleComponent.h"

namespace ashvale {

MenuButtonToggleSprite::~MenuButtonToggleSprite()
{
    // A group outliving a member must not click it later.
    if (group != nullptr) {
        auto& members = group->members;
        members.erase(std::remove(members.begin(), members.end(), this), members.end());
    }
}

bool MenuButtonToggleSprite::initWithFrame(const char* defaultFrame, const char* hooverFrame,
                                           const char* selectedFrame, kite::KTObject* callbackTarget,
                                           SEL_MenuButton callback)
{
    target = callbackTarget;
    clickCallback = callback;
    addButtonComponent(
        SpriteFrameToggleComponent::createFromSpriteFrameName(this, 0, defaultFrame, hooverFrame, selectedFrame));
    setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    return true;
}

void MenuButtonToggleSprite::onClicked()
{
    // Flipped before the loop, so a member clicked off below finds itself inactive and doesn't
    // click the group in turn.
    active = !active;
    if (active && group != nullptr) {
        // A copy, because those clicks may change the group's list during the loop.
        const std::vector<MenuButtonToggleSprite*> others = group->members;
        for (MenuButtonToggleSprite* other : others) {
            if (other != this && other->isActive()) {
                other->onClicked();
            }
        }
    }
    MenuButton::onClicked();
}

void MenuButtonToggleSprite::toggle(bool value)
{
    // The components flip rather than take a value, so a repeated state must not reach them.
    if (value == active) {
        return;
    }
    active = value;
    for (ButtonComponent* component : buttonComponents) {
        component->onClicked();
    }
}

void MenuButtonToggleSprite::addToGroup(MenuButtonToggleSpriteGroup* newGroup)
{
    if (newGroup == group) {
        return;
    }
    if (group != nullptr) {
        auto& members = group->members;
        members.erase(std::remove(members.begin(), members.end(), this), members.end());
    }
    group = newGroup;
    if (group != nullptr) {
        group->members.push_back(this);
    }
}

} // namespace ashvale
