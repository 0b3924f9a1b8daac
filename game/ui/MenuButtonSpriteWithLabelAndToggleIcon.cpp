#include "game/ui/MenuButtonSpriteWithLabelAndToggleIcon.h"

#include <string>

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/text/KTLabelTTF.h"
#include "game/ui/ButtonFrames.h"

namespace ashvale {

namespace {

kite::KTSpriteFrame* retainedFrame(const std::string& name)
{
    kite::KTSpriteFrame* frame = ButtonFrames::frameByName(name.c_str());
    if (frame != nullptr) {
        frame->retain();
    }
    return frame;
}

} // namespace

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
    const std::string onName = iconOnFrame != nullptr ? iconOnFrame : "";
    const std::string offName = iconOffFrame != nullptr ? iconOffFrame : "";
    iconOn = retainedFrame(onName);
    iconOnPressed = retainedFrame(onName + "Pressed");
    iconOff = retainedFrame(offName);
    iconOffPressed = retainedFrame(offName + "Pressed");

    const float icon = frameWidth(iconOn);
    const float select = frameWidth(edgeSelectFrame);
    const float edgeWidth = frameWidth(edgeFrame);
    const float labelWidth = newLabel != nullptr ? newLabel->getContentSize().width : 0.0f;
    const float width = icon + labelWidth + 3 * select;
    const float height = frameHeight(bodyFrame);
    layoutFrames(width, height, width - 2 * select - (select - edgeWidth) / 2, 0.0f);

    label = newLabel;
    if (label != nullptr) {
        label->retain();
        label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        label->setPosition(kite::KTPoint((width - icon) / 2, height * 0.53f));
    }
    iconSprite = ButtonFrames::spriteWithFrame(iconFrameFor(false));
    iconSprite->retain();
    iconSprite->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    iconSprite->setPosition(kite::KTPoint(width - (select / 2 + (select - edgeWidth)), height / 2));

    addFrameSprites();
    if (label != nullptr) {
        addChild(label);
    }
    addChild(iconSprite);
    setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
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
    ButtonFrames::show(iconSprite, iconFrameFor(hasFocus));
}

void MenuButtonSpriteWithLabelAndToggleIcon::showPressedLook()
{
    showPressedFrames();
    ButtonFrames::show(iconSprite, iconFrameFor(true));
}

void MenuButtonSpriteWithLabelAndToggleIcon::resetSprites()
{
    showDefaultFrames();
    ButtonFrames::show(iconSprite, iconFrameFor(false));
}

} // namespace ashvale
