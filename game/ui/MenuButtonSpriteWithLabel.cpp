/*
 * Fits a stretched frame around a text label and lets the label be swapped. The init measures
 * frames and label before the layout, then adds the sprites. The button holds its own reference on
 * the label besides the one it has as a child, and a swap keeps the frame's size.
 */
#include "game/ui/MenuButtonSpriteWithLabel.h"

#include "engine/text/KTLabelTTF.h"

namespace ashvale {

MenuButtonSpriteWithLabel::~MenuButtonSpriteWithLabel()
{
    if (label != nullptr) {
        label->release();
    }
}

bool MenuButtonSpriteWithLabel::initWithFrameAndLabel(const char* edge, const char* bodyName,
                                                      const char* edgeSelect, const char* bodySelect,
                                                      const char* edgePressed, const char* bodyPressed,
                                                      kite::KTLabelTTF* newLabel, kite::KTObject* callbackTarget,
                                                      SEL_MenuButton callback, kite::KTSize size)
{
    target = callbackTarget;
    clickCallback = callback;
    initFrames(edge, bodyName, edgeSelect, bodySelect, edgePressed, bodyPressed);
    const float selectWidth = frameWidth(edgeSelectFrame);
    const float labelWidth = newLabel != nullptr ? newLabel->getContentSize().width : 0.0f;
    // Width and height are overridden separately, and only by positive values. A label 80 wide
    // with select edges of 20 gives 120, with the body stretched to 80.
    const float width = size.width > 0.0f ? size.width : labelWidth + 2 * selectWidth;
    const float height = size.height > 0.0f ? size.height : frameHeight(bodyFrame);
    layoutFrames(width, height, width - 2 * selectWidth, 0.0f);
    label = newLabel;
    if (label != nullptr) {
        label->retain();
    }
    addWithLabel(label, width / 2, nullptr);
    return true;
}

void MenuButtonSpriteWithLabel::setLabel(kite::KTLabelTTF* newLabel)
{
    if (label != nullptr) {
        removeChild(label, true);
        label->release();
        // Cleared so that, with a null newLabel, the destructor does not release the old label a
        // second time.
        label = nullptr;
    }
    if (newLabel == nullptr) {
        return;
    }
    label = newLabel;
    label->retain();
    label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    const kite::KTSize& size = getContentSize();
    // The same 0.53 factor as in addWithLabel puts a swapped label at the height of the first.
    label->setPosition(kite::KTPoint(size.width / 2, size.height * 0.53f));
    addChild(label);
}

} // namespace ashvale
