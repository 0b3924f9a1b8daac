/*
 * Checks the life of the rewarded video offer: it waits, grows, counts down and then leaves the
 * scene, either because its time ran out or because its button was tapped. The tests place a plate
 * in the running scene, step frames to a chosen moment and read its scale, countdown and parent.
 * Game events sent through the dispatcher stand for popups, replays and automatic sequences, and
 * HeardEvents records the closing message the plate sends. Tests that look at a plate after its
 * removal retain it first and release it at the end.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/KTProgressTimer.h"
#include "game/core/GameEvent.h"
#include "game/core/tests/HeardEvents.h"
#include "game/ui/RewardedInterstitialNode.h"
#include "game/ui/tests/RewardVideoTestSupport.h"
#include "game/ui/MenuButton.h"
#include "game/ui/Popup.h"

namespace ashvale {
namespace test {
namespace {

using Strings = std::vector<std::string>;

class RewardedInterstitialNodeTest : public RewardVideoTest {
protected:
    // A screen adds the offer where it should appear.
    RewardedInterstitialNode* place(float seconds)
    {
        RewardedInterstitialNode* plate = RewardedInterstitialNode::createWithReward(200, seconds);
        EXPECT_NE(nullptr, plate);
        plate->setPosition(kite::KTPoint(20.0f, 20.0f));
        scene->addChild(plate);
        return plate;
    }

    // Past the 5 s wait and the 0.5 s growth.
    void grow() { run(5.6); }

    static void send(GameEvent event)
    {
        GameEventDispatcher::sharedInstance()->sendMessage(Message(event, 0, 0));
    }
};

TEST_F(RewardedInterstitialNodeTest, ThePlateHoldsTextBarAndButtonAndGrowsAfterFiveSeconds)
{
    RewardedInterstitialNode* plate = place(10.0f);
    const kite::KTSize size = plate->getContentSize();
    EXPECT_FLOAT_EQ(200.0f, size.width);
    EXPECT_GE(size.height, 60.0f);
    MenuButton* button = plate->getWatchButton();
    EXPECT_FLOAT_EQ(size.width - 8.0f, button->getPosition().x);
    EXPECT_FLOAT_EQ(size.height - 10.0f, button->getPosition().y);
    kite::KTNode* bar = plate->getCountdownBar()->getParent();
    EXPECT_FLOAT_EQ(size.width / 2.0f, bar->getPosition().x);
    EXPECT_FLOAT_EQ(5.0f, bar->getPosition().y);
    EXPECT_FLOAT_EQ(100.0f, plate->getCountdownBar()->getPercentage());

    EXPECT_FLOAT_EQ(0.0f, plate->getScale());
    // Still inside the 5 s wait; the next run brings the total to 5.6 s, past the growth.
    run(4.9);
    EXPECT_FLOAT_EQ(0.0f, plate->getScale());
    EXPECT_FLOAT_EQ(10.0f, plate->getCountdownLeft()) << "no countdown before it has grown";
    run(0.7);
    EXPECT_FLOAT_EQ(1.0f, plate->getScale());
    // Counting since 5.5 s.
    run(2.0);
    // At 7.6 s in all, 2.1 s have been counted, which leaves 7.9 of 10 s and 79 percent. The
    // tolerance is a little over one 50 ms frame, and 0.06 s of 10 s is the 0.6 percent allowed
    // for the bar.
    EXPECT_NEAR(7.9f, plate->getCountdownLeft(), 0.06f);
    EXPECT_NEAR(79.0f, plate->getCountdownBar()->getPercentage(), 0.6f);
}

TEST_F(RewardedInterstitialNodeTest, APopupHaltsTheCountdownUntilItCloses)
{
    RewardedInterstitialNode* plate = place(10.0f);
    grow();
    run(1.0);
    const float before = plate->getCountdownLeft();
    send(kGameEventPopupShown);
    // No frame is stepped after the message, so the plate has to react while it is being sent.
    EXPECT_TRUE(plate->isPaused());
    run(2.0);
    EXPECT_FLOAT_EQ(before, plate->getCountdownLeft());
    send(kGameEventPopupHidden);
    run(1.0);
    EXPECT_NEAR(before - 1.0f, plate->getCountdownLeft(), 0.06f);

    // A real popup does the same, through the notification layer too.
    kite::KTNode* content = kite::KTNode::create();
    content->setContentSize(kite::KTSize(100.0f, 40.0f));
    Popup* popup = Popup::createWithNode(content);
    popup->show(true);
    // The popup gets a moment to announce itself before the halted value is read.
    run(0.1);
    const float halted = plate->getCountdownLeft();
    run(2.0);
    EXPECT_FLOAT_EQ(halted, plate->getCountdownLeft());
    const float percent = plate->getCountdownBar()->getPercentage();
    popup->dismiss();
    run(0.5);
    EXPECT_FALSE(plate->isPaused());
    run(1.0);
    // At least 0.9 of the last second must have been counted, so a plate that stayed halted after
    // the popup closed would fail here.
    EXPECT_LT(plate->getCountdownLeft(), halted - 0.9f);
    EXPECT_LT(plate->getCountdownBar()->getPercentage(), percent);
}

TEST_F(RewardedInterstitialNodeTest, ReplaysAndAutomaticSequencesHideAndHaltThePlate)
{
    struct Case {
        GameEvent start;
        GameEvent end;
    };
    const Case cases[] = {{kGameEventReplayStarted, kGameEventReplayEnded},
                          {kGameEventAutoSequenceStarted, kGameEventAutoSequenceEnded}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        RewardedInterstitialNode* plate = place(10.0f);
        // 0.2 s into the 0.5 s growth, so the event arrives with the scale strictly between 0 and
        // 1. The 3 s that follow would be ample to finish growing if it were not halted.
        run(5.2);
        const float growing = plate->getScale();
        ASSERT_GT(growing, 0.0f);
        ASSERT_LT(growing, 1.0f);
        send(c.start);
        run(3.0);
        EXPECT_FALSE(plate->isVisible());
        EXPECT_FLOAT_EQ(growing, plate->getScale()) << "its growth halts";
        EXPECT_FLOAT_EQ(10.0f, plate->getCountdownLeft());
        send(c.end);
        EXPECT_TRUE(plate->isVisible());
        // One second covers the remaining 0.3 s or so of growth and leaves time for the countdown
        // to begin.
        run(1.0);
        EXPECT_FLOAT_EQ(1.0f, plate->getScale());
        EXPECT_LT(plate->getCountdownLeft(), 10.0f);
        // Both cases share one scene, so this plate goes before the next one is placed.
        plate->removeFromParentAndCleanup(true);
    }
}

TEST_F(RewardedInterstitialNodeTest, AZeroCountdownRemovesThePlateOnceItHasGrown)
{
    HeardEvents heard{kGameEventAdvertisementClosed};
    RewardedInterstitialNode* plate = place(0.0f);
    // Leaving the scene drops the scene's hold on the plate; this extra reference keeps it valid
    // for the checks that follow.
    plate->retain();
    // The wait and growth fill these 5.5 s, so even a countdown of zero must not remove the plate
    // earlier.
    run(5.5);
    EXPECT_EQ(scene, plate->getParent());
    run(0.7);
    EXPECT_EQ(nullptr, plate->getParent());
    EXPECT_FALSE(plate->getWatchButton()->getIsEnabled());
    // A single entry shows that the closing message was sent exactly once.
    EXPECT_EQ(Strings{"91 0 0"}, heard.log);
    plate->dispose();
    EXPECT_EQ(Strings{"91 0 0"}, heard.log) << "a plate off the scene graph sends nothing";
    plate->release();
}

TEST_F(RewardedInterstitialNodeTest, DisposingAPlateAlreadyRemovedSendsNothing)
{
    HeardEvents heard{kGameEventAdvertisementClosed};
    RewardedInterstitialNode* plate = place(10.0f);
    plate->retain();
    plate->removeFromParentAndCleanup(true);
    plate->dispose();
    // The empty log covers both steps: neither the plain removal nor the later dispose may
    // announce a closed offer.
    EXPECT_TRUE(heard.log.empty());
    plate->release();
}

TEST_F(RewardedInterstitialNodeTest, TappingTheButtonPlaysTheRewardedVideoAndTheOfferLeaves)
{
    qvutil::InterstitialManager* manager = startAds();
    // The network starts in a second.
    run(1.5);
    // The load takes a second, which passes during the 5.6 s of grow, so the video is ready when
    // the button is tapped. The 30 s countdown keeps the offer from expiring first.
    manager->requestInterstitial("UnityAdsRewardedInterstitial");
    HeardEvents heard{kGameEventAdvertisementClosed};
    RewardedInterstitialNode* plate = place(30.0f);
    plate->retain();
    grow();
    ASSERT_TRUE(manager->isInterstitialReady("UnityAdsRewardedInterstitial"));
    tapNode(plate->getWatchButton());
    // Checked before a frame is stepped: the button is disabled within the tap itself, so a second
    // tap cannot start another video.
    EXPECT_FALSE(plate->getWatchButton()->getIsEnabled());
    EXPECT_TRUE(PauseOverlay::getIgnoreFlag());
    run(0.2);
    EXPECT_NE(nullptr, shownAdvert());
    run(0.5);
    // Only 0.7 s after the tap the 3 s video is still playing, so the offer leaves without waiting
    // for its end.
    EXPECT_EQ(nullptr, plate->getParent());
    EXPECT_EQ(Strings{"91 0 0"}, heard.log);
    endAdvert(true);
    plate->release();
}

} // namespace
} // namespace test
} // namespace ashvale
