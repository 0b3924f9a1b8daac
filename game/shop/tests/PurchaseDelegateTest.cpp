/*
 * Checks what a purchase does to the profile, the saved file, the ad banner, the controller block
 * and the events the game hears. The fixture builds the services anew for each test, and
 * startServices() wires billing to the purchase delegate with a scripted store answer. Some tests
 * call the delegate's callbacks directly, while others send a request through the local store.
 * Requests are answered later, so those tests must run frames() before they look at the outcome.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/Framework.h"
#include "game/profile/FrameworkConstants.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/ad/AdManager.h"
#include "framework/services/billing/BillingManager.h"
#include "framework/services/billing/platform/LocalStore.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "framework/services/interstitial/platform/InterstitialBackendUnityAds.h"
#include "game/core/Context.h"
#include "game/core/Utility.h"
#include "game/core/tests/HeardEvents.h"
#include "game/profile/tests/ProfileTestSupport.h"
#include "game/scenes/LibraryDelegate.h"
#include "game/shop/AdBannerManager.h"
#include "game/shop/PurchaseDelegate.h"
#include "game/ui/PauseOverlay.h"

namespace ashvale {
namespace test {
namespace {

using Strings = std::vector<std::string>;

// A profile of its own in a temporary writable folder, the services as the start-up leaves them
// (billing with the purchase delegate, ads and the banner manager), and a local store answering
// `answer` when one is set.
class ShopTest : public ProfileTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the services started below work on its temporary
        // profile.
        ProfileTest::SetUp();
        qvutil::Framework::startup();
        qvplatform::LocalStore::purgeSharedStore();
        Utility::resetControllerBlockCount();
        PauseOverlay::setIgnoreFlag(false);
        Utility::getApplicationContext()->setInt("game.tutorial", 0);
    }
    void TearDown() override
    {
        qvutil::BillingManager::purgeInstance();
        qvutil::AdManager::purgeInstance();
        qvutil::DialogManager::purgeInstance();
        qvutil::InterstitialManager::purgeInstance();
        // Lets work still queued by the purged services run out while the purchase delegate, the
        // banner manager and the profile still exist; they are purged after it.
        frames(2);
        qvplatform::InterstitialBackendUnityAds::purgeSharedState();
        PurchaseDelegate::purgeInstance();
        AdBannerManager::purgeInstance();
        LibraryDelegate::purgeInstance();
        PlayerProfile::purgeInstance();
        qvplatform::LocalStore::purgeSharedStore();
        Utility::purgeApplicationContext();
        Utility::resetControllerBlockCount();
        PauseOverlay::setIgnoreFlag(false);
        // Last, so that nothing purged above outlives the profile folder it may use.
        ProfileTest::TearDown();
    }

    // The splash's service step; with `available` the store has said that it sells.
    void startServices(const std::string& answer, bool available)
    {
        qvutil::AdManager::sharedInstance()->init();
        AdBannerManager::sharedInstance();
        qvutil::BillingManager* billing = qvutil::BillingManager::sharedInstance();
        // The scripted answer has to be in place before init() sets billing up.
        billing->setBackendData("MyBilling", "appstore.scripted.answer", answer, qvutil::Framework::PLATFORM_ALL);
        billing->init();
        // Registered before availability is requested, so the delegate hears that answer too.
        billing->addDelegate(PurchaseDelegate::sharedInstance(), "");
        if (available) {
            billing->requestInAppPurchaseAvailable("");
            frames(4);
        }
    }

    // One frame: the platform's main queue, then the answers on the game's side.
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            qvplatform::MainQueue::run();
            qvutil::Framework::processFrameworkUpdates();
        }
    }

    // The gold of the profile as saved.
    int savedGold() { return loaded()->getGold(); }

    // Logs only these three events, each as its number and two values. In the literals below 80 is
    // the gold change, 88 the product information and 93 the finished purchase.
    HeardEvents heard{kGameEventGoldChanged, kGameEventProductInformationReceived, kGameEventPurchaseFinished};
};

// Feeds each item straight to the success callback, with no store involved. Every case starts from
// 100 gold with ads on, so pack 01 must end at 25100 and report that total. In the tutorial the
// gold is still granted but no gold event is sent. An unknown pack grants nothing, yet the
// purchase is reported as finished.
TEST_F(ShopTest, EachItemGrantsWhatItSells)
{
    struct Case {
        std::string item;
        bool tutorial;
        int gold;
        Strings events;
    };
    const std::string finished = std::to_string(kGameEventPurchaseFinished) + " 0 0";
    const auto goldChanged = [](int total) { return "80 " + std::to_string(total) + " " + std::to_string(total); };
    const std::vector<Case> cases = {
        {qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_01, false, 25000, {goldChanged(25100), finished}},
        {qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_02, false, 60000, {goldChanged(60100), finished}},
        {qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_03, false, 125000, {goldChanged(125100), finished}},
        {qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_04, false, 325000, {goldChanged(325100), finished}},
        {qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_05, false, 700000, {goldChanged(700100), finished}},
        {qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_03, true, 125000, {finished}},
        {"com.qv.ashvalefree.gold_pack_06", false, 0, {finished}},
        {qvutil::FrameworkConstants::PURCHASE_ID_REMOVE_ADS, false, 0, {finished}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item + (c.tutorial ? " in the tutorial" : ""));
        // A new profile for each case, so that gold or removed ads from the previous one do not
        // carry over.
        PlayerProfile::purgeInstance();
        PlayerProfile* profile = PlayerProfile::sharedInstance();
        profile->setGold(100);
        profile->setHasAds(true);
        ASSERT_TRUE(profile->save());
        Utility::getApplicationContext()->setInt("game.tutorial", c.tutorial ? 1 : 0);
        startServices("", false);
        // The banner is made visible first, so that finding it hidden later can only come from the
        // purchase.
        qvutil::AdManager::sharedInstance()->setAdVisibility(true, "");
        // Drops what the setup itself has caused, since the log is compared as a whole.
        heard.log.clear();
        PurchaseDelegate* delegate = PurchaseDelegate::sharedInstance();
        delegate->onPurchaseSuccess("MyBilling", c.item);
        EXPECT_EQ(c.events, heard.log);
        EXPECT_EQ(100 + c.gold, profile->getGold());
        // The test does not save after the purchase, so a match here means the delegate wrote the
        // profile itself.
        EXPECT_EQ(100 + c.gold, savedGold());
        // Only this item may change the ads; for all others the flag in memory, the flag on disk
        // and the banner must stay as they were.
        const bool removesAds = c.item == qvutil::FrameworkConstants::PURCHASE_ID_REMOVE_ADS;
        EXPECT_EQ(!removesAds, profile->hasAds());
        EXPECT_EQ(!removesAds, loaded()->hasAds());
        EXPECT_EQ(!removesAds, AdBannerManager::sharedInstance()->isBannerVisible());
    }
}

TEST_F(ShopTest, RemovingAdsRebuildsTheDialogPoolFromTheProfile)
{
    // Stored before the purchase, because the pool is filled from the profile when ads are
    // removed. The key splits into the dialog RateMe and its entry rateme.timeout.0, and the 1440
    // minutes come out as 1440 * 60 = 86400 seconds.
    PlayerProfile::sharedInstance()->addRateMeTimeout("RateMe.rateme.timeout.0", 1440);
    startServices("", false);
    PurchaseDelegate::sharedInstance()->onPurchaseSuccess("MyBilling", qvutil::FrameworkConstants::PURCHASE_ID_REMOVE_ADS);
    qvutil::DialogManager* dialogs = qvutil::DialogManager::sharedInstance();
    EXPECT_TRUE(dialogs->isInitialized());
    EXPECT_EQ("86400", dialogs->getBackendData("RateMe").at("rateme.timeout.0"));
    EXPECT_EQ(1u, dialogs->getBackendData("InfoDialog").count("info.custom.text"));
    // Exactly one delegate: the rebuild must neither lose it nor register it twice.
    EXPECT_EQ(1u, dialogs->getDelegates("").size());
}

// The same pack requested twice is pending twice, and an answer, whether failure or success,
// removes one entry rather than all that match. No frames are run in between, so the callbacks
// made here are the only answers.
TEST_F(ShopTest, EachAnswerEndsOnePendingPurchase)
{
    startServices("approve", true);
    PurchaseDelegate* delegate = PurchaseDelegate::sharedInstance();
    const std::string pack = qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_02;
    delegate->requestPurchase(pack);
    delegate->requestPurchase(pack);
    EXPECT_EQ((Strings{pack, pack}), delegate->getPendingPurchases());
    EXPECT_TRUE(PauseOverlay::getIgnoreFlag());
    delegate->onPurchaseFailure("MyBilling", pack, qvutil::BILLING_ERROR_USER_CANCELLED);
    EXPECT_EQ((Strings{pack}), delegate->getPendingPurchases());
    delegate->onPurchaseSuccess("MyBilling", pack);
    EXPECT_FALSE(delegate->isPurchasePending(pack));
}

TEST_F(ShopTest, ARefusedPurchaseIsAnsweredAndTheControllerFreed)
{
    // Purchases were never said to be available: the billing gates refuse.
    startServices("approve", false);
    // Takes one controller block by hand, which the refusal has to give back.
    Utility::incrementControllerBlockCount();
    PurchaseDelegate::sharedInstance()->requestPurchase(qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_03);
    // Still blocked right after the call: even a refusal is not answered inside requestPurchase()
    // but in the frames that follow.
    EXPECT_TRUE(Utility::isControllerBlocked());
    frames(2);
    EXPECT_FALSE(Utility::isControllerBlocked());
    EXPECT_TRUE(PurchaseDelegate::sharedInstance()->getPendingPurchases().empty());
    EXPECT_EQ((Strings{"93 0 0"}), heard.log);
}

TEST_F(ShopTest, BuyingThroughTheLocalStore)
{
    struct Case {
        const char* answer;
        std::string item;
        int gold;
        Strings events;
    };
    // The profile starts at 0 gold here, so the total in the gold event equals the amount granted.
    // A cancelled or failed purchase sends the finished event alone.
    const std::vector<Case> cases = {
        {"approve", qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_03, 125000, {"80 125000 125000", "93 0 0"}},
        {"cancel", qvutil::FrameworkConstants::PURCHASE_ID_GOLD_PACK_03, 0, {"93 0 0"}},
        // Sold by the game, listed by no store: error 3, the button comes back.
        {"approve", qvutil::FrameworkConstants::PURCHASE_ID_REMOVE_ADS, 0, {"93 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " " + c.item);
        // Billing is rebuilt so that it takes up this case's answer, and the profile so that the
        // gold starts over.
        qvutil::BillingManager::purgeInstance();
        PlayerProfile::purgeInstance();
        PlayerProfile::sharedInstance()->setGold(0);
        startServices(c.answer, true);
        // The availability answer asked for the items' information.
        EXPECT_EQ((Strings{"88 0 0"}), heard.log);
        heard.log.clear();
        Utility::incrementControllerBlockCount();
        PurchaseDelegate::sharedInstance()->requestPurchase(c.item);
        // Enough frames for the request to reach the store and its answer to come back to the
        // delegate.
        frames(4);
        EXPECT_EQ(c.events, heard.log);
        EXPECT_FALSE(Utility::isControllerBlocked());
        EXPECT_EQ(c.gold, PlayerProfile::sharedInstance()->getGold());
        // Holds for the ad removal case as well, since that purchase fails and must not take the
        // ads away.
        EXPECT_TRUE(PlayerProfile::sharedInstance()->hasAds());
        EXPECT_TRUE(PurchaseDelegate::sharedInstance()->getPendingPurchases().empty());
        // Packs are consumables: a restore never grants one again.
        heard.log.clear();
        qvutil::BillingManager::sharedInstance()->requestRestoreTransactions("");
        frames(4);
        // Also true after the approved pack, whose gold must not be counted a second time.
        EXPECT_TRUE(heard.log.empty());
        EXPECT_EQ(c.gold, PlayerProfile::sharedInstance()->getGold());
    }
}

// With ads in the profile the banner goes on and off as asked. Once they are removed, requesting
// or showing it has no effect, while hiding still works.
TEST_F(ShopTest, TheBannerFollowsTheProfile)
{
    startServices("", false);
    AdBannerManager* banner = AdBannerManager::sharedInstance();
    qvutil::AdManager* ads = qvutil::AdManager::sharedInstance();
    // The no-op "MyAds" never has a size: it is asked again each time.
    EXPECT_EQ(0.0f, banner->getBannerSize().height);
    EXPECT_EQ(0.0f, banner->getBannerSize().width);
    banner->requestAds(true);
    EXPECT_TRUE(banner->isBannerVisible());
    banner->requestAds(false);
    EXPECT_FALSE(banner->isBannerVisible());
    banner->showBanner();
    EXPECT_TRUE(ads->getAdVisibility(""));

    PlayerProfile::sharedInstance()->setHasAds(false);
    banner->hideBanner();
    EXPECT_FALSE(banner->isBannerVisible());
    banner->requestAds(true);
    banner->showBanner();
    EXPECT_FALSE(banner->isBannerVisible());
    EXPECT_EQ(0.0f, banner->getBannerSize().height);
    // Switches the ad on past the banner manager, to show that hideBanner() turns it off even for
    // a profile without ads.
    ads->setAdVisibility(true, "");
    banner->hideBanner();
    EXPECT_FALSE(ads->getAdVisibility(""));
}

// The button goes through the same delegate as the shop, so the purchase is pending and the pause
// overlay's ignore flag is set as soon as it is pressed.
TEST_F(ShopTest, TheRemoveAdButtonBuysThroughThePurchaseDelegate)
{
    startServices("approve", true);
    // Drops the product information event that came with the availability answer.
    heard.log.clear();
    AdBannerManager::sharedInstance()->onRemoveAdButtonPressed("MyAds");
    EXPECT_TRUE(PurchaseDelegate::sharedInstance()->isPurchasePending(qvutil::FrameworkConstants::PURCHASE_ID_REMOVE_ADS));
    EXPECT_TRUE(PauseOverlay::getIgnoreFlag());
    frames(4);
    EXPECT_FALSE(PurchaseDelegate::sharedInstance()->isPurchasePending(qvutil::FrameworkConstants::PURCHASE_ID_REMOVE_ADS));
    // The finished event alone: the request has ended and no gold was involved.
    EXPECT_EQ((Strings{"93 0 0"}), heard.log);
}

} // namespace
} // namespace test
} // namespace ashvale
