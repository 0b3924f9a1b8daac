/*
 * Lays a label and an icon side by side on a stretched frame and switches the icon's frame
 * together with the frame sprites. The init loads the frames, derives the width from them and the
 * label, then places the icon at one end and the label in the remaining space. Afterwards the
 * base's focus, click and highlight handlers lead to showPressedLook and resetSprites. The label,
 * the icon sprite and its frames are held by references that the destructor releases.
 */
#include "game/ui/MenuButtonSpriteWithLabelAndIcon.h"

#include <string>

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/text/KTLabelTTF.h"
#include "game/ui/ButtonFrames.h"

namespace ashvale {

MenuButtonSpriteWithLabelAndIcon::~MenuButtonSpriteWithLabelAndIcon()
{
    kite::KTObject* held[] = {label, iconSprite, iconFrame, iconPressedFrame};
    for (kite::KTObject* object : held) {
        if (object != nullptr) {
            object->release();
        }
    }
}

bool MenuButtonSpriteWithLabelAndIcon::initWithFrameAndLabelAndIcon(
    const char* edge, const char* bodyName, const char* edgeSelect, const char* bodySelect, const char* edgePressed,
    const char* bodyPressed, kite::KTLabelTTF* newLabel, const char* iconName, IconAlignment iconAlignment,
    kite::KTObject* callbackTarget, SEL_MenuButton callback)
{
    target = callbackTarget;
    clickCallback = callback;
    alignment = iconAlignment;
    initFrames(edge, bodyName, edgeSelect, bodySelect, edgePressed, bodyPressed);
    iconFrame = ButtonFrames::retainedFrameByName(iconName);
    // The pressed frame's name is the icon's with "Pressed" added, so "Star" looks for
    // "StarPressed". A null name must not reach std::string.
    if (iconName != nullptr) {
        iconPressedFrame = ButtonFrames::retainedFrameByName((std::string(iconName) + "Pressed").c_str(), true);
    }

    const float icon = frameWidth(iconFrame);
    const float width = layoutBesideIcon(icon, newLabel != nullptr ? newLabel->getContentSize().width : 0.0f, 1.0f);
    const float height = getContentSize().height;
    iconSprite = ButtonFrames::spriteWithFrame(iconFrame);
    iconSprite->retain();
    // The icon is anchored on its outer side, so iconInset is the gap to the button's end whatever
    // the icon's width. With inset 14 and width 170, an icon 30 wide covers 14 to 44 on the left
    // or 126 to 156 on the right.
    if (alignment == ICON_ALIGNMENT_LEFT) {
        iconSprite->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        iconSprite->setPosition(kite::KTPoint(iconInset(), height * 0.55f));
    } else {
        iconSprite->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        iconSprite->setPosition(kite::KTPoint(width - iconInset(), height * 0.55f));
    }
    label = newLabel;
    if (label != nullptr) {
        label->retain();
    }
    // The label's centre is half the width left over, moved past an icon on the left: with width
    // 170 and icon 30 it is 70 + 30 = 100, or 70 when the icon is on the right.
    addWithLabel(label, (width - icon) / 2 + (alignment == ICON_ALIGNMENT_LEFT ? icon : 0.0f), iconSprite);
    return true;
}

void MenuButtonSpriteWithLabelAndIcon::showPressedLook()
{
    showSelectFrames();
    ButtonFrames::show(iconSprite, iconPressedFrame);
}

void MenuButtonSpriteWithLabelAndIcon::resetSprites()
{
    ButtonFrames::show(iconSprite, iconFrame);
    showDefaultFrames();
}

void MenuButtonSpriteWithLabelAndIcon::setColor(const kite::ktColor3B& color)
{
    MenuButtonStretched::setColor(color);
    if (label != nullptr) {
        label->setColor(color);
    }
    // The sprites are null until the init has run, so they are tested one by one.
    for (kite::KTSprite* sprite : {iconSprite, leftEdge, rightEdge, body}) {
        if (sprite != nullptr) {
            sprite->setColor(color);
        }
    }
}

const kite::ktColor3B& MenuButtonSpriteWithLabelAndIcon::getColor()
{
    // setColor gives these parts one colour, so the icon's stands for them; a colour set on the
    // label alone does not show here.
    return iconSprite != nullptr ? iconSprite->getColor() : MenuButtonStretched::getColor();
}

void MenuButtonSpriteWithLabelAndIcon::setOpacity(uint8_t opacity)
{
    MenuButtonStretched::setOpacity(opacity);
    if (label != nullptr) {
        label->setOpacity(opacity);
    }
    for (kite::KTSprite* sprite : {iconSprite, leftEdge, rightEdge, body}) {
        if (sprite != nullptr) {
            sprite->setOpacity(opacity);
        }
    }
}

uint8_t MenuButtonSpriteWithLabelAndIcon::getOpacity()
{
    return iconSprite != nullptr ? iconSprite->getOpacity() : MenuButtonStretched::getOpacity();
}

} // namespace ashvale
