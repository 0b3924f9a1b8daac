/*
 * Builds a button whose whole face is one outlined label: the init centres the label in a node of
 * the label's size, and the colour and opacity overrides go to that label, with fallbacks while
 * there is none.
 */
#include "game/ui/MenuButtonLabel.h"

#include "framework/extensions/KTOutlineLabelTTF.h"
#include "game/ui/ScaleComponent.h"

namespace ashvale {

bool MenuButtonLabel::initWithString(const char* text, const char* font, float fontSize, int outlineWidth,
                                     const kite::ktColor3B* outlineColor, kite::KTObject* callbackTarget,
                                     SEL_MenuButton callback)
{
    target = callbackTarget;
    clickCallback = callback;
    addButtonComponent(new ScaleComponent(this, 0));
    label = qvutil::KTOutlineLabelTTF::labelWithString(text, font, fontSize, outlineWidth);
    const kite::KTSize size = label->getContentSize();
    label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    // The button is exactly as large as the text, so a label of 120 by 40 is centred at (60, 20).
    label->setPosition(kite::KTPoint(size.width / 2, size.height / 2));
    setContentSize(size);
    if (outlineColor != nullptr) {
        label->setOutlineColor(*outlineColor);
    }
    label->setScaleX(1.0f);
    addChild(label);
    setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    return true;
}

void MenuButtonLabel::setColor(const kite::ktColor3B& color)
{
    if (label != nullptr) {
        label->setColor(color);
    }
}

const kite::ktColor3B& MenuButtonLabel::getColor()
{
    // The getter returns a reference, so the fallback has to be static to outlive the call.
    static const kite::ktColor3B black = kite::ktBLACK;
    return label != nullptr ? label->getColor() : black;
}

void MenuButtonLabel::setOpacity(uint8_t opacity)
{
    if (label != nullptr) {
        label->setOpacity(opacity);
    }
}

uint8_t MenuButtonLabel::getOpacity()
{
    return label != nullptr ? label->getOpacity() : 0;
}

} // namespace ashvale
