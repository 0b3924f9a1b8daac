/*
 * Runs a timed offer as a chain of steps: initWithReward builds the plate and registers for
 * events, enterAnimation waits and grows the node, and the last step of that sequence schedules
 * update, which drains the bar. Running out of time and a click both lead to exitAnimation, whose
 * last step calls dispose to detach the node and announce the closing. Events interrupt this in
 * two ways: a popup sets a flag that update checks, while a replay or auto sequence stops the
 * node's scheduler and actions and hides it.
 */
#include "game/ui/RewardedInterstitialNode.h"

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/render/KTProgressTimer.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/INotificationLayer.h"
#include "game/core/Message.h"
#include "game/profile/IAdVideos.h"
#include "game/ui/PanelLayout.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/MenuButtonSprite.h"

namespace ashvale {

namespace {

// Start and end events in pairs. handleEvent has a case for each; an event added here does nothing
// until it gets one there.
const GameEvent kHeardEvents[] = {kGameEventPopupShown,       kGameEventPopupHidden,
                                  kGameEventReplayStarted,    kGameEventReplayEnded,
                                  kGameEventAutoSequenceStarted, kGameEventAutoSequenceEnded};

} // namespace

RewardedInterstitialNode* RewardedInterstitialNode::createWithReward(int reward, float seconds)
{
    RewardedInterstitialNode* node = new RewardedInterstitialNode();
    if (!node->initWithReward(reward, seconds)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// The dispatcher does not keep the node alive, so the node must be taken off its list before it is
// gone. The check avoids asking for a dispatcher that is no longer available.
RewardedInterstitialNode::~RewardedInterstitialNode()
{
    if (GameEventDispatcher::isAvailable()) {
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
}

bool RewardedInterstitialNode::initWithReward(int, float seconds)
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    countdownTotal = countdownLeft = seconds;

    kite::KTSprite* top = kite::KTSprite::createWithSpriteFrameName("WatchVideoPlate1");
    kite::KTSprite* bottom = kite::KTSprite::createWithSpriteFrameName("WatchVideoPlate3");
    kite::KTSprite* bar = kite::KTSprite::createWithSpriteFrameName("WatchVideoBarEmpty");
    kite::KTSprite* icon = kite::KTSprite::createWithSpriteFrameName("IconGoldFreeButton");
    kite::KTSprite* fill = kite::KTSprite::create("gfx/WatchVideoBarFill.PNG");
    watchButton = MenuButtonSprite::createWithFrame(
        "ButtonGreen", "ButtonGreenPressed", "ButtonGreenPressed", this,
        static_cast<SEL_MenuButton>(&RewardedInterstitialNode::onWatchVideoClicked));
    if (top == nullptr || bottom == nullptr || bar == nullptr || icon == nullptr || fill == nullptr ||
        watchButton == nullptr) {
        return false;
    }
    const kite::KTSize button = watchButton->getContentSize();
    // The text gets what the button, the icon and the margins leave of the plate, cut to whole
    // points; 10 of the icon's width are not counted. With a plate of 400, a button of 120 and an
    // icon of 50 it is 400 - 120 - 40 - 16 - 2 = 222.
    const float textWidth = float(int(top->getContentSize().width - button.width -
                                      (icon->getContentSize().width - 10.0f) - 16.0f - 2.0f));
    kite::KTLabelTTF* text = PanelLayout::createLabel(qvutil::Language::getString("T_VIDEO_TEXT"), 1, textWidth,
                                                      kite::kKTTextAlignmentLeft);
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(qvutil::Language::getString("T_SHOP_GETIT").c_str(),
                                                       LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                       float(LanguageConfig::getFontSize(5)));
    if (text == nullptr || label == nullptr) {
        return false;
    }

    // Middle plates are stacked until the text and the bar fit.
    const float needed = text->getContentSize().height + 10.0f + bar->getContentSize().height + 2.0f;
    bottom->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    bottom->setPosition(kite::KTPoint(0.0f, 0.0f));
    addChild(bottom);
    float y = bottom->getContentSize().height;
    const float ends = top->getContentSize().height + bottom->getContentSize().height;
    // With 92 needed, end plates of 30 each and middle plates of 20, the room grows from 60 to 80
    // to 100, so two middle plates are added. A middle plate without height would never end the
    // loop, hence the failure below.
    while (needed > ends + (y - bottom->getContentSize().height)) {
        kite::KTSprite* middle = kite::KTSprite::createWithSpriteFrameName("WatchVideoPlate2");
        if (middle == nullptr || middle->getContentSize().height <= 0.0f) {
            return false;
        }
        middle->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        middle->setPosition(kite::KTPoint(0.0f, y));
        addChild(middle);
        y += middle->getContentSize().height;
    }
    top->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    top->setPosition(kite::KTPoint(0.0f, y));
    addChild(top);
    const float width = bottom->getContentSize().width;
    const float height = y + top->getContentSize().height;
    setContentSize(kite::KTSize(width, height));

    bar->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    bar->setPosition(kite::KTPoint(width / 2.0f, 5.0f));
    addChild(bar);
    countdownBar = kite::KTProgressTimer::create(fill);
    countdownBar->setType(kite::kKTProgressTimerTypeBar);
    // The midpoint on the left edge and a change rate along x alone make the bar shrink sideways
    // towards its left end.
    countdownBar->setMidpoint(kite::KTPoint(0.0f, 0.5f));
    countdownBar->setBarChangeRate(kite::KTPoint(1.0f, 0.0f));
    countdownBar->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    countdownBar->setPercentage(100.0f);
    bar->addChild(countdownBar);

    text->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
    text->setPosition(kite::KTPoint(8.0f, height - 5.0f));
    addChild(text);
    watchButton->setAnchorPoint(kite::KTPoint(1.0f, 1.0f));
    watchButton->setPosition(kite::KTPoint(width - 8.0f, height - 10.0f));
    addChild(watchButton);
    label->setPosition(kite::KTPoint(button.width * 0.5f, button.height * 0.54f));
    watchButton->addChild(label);
    icon->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    // The icon's right edge is what is placed here, so a wide icon sticks out to the left of the
    // button: with a button 50 high the edge is at x = 27, and an icon 50 wide reaches 23 past the
    // button.
    icon->setPosition(kite::KTPoint(0.54f * button.height, 16.0f));
    watchButton->addChild(icon);

    // Registered after the last check that can fail, so a node whose init failed was never on the
    // dispatcher's list.
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    for (GameEvent event : kHeardEvents) {
        dispatcher->registerEventReceiver(this, event, 0);
    }
    enterAnimation();
    return true;
}

void RewardedInterstitialNode::enterAnimation()
{
    // The node is in the scene from the start but has no size on screen until the delay is over.
    // The countdown is scheduled as the last step, so the wait and the growing, 5.5 s together,
    // take nothing from the offered time.
    setScale(0.0f);
    runAction(kite::KTSequence::create(
        kite::KTDelayTime::create(kEnterDelay),
        kite::KTEaseSineOut::create(kite::KTScaleTo::create(kGrowSeconds, 1.0f)),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&RewardedInterstitialNode::scheduleUpdate)),
        nullptr));
}

void RewardedInterstitialNode::update(float dt)
{
    INotificationLayer* layer = INotificationLayer::shared();
    // Time spent under a popup or an active notification layer is not counted: the frame's dt is
    // dropped, not saved up for later.
    if (paused || (layer != nullptr && layer->isActive())) {
        return;
    }
    countdownLeft -= dt;
    if (countdownLeft < 0.0f) {
        unscheduleUpdate();
        // Without this the button could still be clicked during the half second of shrinking and
        // start the video after the offer has ended.
        watchButton->setIsEnabled(false);
        exitAnimation();
        return;
    }
    // The share of the time left: 7.5 of 30 seconds give 25.
    countdownBar->setPercentage(countdownLeft / countdownTotal * 100.0f);
}

void RewardedInterstitialNode::onWatchVideoClicked(MenuButton*)
{
    if (IAdVideos* videos = IAdVideos::shared()) {
        videos->showRewardedVideo();
    }
    watchButton->setIsEnabled(false);
    exitAnimation();
}

void RewardedInterstitialNode::exitAnimation()
{
    // The offer is over: the countdown must not start a second exit.
    unscheduleUpdate();
    runAction(kite::KTSequence::create(
        kite::KTScaleTo::create(kGrowSeconds, 0.0f),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&RewardedInterstitialNode::dispose)), nullptr));
}

void RewardedInterstitialNode::dispose()
{
    if (getParent() == nullptr) {
        return;
    }
    // The parent may hold the last reference.
    retain();
    removeFromParentAndCleanup(true);
    // Sent after the removal, so receivers find the node already off the scene graph. The parent
    // check above keeps a repeated call from sending it again.
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventAdvertisementClosed, 0, 0));
    release();
}

void RewardedInterstitialNode::handleEvent(const Message& message)
{
    switch (message.getEventID()) {
    case kGameEventReplayStarted:
    case kGameEventAutoSequenceStarted:
        // Stops the entrance, the countdown and the exit where they are, and the resume below
        // carries on from there. The popup cases set a flag instead: they hold the countdown,
        // while running animations go on and the node stays visible.
        pauseSchedulerAndActions();
        setVisible(false);
        break;
    case kGameEventReplayEnded:
    case kGameEventAutoSequenceEnded:
        resumeSchedulerAndActions();
        setVisible(true);
        break;
    case kGameEventPopupShown:
        paused = true;
        break;
    case kGameEventPopupHidden:
        paused = false;
        break;
    default:
        break;
    }
}

} // namespace ashvale
