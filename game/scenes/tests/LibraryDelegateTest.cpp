/*
 * Drives LibraryDelegate through end turns, rewarded videos, start-up settings and ad removal,
 * with hand-stepped clocks in place of real time and a scripted ad backend in place of a network.
 * A test starts the delegate, moves wall or game time, fires platform answers, then runs frames so
 * that they reach the game. Results are read from the log of heard events, whose entries are an
 * event number and two values, and from the profile, the banner and the pause counters. Wall time
 * decides whether an ad is asked for and scheduler time decides when waiting ends, so the two are
 * advanced separately.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTTime.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/ad/AdManager.h"
#include "framework/services/billing/BillingManager.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "framework/services/interstitial/platform/InterstitialBackendUnityAds.h"
#include "framework/services/interstitial/platform/InterstitialManager.h"
#include "framework/services/interstitial/tests/InterstitialTestSupport.h"
#include "game/core/Context.h"
#include "game/core/Utility.h"
#include "game/core/tests/HeardEvents.h"
#include "game/profile/tests/ProfileTestSupport.h"
#include "game/profile/FrameworkConstants.h"
#include "game/scenes/LibraryDelegate.h"
#include "game/shop/AdBannerManager.h"
#include "game/shop/PurchaseDelegate.h"
#include "game/ui/PauseOverlay.h"

namespace ashvale {
namespace test {
namespace {

using Strings = std::vector<std::string>;
using qvtest::ScriptedBackend;

const char* const kDefault = "DefaultInterstitials";
const char* const kRewarded = "UnityAdsRewardedInterstitial";
const char* const kDaily = "UnityAdsDailyRewardInterstitial";

// The one wall time shared by the tests and wallClock(), which is installed as a plain function
// and so can't carry state of its own. Callers change it through the returned reference.
double& wallSeconds()
{
    static double seconds = 0.0;
    return seconds;
}

void wallClock(kite::kt_timeval* now)
{
    now->tv_sec = static_cast<int64_t>(wallSeconds());
    // The fraction left after the whole seconds becomes microseconds: 10000.25 gives 10000 seconds
    // and 250000 microseconds.
    now->tv_usec = static_cast<int32_t>((wallSeconds() - static_cast<double>(now->tv_sec)) * 1000000.0);
}

// The shipped "DefaultInterstitials" module runs the do-nothing backend; while a test runs it gets
// the scripted one instead, so that its answers come when the test says.
bool& scriptDefaultModule()
{
    static bool scripted = false;
    return scripted;
}

// Runs again in each SetUp. The factory reads the flag at the time a module is created, so a
// registration that outlives a test declines by returning null once TearDown has cleared the flag.
void registerScriptedDefaultModule()
{
    ScriptedBackend::registerType();
    qvutil::InterstitialManager::registerModuleType(std::make_shared<qvutil::InterstitialManager::Descriptor>(
        "dummy", [](const std::string& module, const std::string&) -> qvinternal::InterstitialConnector* {
            if (!scriptDefaultModule() || module != kDefault) {
                return nullptr;
            }
            return new qvinternal::InterstitialConnectorObjC(module, ScriptedBackend::kType,
                                                             ScriptedBackend::kClassName);
        }));
}

// A fresh profile in a temporary folder, the ad services as the start-up leaves them, the wall
// clock and the scheduler stepped by hand, and the platform's own time standing still, so that
// only the answers a test gives arrive.
class LibraryDelegateTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        qvutil::Framework::startup();
        registerScriptedDefaultModule();
        scriptDefaultModule() = true;
        ScriptedBackend::asked().clear();
        qvplatform::MainQueue::setClock([]() { return 500.0; });
        // A start well above zero. The tests add to this value, so the first end turn usually
        // happens at 10000 and later ones at 10000 plus what has been added.
        wallSeconds() = 10000.0;
        kite::KTTime::setClock(wallClock);
        Utility::resetControllerBlockCount();
        Utility::resetSoundPauseCount();
        PauseOverlay::setIgnoreFlag(false);
        Utility::getApplicationContext()->setInt("game.tutorial", 0);
        // What earlier scenes left: a delegate started on services since gone (the dialog service
        // that still holds it goes first), and their services' answers still in the main queue.
        qvutil::DialogManager::purgeInstance();
        qvutil::InterstitialManager::purgeInstance();
        LibraryDelegate::purgeInstance();
        // Drains the answers still queued while no delegate exists, so they can't reach the one
        // that start() creates or show up in a test's log.
        frames(2);
        qvplatform::InterstitialBackendUnityAds::purgeSharedState();
        // The profile is filled before start() because the delegate takes settings from it while
        // starting. Gold of 100 and a refresh time of 60 seconds are the numbers the expectations
        // below are built on.
        profile = PlayerProfile::sharedInstance();
        profile->setHasAds(true);
        profile->setGold(100);
        profile->setInterstitialRefreshTime(60);
    }

    // Purges the services first, then runs frames to empty the queues, and purges the delegate and
    // the profile after that. The real clocks come back last, so nothing torn down here sees time
    // jump. Some tests call this themselves between cases, so it has to leave a state from which
    // SetUp can run again.
    void TearDown() override
    {
        qvutil::DialogManager::purgeInstance();
        qvutil::InterstitialManager::purgeInstance();
        qvutil::BillingManager::purgeInstance();
        qvutil::AdManager::purgeInstance();
        frames(2);
        qvplatform::InterstitialBackendUnityAds::purgeSharedState();
        LibraryDelegate::purgeInstance();
        PurchaseDelegate::purgeInstance();
        AdBannerManager::purgeInstance();
        PlayerProfile::purgeInstance();
        Utility::purgeApplicationContext();
        Utility::resetControllerBlockCount();
        Utility::resetSoundPauseCount();
        PauseOverlay::setIgnoreFlag(false);
        kite::KTTime::setClock(nullptr);
        qvplatform::MainQueue::setClock(nullptr);
        scriptDefaultModule() = false;
        ProfileTest::TearDown();
    }

    // The start-up: the banner's service, then the delegate, which starts the interstitial service
    // with the default module answering `defaultAnswer` (see ScriptedBackend).
    LibraryDelegate* start(const std::string& defaultAnswer)
    {
        qvutil::AdManager::sharedInstance()->init();
        AdBannerManager::sharedInstance();
        // Must come before the delegate's first sharedInstance() call, since that call starts the
        // interstitial service and the module's answer has to be in place by then.
        qvutil::InterstitialManager::sharedInstance()->setBackendData(kDefault, "scripted.result", defaultAnswer,
                                                                      qvutil::Framework::PLATFORM_ALL);
        LibraryDelegate* delegate = LibraryDelegate::sharedInstance();
        frames(2);
        return delegate;
    }

    // One frame: the platform's main queue, then the answers on the game's side.
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            qvplatform::MainQueue::run();
            qvutil::Framework::processFrameworkUpdates();
        }
    }

    // Game time on the scheduler, in frames of a tenth of a second.
    static void play(double seconds)
    {
        // Adding 0.1 repeatedly drifts: ten additions give slightly less than 1.0, and without the
        // tolerance play(1.0) would take an eleventh step. With zero seconds the loop doesn't run
        // at all.
        for (double done = 0.0; done < seconds - 1e-6; done += 0.1) {
            kite::KTDirector::sharedDirector()->getScheduler()->update(0.1f);
        }
    }

    // The turn handler's end turn after the first, `later` wall seconds on.
    void endTurnAfter(LibraryDelegate* delegate, double later)
    {
        wallSeconds() += later;
        delegate->requestDefaultInterstitial();
        frames(2);
    }

    // The pause overlay's own pause, which no ad may undo.
    static void pauseAsTheOverlayDoes()
    {
        Utility::incrementSoundPauseCount();
        Utility::incrementControllerBlockCount();
    }
    // True when exactly the overlay's pause is left: one lowering ends it.
    static bool onlyTheOverlayPauses()
    {
        // Lowers both counters as part of the check, so it can be called once per pause and
        // belongs at the end of a test. A leftover ad pause keeps a counter above zero after the
        // lowering, and a pause lifted too often fails at this first test; both give false.
        if (!Utility::isSoundPaused() || !Utility::isControllerBlocked()) {
            return false;
        }
        Utility::decrementSoundPauseCount();
        Utility::decrementControllerBlockCount();
        return !Utility::isSoundPaused() && !Utility::isControllerBlocked();
    }

    static bool bannerVisible() { return AdBannerManager::sharedInstance()->isBannerVisible(); }

    int savedGold() { return loaded()->getGold(); }

    // Fetched anew by each SetUp, because TearDown purges the instance it points to.
    PlayerProfile* profile = nullptr;
    // Lives as long as the fixture object, so its log survives a TearDown and SetUp inside a test
    // and has to be cleared by hand.
    HeardEvents heard{kGameEventGoldChanged, kGameEventEndTurnAdvertisementDone,
                      kGameEventRewardedAdvertisementAvailable, kGameEventAdvertisementClosed,
                      kGameEventAdvertisementNotReceived};
};

TEST_F(LibraryDelegateTest, EndTurnsAskForAnAdOnlyAfterTheFirstAndTheRefreshTime)
{
    LibraryDelegate* delegate = start("");
    delegate->requestDefaultInterstitial();
    EXPECT_EQ(Strings{"89 0 0"}, heard.log) << "the first end turn never asks";
    EXPECT_TRUE(ScriptedBackend::asked().empty());

    heard.log.clear();
    // Exactly 60 seconds after the first end turn is still too early; the elapsed time must exceed
    // the refresh time. This refused turn doesn't restart the count, which is why one more second,
    // 61 in all, is enough below.
    endTurnAfter(delegate, 60.0);
    EXPECT_EQ(Strings{"89 0 0"}, heard.log) << "within the refresh time";
    EXPECT_TRUE(ScriptedBackend::asked().empty());

    heard.log.clear();
    endTurnAfter(delegate, 1.0);
    EXPECT_EQ(Strings{kDefault}, ScriptedBackend::asked());
    EXPECT_TRUE(heard.log.empty()) << "the step waits for the ad";
    // Hides the banner by hand, so that finding it visible later shows that the time-out brought
    // it back.
    qvutil::AdManager::sharedInstance()->setAdVisibility(false, "");
    // Stops at 19.8 seconds and then goes on to 20.1, leaving a margin of more than one step on
    // either side of the 20-second limit for rounding in the scheduler's float time.
    play(19.8);
    EXPECT_TRUE(heard.log.empty());
    play(0.3);
    EXPECT_EQ(Strings{"89 0 0"}, heard.log) << "no answer in 20 s";
    EXPECT_TRUE(bannerVisible());
    play(45.0);
    EXPECT_EQ(1u, heard.log.size()) << "the time-out runs once";

    heard.log.clear();
    // Now 10091 on the wall clock: 91 seconds after the first end turn but 30 after the request at
    // 10061, so a count kept from the first turn would wrongly ask again.
    endTurnAfter(delegate, 30.0);
    EXPECT_EQ(Strings{"89 0 0"}, heard.log) << "the refresh time counts from the last request";
    EXPECT_EQ(1u, ScriptedBackend::asked().size());
}

TEST_F(LibraryDelegateTest, AReceivedAdIsShownAndItsDismissalEndsTheStep)
{
    LibraryDelegate* delegate = start("ready");
    delegate->requestDefaultInterstitial();
    heard.log.clear();
    pauseAsTheOverlayDoes();
    endTurnAfter(delegate, 61.0);
    // Longer than the 20-second limit, so a time-out still running would have logged its event by
    // now.
    play(25.0);
    EXPECT_TRUE(heard.log.empty()) << "received cancels the time-out";

    delegate->showDefaultInterstitial();
    EXPECT_FALSE(bannerVisible());
    EXPECT_TRUE(PauseOverlay::getIgnoreFlag());
    frames(2);
    // Stops the test here if no backend exists, before the next line dereferences it.
    ASSERT_NE(nullptr, ScriptedBackend::of(kDefault));
    EXPECT_EQ(1, ScriptedBackend::of(kDefault)->shows);
    // Presenting and dismissing are fired by hand, one frame each, to check that the turn's step
    // stays open while the ad is on screen and ends with the dismissal.
    qvplatform::InterstitialManager::fireOnPresentInterstitial(kDefault);
    frames(1);
    EXPECT_TRUE(heard.log.empty());
    qvplatform::InterstitialManager::fireOnInterstitialDismissed(kDefault);
    frames(1);
    EXPECT_EQ(Strings{"89 0 0"}, heard.log);
    EXPECT_TRUE(bannerVisible());
    EXPECT_TRUE(onlyTheOverlayPauses());
}

TEST_F(LibraryDelegateTest, AnAdThatNeverShowedLeavesThePauseAsItWas)
{
    struct Case {
        std::string name;
        std::string answer;
        // After the request: what the ad network does, then the game time that passes.
        bool showWithoutAd;
        double wait;
    };
    const std::vector<Case> cases = {
        {"a failed load", "fail:3", false, 0.0},
        {"no answer", "", false, 20.1},
        {"a show with nothing loaded", "ready", true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a fresh fixture. The framework has already run SetUp once, so this
        // TearDown pairs with it, and the last SetUp in the loop pairs with the framework's
        // closing TearDown.
        TearDown();
        SetUp();
        heard.log.clear();
        LibraryDelegate* delegate = start(c.answer);
        delegate->requestDefaultInterstitial();
        // Has to follow SetUp, which resets both pause counters.
        pauseAsTheOverlayDoes();
        heard.log.clear();
        endTurnAfter(delegate, 61.0);
        if (c.showWithoutAd) {
            // The ad was reported as ready, but the backend no longer holds one when the show is
            // asked for.
            ScriptedBackend::of(kDefault)->held = false;
            delegate->showDefaultInterstitial();
            frames(2);
        }
        play(c.wait);
        EXPECT_EQ(Strings{"89 0 0"}, heard.log);
        EXPECT_TRUE(bannerVisible());
        EXPECT_TRUE(onlyTheOverlayPauses());
    }
}

TEST_F(LibraryDelegateTest, RewardedVideosPayTheirGold)
{
    struct Case {
        std::string module;
        int amount;
        bool tutorial;
        int gold;
        Strings events;
    };
    // Gold starts at 100, so a reward of 200 ends at 300. A reward of 0 still announces the
    // unchanged total, while the tutorial pays without announcing. A negative amount or one above
    // the largest reward is refused whole, not cut down to the limit, and the daily module pays
    // nothing here.
    const std::vector<Case> cases = {
        {kRewarded, 0, false, 100, {"80 100 100"}},
        {kRewarded, 1, false, 101, {"80 101 101"}},
        {kRewarded, 200, false, 300, {"80 300 300"}},
        {kRewarded, 200, true, 300, {}},
        {"RewardedInterstitial", 200, false, 300, {"80 300 300"}},
        {kDaily, 200, false, 100, {}},
        {kRewarded, -5, false, 100, {}},
        {kRewarded, LibraryDelegate::kLargestVideoReward + 1, false, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module + " " + std::to_string(c.amount) + (c.tutorial ? " in the tutorial" : ""));
        TearDown();
        SetUp();
        heard.log.clear();
        // Puts the starting gold of 100 on disk, so savedGold() has something to read in the cases
        // that pay nothing.
        ASSERT_TRUE(profile->save());
        Utility::getApplicationContext()->setInt("game.tutorial", c.tutorial ? 1 : 0);
        start("");
        pauseAsTheOverlayDoes();
        qvplatform::InterstitialManager::fireOnPresentInterstitial(c.module);
        qvplatform::InterstitialManager::fireOnRewardedInterstitialFinished(c.module, c.amount);
        frames(1);
        EXPECT_EQ(c.events, heard.log);
        EXPECT_EQ(c.gold, profile->getGold());
        EXPECT_EQ(c.gold, savedGold());
        EXPECT_TRUE(onlyTheOverlayPauses()) << "a watched video ends its pause";
    }
}

TEST_F(LibraryDelegateTest, ARewardedVideoRestartsTheRefreshClock)
{
    LibraryDelegate* delegate = start("");
    delegate->requestDefaultInterstitial();
    wallSeconds() += 50.0;
    qvplatform::InterstitialManager::fireOnRewardedInterstitialFinished(kRewarded, 200);
    // Delivers the video's answer while the wall clock stands at 10050. The end turn then comes at
    // 10080, which is 80 seconds after the first turn but 30 after the video, so no ad is asked
    // for.
    frames(1);
    heard.log.clear();
    endTurnAfter(delegate, 30.0);
    EXPECT_EQ(Strings{"89 0 0"}, heard.log);
    EXPECT_TRUE(ScriptedBackend::asked().empty());
}

TEST_F(LibraryDelegateTest, TheRewardedModuleAnswersAsGameEvents)
{
    start("");
    qvplatform::InterstitialManager::fireOnRewardedInterstitialReceived(kRewarded, 200);
    qvplatform::InterstitialManager::fireOnFailedToReceiveInterstitial(kRewarded, 3);
    qvplatform::InterstitialManager::fireOnInterstitialDismissed(kRewarded);
    qvplatform::InterstitialManager::fireOnFailedToReceiveInterstitial(kDaily, 3);
    qvplatform::InterstitialManager::fireOnInterstitialDismissed(kDaily);
    frames(1);
    // The three entries come from the rewarded module; the daily module's failure and dismissal
    // add none. The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ((Strings{"90 200 0", "92 0 0", "91 0 0"}), heard.log);
    EXPECT_FALSE(Utility::isSoundPaused());
}

TEST_F(LibraryDelegateTest, StartUpHandsTheProfileSettingsToTheServices)
{
    // The part of a key before the first dot names the module or dialog, and the rest becomes the
    // key in its backend data, as the lookups below show.
    profile->addInterstitialWeight("DefaultInterstitials.weight", 3);
    profile->addRateMeTimeout("RateMe.rateme.timeout.0", 1440);
    profile->addRateMeTimeout("RateMe.rateme.timeout.1", 100000);
    LibraryDelegate* delegate = start("");

    qvutil::InterstitialManager* interstitials = qvutil::InterstitialManager::sharedInstance();
    EXPECT_TRUE(interstitials->isInitialized());
    EXPECT_EQ("3", interstitials->getBackendData(kDefault).at("weight"));
    const auto listeners = interstitials->getDelegates(kDefault);
    EXPECT_NE(listeners.end(), std::find(listeners.begin(), listeners.end(), delegate));

    qvutil::DialogManager* dialogs = qvutil::DialogManager::sharedInstance();
    EXPECT_TRUE(dialogs->isInitialized());
    // The profile's number is multiplied by 60: 1440 becomes 86400, and 100000 becomes 6000000,
    // which has to be written out in digits and not as 6e+06.
    EXPECT_EQ("86400", dialogs->getBackendData("RateMe").at("rateme.timeout.0"));
    EXPECT_EQ("6000000", dialogs->getBackendData("RateMe").at("rateme.timeout.1")) << "integer text";
    EXPECT_EQ(qvutil::Language::getString("T_INFO_FONT_BEBAS") + "\n\n" +
                  qvutil::Language::getString("T_INFO_FONT_MERRIWEATHER"),
              dialogs->getBackendData("InfoDialog").at("info.custom.text"));

    // A press of the remove-ads dialog's buy button reaches the store.
    qvinternal::NativeMessageHandler::fireNativeCallback(dialogs->getReceiverId(),
                                                     qvutil::DialogManager::kCallbackButtonPressed, "RemoveAds", {"1"},
                                                     0, nullptr);
    // The same button on another dialog must not buy anything, so the list of pending purchases is
    // compared as a whole and holds one entry.
    qvinternal::NativeMessageHandler::fireNativeCallback(dialogs->getReceiverId(),
                                                     qvutil::DialogManager::kCallbackButtonPressed, "RateMe", {"1"}, 0,
                                                     nullptr);
    frames(1);
    EXPECT_EQ(Strings{qvutil::FrameworkConstants::PURCHASE_ID_REMOVE_ADS},
              PurchaseDelegate::sharedInstance()->getPendingPurchases());
}

TEST_F(LibraryDelegateTest, AnOfferedAdRemovalRebuildsTheDialogPool)
{
    LibraryDelegate* delegate = start("");
    // Added after the start-up, so the dialogs already built don't have it. Finding 10 times 60,
    // or 600, in the backend data below shows that they were set up again from the profile.
    profile->addRateMeTimeout("RateMe.rateme.timeout.0", 10);
    // Shows the banner first, so that the later check proves the ad removal hid it.
    qvutil::AdManager::sharedInstance()->setAdVisibility(true, "");
    delegate->onItemUpdate("OfferWall", "REMOVE_ADS");
    EXPECT_FALSE(profile->hasAds());
    // Checks the profile as loaded again, so the removal must have been saved and not just changed
    // in memory.
    EXPECT_FALSE(loaded()->hasAds());
    EXPECT_FALSE(bannerVisible());
    EXPECT_EQ("600", qvutil::DialogManager::sharedInstance()->getBackendData("RateMe").at("rateme.timeout.0"));
}

} // namespace
} // namespace test
} // namespace ashvale
