/*
 * Runs the ad service against a fake banner backend and checks both directions of its traffic.
 * Requests go in through qvutil::AdManager and end up as words in the backend's static list;
 * callbacks go in through the fire operations of qvplatform::AdManager and end up as text in a
 * recording delegate. Both are queued, so a test calls frames() before it expects a result. The
 * fixture purges the manager before and after each test.
 */
#include "framework/services/ad/AdManager.h"

#include "engine/platform/KTEGLView.h"
#include "framework/core/Framework.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/ad/AdBackend.h"
#include "framework/services/ad/AdConnectorObjC.h"
#include "framework/services/ad/platform/AdManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qvutil {
namespace {

using Strings = std::vector<std::string>;

// Turns each callback into one line of text, so a whole sequence can be checked with a single
// comparison of lists.
class HeardAds : public AdDelegate {
public:
    void onAdReceived(const std::string& m) override { log.push_back("received " + m); }
    void onAdFailed(const std::string& m, AdError error) override
    {
        // The error is written as its number: code 3 for module "Banner" gives "failed Banner 3".
        log.push_back("failed " + m + " " + std::to_string(error));
    }
    void onPresentAd(const std::string& m) override { log.push_back("present " + m); }
    void onAdDismissed(const std::string& m) override { log.push_back("dismissed " + m); }
    void onLeaveApplication(const std::string& m) override { log.push_back("leave " + m); }
    void onRemoveAdButtonPressed(const std::string& m) override { log.push_back("remove " + m); }
    Strings log;
};

// A banner backend of a fixed pixel size that notes what it is asked.
class FixedBannerBackend : public qvinternal::AdBackend {
public:
    // Static because the backend is made by a registered factory and a test never holds the
    // instance. The list outlives each backend, so SetUp() has to clear it.
    static Strings& calls()
    {
        static Strings noted;
        return noted;
    }
    bool initWithModuleIdentifier(const std::string&, const BackendData&) override { return true; }
    void setup() override { calls().push_back("setup"); }
    void dispose() override {}
    void requestAd() override { calls().push_back("request"); }
    void setAdVisibility(bool visible) override { calls().push_back(visible ? "show" : "hide"); }
    // 640 by 100 pixels, at the scale factor of 2 that the size test sets up, come out as 320 by
    // 50 design units.
    int getAdWidth() override { return 640; }
    int getAdHeight() override { return 100; }
    void startRemoveAdButtonAnimation() override { calls().push_back("spin"); }
    void stopRemoveAdButtonAnimation(bool reenable) override
    {
        calls().push_back(reenable ? "stop enabled" : "stop hidden");
    }
};

class AdManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Framework::startup();
        // This name has to equal the one handed to AdConnectorObjC below, as it ties the connector
        // to this factory.
        qvinternal::PlatformBackend::registerBackendClass("FixedBannerBackend",
                                                          []() { return new FixedBannerBackend(); });
        AdManager::registerModuleType(std::make_shared<AdManager::Descriptor>(
            "fixed", [](const std::string& module, const std::string& type) -> qvinternal::AdConnector* {
                return new qvinternal::AdConnectorObjC(module, type, "FixedBannerBackend");
            }));
        FixedBannerBackend::calls().clear();
        AdManager::purgeInstance();
    }
    void TearDown() override
    {
        AdManager::purgeInstance();
        // A frame after the purge lets tasks that are still queued run here and not in the next
        // test.
        frames(1);
    }

    // The shipped "MyAds" replaced by a module of the fixed banner, initialised.
    AdManager* startFixed()
    {
        // The caller still has to call init(), which lets a test look at the state before it, as
        // the size test does.
        AdManager* manager = AdManager::sharedInstance();
        manager->createModule("Banner", "fixed", Framework::PLATFORM_ALL);
        // Registered under the empty name, the delegate also hears the callbacks of "Banner".
        manager->addDelegate(&heard, "");
        return manager;
    }

    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // One pass stands for one frame: the main queue takes waiting operations to the
            // backend, then the update hands callbacks to the delegates.
            qvplatform::MainQueue::run();
            Framework::processFrameworkUpdates();
        }
    }

    // A fixture member, so it is still alive when TearDown() purges the manager that was given its
    // address.
    HeardAds heard;
};

TEST_F(AdManagerTest, VisibilityIsKeptWithoutAModule)
{
    AdManager* manager = AdManager::sharedInstance();
    EXPECT_FALSE(manager->getAdVisibility(""));
    manager->setAdVisibility(true, "");
    // No module is called "Elsewhere", yet it reads what was set under the empty name. After
    // init() the same holds the other way round.
    EXPECT_TRUE(manager->getAdVisibility("Elsewhere"));
    manager->init();
    manager->setAdVisibility(false, "Elsewhere");
    EXPECT_FALSE(manager->getAdVisibility(""));
    // The no-op backend measures nothing and says nothing.
    manager->addDelegate(&heard, "");
    manager->requestAd("");
    EXPECT_EQ(0.0f, manager->getAdDimension("").width);
    EXPECT_EQ(0.0f, manager->getAdDimension("").height);
    // The second frame leaves room for an answer that needs one more pass before the silence is
    // checked.
    frames(2);
    EXPECT_TRUE(heard.log.empty());
}

TEST_F(AdManagerTest, TheSizeIsInDesignUnits)
{
    kite::KTEGLView* view = kite::KTEGLView::sharedOpenGLView();
    view->setFrameSize(960.0f, 640.0f);
    // With the height fixed, the scale is 640 / 320 = 2, the value expected in the backend data
    // below.
    view->setDesignResolutionSize(480.0f, 320.0f, kite::kResolutionFixedHeight);
    AdManager* manager = startFixed();
    // The module exists but init() has not run, so there is no size to report yet.
    EXPECT_EQ(0.0f, manager->getAdDimension("Banner").width);
    manager->init();
    EXPECT_EQ("2", manager->getBackendData("Banner").at("admanager.internal.kite.scalefactor"));
    const kite::KTSize size = manager->getAdDimension("Banner");
    EXPECT_EQ(320.0f, size.width);
    EXPECT_EQ(50.0f, size.height);
    // The other requests reach the backend after the frame, in order.
    manager->requestAd("Banner");
    manager->setAdVisibility(true, "Banner");
    manager->startRemoveAdButtonAnimation("Banner");
    manager->stopRemoveAdButtonAnimation(true, "Banner");
    manager->stopRemoveAdButtonAnimation(false, "Banner");
    // Still empty although the size has been read: getAdWidth() and getAdHeight() note nothing,
    // and setup() waits for the frame like the requests.
    EXPECT_EQ((Strings{}), FixedBannerBackend::calls());
    frames(1);
    EXPECT_EQ((Strings{"setup", "request", "show", "spin", "stop enabled", "stop hidden"}),
              FixedBannerBackend::calls());
}

TEST_F(AdManagerTest, CallbacksReachTheDelegates)
{
    struct Case {
        // A plain function pointer suffices because a lambda without captures converts to it; the
        // failure case uses one to supply its extra error code.
        void (*fire)(const std::string&);
        std::string heard;
    };
    const std::vector<Case> cases = {
        {qvplatform::AdManager::fireOnRequestAdSuccess, "received Banner"},
        {[](const std::string& m) { qvplatform::AdManager::fireOnRequestAdFailure(m, 3); }, "failed Banner 3"},
        {qvplatform::AdManager::fireOnPresentAd, "present Banner"},
        {qvplatform::AdManager::fireOnDismissAd, "dismissed Banner"},
        {qvplatform::AdManager::fireOnLeaveApplication, "leave Banner"},
        {qvplatform::AdManager::fireOnPressRemoveAdButton, "remove Banner"},
    };
    AdManager* manager = startFixed();
    manager->init();
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison also fails when a callback is heard twice or
        // sets off another one.
        heard.log.clear();
        c.fire("Banner");
        frames(1);
        EXPECT_EQ((Strings{c.heard}), heard.log);
    }
    heard.log.clear();
    const int receiver = qvplatform::AdManager::getNativeMessageReceiver();
    // The error code travels as text. "x" is not a number and is expected to arrive as error 0.
    qvinternal::NativeMessageHandler::fireNativeCallback(receiver, 1, "Banner", {"x"}, 0, nullptr);
    // Id 6 must leave no entry: the single line expected below comes from the call before it.
    qvinternal::NativeMessageHandler::fireNativeCallback(receiver, 6, "Banner", {}, 0, nullptr);
    frames(1);
    EXPECT_EQ((Strings{"failed Banner 0"}), heard.log);
}

}  // namespace
}  // namespace qvutil
