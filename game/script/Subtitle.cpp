/*
 * Builds a framed text box as a node and puts it into the notification layer's subtitle slot. Both
 * init methods add the frame halves first, because the sprite width decides the default wrap width
 * and the stretch; then they create the label, size the box from it and place the node. The label,
 * and the sign of a warning, are held with a reference of their own, so the setters reach them
 * directly and need a successful init first.
 */
#include "game/script/Subtitle.h"

#include <algorithm>
#include <cmath>

#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "game/core/LanguageConfig.h"
#include "game/core/INotificationLayer.h"
#include "game/core/IPlayerProfile.h"

namespace ashvale {

namespace {

const char* const kFrameName = "PopupComment";
const char* const kWarningFrameName = "Warning";

} // namespace

Subtitle::~Subtitle()
{
    if (warningSign != nullptr) {
        warningSign->release();
    }
    if (label != nullptr) {
        label->release();
    }
}

Subtitle* Subtitle::createWithText(const std::string& text, SubtitleType type, bool centred, float fontSize,
                                   bool narrow, float width)
{
    Subtitle* subtitle = new Subtitle();
    if (!subtitle->initWithText(text, type, centred, fontSize, narrow, width)) {
        delete subtitle;
        return nullptr;
    }
    subtitle->autorelease();
    return subtitle;
}

Subtitle* Subtitle::createWithWarning(const std::string& text, float fontSize, float width)
{
    Subtitle* subtitle = new Subtitle();
    if (!subtitle->initWithWarning(text, fontSize, width)) {
        delete subtitle;
        return nullptr;
    }
    subtitle->autorelease();
    return subtitle;
}

bool Subtitle::initWithText(const std::string& text, SubtitleType subtitleType, bool centred, float fontSize,
                            bool narrow, float width)
{
    if (!KTNode::init()) {
        return false;
    }
    type = subtitleType;
    const kite::KTSize win = kite::KTDirector::sharedDirector()->getWinSize();
    if (!addHalves()) {
        return false;
    }
    const kite::KTSize sprite = getChildByTag(kTagLeftHalf)->getContentSize();
    // Zero asks for the default: with a half 100 wide, narrow text wraps at 100 * 2.2 * 0.8 = 176,
    // other text at the window's width.
    if (width == 0.0f) {
        width = narrow ? sprite.width * 2.2f * 0.8f : win.width;
    }
    createLabel(text, fontSize, width, centred);
    // Each half covers half the text plus a tenth: a label 300 wide over halves of 100 gives 1.65,
    // while one 100 wide would give 0.55 and is raised to 1, so the frame is not squeezed below
    // its natural width.
    setHalvesScaleX(std::max(label->getContentSize().width * 0.5f * 1.1f / sprite.width, 1.0f));
    label->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    updateSize();
    addChild(label, 0, kTagLabel);
    placeOnScreen();
    return true;
}

bool Subtitle::initWithWarning(const std::string& text, float fontSize, float width)
{
    if (!KTNode::init()) {
        return false;
    }
    type = kTypeWarning;
    if (!addHalves()) {
        return false;
    }
    const kite::KTSize sprite = getChildByTag(kTagLeftHalf)->getContentSize();
    kite::KTSprite* sign = kite::KTSprite::createWithSpriteFrameName(kWarningFrameName);
    if (sign == nullptr) {
        kite::KTLog("Error: %s", "Subtitle: no sprite frame \"Warning\"");
        return false;
    }
    if (width == 0.0f) {
        width = 2.0f * sprite.width;
    }
    // Example for a half 100 wide: the default 200 becomes 190, the text wraps at 114 and the box
    // is 200 again. The text area then spans 56 to 170, and the sign is centred at 35, to its
    // left.
    width -= 10.0f;
    createLabel(text, fontSize, width * 0.6f, false);
    const float boxWidth = width + 10.0f;
    const float boxHeight = label->getContentSize().height + 10.0f;
    setHalvesScaleX(std::max(boxWidth * 0.5f / sprite.width, 1.0f));
    placeHalves(boxWidth, boxHeight);
    label->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
    label->setPosition(kite::KTPoint(boxWidth * 0.28f, boxHeight - 5.0f));
    addChild(label, 0, kTagLabel);

    warningSign = sign;
    warningSign->retain();
    warningSign->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    warningSign->setPosition(kite::KTPoint(boxWidth * 0.175f, boxHeight * 0.48f));
    // A sign about as tall as a one-line box would touch its edges.
    if (std::abs(warningSign->getContentSize().height - boxHeight) < 10.0f) {
        // A sign 60 high in a box 65 high differs by 5 and is scaled to 42; in a box of 90 it
        // keeps its size.
        warningSign->setScale(0.7f);
    }
    addChild(warningSign);
    setContentSize(kite::KTSize(boxWidth, boxHeight));
    placeOnScreen();
    return true;
}

bool Subtitle::addHalves()
{
    kite::KTSprite* left = kite::KTSprite::createWithSpriteFrameName(kFrameName);
    kite::KTSprite* right = kite::KTSprite::createWithSpriteFrameName(kFrameName);
    if (left == nullptr || right == nullptr) {
        kite::KTLog("Error: %s", "Subtitle: no sprite frame \"PopupComment\"");
        return false;
    }
    // The left half hangs from its right edge and the other from its left edge, so one shared
    // position at the box centre joins them and a horizontal stretch moves just the outer edges.
    left->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    right->setFlipX(true);
    right->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    addChild(left, 0, kTagLeftHalf);
    addChild(right, 0, kTagRightHalf);
    return true;
}

void Subtitle::placeHalves(float width, float height)
{
    for (int tag : {kTagLeftHalf, kTagRightHalf}) {
        kite::KTNode* half = getChildByTag(tag);
        if (half == nullptr) {
            continue;
        }
        half->setPosition(kite::KTPoint(width / 2.0f, height / 2.0f));
        // The scale is set afresh from the half's own height, so repeated calls do not add up: a
        // half 40 high in a box of 60 gets 1.5.
        half->setScaleY(height / half->getContentSize().height);
    }
}

void Subtitle::setHalvesScaleX(float scaleX)
{
    for (int tag : {kTagLeftHalf, kTagRightHalf}) {
        getChildByTag(tag)->setScaleX(scaleX);
    }
}

void Subtitle::createLabel(const std::string& text, float fontSize, float width, bool centred)
{
    label = kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(FONT_TYPE_SYSTEM), fontSize,
                                     kite::KTSize(width, 0.0f),
                                     centred ? kite::kKTTextAlignmentCenter : kite::kKTTextAlignmentLeft);
    label->retain();
    label->setColor(kite::ktColor3B{255, 255, 255});
    setVisible(!text.empty());
}

void Subtitle::placeOnScreen()
{
    const kite::KTSize win = kite::KTDirector::sharedDirector()->getWinSize();
    // The anchor lies a tenth of the way up the box. In a window of 1000 by 600 with no button
    // border it lands at (500, 131).
    setAnchorPoint(kite::KTPoint(0.5f, 0.1f));
    setPosition(kite::KTPoint(win.width * 0.5f,
                              win.height * 0.21f + IPlayerProfile::shared()->getButtonBorderUD() + 5.0f));
}

void Subtitle::updateSize()
{
    const kite::KTSize text = label->getContentSize();
    // Sizes are cut to whole numbers: text of 120.7 by 30.4 gives a box of 130 by 40, with the
    // label's top centre at (65, 35), 5 below the box's top.
    const float boxWidth = static_cast<float>(static_cast<int>(text.width + 10.0f));
    const float boxHeight = static_cast<float>(static_cast<int>(text.height + 10.0f));
    label->setPosition(kite::KTPoint(boxWidth / 2.0f, boxHeight - 5.0f));
    placeHalves(boxWidth, boxHeight);
    setContentSize(kite::KTSize(boxWidth, boxHeight));
}

void Subtitle::setString(const std::string& text)
{
    label->setString(text.c_str());
    setVisible(!text.empty());
}

std::string Subtitle::getString() const
{
    const char* text = label->getString();
    return text != nullptr ? text : "";
}

void Subtitle::show()
{
    if (INotificationLayer* layer = INotificationLayer::shared()) {
        layer->setSubtitle(this);
    }
}

void Subtitle::dismiss()
{
    INotificationLayer* layer = INotificationLayer::shared();
    // A newer subtitle may have taken the slot, and a late dismiss of this one must leave it
    // there.
    if (layer != nullptr && layer->getSubtitle() == this) {
        layer->removeSubtitle();
    }
}

void Subtitle::setColor(const kite::ktColor3B& color)
{
    // Colours the text alone; the frame and the sign keep theirs.
    label->setColor(color);
}

const kite::ktColor3B& Subtitle::getColor()
{
    return label->getColor();
}

uint8_t Subtitle::getOpacity()
{
    return label->getOpacity();
}

void Subtitle::setOpacity(uint8_t opacity)
{
    // Cascading is reported as off, so each part is given the opacity by hand.
    for (int tag : {kTagLeftHalf, kTagRightHalf}) {
        if (auto* half = dynamic_cast<kite::KTRGBAProtocol*>(getChildByTag(tag))) {
            half->setOpacity(opacity);
        }
    }
    label->setOpacity(opacity);
    if (warningSign != nullptr) {
        warningSign->setOpacity(opacity);
    }
}

} // namespace ashvale
