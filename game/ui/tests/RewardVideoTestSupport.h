/*
 * Gives the reward video tests a fixture that builds their surroundings in SetUp and takes them
 * apart in TearDown, with helpers to drive a test in between. A test calls startAds to configure
 * and start the ad service, advances time with run, taps with tapNode and finishes a playing video
 * with endAdvert. The main queue reads the manual clock, so its delays pass as frames are stepped
 * and not in real time. The ad service's shared state is purged on both sides of a test, so that
 * neither settings nor a loaded video carry over.
 */
#ifndef ASHVALE_UI_TESTS_REWARDVIDEOTESTSUPPORT_H
#define ASHVALE_UI_TESTS_REWARDVIDEOTESTSUPPORT_H

// A running scene with the popups' frames, the reward art, the character map and bar images in
// a temporary resource folder, a fresh profile on a fake calendar, and the interstitial service on
// the local ad simulator, whose clock runs with the frames.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/KTFileUtils.h"
#include "engine/text/KTLabelTTF.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktPngEncoder.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "framework/services/interstitial/platform/AdvertOverlay.h"
#include "framework/services/interstitial/platform/InterstitialBackendUnityAds.h"
#include "game/core/Context.h"
#include "game/core/Utility.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/tests/ProfileTestSupport.h"
#include "game/scenes/LibraryDelegate.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/SharedData.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/tests/ControllerSceneTest.h"
#include "game/ui/tests/PopupTestFrames.h"

namespace ashvale {
namespace test {

class RewardVideoTest : public ControllerSceneTest {
protected:
    static constexpr const char* kDailyModule = "UnityAdsDailyRewardInterstitial";

    void SetUp() override
    {
        // mkdtemp writes the generated name over the X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/ashvale-rewardvideo-XXXXXX";
        root = mkdtemp(pattern);
        // Redirected before the base set-up and before the profile is fetched below, so that a
        // lookup of the data folder from here on finds the temporary one.
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        PlayerProfile::setClock(&clock);
        ControllerSceneTest::SetUp();
        qvplatform::MainQueue::setClock([]() { return kite::test::manualSeconds(); });
        Utility::resetBlockCount();
        PauseOverlay::setIgnoreFlag(false);
        Utility::getApplicationContext()->setInt("game.tutorial", 0);
        frames = std::make_unique<PopupTestFrames>();
        for (const char* name : {"PopupLarge_01", "PopupLarge_04"}) {
            frames->addFrame(name, 400, 20);
        }
        frames->addFrame("PopupLarge_02", 400, 40);
        frames->addFrame("PopupLarge_03", 400, 40);
        // Three looks for two parts give six frames, for example ButtonGreenLongEdge,
        // ButtonGreenLongEdgeSelect and ButtonGreenLongEdgePressed at 10 x 30.
        for (const char* look : {"", "Select", "Pressed"}) {
            frames->addFrame((std::string("ButtonGreenLongEdge") + look).c_str(), 10, 30);
            frames->addFrame((std::string("ButtonGreenLongBody") + look).c_str(), 20, 30);
        }
        for (const char* name : {"ButtonGreen", "ButtonGreenPressed"}) {
            frames->addFrame(name, 60, 30);
        }
        // The day plates and the coin at the sizes the art draws them.
        frames->addFrame("Reward1", 48, 96);
        frames->addFrame("Reward2", 48, 96);
        frames->addFrame("RewardArrow", 10, 10);
        frames->addFrame("IconGoldFreeButton", 28, 28);
        frames->addFrame("AdColonyIcon", 30, 30);
        frames->addFrame("Progress", 8, 8);
        frames->addFrame("DailyGlow", 96, 96);
        frames->addFrame("DailyGold", 40, 40);
        frames->addFrame("DailySpark", 12, 12);
        frames->addFrame("WatchVideoPlate1", 200, 40);
        frames->addFrame("WatchVideoPlate2", 200, 20);
        frames->addFrame("WatchVideoPlate3", 200, 20);
        frames->addFrame("WatchVideoBarEmpty", 120, 14);

        images = root + "/bundle";
        // The gfx folder must exist before writeImage is called, because an ofstream does not
        // create missing folders.
        std::filesystem::create_directories(images + "/gfx");
        writeImage("gfx/numbersOutlinedBig.PNG", 14 * 14, 20);
        writeImage("gfx/WatchVideoBarFill.PNG", 120, 14);
        kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
        // The old paths are kept for TearDown; the test's folder goes in front of them rather than
        // replacing them.
        savedSearchPaths = files->getSearchPaths();
        std::vector<std::string> paths = savedSearchPaths;
        paths.insert(paths.begin(), images);
        files->setSearchPaths(paths);

        qvutil::InterstitialManager::purgeInstance();
        qvplatform::InterstitialBackendUnityAds::purgeSharedState();
        profile = PlayerProfile::sharedInstance();
    }

    void TearDown() override
    {
        qvutil::InterstitialManager::purgeInstance();
        qvplatform::InterstitialBackendUnityAds::purgeSharedState();
        // The panels' videos start the library delegate, which builds the dialog pool; it goes
        // once the scene's actions no longer hold it.
        qvutil::DialogManager::purgeInstance();
        NotificationManager::sharedInstance()->cleanup();
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        // The search paths go back before the folder they pointed to is deleted at the end.
        kite::KTFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
        frames.reset();
        ControllerSceneTest::TearDown();
        LibraryDelegate::purgeInstance();
        kite::KTTextureCache::purgeSharedTextureCache();
        qvplatform::MainQueue::setClock(nullptr);
        valeshare::SharedData::purgeInstance();
        PlayerProfile::purgeInstance();
        // The clock is a member of this fixture, so the pointer handed over in SetUp is cleared
        // before the fixture is destroyed, and after the profile instance has been purged.
        PlayerProfile::setClock(nullptr);
        Utility::purgeApplicationContext();
        Utility::resetBlockCount();
        PauseOverlay::setIgnoreFlag(false);
        std::filesystem::remove_all(root);
        unsetenv("XDG_DATA_HOME");
    }

    // The shipped video modules on the simulator: loads take a second, videos play `seconds`
    // and may be skipped after one. `loadAnswer` "fill" loads, "error:1" fails.
    qvutil::InterstitialManager* startAds(const std::string& loadAnswer = "fill", int seconds = 3)
    {
        qvutil::InterstitialManager* manager = qvutil::InterstitialManager::sharedInstance();
        const auto all = qvutil::Framework::PLATFORM_ALL;
        // Both modules get the same answers, and they get them before init starts the manager.
        // Numbers travel as strings, so a `seconds` of 3 is sent as "3".
        for (const char* module : {kDailyModule, "UnityAdsRewardedInterstitial"}) {
            manager->setBackendData(module, "unityads.simulator.load.answer", loadAnswer, all);
            manager->setBackendData(module, "unityads.simulator.load.seconds", "1", all);
            manager->setBackendData(module, "unityads.simulator.video.seconds", std::to_string(seconds), all);
            manager->setBackendData(module, "unityads.simulator.skip.seconds", "1", all);
        }
        manager->init();
        return manager;
    }

    // Frames of 50 ms for `seconds`.
    void run(double seconds)
    {
        // The small margin absorbs rounding in the repeated addition, which could otherwise leave
        // the sum just short of the target and add a frame. run(0.2) steps 4 frames and run(5.6)
        // steps 112; a time that is no multiple of 0.05 is rounded up to the next frame.
        for (double done = 0.0; done < seconds - 1e-6; done += 0.05) {
            step(0.05);
        }
    }

    // The advert on screen, or null.
    static qvplatform::AdvertOverlay* shownAdvert()
    {
        kite::KTNode* host = kite::KTDirector::sharedDirector()->getOverlayNode();
        if (host == nullptr || host->getChildrenCount() == 0) {
            return nullptr;
        }
        // Only the topmost child is looked at, and the cast gives null when that child is
        // something other than an advert.
        return dynamic_cast<qvplatform::AdvertOverlay*>(host->getChildren()->lastObject());
    }

    // Taps the node's centre on the screen.
    void tapNode(kite::KTNode* node)
    {
        // The centre is taken in the node's own coordinates and then converted, so the tap lands
        // right wherever the parents are placed. Both phases are sent without a frame in between.
        const kite::KTSize size = node->getContentSize();
        const kite::KTPoint point = node->convertToWorldSpace(kite::KTPoint(size.width / 2.0f, size.height / 2.0f));
        touch(Phase::Began, 1, point.x, point.y);
        touch(Phase::Ended, 1, point.x, point.y);
    }

    // Plays the shown advert to its end (Close) or skips it at once (Skip).
    void endAdvert(bool watch)
    {
        qvplatform::AdvertOverlay* advert = shownAdvert();
        ASSERT_NE(nullptr, advert);
        // Just past the one second after which startAds allows skipping, so that a button is
        // active by the time it is tapped.
        run(1.2);
        if (watch) {
            // Until the video has played out, the active button is not the close button; polling
            // for the change makes this work for whatever length was given to startAds.
            while (advert->getActiveButton() != advert->getCloseButton()) {
                run(0.5);
            }
        }
        ASSERT_NE(nullptr, advert->getActiveButton());
        tapNode(advert->getActiveButton());
        run(0.2);
        ASSERT_EQ(nullptr, shownAdvert());
    }

    PlayerProfile* saved()
    {
        // A separate instance rather than the shared one, so that a test compares against what
        // loadPresets reads and not against the values held in memory.
        PlayerProfile* stored = PlayerProfile::create();
        stored->loadPresets();
        return stored;
    }

    std::string root;
    std::string images;
    std::vector<std::string> savedSearchPaths;
    FakeClock clock;
    std::unique_ptr<PopupTestFrames> frames;
    PlayerProfile* profile = nullptr;

private:
    void writeImage(const std::string& name, int width, int height)
    {
        // Four bytes a pixel, all 255, make an opaque white image: 120 x 14 takes 6720 bytes.
        const std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4, 255);
        const std::vector<unsigned char> png = kite::ktEncodePngRGBA(width, height, rgba);
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before anything can try to load it.
        std::ofstream(images + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
};

} // namespace test
} // namespace ashvale

#endif
