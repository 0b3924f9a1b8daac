/*
 * Builds a button face from three sprites, a body stretched between a left edge and its mirror
 * image, and switches their frames with the button's state. A subclass calls initFrames, then
 * layoutFrames or layoutBesideIcon, then addWithLabel; the order matters, because the layout
 * positions sprites that initFrames made and addWithLabel reads the content size that the layout
 * set. The event handlers run the base behaviour first and then call the look methods, which
 * subclasses override.
 */
#include "game/ui/MenuButtonStretched.h"

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "game/ui/ButtonFrames.h"

namespace ashvale {

namespace {

kite::KTSprite* retainedSprite(kite::KTSpriteFrame* frame)
{
    kite::KTSprite* sprite = ButtonFrames::spriteWithFrame(frame);
    sprite->retain();
    return sprite;
}

} // namespace

MenuButtonStretched::~MenuButtonStretched()
{
    kite::KTObject* held[] = {edgeFrame,        bodyFrame,        edgeSelectFrame, bodySelectFrame, edgePressedFrame,
                              bodyPressedFrame, leftEdge,         rightEdge,       body};
    for (kite::KTObject* object : held) {
        if (object != nullptr) {
            object->release();
        }
    }
}

// Call this once for each button: the pointers are overwritten without a release. Both edges share
// one frame, so a single image serves the two ends.
void MenuButtonStretched::initFrames(const char* edge, const char* bodyName, const char* edgeSelect,
                                     const char* bodySelect, const char* edgePressed, const char* bodyPressed)
{
    edgeFrame = ButtonFrames::retainedFrameByName(edge);
    bodyFrame = ButtonFrames::retainedFrameByName(bodyName);
    edgeSelectFrame = ButtonFrames::retainedFrameByName(edgeSelect);
    bodySelectFrame = ButtonFrames::retainedFrameByName(bodySelect);
    edgePressedFrame = ButtonFrames::retainedFrameByName(edgePressed);
    bodyPressedFrame = ButtonFrames::retainedFrameByName(bodyPressed);
    body = retainedSprite(bodyFrame);
    rightEdge = retainedSprite(edgeFrame);
    rightEdge->setFlipX(true);
    leftEdge = retainedSprite(edgeFrame);
}

void MenuButtonStretched::layoutFrames(float width, float height, float bodyWidth, float inset)
{
    setContentSize(kite::KTSize(width, height));
    body->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    body->setPosition(kite::KTPoint(width / 2, height / 2));
    // Only the body's width is stretched: a frame 8 wide laid out at 98 gets the scale 12.25. A
    // frame of no width leaves the scale alone, which avoids dividing by zero.
    const float bodyFrameWidth = frameWidth(bodyFrame);
    if (bodyFrameWidth > 0.0f) {
        body->setScaleX(bodyWidth / bodyFrameWidth);
    }
    rightEdge->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    rightEdge->setPosition(kite::KTPoint(width - inset, height / 2));
    leftEdge->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    leftEdge->setPosition(kite::KTPoint(inset, height / 2));
}

float MenuButtonStretched::layoutBesideIcon(float iconWidth, float labelWidth, float inset)
{
    // With icon 30, label 80, select edge 20 and edge 16, the width is 30 + 80 + 60 = 170 and the
    // body is stretched to 170 - 40 - 2 = 128.
    const float select = frameWidth(edgeSelectFrame);
    const float width = iconWidth + labelWidth + 3 * select;
    layoutFrames(width, frameHeight(bodyFrame), width - 2 * select - (select - frameWidth(edgeFrame)) / 2, inset);
    return width;
}

float MenuButtonStretched::iconInset() const
{
    // A select edge of 20 and an edge of 16 give 10 + 4 = 14, which callers measure from either
    // end.
    const float select = frameWidth(edgeSelectFrame);
    return select / 2 + (select - frameWidth(edgeFrame));
}

void MenuButtonStretched::addWithLabel(kite::KTNode* label, float labelX, kite::KTNode* icon)
{
    addFrameSprites();
    if (label != nullptr) {
        label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        label->setPosition(kite::KTPoint(labelX, getContentSize().height * 0.53f));
        addChild(label);
    }
    if (icon != nullptr) {
        addChild(icon);
    }
    setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
}

void MenuButtonStretched::addFrameSprites()
{
    // The body goes in ahead of the edges in child order; label and icon follow in addWithLabel.
    addChild(body);
    addChild(rightEdge);
    addChild(leftEdge);
}

void MenuButtonStretched::showFrames(kite::KTSpriteFrame* edge, kite::KTSpriteFrame* bodyFrameToShow)
{
    ButtonFrames::show(leftEdge, edge);
    ButtonFrames::show(rightEdge, edge);
    ButtonFrames::show(body, bodyFrameToShow);
}

float MenuButtonStretched::frameWidth(kite::KTSpriteFrame* frame)
{
    // A missing frame counts as 0, so it drops out of the layout sums.
    return frame != nullptr ? frame->getRect().size.width : 0.0f;
}

float MenuButtonStretched::frameHeight(kite::KTSpriteFrame* frame)
{
    return frame != nullptr ? frame->getRect().size.height : 0.0f;
}

void MenuButtonStretched::resetSprites()
{
    showDefaultFrames();
}

void MenuButtonStretched::onFocusGained()
{
    MenuButton::onFocusGained();
    showPressedLook();
}

void MenuButtonStretched::onFocusLost(bool clicked)
{
    MenuButton::onFocusLost(clicked);
    // After a click the reset is left to onClicked, so the pressed look stays for now.
    if (!clicked) {
        resetSprites();
    }
}

void MenuButtonStretched::onClicked()
{
    // The button must still exist when the base returns from handling the click, because the reset
    // touches its sprites.
    MenuButton::onClicked();
    resetSprites();
}

void MenuButtonStretched::highlightStart()
{
    MenuButton::highlightStart();
    showHighlightLook();
}

} // namespace ashvale
