/*
 * Tests the banner from its size rules up to a whole module running on the local ad network. The
 * first tests call the static size and colour functions; AdBorderTest adds a window and checks the
 * layout and the spinner; AdBannerModuleTest drives the public ad manager and records what its
 * delegate hears. Time in the module tests is a number that wait() moves forward, and queued work
 * runs when frames() is called, so a request or tap must be followed by frames before its effect
 * is checked.
 */
#include "framework/services/ad/platform/AdBackendUnityAds.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTTouch.h"
#include "engine/platform/KTEGLView.h"
#include "framework/core/Framework.h"
#include "framework/core/testing/TestWindow.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/ad/AdManager.h"
#include "framework/services/ad/platform/AdBorder.h"
#include "framework/services/ad/platform/AdManager.h"
#include "framework/services/ad/platform/LocalBannerView.h"
#include "framework/services/ad/platform/QVOfflineBanner.h"
#include "framework/services/ad/platform/RemoveAdButton.h"
#include "framework/services/interstitial/platform/LocalAdNetwork.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qvplatform {
namespace {

using Strings = std::vector<std::string>;

// The cases come in pairs on either side of a limit: a width of 768 points takes the 728 x 90
// banner and 727 does not, and at a width of 1024 a height of 450 takes it while 440 does not.
TEST(AdBannerSizeTest, TheLargeBannerNeedsRoomInBothDirections)
{
    struct Case {
        float widthPoints;
        float heightPoints;
        double scale;
        float bannerWidth;
        float bannerHeight;
    };
    const Case cases[] = {
        {768.0f, 1024.0f, 2.0, 728.0f, 90.0f},
        {727.0f, 1024.0f, 2.0, 320.0f, 50.0f},
        {1024.0f, 440.0f, 1.0, 320.0f, 50.0f},
        {1024.0f, 450.0f, 1.0, 728.0f, 90.0f},
    };
    for (const Case& c : cases) {
        // The function takes pixels and a scale, so 768 points at scale 2 go in as 1536 pixels.
        const kite::KTSize pixels(c.widthPoints * static_cast<float>(c.scale), c.heightPoints * static_cast<float>(c.scale));
        const kite::KTSize size = AdBackendUnityAds::bannerSizeFor(pixels, c.scale, 0, 0);
        EXPECT_EQ(c.bannerWidth, size.width) << c.widthPoints << " x " << c.heightPoints;
        EXPECT_EQ(c.bannerHeight, size.height) << c.widthPoints << " x " << c.heightPoints;
    }
    // Margins are taken off the screen first.
    EXPECT_EQ(320.0f, AdBackendUnityAds::bannerSizeFor(kite::KTSize(1536.0f, 2048.0f), 2.0, 90, 0).width);
}

// The distance is the sum of both differences. For 400 x 55, 320 x 50 is 80 + 5 = 85 away and 468
// x 60 is 68 + 5 = 73, so the second wins. For 394 x 55 both are 74 + 5 = 79 away, and the tie
// goes to the first size.
TEST(AdBannerSizeTest, TheOfflinePictureIsTheNearestSize)
{
    const std::vector<std::pair<kite::KTSize, std::string>> cases = {
        {kite::KTSize(320.0f, 50.0f), "320x50"},   {kite::KTSize(468.0f, 60.0f), "468x60"},
        {kite::KTSize(400.0f, 55.0f), "468x60"},   {kite::KTSize(728.0f, 90.0f), "728x90"},
        {kite::KTSize(2000.0f, 300.0f), "728x90"}, {kite::KTSize(394.0f, 55.0f), "320x50"},
    };
    for (const auto& [banner, expected] : cases) {
        const kite::KTSize size = AdBorder::offlineBannerSizeFor(banner);
        EXPECT_EQ(expected, std::to_string(static_cast<int>(size.width)) + "x" +
                                std::to_string(static_cast<int>(size.height)));
    }
}

// The digits run alpha, red, green, blue. 0x80FF3300 gives alpha 128/255, red 1, green 51/255 =
// 0.2 and blue 0 raised to 0.01. Alpha has no floor, as the first case shows, and the last case
// leaves out the "0x".
TEST(AdBannerSizeTest, BorderColoursKeepAFloorOfOneHundredth)
{
    struct Case {
        const char* text;
        kite::ktColor4F color;
    };
    const Case cases[] = {
        {"0x00000000", {0.01f, 0.01f, 0.01f, 0.0f}},
        {"0xFF000000", {0.01f, 0.01f, 0.01f, 1.0f}},
        {"0x80FF3300", {1.0f, 0.2f, 0.01f, 128.0f / 255.0f}},
        {"FF0000FF", {0.01f, 0.01f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const kite::ktColor4F color = AdBorder::parseBorderColor(c.text);
        EXPECT_FLOAT_EQ(c.color.r, color.r) << c.text;
        EXPECT_FLOAT_EQ(c.color.g, color.g) << c.text;
        EXPECT_FLOAT_EQ(c.color.b, color.b) << c.text;
        EXPECT_FLOAT_EQ(c.color.a, color.a) << c.text;
    }
}

// The banner's views in a window whose design units are half a point: the border scales itself.
class AdBorderTest : public ::testing::Test {
protected:
    // A failed ASSERT in here skips the test body, so the tests may rely on the window being
    // there.
    void SetUp() override
    {
        ASSERT_NE(nullptr, qvtest::testWindow());
        qvutil::Framework::startup();
        kite::KTEGLView* view = kite::KTEGLView::sharedOpenGLView();
        view->setFrameSize(960.0f, 640.0f);
        view->setDesignResolutionSize(480.0f, 320.0f, kite::kResolutionFixedHeight);
    }

    // The overlay node belongs to the shared director and outlives a test, so borders left in it
    // would be found by the next one.
    void TearDown() override
    {
        if (kite::KTDirector::sharedDirector()->getOverlayNode() != nullptr) {
            kite::KTDirector::sharedDirector()->getOverlayNode()->removeAllChildrenWithCleanup(true);
        }
    }

    // A 320 x 50 banner on a 480 x 320 point screen; the expected numbers in the tests below
    // follow from these sizes.
    static AdBorder* border(const std::string& anchor, int borderHeight)
    {
        return AdBorder::createWithSize(kite::KTSize(320.0f, 50.0f), anchor, "0xFF204060", borderHeight, "",
                                        "Banner", kite::KTSize(480.0f, 320.0f));
    }
};

// With a border height of 16 the frame is 50 + 16 = 66 high and spans the screen, so at the bottom
// it starts at 320 - 66 = 254. The banner's x is 480 - 320 = 160 on the right and half of that,
// 80, in the centre. Its y is 16 at the bottom, since the coloured strip lies on the side facing
// the game. The mixed upper and lower case anchors check that case does not matter.
TEST_F(AdBorderTest, TheBorderStandsAtItsAnchorWithTheButtonBesideTheBanner)
{
    struct Case {
        const char* anchor;
        kite::KTRect frame;
        float bannerX;
        float bannerY;
        float buttonX;
    };
    const float margin = AdBorder::kButtonMargin;
    const Case cases[] = {
        // Right-aligned banners leave the left end to the button, left-aligned ones the right end.
        {"bottom|right", kite::KTRect(0.0f, 254.0f, 480.0f, 66.0f), 160.0f, 16.0f, margin},
        {"TOP|LEFT", kite::KTRect(0.0f, 0.0f, 480.0f, 66.0f), 0.0f, 0.0f, 480.0f - 32.0f - margin},
        {"top|center", kite::KTRect(0.0f, 0.0f, 480.0f, 66.0f), 80.0f, 0.0f, 480.0f - 32.0f - margin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        AdBorder* made = border(c.anchor, 16);
        ASSERT_NE(nullptr, made);
        EXPECT_FALSE(made->isVisible());
        EXPECT_FALSE(made->isTouchEnabled());
        EXPECT_TRUE(made->getFrame().equals(c.frame));
        const kite::KTRect banner = made->frameOf(made->getOfflineBanner());
        EXPECT_FLOAT_EQ(c.bannerX, banner.origin.x);
        EXPECT_FLOAT_EQ(c.bannerY, banner.origin.y);
        const kite::KTRect button = made->frameOf(made->getRemoveAdButton());
        EXPECT_FLOAT_EQ(c.buttonX, button.origin.x);
        // The button is 32 points high and keeps the margin of 815/160 = 5.09375 from the border's
        // outer edge: y is 5.09375 at the top and 66 - 32 - 5.09375 = 28.90625 at the bottom.
        const float buttonY = made->getVerticalAlignment() == AdBorder::kAlignTop ? margin : 66.0f - 32.0f - margin;
        EXPECT_FLOAT_EQ(buttonY, button.origin.y);
        // The button lies on the banner's row, clear of the banner.
        EXPECT_FALSE(button.intersectsRect(banner));
        made->setVisible(true);
        EXPECT_TRUE(made->isTouchEnabled());
    }
    // Without a border height: the banner's own size, no colour and no button.
    AdBorder* plain = border("bottom", 0);
    // "bottom" names no horizontal side, so the banner is centred: x = (480 - 320) / 2 = 80 and y
    // = 320 - 50 = 270.
    EXPECT_TRUE(plain->getFrame().equals(kite::KTRect(80.0f, 270.0f, 320.0f, 50.0f)));
    EXPECT_EQ(nullptr, plain->getRemoveAdButton());
    EXPECT_EQ(0, plain->getOpacity());
}

// Goes through stop without start, a double start, a stop that gives the button back and a stop
// that hides it.
TEST_F(AdBorderTest, TheSpinnerTurnsOnceAndTakesNoTouchesMeanwhile)
{
    RemoveAdButton* button = border("top", 16)->getRemoveAdButton();
    ASSERT_NE(nullptr, button);
    button->stopSpinnerAnimation(true);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(0u, button->numberOfRunningActions());
    button->startSpinnerAnimation();
    // The repeated start must not add a second rotation; the count of running actions below would
    // show it.
    button->startSpinnerAnimation();
    EXPECT_TRUE(button->isAnimating());
    EXPECT_EQ(1u, button->numberOfRunningActions());
    EXPECT_NE(nullptr, button->getActionByTag(RemoveAdButton::kRotationTag));
    EXPECT_FALSE(button->isTouchEnabled());
    button->stopSpinnerAnimation(true);
    EXPECT_EQ(0u, button->numberOfRunningActions());
    // The angle is checked as well, because stopping the action alone would not bring it back to
    // 0.
    EXPECT_EQ(0.0f, button->getRotation());
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_TRUE(button->isVisible());
    button->startSpinnerAnimation();
    button->stopSpinnerAnimation(false);
    EXPECT_FALSE(button->isVisible());
}

// Writes the events down as text in the order they arrive, so one comparison of the log checks
// their kind, module, number and order.
class HeardAds : public qvutil::AdDelegate {
public:
    void onAdReceived(const std::string& m) override { log.push_back("received " + m); }
    void onAdFailed(const std::string& m, qvutil::AdError error) override
    {
        log.push_back("failed " + m + " " + std::to_string(error));
    }
    void onPresentAd(const std::string& m) override { log.push_back("present " + m); }
    void onAdDismissed(const std::string& m) override { log.push_back("dismissed " + m); }
    void onLeaveApplication(const std::string& m) override { log.push_back("leave " + m); }
    void onRemoveAdButtonPressed(const std::string& m) override { log.push_back("remove " + m); }
    Strings log;
};

// A banner module of the local ad network through the ad manager, over a manual clock; the
// banner's size comes from the window.
class AdBannerModuleTest : public AdBorderTest {
protected:
    // The network and the ad manager are shared instances, so both are dropped to start without
    // settings or modules from an earlier test.
    void SetUp() override
    {
        AdBorderTest::SetUp();
        MainQueue::setClock([this]() { return now; });
        LocalAdNetwork::purgeSharedNetwork();
        qvutil::AdManager::purgeInstance();
    }
    void TearDown() override
    {
        // The manager goes first, while `heard`, the network and the clock still exist; the frames
        // then run what is left in the queue. The clock's lambda holds `this`, so it has to be
        // taken out before the fixture is destroyed.
        qvutil::AdManager::purgeInstance();
        frames(2);
        LocalAdNetwork::purgeSharedNetwork();
        MainQueue::setClock(nullptr);
        AdBorderTest::TearDown();
    }

    // Creates and initialises the module "Banner" with working defaults, which the entries of
    // `data` replace or add to. The data is set before init(), and the frame afterwards runs the
    // queued set-up, so backend() can be asked as soon as this returns.
    qvutil::AdManager* start(const std::map<std::string, std::string>& data)
    {
        qvutil::AdManager* manager = qvutil::AdManager::sharedInstance();
        manager->createModule("Banner", "unityads", qvutil::Framework::PLATFORM_ALL);
        std::map<std::string, std::string> all = {{"unityads.game.id", "1"},
                                                  {"unityads.ad.unit.id", "Banner_Linux"},
                                                  {"unityads.border.enabled", "true"},
                                                  {"unityads.anchor", "bottom|center"}};
        for (const auto& [key, value] : data) {
            // An entry with an empty value replaces the default too; the test without a placement
            // depends on that.
            all[key] = value;
        }
        for (const auto& [key, value] : all) {
            manager->setBackendData("Banner", key, value, qvutil::Framework::PLATFORM_ALL);
        }
        manager->addDelegate(&heard, "");
        manager->init();
        frames(1);
        return manager;
    }

    // Null when there is no backend or when it is of another class. The pointer does not keep the
    // backend alive, so ask again after the manager has been purged.
    static AdBackendUnityAds* backend()
    {
        return dynamic_cast<AdBackendUnityAds*>(AdManager::backendFor("Banner").get());
    }

    // Runs the platform's queue before the framework's updates, so that one frame can be enough
    // for an event to get from the platform side to the delegate, as the tap on the button
    // expects.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            MainQueue::run();
            qvutil::Framework::processFrameworkUpdates();
        }
    }

    // Time moves in one jump, then two frames follow: a timer that has come due fires in the
    // first, and the second picks up what it left queued.
    void wait(double seconds)
    {
        now += seconds;
        frames(2);
    }

    // The manual clock in seconds; it stands still except in wait().
    double now = 100.0;
    HeardAds heard;
};

// Follows one banner through its life: created hidden, shown with the offline picture on request,
// switched to the advert when the load answers, then hidden again.
TEST_F(AdBannerModuleTest, TheOfflinePictureShowsUntilTheAdvertArrives)
{
    qvutil::AdManager* manager = start({});
    ASSERT_NE(nullptr, backend());
    AdBorder* border = backend()->getAdBorder();
    ASSERT_NE(nullptr, border);
    EXPECT_EQ(border->getParent(), kite::KTDirector::sharedDirector()->getOverlayNode());
    EXPECT_FALSE(border->isVisible());
    // The height holds the border as well; the width is the whole screen.
    const double scale = FrameworkWrapper::getScreenScale();
    EXPECT_EQ(static_cast<int>(AdBackendUnityAds::getScreenDimensions().width), backend()->getAdWidth());
    // `start` sets no border height, so the 16 points come from the backend's default. A 50 point
    // banner at scale 2 would give (50 + 16) * 2 = 132.
    EXPECT_EQ(static_cast<int>((backend()->getBannerSize().height + 16) * scale), backend()->getAdHeight());
    EXPECT_GT(manager->getAdDimension("Banner").height, 0.0f);
    manager->requestAd("Banner");
    frames(1);
    EXPECT_TRUE(border->isVisible());
    EXPECT_TRUE(border->getOfflineBanner()->isVisible());
    ASSERT_NE(nullptr, border->getAdView());
    // The ad view is already in the border but stays hidden until its load answers, so the player
    // never sees an empty banner.
    EXPECT_FALSE(border->getAdView()->isVisible());
    wait(2.0);
    EXPECT_EQ((Strings{"received Banner"}), heard.log);
    EXPECT_FALSE(border->getOfflineBanner()->isVisible());
    EXPECT_TRUE(border->getAdView()->isVisible());
    // Hidden, the banner says nothing more.
    heard.log.clear();
    manager->setAdVisibility(false, "Banner");
    frames(1);
    EXPECT_FALSE(border->isVisible());
    // The backend is called directly here, as a load that answers late would do. Neither event may
    // reach the delegate while the banner is hidden, yet the failure still brings the offline
    // picture back for the next time it is shown.
    backend()->adViewDidReceiveAd();
    backend()->didFailToReceive(3, "no fill");
    frames(1);
    EXPECT_TRUE(heard.log.empty());
    EXPECT_TRUE(border->getOfflineBanner()->isVisible());
}

// The network's codes differ from those the delegate hears: 3 becomes 2, 4 becomes 1, 5 becomes 3,
// and 9, which has no case of its own here, becomes 4.
TEST_F(AdBannerModuleTest, AFailedLoadShowsTheOfflinePictureAndReportsTheMappedCode)
{
    struct Case {
        std::string answer;
        std::string heard;
    };
    const Case cases[] = {{"error:3", "failed Banner 2"}, {"error:4", "failed Banner 1"},
                          {"error:5", "failed Banner 3"}, {"error:9", "failed Banner 4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // A load answer is part of a module's set-up, so every case starts again with a new
        // manager and network and an empty log.
        qvutil::AdManager::purgeInstance();
        frames(1);
        LocalAdNetwork::purgeSharedNetwork();
        heard.log.clear();
        qvutil::AdManager* manager = start({{"unityads.simulator.load.answer", c.answer}});
        manager->requestAd("Banner");
        wait(1.0);
        // The log is compared after a further two seconds, so a failure reported twice would be
        // noticed.
        wait(2.0);
        EXPECT_EQ((Strings{c.heard}), heard.log);
        EXPECT_TRUE(backend()->getAdBorder()->getOfflineBanner()->isVisible());
    }
}

// An empty ad unit identifier must not leave a half-made banner: backend() finds no
// AdBackendUnityAds, and the manager still answers, with a width of 0.
TEST_F(AdBannerModuleTest, ACreationWithoutPlacementFallsBackToTheNoOpBackend)
{
    qvutil::AdManager* manager = start({{"unityads.ad.unit.id", ""}});
    EXPECT_EQ(nullptr, backend());
    EXPECT_EQ(0.0f, manager->getAdDimension("Banner").width);
}

// Taps the border and then the button, starts the spinner, taps the same place again and finally
// stops the spinner without giving the button back.
TEST_F(AdBannerModuleTest, TheRemoveAdButtonSpinsDuringThePurchase)
{
    qvutil::AdManager* manager = start({});
    manager->requestAd("Banner");
    frames(1);
    RemoveAdButton* button = backend()->getAdBorder()->getRemoveAdButton();
    ASSERT_NE(nullptr, button);
    AdBorder* border = backend()->getAdBorder();
    // The button is anchored at its centre, so its position is the middle of the picture; the
    // conversion to world space takes the border's own scaling into account.
    const kite::KTPoint onButton = border->convertToWorldSpace(button->getPosition());
    // The corner point (2, 2) misses the button, which keeps about 5.09 points away from the
    // edges.
    const kite::KTPoint onBorder = border->convertToWorldSpace(kite::KTPoint(2.0f, 2.0f));
    // Only the button starts the purchase; the rest of the border just keeps the touch from the game.
    qvtest::tapTestWindow(onBorder);
    frames(1);
    EXPECT_TRUE(heard.log.empty());
    qvtest::tapTestWindow(onButton);
    frames(1);
    EXPECT_EQ((Strings{"remove Banner"}), heard.log);
    manager->startRemoveAdButtonAnimation("Banner");
    frames(1);
    EXPECT_TRUE(button->isAnimating());
    heard.log.clear();
    // With the button's touches off, this tap may still be taken by the border behind it, which
    // sends no callback, so the log stays empty.
    qvtest::tapTestWindow(onButton);
    frames(1);
    EXPECT_TRUE(heard.log.empty());
    // The purchase went through, so the button is not given back: the spinner ends and the button
    // disappears.
    manager->stopRemoveAdButtonAnimation(false, "Banner");
    frames(1);
    EXPECT_FALSE(button->isAnimating());
    EXPECT_FALSE(button->isVisible());
}

}  // namespace
}  // namespace qvplatform
