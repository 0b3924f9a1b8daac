/*
 * Drives the service managers through their shared instances and checks which modules they
 * declare, what backend data they hold and what their connectors answer. Requests go in through a
 * manager, and the answers reach a listener that writes them as text into one global list. Answers
 * arrive only once Framework::processFrameworkUpdates runs, so tests make the request, pump the
 * updates and then compare the whole list. Startup before each test and purging after it keep one
 * test's managers out of the next.
 */
#include "framework/core/Framework.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/ad/AdManager.h"
#include "framework/services/billing/BillingManager.h"
#include "framework/services/cloudstorage/CloudStorageManager.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/expansion/ExpansionFileManager.h"
#include "framework/services/input/InputManager.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "framework/services/moregames/MoreGamesManager.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/socialgaming/SocialGamingManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qvutil {
namespace {

// Holds one line per recorded callback, in the order of arrival. SetUp empties it, so a test may
// compare it against an exact list.
std::vector<std::string> g_instancesHeard;

// Callbacks with an empty body leave no trace, so an exact match on the list does not prove that
// they stayed silent. Give one a body before relying on its absence.
class Listener : public BillingDelegate, public InterstitialDelegate, public MoreGamesDelegate {
public:
    void onInAppPurchaseAvailable(const std::string& moduleIdentifier, bool available) override
    {
        g_instancesHeard.push_back("purchase " + moduleIdentifier + " " + (available ? "yes" : "no"));
    }
    void onPurchaseSuccess(const std::string&, const std::string&) override {}
    void onPurchaseRestored(const std::string&, const std::string&) override {}
    void onRestoreTransactionsFinished(const std::string&) override {}
    void onPurchaseFailure(const std::string& moduleIdentifier, const std::string& itemIdentifier,
                           BillingError error) override
    {
        // The error is written as its number, so the expected strings depend on the order of the
        // enum values.
        g_instancesHeard.push_back("purchase failed " + moduleIdentifier + " " + itemIdentifier + " " + std::to_string(error));
    }
    void onReceivedProductInformation(const std::string&) override {}
    void onInterstitialReceived(const std::string&) override {}
    void onRewardedInterstitialReceived(const std::string&, int) override {}
    void onRewardedInterstitialFinished(const std::string&, int) override {}
    void onPresentInterstitial(const std::string&) override {}
    void onLeaveApplication(const std::string&) override {}
    void onFailedToReceiveInterstitial(const std::string& moduleIdentifier, InterstitialError error) override
    {
        g_instancesHeard.push_back("failed " + moduleIdentifier + " " + std::to_string(error));
    }
    void onInterstitialDismissed(const std::string& moduleIdentifier) override
    {
        g_instancesHeard.push_back("dismissed " + moduleIdentifier);
    }
    void onPlayButtonClicked(const std::string& moduleIdentifier) override
    {
        g_instancesHeard.push_back("play " + moduleIdentifier);
    }
};

class ServiceInstancesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Framework::startup();
        // Cleared after startup, so anything reported while starting is dropped too.
        g_instancesHeard.clear();
    }
    void TearDown() override
    {
        // These purges run after every test, whichever managers it used, so purgeInstance has to
        // cope with a manager that was never asked for or was already purged, as the input polling
        // test does. The update that follows runs while the listener member still exists.
        AdManager::purgeInstance();
        BillingManager::purgeInstance();
        CloudStorageManager::purgeInstance();
        DialogManager::purgeInstance();
        ExpansionFileManager::purgeInstance();
        InputManager::purgeInstance();
        InterstitialManager::purgeInstance();
        MoreGamesManager::purgeInstance();
        MultiplayerManager::purgeInstance();
        SocialGamingManager::purgeInstance();
        Framework::processFrameworkUpdates();
    }

    // Initialises the manager and asks it for the type of each name in a fixed list. A type of
    // "null" means the manager has no such module, and the name is left out. Results follow the
    // order of this list, not the manager's own, and a module whose name is missing here goes
    // unnoticed, so new modules must be added. For the input manager the result is the single
    // entry "InputProvider:system".
    template <class M>
    static std::vector<std::string> modules()
    {
        M* manager = M::sharedInstance();
        manager->init();
        std::vector<std::string> result;
        for (const char* identifier :
             {"MyAds", "MyBilling", "CloudStoragePlugin", "InfoDialog", "RateMe", "RemoveAds", "DialogPool",
              "ApkExpansion", "InputProvider", "UnityAdsDailyRewardInterstitial", "UnityAdsRewardedInterstitial",
              "AdColonyDailyRewardInterstitial", "AdColonyInterstitials", "AdColonyRewardInterstitials",
              "AdmobInterstitials", "ChartboostInterstitials", "DefaultInterstitials", "TapsellInterstitials",
              "UnityAdsInterstitial", "MoreGames", "MultiplayerPlugin", "SocialGamingPlugin", "DummyModule"}) {
            if (manager->getModuleType(identifier) != "null") {
                result.push_back(std::string(identifier) + ":" + manager->getModuleType(identifier));
            }
        }
        return result;
    }

    Listener listener;
};

TEST_F(ServiceInstancesTest, EveryManagerDeclaresItsModulesAndRunsTheNoOpBackends)
{
    EXPECT_EQ("AdManager", AdManager::sharedInstance()->getManagerName());
    EXPECT_EQ("SocialGamingManager", SocialGamingManager::sharedInstance()->getManagerName());
    EXPECT_EQ((std::vector<std::string>{"MyAds:dummy"}), modules<AdManager>());
    EXPECT_EQ((std::vector<std::string>{"MyBilling:appstore"}), modules<BillingManager>());
    EXPECT_EQ((std::vector<std::string>{"CloudStoragePlugin:cloudkit"}), modules<CloudStorageManager>());
    EXPECT_EQ((std::vector<std::string>{"InfoDialog:info", "RateMe:dummy", "RemoveAds:dummy", "DialogPool:dummy"}),
              modules<DialogManager>());
    EXPECT_EQ((std::vector<std::string>{"ApkExpansion:dummy"}), modules<ExpansionFileManager>());
    EXPECT_EQ((std::vector<std::string>{"InputProvider:system"}), modules<InputManager>());
    // Only the number is checked: the probe list has ten interstitial names, and a missing one, or
    // a name of another service answering here, would change the count.
    EXPECT_EQ(10u, modules<InterstitialManager>().size());
    EXPECT_EQ((std::vector<std::string>{"MoreGames:dummy"}), modules<MoreGamesManager>());
    EXPECT_EQ((std::vector<std::string>{"MultiplayerPlugin:local"}), modules<MultiplayerManager>());
    EXPECT_EQ((std::vector<std::string>{"SocialGamingPlugin:gamecenter"}), modules<SocialGamingManager>());
}

TEST_F(ServiceInstancesTest, GeneratedBackendData)
{
    // No init is called in this test: the backend data must already be there when the shared
    // instance is first handed out.
    const auto billing = BillingManager::sharedInstance()->getBackendData("MyBilling");
    EXPECT_EQ(11u, billing.size());
    EXPECT_EQ("com.qv.ashvalefree.gold_pack_05", billing.at("billingmanager.consumable.item.4"));
    // The key itself carries an item identifier after the "billingmanager.map.items." prefix, and
    // the value is the identifier it maps to.
    EXPECT_EQ("com.qv.ashvale.gold_pack_01", billing.at("billingmanager.map.items.com.qv.ashvalefree.gold_pack_01"));

    const auto social = SocialGamingManager::sharedInstance()->getBackendData("SocialGamingPlugin");
    // Comes to 98 entries. The checks below read achievements 0, 4 and 31; counting from zero, 0
    // and 31 are the two ends of a run of 32.
    EXPECT_EQ(1u + 32 * 3 + 1, social.size());
    EXPECT_EQ("grp.com.qv.ashvalefree.rank.lieutenant", social.at("gamecenter.achievement.0.gameId"));
    EXPECT_EQ("incremental", social.at("gamecenter.achievement.4.type"));
    EXPECT_EQ("1000", social.at("gamecenter.achievement.4.steps"));
    EXPECT_EQ("grp.com.qv.ashvalefree.campaign.raid", social.at("gamecenter.achievement.31.gameId"));

    const auto rewarded = InterstitialManager::sharedInstance()->getBackendData("UnityAdsRewardedInterstitial");
    // Comparing the whole map also catches extra keys, which looking up single entries would miss.
    EXPECT_EQ((std::map<std::string, std::string>{{"unityads.ad.unit.id", "Rewarded_iOS"},
                                                  {"unityads.debug.logs", "none"},
                                                  {"unityads.game.id", "4129608"},
                                                  {"unityads.reward.amount", "200"},
                                                  {"unityads.use.rewarded.interstitial", "true"}}),
              rewarded);
    EXPECT_EQ(7u, InputManager::sharedInstance()->getBackendData("InputProvider").size());
    EXPECT_EQ(2u, DialogManager::sharedInstance()->getBackendData("InfoDialog").size());
}

TEST_F(ServiceInstancesTest, InterstitialNoOpAnswersAfterTheRequestReturns)
{
    InterstitialManager* manager = InterstitialManager::sharedInstance();
    manager->addDelegate(&listener, "");
    // Asked before init on purpose. The list at the end holds one failure for the two requests.
    manager->requestInterstitial("AdmobInterstitials");
    EXPECT_FALSE(manager->isInterstitialReady("AdmobInterstitials"));
    manager->init();
    manager->requestInterstitial("AdmobInterstitials");
    manager->showInterstitial("AdmobInterstitials");
    EXPECT_FALSE(manager->isInterstitialReady("AdmobInterstitials"));
    // Nothing may be heard yet, although request and show have both returned: a caller never gets
    // its answer from inside its own call. The next update delivers both, in the order they were
    // caused.
    EXPECT_TRUE(g_instancesHeard.empty());
    Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::string>{"failed AdmobInterstitials 1", "dismissed AdmobInterstitials"}), g_instancesHeard);
}

TEST_F(ServiceInstancesTest, BillingStoreSaysPurchasesAreAvailable)
{
    BillingManager* manager = BillingManager::sharedInstance();
    manager->addDelegate(&listener, "MyBilling");
    manager->init();
    manager->requestInAppPurchaseAvailable("MyBilling");
    // Each pass runs the main queue before the framework updates, so an answer posted from a
    // queued task can reach the listener in the same pass. The exact list afterwards also shows
    // that two passes do not produce the answer twice.
    for (int frame = 0; frame < 2; ++frame) {
        qvplatform::MainQueue::run();
        Framework::processFrameworkUpdates();
    }
    EXPECT_EQ((std::vector<std::string>{"purchase MyBilling yes"}), g_instancesHeard);
    EXPECT_TRUE(manager->isInAppPurchaseAvailable());
    // The store backend keeps the billing connector's item table.
    EXPECT_TRUE(manager->isItemEnabled("com.qv.ashvalefree.gold_pack_03", "MyBilling"));
    EXPECT_TRUE(manager->isItemConsumable("com.qv.ashvalefree.gold_pack_03", "MyBilling"));
    // The negative case keeps the test from passing if every item were simply reported as enabled.
    EXPECT_FALSE(manager->isItemEnabled("com.qv.ashvalefree.remove_ads", "MyBilling"));
}

TEST_F(ServiceInstancesTest, AnUndeclaredModuleStillGetsAnAnswer)
{
    BillingManager* manager = BillingManager::sharedInstance();
    manager->addDelegate(&listener, "");
    manager->init();
    // Capturing starts after init, so only output from the request itself is compared, down to the
    // newline.
    testing::internal::CaptureStdout();
    manager->requestInAppPurchaseAvailable("Elsewhere");
    EXPECT_EQ("Kite: Error: Module Elsewhere not found in module list\n", testing::internal::GetCapturedStdout());
    // The unknown module is logged as an error, yet the listener still hears "no", so a caller
    // waiting for a reply is not left hanging. The listener was added under an empty name and
    // hears about a module it never named.
    Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::string>{"purchase Elsewhere no"}), g_instancesHeard);
}

TEST_F(ServiceInstancesTest, AModuleOfAnUnregisteredTypeFallsBackToTheNoOpBackend)
{
    InterstitialManager* manager = InterstitialManager::sharedInstance();
    // Declares a module through data alone: the part after "module." is its name and the value is
    // its type. It is set before init, and after init the reported type is "dummy" rather than the
    // unregistered name.
    manager->setBackendData("module.LinuxAds", "nosuchbackend");
    manager->addDelegate(&listener, "LinuxAds");
    manager->init();
    EXPECT_EQ("dummy", manager->getModuleType("LinuxAds"));
    manager->requestInterstitial("LinuxAds");
    Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::string>{"failed LinuxAds 1"}), g_instancesHeard);
}

TEST_F(ServiceInstancesTest, MoreGamesWithTheOnlyModuleAnswersTheGlobalDelegates)
{
    MoreGamesManager* manager = MoreGamesManager::sharedInstance();
    manager->addDelegate(&listener, "");
    // The call before init leaves nothing behind, since a single "play" is expected for the two
    // calls. After init the empty name resolves to the one declared module, and the listener is
    // told its real name, MoreGames.
    manager->displayMoreGames("");
    manager->init();
    manager->displayMoreGames("");
    EXPECT_TRUE(g_instancesHeard.empty());
    Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::string>{"play MoreGames"}), g_instancesHeard);
}

TEST_F(ServiceInstancesTest, NeutralAnswersOfTheOtherServices)
{
    MultiplayerManager* multiplayer = MultiplayerManager::sharedInstance();
    // The same answer is required before and after init, so a caller need not know whether the
    // manager is ready.
    EXPECT_EQ(7, multiplayer->getParticipantState("MultiplayerPlugin", "match", "player"));
    multiplayer->init();
    EXPECT_EQ(7, multiplayer->getParticipantState("MultiplayerPlugin", "match", "player"));
    EXPECT_FALSE(multiplayer->getModule("", true)->canRematch("match"));
    EXPECT_EQ("", multiplayer->getModule("", true)->getPendingMatch());

    // The unique_ptr takes ownership of the returned connector, which is queried directly without
    // initialising the manager.
    std::unique_ptr<qvinternal::CloudStorageConnector> cloudStorage(
        CloudStorageManager::sharedInstance()->createDummyConnector("CloudStoragePlugin"));
    EXPECT_FALSE(cloudStorage->isCloudStorageAvailable());

    DialogManager::sharedInstance()->init();
    // Even a forced request is turned down by these modules.
    EXPECT_FALSE(DialogManager::sharedInstance()->requestDialog(DIALOG_REQUEST_FORCED, "RemoveAds"));
    EXPECT_FALSE(DialogManager::sharedInstance()->checkShowDialog(DIALOG_REQUEST_FORCED, "DialogPool"));

    AdManager::sharedInstance()->init();
    const kite::KTSize size = AdManager::sharedInstance()->getModule("MyAds", true)->getAdDimension();
    EXPECT_EQ(0.0f, size.width);
    EXPECT_EQ(0.0f, size.height);
    EXPECT_EQ("1", AdManager::sharedInstance()->getBackendData("MyAds").at("admanager.internal.kite.scalefactor"));
}

// Global because the manager gets its connector from a factory and the test keeps no pointer to
// it. SetUp does not reset it, so another test that counts updates would have to do so itself.
int g_updates = 0;

class CountingInput : public qvinternal::InputConnector {
public:
    explicit CountingInput(const std::string& moduleIdentifier)
        : InputConnector(moduleIdentifier, "counting", "", qvinternal::PlatformData())
    {
    }
    void update() override { ++g_updates; }
};

TEST_F(ServiceInstancesTest, TheInputManagerPollsEveryFrameUntilItIsPurged)
{
    // The type name given here must match the value stored for "module.Pad" below, as that links
    // the module to this factory.
    InputManager::registerModuleType(std::make_shared<InputManager::Descriptor>(
        "counting", [](const std::string& module, const std::string&) -> qvinternal::InputConnector* {
            return new CountingInput(module);
        }));
    InputManager::sharedInstance()->setBackendData("module.Pad", "counting");
    // An update before init must not poll, hence the count of 0. After init two updates give 2,
    // one poll each, and the update after the purge leaves it at 2.
    Framework::processFrameworkUpdates();
    EXPECT_EQ(0, g_updates);
    InputManager::sharedInstance()->init();
    Framework::processFrameworkUpdates();
    Framework::processFrameworkUpdates();
    EXPECT_EQ(2, g_updates);
    InputManager::purgeInstance();
    Framework::processFrameworkUpdates();
    EXPECT_EQ(2, g_updates);
}

}  // namespace
}  // namespace qvutil
