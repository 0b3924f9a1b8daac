/*
 * Plays a rewarded video in a real window and ends it by touch, once after watching it through and
 * once by skipping. The fixture finds the advert in the director's overlay node, gathers the texts
 * it displays and turns a button's position into SDL finger events. The test loads an ad from the
 * local network, shows it, moves the clock second by second to check which button is active, and
 * taps that button. The outcome is read from heard.log: a reward for the watched run, a plain
 * close for the skipped one.
 */
#include "framework/services/interstitial/tests/InterstitialTestSupport.h"

#include "engine/base/KTDirector.h"
#include "engine/platform/KTSDLView.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/testing/SceneApplication.h"
#include "framework/platform/AppController.h"
#include "framework/services/interstitial/platform/AdvertOverlay.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace qvtest {
namespace {

using qvplatform::AdvertOverlay;
using qvutil::InterstitialManager;

const std::string kRewardedName = "UnityAdsRewardedInterstitial";

class InterstitialPlayerTest : public InterstitialTest {
public:
    // Takes the overlay node's last child; null when there is no overlay node, when it is empty or
    // when that child is not an advert.
    AdvertOverlay* shownAdvert() const
    {
        kite::KTNode* host = kite::KTDirector::sharedDirector()->getOverlayNode();
        if (host == nullptr || host->getChildrenCount() == 0) {
            return nullptr;
        }
        return dynamic_cast<AdvertOverlay*>(host->getChildren()->lastObject());
    }

    // Every text the advert shows, its panels' included.
    static void collectTexts(kite::KTNode* node, std::vector<std::string>& texts)
    {
        if (auto* label = dynamic_cast<kite::KTLabelTTF*>(node)) {
            texts.emplace_back(label->getString());
        }
        for (unsigned int i = 0; i < node->getChildrenCount(); ++i) {
            collectTexts(static_cast<kite::KTNode*>(node->getChildren()->objectAtIndex(i)), texts);
        }
    }

    // SDL reports finger positions as fractions of the window with y growing downwards, while the
    // engine's y grows upwards. In a window 1000 high, a button at y = 250 is sent as (1000 - 250)
    // / 1000 = 0.75.
    void tap(AppController& controller, kite::KTLabelTTF* button)
    {
        const kite::KTPoint point = button->getParent()->convertToWorldSpace(button->getPosition());
        const kite::KTSize& window = kite::KTDirector::sharedDirector()->getWinSize();
        // Down and up carry the same finger id, so they belong to one touch.
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            SDL_Event event{};
            event.type = type;
            event.tfinger.fingerId = 3;
            event.tfinger.x = point.x / window.width;
            event.tfinger.y = (window.height - point.y) / window.height;
            controller.window()->handleEvent(event);
        }
    }
};

// Runs last in this binary: from here on the director has a window.
TEST_F(InterstitialPlayerTest, AVideoWatchedToTheEndEarnsItsRewardASkippedOneOnlyCloses)
{
    AppController controller;
    ASSERT_TRUE(controller.didFinishLaunching(createSceneApplication, nullptr));
    InterstitialManager* manager = start({});
    frames(1);
    wait(1.0);
    // Both rounds share one manager. Showing uses the ad up, so the second round has to load
    // again.
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "skipped");
        heard.log.clear();
        manager->requestInterstitial(kRewardedName);
        frames(1);
        wait(2.0);
        ASSERT_EQ((Strings{"rewarded " + kRewardedName + " 200"}), heard.log);
        ASSERT_TRUE(manager->isInterstitialReady(kRewardedName));
        manager->showInterstitial(kRewardedName);
        frames(2);
        AdvertOverlay* advert = shownAdvert();
        ASSERT_NE(nullptr, advert);
        EXPECT_EQ("present " + kRewardedName, heard.log.back());
        EXPECT_FALSE(manager->isInterstitialReady(kRewardedName));
        std::vector<std::string> texts;
        collectTexts(advert, texts);
        for (const std::string& text : texts) {
            EXPECT_EQ(std::string::npos, text.find("Rewarded_iOS")) << "the ad unit reached the screen";
        }
        // Nothing to press before the skip time.
        for (int second = 0; second < 4; ++second) {
            wait(1.0);
        }
        // After 4 s there is still no active button; the fifth second brings the skip button.
        EXPECT_EQ(nullptr, advert->getActiveButton());
        wait(1.0);
        EXPECT_EQ(advert->getSkipButton(), advert->getActiveButton());
        if (watch) {
            // Ten more seconds take the video from 5 s to its full 15 s, where the close button
            // replaces the skip button.
            for (int second = 5; second < 15; ++second) {
                wait(1.0);
            }
            EXPECT_EQ(advert->getCloseButton(), advert->getActiveButton());
        }
        tap(controller, advert->getActiveButton());
        // The advert leaves the overlay during the tap itself, whereas its final event needs the
        // frames that follow.
        EXPECT_EQ(nullptr, shownAdvert());
        frames(2);
        const std::string ending = watch ? "finished " + kRewardedName + " 200" : "dismissed " + kRewardedName;
        EXPECT_EQ((Strings{"rewarded " + kRewardedName + " 200", "present " + kRewardedName, ending}), heard.log);
    }
}

}  // namespace
}  // namespace qvtest
