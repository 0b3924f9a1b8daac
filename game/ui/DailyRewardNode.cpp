/*
 * Builds a panel of seven day plates, pays the current day's gold once and closes the popup around
 * it. initNode picks the day, measures and places the children and, where a video is offered and
 * consent is given, starts looking for one. The claim button and a finished video both end in
 * startGoldAnimation, where rewardTaken lets only the first through; it pays, plays the coin and
 * runs a timed sequence ending in closePopup. A waiting video request is an action tagged
 * kRequestActionTag, which the click and video handlers look up, stop or replace.
 */
#include "game/ui/DailyRewardNode.h"

#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTActionInterval.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTRotateTo.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/actions/KTTargetedAction.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "game/profile/IAdVideos.h"
#include "game/ui/PanelLayout.h"
#include "game/profile/PlayerProfile.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSpriteWithLabelAndIcon.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/Popup.h"

namespace ashvale {

namespace {

const kite::ktColor3B kWhite = {255, 255, 255};
const kite::ktColor3B kLaterDayColor = {180, 180, 180};
const kite::ktColor3B kWaitingColor = {100, 100, 100};
const int kDays = 7;
const int kDotCount = 3;

// The node must be hidden beforehand, as the sequence only shows it.
kite::KTAction* showAfter(float seconds)
{
    return kite::KTSequence::create(kite::KTDelayTime::create(seconds), kite::KTShow::create(), nullptr);
}

MenuButton* createGreenButton(kite::KTLabelTTF* label, const char* icon, kite::KTObject* target,
                              SEL_MenuButton callback)
{
    return MenuButtonSpriteWithLabelAndIcon::createWithFrameAndLabelAndIcon(
        "ButtonGreenLongEdge", "ButtonGreenLongBody", "ButtonGreenLongEdgeSelect", "ButtonGreenLongBodySelect",
        "ButtonGreenLongEdgePressed", "ButtonGreenLongBodyPressed", label, icon, ICON_ALIGNMENT_LEFT, target,
        callback);
}

// Sets a plate's labels, number and icon; today's icon pulses.
kite::KTSprite* createDayPlate(int day, int rewardDay, float firstPlateHeight)
{
    kite::KTSprite* plate = kite::KTSprite::createWithSpriteFrameName(day == kDays ? "Reward2" : "Reward1");
    kite::KTLabelTTF* title = PanelLayout::createLabel(qvutil::Language::getString("T_DAILY_REWARD_DAY"), 19, 0.0f,
                                                       kite::kKTTextAlignmentCenter);
    kite::KTLabelTTF* number =
        PanelLayout::createLabel(std::to_string(day), 23, 0.0f, kite::kKTTextAlignmentCenter);
    kite::KTSprite* icon = kite::KTSprite::createWithSpriteFrameName("IconGoldFreeButton");
    // One missing frame or label makes the plate null, which in turn makes initNode fail.
    if (plate == nullptr || title == nullptr || number == nullptr || icon == nullptr) {
        return nullptr;
    }
    const kite::KTSize size = plate->getContentSize();
    // With rewardDay 3, plates 1 to 3 are white and 4 to 7 grey.
    const kite::ktColor3B& color = day <= rewardDay ? kWhite : kLaterDayColor;
    title->setColor(color);
    title->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    title->setPosition(kite::KTPoint(size.width / 2.0f, size.height - 2.0f));
    plate->addChild(title, 0);
    number->setColor(color);
    number->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    // The number's top lies 4 units inside the title's box: on a plate 100 high with a title of
    // 20, the title spans 98 down to 78 and the number starts at 82.
    number->setPosition(kite::KTPoint(size.width / 2.0f, size.height - (title->getContentSize().height - 2.0f)));
    plate->addChild(number, 0);
    icon->setScale(1.0f);
    icon->setPosition(kite::KTPoint(size.width / 2.0f, icon->getContentSize().height / 2.0f + 2.0f));
    plate->addChild(icon, 1, DailyRewardNode::kPlateIconTag);
    if (day == rewardDay) {
        icon->runAction(kite::KTRepeatForever::create(kite::KTSequence::create(
            kite::KTScaleTo::create(0.6f, 1.2f), kite::KTScaleTo::create(0.6f, 0.8f), nullptr)));
    }
    // Each plate after the first carries an arrow at its left edge. Its height comes from the
    // first plate, so the arrows stay level on the last day's plate, which uses another frame.
    if (day > 1) {
        kite::KTSprite* arrow = kite::KTSprite::createWithSpriteFrameName("RewardArrow");
        if (arrow == nullptr) {
            return nullptr;
        }
        arrow->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        arrow->setPosition(kite::KTPoint(0.0f, firstPlateHeight / 2.0f));
        plate->addChild(arrow, -1);
    }
    plate->setTag(day);
    return plate;
}

} // namespace

DailyRewardNode* DailyRewardNode::create(kite::KTObject* target, kite::SEL_CallFunc callback)
{
    DailyRewardNode* node = new DailyRewardNode();
    // Failure can come at several points, so the destructor must cope with a half-built panel: few
    // or no plates, and buttons still null.
    if (!node->initNode(target, callback)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

DailyRewardNode::~DailyRewardNode()
{
    stopAllActions();
    // The action manager holds a pulsing icon until its actions stop, also on a panel that was
    // never shown.
    for (kite::KTSprite* plate : daySprites) {
        plate->getChildByTag(kPlateIconTag)->stopAllActions();
    }
    // Only a panel with the video option ever registered.
    if (doubleButton != nullptr) {
        qvutil::InterstitialManager::sharedInstance()->removeDelegate(this, "");
    }
    daySprites.clear();
}

bool DailyRewardNode::initNode(kite::KTObject* target, kite::SEL_CallFunc callback)
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    doneTarget = target;
    doneCallback = callback;

    PlayerProfile* profile = PlayerProfile::sharedInstance();
    if (profile->getIsFollowingRewardDay()) {
        // The day after the last one paid, wrapping after the seventh: 3 gives 4, 7 gives 1. If
        // the run of days was broken, the profile's counter is reset while the panel is built,
        // before anything is claimed.
        rewardDay = profile->getLastDailyRewardDay() >= kDays ? 1 : profile->getLastDailyRewardDay() + 1;
    } else {
        profile->resetLastDailyRewardDay();
        rewardDay = 1;
    }

    kite::KTLabelTTF* title = PanelLayout::createLabel(qvutil::Language::getString("T_DAILY_REWARD_NAME"), 20, 0.0f,
                                                       kite::kKTTextAlignmentCenter);
    if (title == nullptr) {
        return false;
    }
    float firstPlateHeight = 0.0f;
    for (int day = 1; day <= kDays; ++day) {
        kite::KTSprite* plate = createDayPlate(day, rewardDay, firstPlateHeight);
        if (plate == nullptr) {
            return false;
        }
        // Day 1 is built with height 0, which is harmless because it has no arrow.
        if (day == 1) {
            firstPlateHeight = plate->getContentSize().height;
        }
        daySprites.push_back(plate);
    }

    // The widths derive from the first plate: 60 wide gives a step of 59, a panel of 7 * 59 + 30 =
    // 443 and a half of 221. Truncation keeps the step and the half whole.
    const float plateStep = float(int(daySprites.front()->getContentSize().width - 1.0f));
    const float width = 7.0f * plateStep + 30.0f;
    const float half = float(int(width / 2.0f));

    kite::KTLabelTTF* watchText = nullptr;
    // Without this module type doubleButton stays null, and the rest of the class takes that to
    // mean that no video is offered.
    const bool videoOffered =
        qvutil::InterstitialManager::sharedInstance()->getModuleType(kVideoModule) == "unityads";
    if (videoOffered) {
        watchText = PanelLayout::createLabel(qvutil::Language::getString("T_DAILY_REWARD_WATCH_FOR_DOUBLE"), 21,
                                             7.0f * plateStep, kite::kKTTextAlignmentCenter);
        kite::KTSpriteFrame* icon =
            kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("AdColonyIcon");
        // A missing icon frame just counts as 0 wide. With a half of 221 and an icon of 40, the
        // label is fitted to 221 - 75 = 146.
        const float iconWidth = icon != nullptr ? icon->getOriginalSize().width : 0.0f;
        kite::KTLabelTTF* label = PanelLayout::createFittedLabel(qvutil::Language::getString("T_DAILY_REWARD_DOUBLE"),
                                                                 24, float(int(half - (iconWidth + 35.0f))));
        if (watchText == nullptr || label == nullptr) {
            return false;
        }
        doubleButton = createGreenButton(label, "AdColonyIcon", this,
                                         static_cast<SEL_MenuButton>(&DailyRewardNode::onDoubleRewardClicked));
    }
    kite::KTLabelTTF* claimLabel =
        PanelLayout::createFittedLabel(qvutil::Language::getString("T_SHOP_GETIT"), 25, float(int(half - 35.0f)));
    if (claimLabel == nullptr) {
        return false;
    }
    claimButton = createGreenButton(claimLabel, nullptr, this,
                                    static_cast<SEL_MenuButton>(&DailyRewardNode::onClaimRewardClicked));

    const float titleHeight = title->getContentSize().height;
    const float lastPlateHeight = float(int(daySprites.back()->getContentSize().height));
    const float watchHeight = watchText != nullptr ? float(int(watchText->getContentSize().height + 10.0f)) : 0.0f;
    // The height is the sum of the stacked rows, so everything has to exist and be measured before
    // the first child is placed. The watch text adds nothing when no video is offered.
    const float height = titleHeight + lastPlateHeight + watchHeight + claimButton->getContentSize().height;
    setContentSize(kite::KTSize(width, height));

    title->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    title->setPosition(kite::KTPoint(width / 2.0f, height + 5.0f));
    addChild(title);
    // This is the distance from the panel's top down to the plates' bottom edge. A title of 30 and
    // a last plate of 80 give 105, so that plate reaches up to height - 25, just where the title,
    // raised by 5, ends.
    const float platesTop = float(int(titleHeight - 5.0f + lastPlateHeight));
    if (watchText != nullptr) {
        watchText->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
        watchText->setPosition(kite::KTPoint(width / 2.0f, height - (platesTop + 10.0f)));
        addChild(watchText);
    }
    for (int day = 0; day < kDays; ++day) {
        kite::KTSprite* plate = daySprites[size_t(day)];
        plate->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        // For plates 60 wide the pitch is 59 + 2 = 61, a gap of 1. The seventh starts at 9 + 6 *
        // 61 = 375 and ends at 435 of 443, so the side margins come out nearly equal.
        plate->setPosition(kite::KTPoint(9.0f + float(day) * (plateStep + 2.0f), height - platesTop));
        addChild(plate);
    }

    const bool consent = qvutil::Framework::getGDPRGeneralConsent();
    if (doubleButton != nullptr) {
        doubleButton->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        doubleButton->setPosition(kite::KTPoint(2.5f, -3.0f));
        PanelLayout::preparePanelButton(doubleButton);
        doubleButton->setIsEnabled(false);
        doubleButton->setColor(kWaitingColor);
        addChild(doubleButton);
        // With consent the button stays grey under the dots until a video arrives. Without it the
        // button must be clickable at once, because its click is what opens the consent dialog.
        if (consent) {
            createProgressDots();
        } else {
            doubleButton->setIsEnabled(true);
            doubleButton->setColor(kWhite);
        }
        claimButton->setAnchorPoint(kite::KTPoint(1.0f, 0.0f));
        claimButton->setPosition(kite::KTPoint(width - 2.5f, -3.0f));
        // With two buttons, left and right both lead to the other one, so the focus wraps either
        // way.
        doubleButton->setNextFocusLeft(claimButton);
        doubleButton->setNextFocusRight(claimButton);
        claimButton->setNextFocusLeft(doubleButton);
        claimButton->setNextFocusRight(doubleButton);
    } else {
        claimButton->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        // The left edge sits at a quarter of the width, which centres a button half as wide as the
        // panel.
        claimButton->setPosition(kite::KTPoint(0.25f * width, -3.0f));
    }
    PanelLayout::preparePanelButton(claimButton);
    addChild(claimButton);

    // Must come after the dots and the disabled state are set: a video that is ready calls
    // onRewardedInterstitialReceived from inside this call, and that removes the dots and enables
    // the button. Run earlier, its result would be overwritten.
    if (doubleButton != nullptr && consent) {
        startRequestInterstitial();
    }
    return true;
}

void DailyRewardNode::onEnter()
{
    KTNodeRGBA::onEnter();
    // Done here and not in initNode because the popup is looked up from the panel's place in the
    // node tree, which it does not have while being built.
    if (Popup* popup = PanelLayout::enclosingPopup(this)) {
        popup->getControlHandler()->setSelection(claimButton);
    }
}

std::vector<MenuButton*> DailyRewardNode::getButtons() const
{
    // The second entry is null when no video is offered.
    return PanelLayout::builtButtons({claimButton, doubleButton});
}

// Puts the waiting dots on the double button, so it needs that button to exist. A missing frame
// ends the loop and leaves the button without dots.
void DailyRewardNode::createProgressDots()
{
    const kite::KTSize button = doubleButton->getContentSize();
    for (int i = 0; i < kDotCount; ++i) {
        kite::KTSprite* dot = kite::KTSprite::createWithSpriteFrameName("Progress");
        if (dot == nullptr) {
            return;
        }
        const float dotWidth = dot->getContentSize().width;
        // The dots sit around the middle at -1, 0 and 1 times 1.2 dot widths: on a button 200 wide
        // with dots of 10, at 88, 100 and 112.
        dot->setPosition(kite::KTPoint(button.width / 2.0f + float(i - 1) * 1.2f * dotWidth, button.height / 2.0f));
        dot->setOpacity(0);
        // The tag has to be set before the animation starts, which derives the dot's delay from
        // it; onRewardedInterstitialReceived later removes the dots by the same tags.
        doubleButton->addChild(dot, 1, kFirstDotTag + i);
        startProgressAnimation(dot);
    }
}

void DailyRewardNode::startProgressAnimation(kite::KTNode* dot)
{
    // The delays are 0, 0.25 and 0.5 seconds for the three dots, so they light up one after
    // another.
    const float wait = float(dot->getTag() - kFirstDotTag) * 0.25f;
    kite::KTActionInterval* blink = kite::KTSequence::create(
        kite::KTFadeIn::create(0.5f), kite::KTFadeOut::create(0.5f), kite::KTDelayTime::create(0.5f), nullptr);
    dot->runAction(
        kite::KTSequence::create(kite::KTDelayTime::create(wait), kite::KTRepeatForever::create(blink), nullptr));
}

// Registers for the video events first, then either reports a ready video through the panel's own
// handler or schedules a request. On return, a tagged request action exists only if there was no
// ready video; waitForVideo depends on that.
void DailyRewardNode::startRequestInterstitial()
{
    qvutil::InterstitialManager::sharedInstance()->addDelegate(this, "");
    IAdVideos* videos = IAdVideos::shared();
    if (videos != nullptr && videos->isDailyRewardVideoReady()) {
        onRewardedInterstitialReceived(kVideoModule, 0);
        return;
    }
    scheduleRequest();
}

void DailyRewardNode::requestVideo()
{
    if (IAdVideos* videos = IAdVideos::shared()) {
        videos->requestDailyRewardVideo();
    }
}

// The tag marks a request that is still waiting out kRequestDelay. Once the sequence has called
// requestVideo it is over, and the tag is no longer found. Callers stop an older one first where
// it could still be waiting.
void DailyRewardNode::scheduleRequest()
{
    const auto requestVideo = static_cast<kite::SEL_CallFunc>(&DailyRewardNode::requestVideo);
    kite::KTAction* request = kite::KTSequence::create(kite::KTDelayTime::create(kRequestDelay),
                                                       kite::KTCallFunc::create(this, requestVideo), nullptr);
    request->setTag(kRequestActionTag);
    runAction(request);
}

void DailyRewardNode::onRewardedInterstitialReceived(const std::string& moduleIdentifier, int)
{
    if (moduleIdentifier != kVideoModule) {
        return;
    }
    // A video is here, so a request still waiting is dropped, even when the button no longer
    // matters.
    stopActionByTag(kRequestActionTag);
    // After the reward is taken the button must stay disabled, however late the video arrives.
    if (doubleButton == nullptr || rewardTaken) {
        return;
    }
    for (int i = 0; i < kDotCount; ++i) {
        doubleButton->removeChildByTag(kFirstDotTag + i, true);
    }
    doubleButton->setIsEnabled(true);
    doubleButton->setColor(kWhite);
}

// Also called directly by onDoubleRewardClicked to start the delay again.
void DailyRewardNode::onFailedToReceiveInterstitial(const std::string& moduleIdentifier, qvutil::InterstitialError)
{
    if (moduleIdentifier != kVideoModule) {
        return;
    }
    // Retried for as long as the panel is open.
    stopActionByTag(kRequestActionTag);
    scheduleRequest();
}

void DailyRewardNode::onRewardedInterstitialFinished(const std::string& moduleIdentifier, int)
{
    if (moduleIdentifier != kVideoModule) {
        return;
    }
    // Only a video reported as finished pays double; dismissing one pays nothing by itself.
    startGoldAnimation(true);
}

// Works with either order of events. If the finish came first, rewardTaken is set and nothing
// happens here. Otherwise the claim button, disabled while the video was shown, comes back and the
// double button looks for another video.
void DailyRewardNode::onInterstitialDismissed(const std::string& moduleIdentifier)
{
    if (moduleIdentifier != kVideoModule || rewardTaken) {
        return;
    }
    claimButton->setIsEnabled(true);
    if (doubleButton != nullptr) {
        waitForVideo();
    }
}

void DailyRewardNode::onClaimRewardClicked(MenuButton*)
{
    startGoldAnimation(false);
}

// Tries in turn: ask for consent, show a ready video, restart a request that is still waiting, or
// begin a new wait. The last case covers consent given after the panel was built, when no request
// has been started yet.
void DailyRewardNode::onDoubleRewardClicked(MenuButton*)
{
    // No video once the reward has been taken.
    if (doubleButton == nullptr || rewardTaken) {
        return;
    }
    if (!qvutil::Framework::getGDPRGeneralConsent()) {
        qvutil::Framework::displayTripletGDPRDialog();
        return;
    }
    IAdVideos* videos = IAdVideos::shared();
    if (videos != nullptr && videos->isDailyRewardVideoReady()) {
        videos->showDailyRewardVideo();
        // Both buttons are off during the video so the single reward cannot be claimed meanwhile;
        // onInterstitialDismissed turns the claim button on again.
        claimButton->setIsEnabled(false);
        doubleButton->setIsEnabled(false);
        return;
    }
    // Going through the failure handler replaces the waiting request with a fresh one, so two
    // never wait at once. The button keeps its present look.
    if (getActionByTag(kRequestActionTag) != nullptr) {
        stopActionByTag(kRequestActionTag);
        onFailedToReceiveInterstitial(kVideoModule, qvutil::INTERSTITIAL_ERROR_NOT_AVAILABLE);
        return;
    }
    waitForVideo();
}

// Needs doubleButton; both callers check it. Puts the button back into its grey, dotted state
// unless a video is ready.
void DailyRewardNode::waitForVideo()
{
    startRequestInterstitial();
    // A video that is ready at once has enabled the button already.
    if (getActionByTag(kRequestActionTag) == nullptr) {
        return;
    }
    doubleButton->setColor(kWaitingColor);
    // The first dot stands for all three, so a button that still has its dots does not get a
    // second set.
    if (doubleButton->getChildByTag(kFirstDotTag) == nullptr) {
        createProgressDots();
    }
    doubleButton->setIsEnabled(false);
}

// Pays the day's gold, doubled after a video, and starts the closing sequence. Later calls return
// at once, so a claim and a video cannot both pay.
void DailyRewardNode::startGoldAnimation(bool doubled)
{
    if (rewardTaken) {
        return;
    }
    rewardTaken = true;
    claimButton->setIsEnabled(false);
    if (doubleButton != nullptr) {
        doubleButton->setIsEnabled(false);
    }

    // Days count from 1 and plates from 0; rewardDay is at most 7, so the index stays within the
    // seven plates.
    kite::KTSprite* plate = daySprites[size_t(rewardDay - 1)];
    kite::KTNode* icon = plate->getChildByTag(kPlateIconTag);
    icon->stopAllActions();
    // Stopping the pulse leaves the icon at any scale between 0.8 and 1.2, hence the reset; it is
    // then hidden because the coin takes its place.
    icon->setScale(1.0f);
    icon->setVisible(false);
    // The icon's position is relative to its plate, whose origin is its lower left corner, so
    // adding the two gives panel coordinates: a plate at 70, 60 with its icon at 30, 20 starts the
    // coin at 100, 80.
    const kite::KTPoint coinStart(plate->getPosition().x + icon->getPosition().x,
                                  plate->getPosition().y + icon->getPosition().y);

    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // A day worth 50 pays 100 with the video. The gold is added and saved before any animation, so
    // closing the panel early does not cost the player the reward.
    const int amount = profile->getDailyRewardAmount(rewardDay) * (doubled ? 2 : 1);
    profile->addGold(amount);
    profile->updateLastDailyRewardTime();
    profile->increaseLastDailyRewardDay();
    profile->save();
    SoundSystem::sharedInstance()->playSoundWithDelay("win_gold", 0.25f);
    playCoinAnimation(coinStart, amount);

    // The popup's frame shrinks away before the popup closes.
    kite::KTFiniteTimeAction* shrink = kite::KTDelayTime::create(0.2f);
    // Without a parent the plain delay above stands in for the shrinking and takes the same 0.2
    // seconds.
    if (getParent() != nullptr) {
        shrink = kite::KTTargetedAction::create(getParent(), kite::KTScaleTo::create(0.2f, 0.0f));
    }
    const auto close = static_cast<kite::SEL_CallFunc>(&DailyRewardNode::closePopup);
    // closePopup runs 2.5 + 0.2 + 0.1 = 2.8 seconds after the claim. The sequence runs on the
    // panel itself, and the destructor stops it, so it cannot call into a deleted panel.
    runAction(kite::KTSequence::create(kite::KTDelayTime::create(2.5f), shrink, kite::KTDelayTime::create(0.1f),
                                       kite::KTCallFunc::create(this, close), nullptr));
}

void DailyRewardNode::playCoinAnimation(const kite::KTPoint& from, int amount)
{
    const kite::KTSize size = getContentSize();
    const kite::KTPoint centre(size.width / 2.0f, size.height / 2.0f);
    kite::KTSprite* glows[2] = {kite::KTSprite::createWithSpriteFrameName("DailyGlow"),
                                kite::KTSprite::createWithSpriteFrameName("DailyGlow")};
    kite::KTSprite* coin = kite::KTSprite::createWithSpriteFrameName("DailyGold");
    kite::KTSprite* sparks[2] = {kite::KTSprite::createWithSpriteFrameName("DailySpark"),
                                 kite::KTSprite::createWithSpriteFrameName("DailySpark")};
    // All sprites are checked before any is added, so a missing frame skips the whole show and
    // never leaves half of it. The payment and the closing do not depend on it.
    if (glows[0] == nullptr || glows[1] == nullptr || coin == nullptr || sparks[0] == nullptr || sparks[1] == nullptr) {
        return;
    }
    const float turns[2] = {360.0f, -360.0f};
    for (int i = 0; i < 2; ++i) {
        kite::KTSprite* glow = glows[i];
        glow->setPosition(centre);
        glow->setOpacity(170);
        glow->setScale(1.3f);
        glow->setVisible(false);
        addChild(glow);
        // 0.18 seconds is also the length of the coin's flight, so the glows and sparks appear as
        // it lands.
        glow->runAction(showAfter(0.18f));
        glow->runAction(kite::KTRepeatForever::create(kite::KTSequence::create(
            kite::KTFadeTo::create(1.0f, 100), kite::KTFadeTo::create(1.0f, 125), nullptr)));
        // One glow turns each way, a full turn in 6 seconds. They are added before the coin and so
        // lie beneath it.
        glow->runAction(kite::KTRepeatForever::create(kite::KTRotateBy::create(6.0f, turns[i])));
    }
    coin->setPosition(from);
    coin->setScale(0.25f);
    addChild(coin);
    const kite::KTPoint sparkAt[2] = {kite::KTPoint(85.0f, 75.0f), kite::KTPoint(30.0f, 50.0f)};
    const float sparkWait[2] = {0.44f, 0.62f};
    for (int i = 0; i < 2; ++i) {
        kite::KTSprite* spark = sparks[i];
        spark->setPosition(sparkAt[i]);
        spark->setScale(0.0f);
        spark->setVisible(false);
        coin->addChild(spark);
        spark->runAction(showAfter(0.18f));
        // The cycles last 0.44 + 0.5 = 0.94 and 0.62 + 0.5 = 1.12 seconds, so the two sparks drift
        // in and out of step.
        spark->runAction(kite::KTRepeatForever::create(
            kite::KTSequence::create(kite::KTDelayTime::create(sparkWait[i]), kite::KTScaleTo::create(0.25f, 1.0f),
                                     kite::KTScaleTo::create(0.25f, 0.0f), nullptr)));
    }
    // A label that cannot be created only leaves out the number. As a child of the coin it moves
    // and scales with it; it begins to grow at 0.14 seconds, just before the landing, and is full
    // size at 0.28.
    if (NumberLabel* label = NumberLabel::create("gfx/numbersOutlinedBig.PNG", ":")) {
        label->setValue(amount);
        label->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
        label->setScale(0.0f);
        label->setPosition(
            kite::KTPoint(glows[0]->getContentSize().width / 2.0f, 0.4f * coin->getContentSize().height));
        coin->addChild(label);
        label->runAction(
            kite::KTSequence::create(kite::KTDelayTime::create(0.14f), kite::KTScaleTo::create(0.14f, 1.0f), nullptr));
    }
    coin->runAction(
        kite::KTSpawn::create(kite::KTScaleTo::create(0.18f, 1.0f), kite::KTMoveTo::create(0.18f, centre), nullptr));
}

// Ends the panel's life in the popup. Without an enclosing popup it returns before anything is
// sent, and the done callback is not run.
void DailyRewardNode::closePopup()
{
    Popup* popup = PanelLayout::enclosingPopup(this);
    if (popup == nullptr) {
        return;
    }
    // The manager's hold on the panel may be the one that outlasts the popup.
    retain();
    if (notificationSender != nullptr) {
        notificationSender();
    }
    qvutil::InterstitialManager::sharedInstance()->removeDelegate(this, "");
    popup->dismiss();
    // These fields are read after the dismissal, which may drop the last other hold on the panel;
    // the reference taken above keeps them valid.
    if (doneTarget != nullptr && doneCallback != nullptr) {
        (doneTarget->*doneCallback)();
    }
    // May delete the panel, so nothing after it can touch a member.
    release();
}

} // namespace ashvale
