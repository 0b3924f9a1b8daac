/*
 * Shows an on or off icon at the right of a labelled stretched frame. Four icon frames are loaded
 * up front, and iconFrameFor picks one from the active flag and a pressed argument. setActive,
 * showPressedLook and resetSprites all go through it, so the state and the pressed look can change
 * independently. The init creates the icon sprite that they switch.
 */
#include "game/ui/MenuButtonSpriteWithLabelAndToggleIcon.h"

#include <string>

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/text/KTLabelTTF.h"
#include "game/ui/ButtonFrames.h"

namespace ashvale {

MenuButtonSpriteWithLabelAndToggleIcon::~MenuButtonSpriteWithLabelAndToggleIcon()
{
    kite::KTObject* held[] = {label, iconSprite, iconOn, iconOnPressed, iconOff, iconOffPressed};
    for (kite::KTObject* object : held) {
        if (object != nullptr) {
            object->release();
        }
    }
}

bool MenuButtonSpriteWithLabelAndToggleIcon::initWithFrameAndLabelAndToggleIcon(
    const char* edge, const char* bodyName, const char* edgeSelect, const char* bodySelect, const char* edgePressed,
    const char* bodyPressed, kite::KTLabelTTF* newLabel, const char* iconOnFrame, const char* iconOffFrame,
    kite::KTObject* callbackTarget, SEL_MenuButton callback)
{
    target = callbackTarget;
    clickCallback = callback;
    initFrames(edge, bodyName, edgeSelect, bodySelect, edgePressed, bodyPressed);
    // A null name becomes an empty string here, so that adding "Pressed" to it is well defined.
    const std::string onName = iconOnFrame != nullptr ? iconOnFrame : "";
    const std::string offName = iconOffFrame != nullptr ? iconOffFrame : "";
    iconOn = ButtonFrames::retainedFrameByName(onName.c_str());
    iconOnPressed = ButtonFrames::retainedFrameByName((onName + "Pressed").c_str());
    iconOff = ButtonFrames::retainedFrameByName(offName.c_str());
    iconOffPressed = ButtonFrames::retainedFrameByName((offName + "Pressed").c_str());

    // Only the on icon is measured, so switching the state does not move the label or resize the
    // button.
    const float icon = frameWidth(iconOn);
    const float width = layoutBesideIcon(icon, newLabel != nullptr ? newLabel->getContentSize().width : 0.0f, 0.0f);
    // active starts as true, so a new button shows the on icon.
    iconSprite = ButtonFrames::spriteWithFrame(iconFrameFor(false));
    iconSprite->retain();
    iconSprite->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    iconSprite->setPosition(kite::KTPoint(width - iconInset(), getContentSize().height / 2));
    label = newLabel;
    if (label != nullptr) {
        label->retain();
    }
    addWithLabel(label, (width - icon) / 2, iconSprite);
    return true;
}

kite::KTSpriteFrame* MenuButtonSpriteWithLabelAndToggleIcon::iconFrameFor(bool pressed) const
{
    if (active) {
        return pressed ? iconOnPressed : iconOn;
    }
    return pressed ? iconOffPressed : iconOff;
}

void MenuButtonSpriteWithLabelAndToggleIcon::setActive(bool value)
{
    active = value;
    // Focus stands for pressed here, so a state change while the button has the focus keeps the
    // pressed variant of the icon.
    ButtonFrames::show(iconSprite, iconFrameFor(hasFocus));
}

void MenuButtonSpriteWithLabelAndToggleIcon::showPressedLook()
{
    showPressedFrames();
    ButtonFrames::show(iconSprite, iconFrameFor(true));
}

// After a click the base class calls this once its own click handling is done, so a state set
// during that handling is the one drawn.
void MenuButtonSpriteWithLabelAndToggleIcon::resetSprites()
{
    showDefaultFrames();
    ButtonFrames::show(iconSprite, iconFrameFor(false));
}

} // namespace ashvale
