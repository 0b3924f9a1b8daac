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
    iconFrame = ButtonFrames::frameByName(iconName);
    if (iconName != nullptr) {
        iconPressedFrame = ButtonFrames::optionalFrameByName((std::string(iconName) + "Pressed").c_str());
    }
    for (kite::KTObject* frame : {static_cast<kite::KTObject*>(iconFrame), static_cast<kite::KTObject*>(iconPressedFrame)}) {
        if (frame != nullptr) {
            frame->retain();
        }
    }

    const float icon = frameWidth(iconFrame);
    const float select = frameWidth(edgeSelectFrame);
    const float edgeWidth = frameWidth(edgeFrame);
    const float labelWidth = newLabel != nullptr ? newLabel->getContentSize().width : 0.0f;
    const float width = icon + labelWidth + 3 * select;
    const float height = frameHeight(bodyFrame);
    layoutFrames(width, height, width - 2 * select - (select - edgeWidth) / 2, 1.0f);

    label = newLabel;
    if (label != nullptr) {
        label->retain();
        label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        const float x = (width - icon) / 2 + (alignment == ICON_ALIGNMENT_LEFT ? icon : 0.0f);
        label->setPosition(kite::KTPoint(x, height * 0.53f));
    }

    iconSprite = ButtonFrames::spriteWithFrame(iconFrame);
    iconSprite->retain();
    const float iconInset = select / 2 + (select - edgeWidth);
    if (alignment == ICON_ALIGNMENT_LEFT) {
        iconSprite->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        iconSprite->setPosition(kite::KTPoint(iconInset, height * 0.55f));
    } else {
        iconSprite->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        iconSprite->setPosition(kite::KTPoint(width - iconInset, height * 0.55f));
    }

    addFrameSprites();
    if (label != nullptr) {
        addChild(label);
    }
    addChild(iconSprite);
    setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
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
    for (kite::KTSprite* sprite : {iconSprite, leftEdge, rightEdge, body}) {
        if (sprite != nullptr) {
            sprite->setColor(color);
        }
    }
}

const kite::ktColor3B& MenuButtonSpriteWithLabelAndIcon::getColor()
{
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
