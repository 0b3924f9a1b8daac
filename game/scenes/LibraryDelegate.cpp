/*
 * Drives the interstitial ads and service dialogs around a match. A request goes out to the ad
 * service and its outcome comes back through the callbacks, which tell the ads apart by module
 * identifier. The end-of-turn step may be skipped, time out, fail or be dismissed, and each of
 * these ends sends kGameEventEndTurnAdvertisementDone so that the turn can go on. presentedAds
 * pairs every raised pause with one lowering, and lastInterstitialTime spaces the end-of-turn ads.
 * init() has to run first, since it registers this object for the callbacks.
 */
#include "game/scenes/LibraryDelegate.h"
#include "game/profile/FrameworkConstants.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/core/Utility.h"
#include "game/units/Player.h"
#include "game/profile/PlayerProfile.h"
#include "game/shop/AdBannerManager.h"
#include "game/shop/PurchaseDelegate.h"
#include "game/ui/PauseOverlay.h"

namespace ashvale {

namespace {

const char* const kDefaultModule = "DefaultInterstitials";
const char* const kDailyRewardModule = "UnityAdsDailyRewardInterstitial";
const char* const kRewardedModule = "UnityAdsRewardedInterstitial";
const char* const kKiipModule = "KiipInterstitial";

qvutil::InterstitialManager* interstitials()
{
    return qvutil::InterstitialManager::sharedInstance();
}

// The reward panels of game/ui reach the videos through IAdVideos.
struct AdVideosGetter {
    AdVideosGetter()
    {
        // The lambda puts off sharedInstance() until a panel asks for a video, so registering
        // during static initialization does not make the delegate.
        IAdVideos::setGetter([]() -> IAdVideos* { return LibraryDelegate::sharedInstance(); });
    }
    ~AdVideosGetter() { IAdVideos::setGetter(nullptr); }
} adVideosGetter;

// A purchase that removes the ads has the dialogs' pool updated here.
struct DialogPoolUpdater {
    DialogPoolUpdater()
    {
        PurchaseDelegate::setDialogPoolUpdater([] { LibraryDelegate::sharedInstance()->updateDialogPool(); });
    }
    ~DialogPoolUpdater() { PurchaseDelegate::setDialogPoolUpdater(nullptr); }
} dialogPoolUpdater;

kite::kt_timeval now()
{
    kite::kt_timeval time{0, 0};
    kite::KTTime::gettimeofdayKite(&time, nullptr);
    return time;
}

// Scheduling and unscheduling use this one constant, because a timer is found again by its
// selector and target together.
const kite::SEL_SCHEDULE kTimeoutSelector = static_cast<kite::SEL_SCHEDULE>(&LibraryDelegate::onInterstitialTimeout);

} // namespace

LibraryDelegate::~LibraryDelegate()
{
    // At shutdown the scheduler may already be gone; asking for it then is skipped, as there is no
    // timer left to take off.
    if (kite::KTDirector::isSchedulerAvailable()) {
        kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(kTimeoutSelector, this);
    }
}

void LibraryDelegate::init()
{
    qvutil::InterstitialManager* manager = interstitials();
    // The weights go over as text before init() starts the service with them.
    for (const auto& [key, weight] : PlayerProfile::sharedInstance()->getInterstitialWeight()) {
        manager->setBackendData(key, std::to_string(weight));
    }
    manager->addDelegate(this, "");
    manager->init();
    updateDialogPool();
}

void LibraryDelegate::updateDialogPool()
{
    // The old service is dropped whole, so everything it held, this delegate's registration
    // included, is set up again below. That makes the method fit for repeated calls, as after a
    // purchase.
    qvutil::DialogManager::purgeInstance();
    qvutil::DialogManager* dialogs = qvutil::DialogManager::sharedInstance();
    dialogs->setBackendData("InfoDialog.info.custom.text", qvutil::Language::getString("T_INFO_FONT_BEBAS") + "\n\n" +
                                                               qvutil::Language::getString("T_INFO_FONT_MERRIWEATHER"));
    // Whole seconds as integer text: the dialogs read the time-outs back as integers.
    for (const auto& [key, minutes] : PlayerProfile::sharedInstance()->getRateMeTimeout()) {
        // The cast comes before the multiplication, so 3 minutes become "180" and a fraction of a
        // minute would be dropped.
        dialogs->setBackendData(key, std::to_string(static_cast<long long>(minutes) * 60));
    }
    dialogs->init();
    dialogs->addDelegate(this, "");
}

// Ends in one of two ways: event 89 at once, or a request with a running timer that the received,
// failed or timed-out answer takes off again.
void LibraryDelegate::requestDefaultInterstitial()
{
    showingDefault = false;
    if (!firstRequestDone) {
        firstRequestDone = true;
        lastInterstitialTime = now();
        sendGameEvent(kGameEventEndTurnAdvertisementDone);
        return;
    }
    const kite::kt_timeval current = now();
    // The difference is in milliseconds and the cast cuts it to whole seconds. With a refresh time
    // of 60, an ad 60.9 s after the last counts as 60 and is still skipped; from 61 s on one is
    // requested.
    const long long elapsed = static_cast<long long>(kite::KTTime::timersubKite(&lastInterstitialTime, &current) / 1000.0);
    if (elapsed <= PlayerProfile::sharedInstance()->getInterstitialRefreshTime()) {
        sendGameEvent(kGameEventEndTurnAdvertisementDone);
        return;
    }
    interstitials()->requestInterstitial(kDefaultModule);
    // The time is taken at the request, not at the showing, so a request that fails or times out
    // also starts a new refresh period.
    lastInterstitialTime = current;
    kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(kTimeoutSelector, this,
                                                                          kDefaultInterstitialTimeout, false);
}

void LibraryDelegate::showDefaultInterstitial()
{
    AdBannerManager::sharedInstance()->hideBanner();
    show(kDefaultModule);
    showingDefault = true;
}

void LibraryDelegate::onInterstitialTimeout(float /*dt*/)
{
    // Taken off first, so that the timer cannot fire again and end the same step twice. A failed
    // request comes through here as well, possibly long before the 20 s are over.
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(kTimeoutSelector, this);
    lowerPause(kDefaultModule);
    endDefaultInterstitial();
}

// Shared end of the timeout, the failure and the dismissal. Clearing showingDefault keeps a
// dismissal that arrives after a timeout from sending event 89 a second time.
void LibraryDelegate::endDefaultInterstitial()
{
    AdBannerManager::sharedInstance()->showBanner();
    sendGameEvent(kGameEventEndTurnAdvertisementDone);
    showingDefault = false;
}

// The plate's offer is the match's rewarded video: one declared module serves both.
void LibraryDelegate::requestRewardedInterstitial()
{
    requestAdColonyRewardInterstitial();
}

void LibraryDelegate::showRewardedInterstitial()
{
    showAdColonyRewardedInterstitial();
}

bool LibraryDelegate::isAdColonyRewardInterstitialReady()
{
    return interstitials()->isInterstitialReady(kRewardedModule);
}

void LibraryDelegate::requestAdColonyRewardInterstitial()
{
    interstitials()->requestInterstitial(kRewardedModule);
}

void LibraryDelegate::showAdColonyRewardedInterstitial()
{
    show(kRewardedModule);
}

bool LibraryDelegate::isAdColonyDailyRewardInterstitialReady()
{
    return interstitials()->isInterstitialReady(kDailyRewardModule);
}

void LibraryDelegate::requestAdColonyDailyRewardInterstitial()
{
    interstitials()->requestInterstitial(kDailyRewardModule);
}

void LibraryDelegate::showAdColonyDailyRewardInterstitial()
{
    show(kDailyRewardModule);
}

void LibraryDelegate::show(const std::string& moduleIdentifier)
{
    // The ad's pause must not bring up the pause overlay.
    PauseOverlay::setIgnoreFlag(true);
    interstitials()->showInterstitial(moduleIdentifier);
}

void LibraryDelegate::onInterstitialReceived(const std::string& moduleIdentifier)
{
    if (moduleIdentifier == kDefaultModule) {
        // The turn handler hears the same answer and shows the ad.
        kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(kTimeoutSelector, this);
    } else if (moduleIdentifier == kKiipModule && PlayerProfile::sharedInstance()->hasAds()) {
        // Kiip ads are shown as soon as they arrive, but not to a player whose profile has the ads
        // removed.
        show(kKiipModule);
    }
}

void LibraryDelegate::onRewardedInterstitialReceived(const std::string& /*moduleIdentifier*/, int amount)
{
    sendGameEvent(kGameEventRewardedAdvertisementAvailable, amount);
}

void LibraryDelegate::onRewardedInterstitialFinished(const std::string& moduleIdentifier, int amount)
{
    // A watched video ends its presentation without a dismissal.
    lowerPause(moduleIdentifier);
    // The daily reward is paid by its panel, so it adds no gold here and leaves the end-of-turn
    // spacing as it was.
    if (moduleIdentifier == kDailyRewardModule) {
        return;
    }
    // A watched video postpones the next end-of-turn ad even when its amount is refused below.
    // Amounts from 0 to 200 pass; -1 or 201 is logged and pays nothing.
    lastInterstitialTime = now();
    if (amount < 0 || amount > kLargestVideoReward) {
        qvutil::logError("LibraryDelegate: refused the reward of " + std::to_string(amount) + " gold from " +
                         moduleIdentifier);
        return;
    }
    grantGold(amount);
}

void LibraryDelegate::onFailedToReceiveInterstitial(const std::string& moduleIdentifier,
                                                    qvutil::InterstitialError /*error*/)
{
    // Each module fails in its own way: Kiip gives way to an automatic dialog, the default ad ends
    // the turn's step at once, and the rewarded video reports event 92. A failed daily video sends
    // nothing.
    if (moduleIdentifier == kKiipModule) {
        qvutil::DialogManager::sharedInstance()->requestDialog(qvutil::DIALOG_REQUEST_AUTOMATIC, "DialogPool");
    } else if (moduleIdentifier == kDefaultModule) {
        onInterstitialTimeout(0.0f);
    } else if (moduleIdentifier == kRewardedModule) {
        sendGameEvent(kGameEventAdvertisementNotReceived);
    }
}

void LibraryDelegate::onPresentInterstitial(const std::string& moduleIdentifier)
{
    raisePause(moduleIdentifier);
}

void LibraryDelegate::onInterstitialDismissed(const std::string& moduleIdentifier)
{
    lowerPause(moduleIdentifier);
    // The flag is set only while an end-of-turn ad is on show, so a default ad dismissed outside
    // that step lowers its pause and nothing more.
    if (showingDefault && moduleIdentifier == kDefaultModule) {
        endDefaultInterstitial();
    } else if (moduleIdentifier == kRewardedModule) {
        sendGameEvent(kGameEventAdvertisementClosed);
    }
}

void LibraryDelegate::onLeaveApplication(const std::string& /*moduleIdentifier*/) {}

void LibraryDelegate::onDialogButtonClicked(const std::string& moduleIdentifier, int button)
{
    if (moduleIdentifier == "RemoveAds" && button == 1) {
        PurchaseDelegate::sharedInstance()->requestPurchase(qvutil::FrameworkConstants::PURCHASE_ID_REMOVE_ADS);
    }
}

void LibraryDelegate::onOfferwallClosed(const std::string& moduleIdentifier)
{
    lowerPause(moduleIdentifier);
}

void LibraryDelegate::onCurrencyUpdate(const std::string& /*moduleIdentifier*/, int amount)
{
    if (amount > 0) {
        grantGold(amount);
    }
}

void LibraryDelegate::onItemUpdate(const std::string& /*moduleIdentifier*/, const std::string& item)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // An item delivered again after the ads are gone stops here, without another save or another
    // rebuild of the dialogs.
    if (!profile->hasAds() || item != "REMOVE_ADS") {
        return;
    }
    profile->setHasAds(false);
    profile->save();
    AdBannerManager::sharedInstance()->hideBanner();
    updateDialogPool();
}

void LibraryDelegate::grantGold(int amount)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // An amount of 0 adds nothing, yet the profile is saved and, outside the tutorial, the event
    // still carries the current gold.
    if (amount >= 1) {
        profile->addGold(amount);
    }
    profile->save();
    if (Utility::getApplicationContext()->getInt("game.tutorial") == 0) {
        const int gold = profile->getGold();
        GameEventDispatcher::sharedInstance()->sendMessage(
            PlayerMessage(kGameEventGoldChanged, gold, gold, Utility::getProfilePlayer()));
    }
}

void LibraryDelegate::raisePause(const std::string& moduleIdentifier)
{
    ++presentedAds[moduleIdentifier];
    Utility::incrementSoundPauseCount();
    Utility::incrementControllerBlockCount();
}

void LibraryDelegate::lowerPause(const std::string& moduleIdentifier)
{
    auto presented = presentedAds.find(moduleIdentifier);
    // Nothing raised for this module means nothing to lower. A video that reports both its finish
    // and its dismissal therefore lowers the pause once.
    if (presented == presentedAds.end()) {
        return;
    }
    // With two presentations of one module open, the first end leaves a count of 1 and the second
    // erases the entry.
    if (--presented->second == 0) {
        presentedAds.erase(presented);
    }
    Utility::decrementSoundPauseCount();
    Utility::decrementControllerBlockCount();
}

} // namespace ashvale
