/*
 * Builds the consent panel from a centred title, a text and two icon buttons, and passes the
 * player's choice on. init creates the labels and buttons, lets PanelLayout place the texts above
 * the buttons and links the buttons for focus movement. A press comes back to one of the two
 * handlers, which give the stored target and callback to PanelLayout::answer.
 */
#include "game/ui/AnalyticsNode.h"

#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/dialog/InfoDialogConnector.h"
#include "game/ui/PanelLayout.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/SpriteFrameComponent.h"

namespace ashvale {

namespace {

constexpr float kButtonScale = 1.25f;
// Added to the button's width to get the distance of a button's centre from the panel's middle, so
// it is not itself the space seen between the buttons.
constexpr float kButtonGap = 14.0f;
constexpr float kButtonY = 20.0f;

} // namespace

AnalyticsNode* AnalyticsNode::create(kite::KTObject* target, kite::SEL_CallFunc accept, kite::SEL_CallFunc decline)
{
    AnalyticsNode* node = new AnalyticsNode();
    if (!node->init(target, accept, decline)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

AnalyticsNode::~AnalyticsNode() = default;

bool AnalyticsNode::init(kite::KTObject* callbackTarget, kite::SEL_CallFunc accept, kite::SEL_CallFunc decline)
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    // The target is stored as a plain pointer without a retain, so it has to outlive the panel or
    // at least the answer.
    target = callbackTarget;
    acceptCallback = accept;
    declineCallback = decline;

    kite::KTLabelTTF* title = PanelLayout::createLabel(qvutil::Language::getString("T_GOOGLE_ANALYTICS_TITLE"), 27,
                                                       0.0f, kite::kKTTextAlignmentCenter);
    kite::KTLabelTTF* body = PanelLayout::createLabel(qvutil::Language::getString("T_GOOGLE_ANALYTICS_TEXT"), 28,
                                                      280.0f, kite::kKTTextAlignmentCenter);
    // A missing label makes init fail before any button is made, and create() then deletes the
    // node.
    if (title == nullptr || body == nullptr) {
        return false;
    }
    firstButton = createButton("ButtonMiddleGreen", "IconConfirm", 26.0f, &AnalyticsNode::onAnalyticsAccept);
    secondButton = createButton("ButtonMiddle", "IconCancel", 27.0f, &AnalyticsNode::onAnalyticsCancel);
    firstButton->setHintKey("T_HINT_ALLOW");
    secondButton->setHintKey("T_HINT_DECLINE");
    // The buttons come before this call because the texts are placed with the button height in
    // mind; the returned size then gives the middle for the buttons.
    const kite::KTSize size = PanelLayout::placeTexts(this, title, body, firstButton->getContentSize().height);

    // With buttons 80 wide the offset is 94, so the two centres lie 188 apart, evenly about the
    // middle.
    const float offset = secondButton->getContentSize().width + kButtonGap;
    firstButton->setPosition(kite::KTPoint(size.width / 2.0f - offset, kButtonY));
    secondButton->setPosition(kite::KTPoint(size.width / 2.0f + offset, kButtonY));
    for (MenuButton* button : {firstButton, secondButton}) {
        // Centre anchors make the positions above the middles of the buttons.
        button->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        addChild(button);
    }
    // Left and right both lead to the other button.
    firstButton->setNextFocusLeft(secondButton);
    firstButton->setNextFocusRight(secondButton);
    secondButton->setNextFocusLeft(firstButton);
    secondButton->setNextFocusRight(firstButton);
    return true;
}

// The frame name is the stem of three pictures: "ButtonMiddle" also needs "ButtonMiddlePressed"
// and "ButtonMiddleSelect". The icon has no picture of its own for the third state, so its pressed
// one is passed twice.
MenuButton* AnalyticsNode::createButton(const std::string& frame, const std::string& icon, float iconX,
                                        void (AnalyticsNode::*callback)(MenuButton*))
{
    MenuButtonSprite* button =
        MenuButtonSprite::createWithFrame(frame.c_str(), (frame + "Pressed").c_str(), (frame + "Select").c_str(),
                                          this, static_cast<SEL_MenuButton>(callback));
    const std::string iconPressed = icon + "Pressed";
    SpriteFrameComponent* iconComponent = SpriteFrameComponent::createFromSpriteFrameName(
        button, 0, icon.c_str(), iconPressed.c_str(), iconPressed.c_str());
    button->addButtonComponent(iconComponent);
    // The component may have no sprite; the button is then kept without a placed icon. Only x is
    // set, so the height stays as the component chose it.
    if (kite::KTSprite* sprite = iconComponent->getSprite()) {
        sprite->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        sprite->setPositionX(iconX);
    }
    PanelLayout::preparePanelButton(button);
    // Set after the common preparation, so that this scale is the one that stays.
    button->setScale(kButtonScale);
    return button;
}

void AnalyticsNode::onAnalyticsAccept(MenuButton*)
{
    PanelLayout::answer(this, target, acceptCallback);
}

// Also reached from the back key with a null button, so the parameter must stay unused.
void AnalyticsNode::onAnalyticsCancel(MenuButton*)
{
    PanelLayout::answer(this, target, declineCallback);
}

void AnalyticsNode::closePopup()
{
    PanelLayout::closeEnclosingPopup(this);
}

std::vector<MenuButton*> AnalyticsNode::getButtons() const
{
    return PanelLayout::builtButtons({firstButton, secondButton});
}

void AnalyticsNode::onPrivacyPolicyClicked(MenuButton*)
{
    qvutil::Framework::openURL(qvinternal::InfoDialogConnector::kPolicyPage);
}

} // namespace ashvale
