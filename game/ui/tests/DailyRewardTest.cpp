/*
 * Tests the daily reward panel: which day it offers, how it is laid out, and how the reward is
 * paid, either plainly or doubled after a video. Simple checks create the node alone; the others
 * open it through Menu in a popup and work it with a virtual pad, so that closing, saving and the
 * back key take part. Time comes from a clock the tests set for the calendar and from run() for
 * animations and video requests. The profile's last day and claim time have to be set before the
 * node is created, since that is when the offer is worked out.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/platform/LocalNotifications.h"
#include "game/ui/DailyRewardNode.h"
#include "game/ui/tests/RewardVideoTestSupport.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButton.h"
#include "game/ui/Popup.h"

namespace ashvale {
namespace test {
namespace {

// 2023-11-14 10:00 UTC, a day's reward taken.
constexpr int64_t kClaimed = 1699956000;
// 10:00 plus 34 h is 20:00 on the following day: more than 24 hours have passed, yet no calendar
// day was missed.
constexpr int64_t kNextEvening = kClaimed + 34 * 3600;
// 10:00 plus 38 h 30 min is 00:30 on the second day after. That is just 4.5 h later than
// kNextEvening, but a whole calendar day went by without a claim.
constexpr int64_t kTwoDaysOn = kClaimed + 38 * 3600 + 1800;

// What the main menu does: opens the panel in a large popup when nothing else is up, with the
// back key taking the plain reward and the buttons on the gamepad.
class Menu : public kite::KTObject {
public:
    // Counted rather than flagged, so that a panel closing twice would be noticed.
    void onDailyRewardClosed() { ++closed; }

    DailyRewardNode* showDailyRewardPopup()
    {
        // Returns null while another notification is up, so callers must check before using the
        // node.
        if (NotificationManager::sharedInstance()->isActive()) {
            return nullptr;
        }
        DailyRewardNode* node =
            DailyRewardNode::create(this, static_cast<kite::SEL_CallFunc>(&Menu::onDailyRewardClosed));
        Popup* popup = Popup::createWithNodeLarge(node);
        popup->setBackKeyBehaviour(static_cast<kite::SEL_CallFunc>(&DailyRewardNode::onBackKey), node);
        // The popup's handler gets the panel's buttons before the popup is shown, which is how a
        // pad can select and press them.
        for (MenuButton* button : node->getButtons()) {
            popup->getControlHandler()->registerButton(button);
        }
        popup->show(true);
        return node;
    }

    int closed = 0;
};

class DailyRewardTest : public RewardVideoTest {
protected:
    void SetUp() override
    {
        RewardVideoTest::SetUp();
        // The constants assume that midnight falls at 00:00 UTC, so the local zone is pinned to
        // it. tzset() makes the C library read the changed variable.
        setenv("TZ", "UTC0", 1);
        tzset();
    }

    // The profile took `day`'s reward at kClaimed; the calendar now shows `now`.
    void claimedDay(int day, int64_t now)
    {
        // The claim time is stamped while the clock stands at kClaimed, so the clock may move to
        // `now` only at the end. The day can only be reset or raised by one: day 3 is a reset and
        // three increases.
        clock.now = kClaimed;
        profile->updateLastDailyRewardTime();
        profile->resetLastDailyRewardDay();
        for (int i = 0; i < day; ++i) {
            profile->increaseLastDailyRewardDay();
        }
        clock.now = now;
    }

    DailyRewardNode* open()
    {
        DailyRewardNode* node = menu.showDailyRewardPopup();
        // Gives the popup time to open before the caller presses anything.
        run(0.9);
        return node;
    }

    Popup* topPopup() { return NotificationManager::sharedInstance()->getTopPopup(); }

    Menu menu;
};

TEST_F(DailyRewardTest, TheDayOnOfferFollowsTheCalendar)
{
    struct Case {
        const char* name;
        int lastDay;
        int64_t now;
        int offered;
        // The day the profile holds once the node exists. Creating the node after a missed day
        // sets it back to 0; otherwise it stays at the last day claimed, even when 7 is followed
        // by an offer of 1.
        int profileDay;
    };
    const Case cases[] = {
        {"the following day", 3, kNextEvening, 4, 3},
        {"after day 7", 7, kNextEvening, 1, 7},
        {"a day missed", 3, kTwoDaysOn, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        claimedDay(c.lastDay, c.now);
        DailyRewardNode* node = DailyRewardNode::create(nullptr, nullptr);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(c.offered, node->getRewardDay());
        EXPECT_EQ(c.profileDay, profile->getLastDailyRewardDay());
        ASSERT_EQ(7u, node->getDaySprites().size());
        for (int day = 1; day <= 7; ++day) {
            kite::KTSprite* plate = node->getDaySprites()[size_t(day - 1)];
            EXPECT_EQ(day, plate->getTag());
            // Plates up to and including the offered day are bright: with day 4 on offer, 1 to 4
            // have 255 and 5 to 7 have 180.
            const int expected = day <= c.offered ? 255 : 180;
            // The title is the first child on day 1's plate and the second on the others. The cast
            // is unchecked, so a change in the order of a plate's children has to be followed
            // here.
            auto* title = static_cast<kite::KTLabelTTF*>(plate->getChildren()->objectAtIndex(day > 1 ? 1 : 0));
            EXPECT_EQ(expected, title->getColor().r) << "day " << day;
            kite::KTNode* icon = plate->getChildByTag(DailyRewardNode::kPlateIconTag);
            ASSERT_NE(nullptr, icon);
            EXPECT_EQ(day == c.offered ? 1u : 0u, icon->numberOfRunningActions()) << "only today's icon pulses";
        }
    }
}

// Each plate stacks "Day", its number and the coin from the top: the number stays on the plate and
// clear of the coin, even while today's coin pulses to 1.2 times its size.
TEST_F(DailyRewardTest, EachPlateShowsItsNumberAboveItsCoin)
{
    DailyRewardNode* node = DailyRewardNode::create(nullptr, nullptr);
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(7u, node->getDaySprites().size());
    for (int day = 1; day <= 7; ++day) {
        kite::KTSprite* plate = node->getDaySprites()[size_t(day - 1)];
        kite::KTLabelTTF* number = nullptr;
        for (unsigned int i = 0; i < plate->getChildrenCount(); ++i) {
            auto* label = dynamic_cast<kite::KTLabelTTF*>(plate->getChildren()->objectAtIndex(i));
            // The number is found by its text, since "Day" is a label on the same plate.
            if (label != nullptr && label->getString() == std::to_string(day)) {
                number = label;
            }
        }
        ASSERT_NE(nullptr, number) << "day " << day;
        kite::KTNode* icon = plate->getChildByTag(DailyRewardNode::kPlateIconTag);
        ASSERT_NE(nullptr, icon);
        // The number's position is its top edge and the coin's is its centre. A coin 20 high at y
        // 15 would pulse up to 15 + 1.2 * 20 / 2 = 27, so the number's bottom would have to be at
        // 27 or higher.
        const float numberBottom = number->getPosition().y - number->getContentSize().height;
        const float coinTop = icon->getPosition().y + 1.2f * icon->getContentSize().height / 2.0f;
        EXPECT_GE(numberBottom, coinTop) << "day " << day;
        EXPECT_LE(number->getPosition().y, plate->getContentSize().height) << "day " << day;
    }
}

TEST_F(DailyRewardTest, WithoutTheAdNetworkOnlyTheClaimButtonSitsAtAQuarter)
{
    DailyRewardNode* node = DailyRewardNode::create(nullptr, nullptr);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(nullptr, node->getDoubleButton());
    ASSERT_EQ(1u, node->getButtons().size());
    MenuButton* claim = node->getButtons().front();
    // Comes to 359, so the claim button's left edge, its anchor being 0, lies at 89.75.
    const float width = 7.0f * 47.0f + 30.0f;
    EXPECT_FLOAT_EQ(width, node->getContentSize().width);
    EXPECT_FLOAT_EQ(0.25f * width, claim->getPosition().x);
    EXPECT_FLOAT_EQ(-3.0f, claim->getPosition().y);
    EXPECT_FLOAT_EQ(0.0f, claim->getAnchorPoint().x);
    // Title, seven plates and the button: no watch text.
    EXPECT_EQ(9u, node->getChildrenCount());
    kite::KTNode* title = static_cast<kite::KTNode*>(node->getChildren()->objectAtIndex(0));
    EXPECT_FLOAT_EQ(title->getContentSize().height + 96.0f + claim->getContentSize().height,
                    node->getContentSize().height);
}

TEST_F(DailyRewardTest, TheVideoOptionWaitsForItsVideoBesideTheClaimButton)
{
    startAds();
    DailyRewardNode* node = DailyRewardNode::create(nullptr, nullptr);
    ASSERT_NE(nullptr, node);
    // Unlike the layout tests above, this one lets time pass, so the node goes into the running
    // scene.
    scene->addChild(node);
    ASSERT_EQ(2u, node->getButtons().size());
    MenuButton* claim = node->getClaimButton();
    MenuButton* twice = node->getDoubleButton();
    EXPECT_EQ(twice, node->getButtons()[1]);
    const float width = node->getContentSize().width;
    EXPECT_FLOAT_EQ(2.5f, twice->getPosition().x);
    EXPECT_FLOAT_EQ(width - 2.5f, claim->getPosition().x);
    EXPECT_FLOAT_EQ(1.0f, claim->getAnchorPoint().x);
    // With two buttons, left and right from the video button both lead to the claim button, so
    // either direction gets there.
    EXPECT_EQ(claim, twice->getNextFocusLeft());
    EXPECT_EQ(claim, twice->getNextFocusRight());
    EXPECT_EQ(twice, claim->getNextFocusLeft());
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(9.0f + float(i) * 49.0f, node->getDaySprites()[size_t(i)]->getPosition().x);
    }
    EXPECT_EQ(11u, node->getChildrenCount()) << "title, watch text, plates and two buttons";

    // Waiting: grey, disabled, three dots, a request after 3 s.
    EXPECT_FALSE(twice->getIsEnabled());
    EXPECT_EQ(100, twice->getColor().r);
    EXPECT_NE(nullptr, twice->getChildByTag(69));
    EXPECT_NE(nullptr, twice->getChildByTag(71));
    EXPECT_NE(nullptr, node->getActionByTag(DailyRewardNode::kRequestActionTag));
    EXPECT_TRUE(claim->getIsEnabled());
    // Outlasts the 3 s before the request and leaves 1.5 s for the video to arrive.
    run(4.5);
    EXPECT_TRUE(twice->getIsEnabled());
    EXPECT_EQ(255, twice->getColor().r);
    EXPECT_EQ(nullptr, twice->getChildByTag(69));
    EXPECT_EQ(nullptr, twice->getChildByTag(71));
    EXPECT_EQ(nullptr, node->getActionByTag(DailyRewardNode::kRequestActionTag));
}

TEST_F(DailyRewardTest, FailedLoadsAreRetriedWhileTheClaimButtonWorks)
{
    startAds("error:1");
    DailyRewardNode* node = DailyRewardNode::create(nullptr, nullptr);
    scene->addChild(node);
    // One round is longer than the 3 s wait, so a request has gone out and failed by its end.
    // Finding the action again shows that the next one is already lined up.
    for (int attempt = 0; attempt < 3; ++attempt) {
        run(4.5);
        EXPECT_NE(nullptr, node->getActionByTag(DailyRewardNode::kRequestActionTag)) << "a new request waits";
        EXPECT_FALSE(node->getDoubleButton()->getIsEnabled());
    }
    profile->setGold(10);
    node->getClaimButton()->onClicked();
    // No claim was recorded in this test, so day 1 is on offer.
    EXPECT_EQ(10 + profile->getDailyRewardAmount(1), profile->getGold());
}

TEST_F(DailyRewardTest, ThePlainRewardPaysTheDaySavesAndClosesThePopup)
{
    // The pad is connected before the popup opens, so the claim button can be selected from the
    // start and A presses it.
    auto& pad = plugPad();
    step();
    claimedDay(6, kNextEvening);
    profile->setGold(40);
    DailyRewardNode* node = open();
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(nullptr, menu.showDailyRewardPopup()) << "not over another popup";
    tapButton(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(node->isRewardTaken());
    EXPECT_FALSE(node->getClaimButton()->getIsEnabled());
    // Day 6 was the last one claimed, so this is day 7 and pays 350. The amounts in these tests
    // grow by 50 a day: 50 on day 1, 150 on day 3.
    EXPECT_EQ(40 + 350, profile->getGold());
    // Checked right after the press, while the coin is still moving: the gold, the day and the
    // claim time are stored before the popup closes.
    PlayerProfile* stored = saved();
    EXPECT_EQ(390, stored->getGold());
    EXPECT_EQ(7, stored->getLastDailyRewardDay());
    EXPECT_EQ(kNextEvening, stored->getLastDailyRewardTime());
    kite::KTNode* icon = node->getDaySprites()[6]->getChildByTag(DailyRewardNode::kPlateIconTag);
    EXPECT_FALSE(icon->isVisible());
    // The popup stays open for the coin's flight. One second in, the closing callback has not run;
    // after 2.2 more it has, once.
    run(1.0);
    EXPECT_EQ(0, menu.closed);
    // The coin flew to the middle, with the amount on it.
    bool coinInMiddle = false;
    for (unsigned int i = 0; i < node->getChildrenCount(); ++i) {
        auto* child = static_cast<kite::KTNode*>(node->getChildren()->objectAtIndex(i));
        // The flying coin has no tag to look for, so it is recognised as a child with exactly
        // three children of its own, placed at the centre of the panel.
        coinInMiddle |= child->getChildrenCount() == 3 &&
                        child->getPosition().equals(kite::KTPoint(node->getContentSize().width / 2.0f,
                                                                  node->getContentSize().height / 2.0f));
    }
    EXPECT_TRUE(coinInMiddle);
    run(2.2);
    EXPECT_EQ(1, menu.closed);
    EXPECT_EQ(nullptr, topPopup());
    const auto scheduled = qvinternal::LocalNotifications::getScheduled();
    ASSERT_EQ(1u, scheduled.size());
    EXPECT_EQ(qvutil::Language::getString("T_DAILY_REWARD_NOTIFICATION"), scheduled[0].message);

    // A day after this claim no calendar day has been missed, so the offer of day 1 comes from
    // passing day 7 and not from a reset.
    clock.now += 24 * 3600;
    DailyRewardNode* next = DailyRewardNode::create(nullptr, nullptr);
    EXPECT_EQ(1, next->getRewardDay()) << "day 7 is followed by day 1";
}

TEST_F(DailyRewardTest, AWatchedVideoPaysTwiceASkippedOneLetsTheClaimButtonPay)
{
    auto& pad = plugPad();
    step();
    startAds();
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "skipped");
        // Both rounds share one fixture, so the claim, the gold, the closing count and the pause
        // flag are set again. With the flag cleared, finding it true later shows that this round's
        // video set it.
        claimedDay(2, kNextEvening);
        profile->setGold(40);
        menu.closed = 0;
        PauseOverlay::setIgnoreFlag(false);
        DailyRewardNode* node = open();
        run(4.5);
        ASSERT_TRUE(node->getDoubleButton()->getIsEnabled());
        // The selection starts on the claim button; right moves it to the video button, and A then
        // starts the video.
        tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        tapButton(pad, SDL_CONTROLLER_BUTTON_A);
        run(0.2);
        ASSERT_NE(nullptr, shownAdvert());
        EXPECT_TRUE(PauseOverlay::getIgnoreFlag()) << "the video's pause shows no pause screen";
        EXPECT_FALSE(node->getClaimButton()->getIsEnabled());
        EXPECT_FALSE(node->getDoubleButton()->getIsEnabled());
        endAdvert(watch);
        run(0.2);
        if (watch) {
            EXPECT_TRUE(node->isRewardTaken());
            // Day 3 pays 150. Watching gives 40 + 300 = 340, while a skipped video leaves 40 until
            // the claim button brings it to 190.
            EXPECT_EQ(40 + 2 * 150, profile->getGold());
        } else {
            EXPECT_FALSE(node->isRewardTaken());
            EXPECT_EQ(40, profile->getGold());
            EXPECT_TRUE(node->getClaimButton()->getIsEnabled());
            EXPECT_FALSE(node->getDoubleButton()->getIsEnabled()) << "a new video is asked for";
            EXPECT_NE(nullptr, node->getDoubleButton()->getChildByTag(69));
            // The skipped video is used up, so the button goes through the same wait as at the
            // start. The claim button works again meanwhile, and the plain reward can still be
            // taken after the new video is ready.
            run(4.5);
            EXPECT_TRUE(node->getDoubleButton()->getIsEnabled());
            tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
            tapButton(pad, SDL_CONTROLLER_BUTTON_A);
            EXPECT_EQ(40 + 150, profile->getGold());
        }
        run(3.5);
        EXPECT_EQ(1, menu.closed);
        EXPECT_EQ(nullptr, topPopup());
    }
}

TEST_F(DailyRewardTest, TheRewardIsPaidOnceHoweverItIsAskedFor)
{
    auto& pad = plugPad();
    step();
    startAds();
    profile->setGold(0);
    DailyRewardNode* node = open();
    run(4.5);
    ASSERT_TRUE(node->getDoubleButton()->getIsEnabled());
    // The first A takes day 1's reward of 50. Everything after it, up to the check of the gold, is
    // another way of asking and must add nothing.
    tapButton(pad, SDL_CONTROLLER_BUTTON_A);
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    tapButton(pad, SDL_CONTROLLER_BUTTON_A);
    // Called directly, so that the node itself has to refuse a second payment and can't rely on
    // its buttons being disabled.
    node->onDoubleRewardClicked(node->getDoubleButton());
    node->onRewardedInterstitialFinished(DailyRewardNode::kVideoModule, 1);
    // B is the popup's back key, which here leads to onBackKey() and so to the plain reward.
    // Pressing it twice must neither pay again nor run the closing callback a second time.
    tapButton(pad, SDL_CONTROLLER_BUTTON_B);
    tapButton(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(50, profile->getGold());
    EXPECT_EQ(nullptr, shownAdvert()) << "no video after the reward was taken";
    node->onRewardedInterstitialReceived(DailyRewardNode::kVideoModule, 0);
    EXPECT_FALSE(node->getDoubleButton()->getIsEnabled()) << "a late video report is ignored";
    run(3.5);
    EXPECT_EQ(1, menu.closed);
    EXPECT_EQ(nullptr, topPopup());
    EXPECT_EQ(50, saved()->getGold());
}

TEST_F(DailyRewardTest, OtherModulesAnswersAreIgnored)
{
    startAds();
    DailyRewardNode* node = DailyRewardNode::create(nullptr, nullptr);
    scene->addChild(node);
    // All three answers carry another module's name: a received video must not enable the button,
    // and a finished one must not pay. No time passes in between, so the panel's own request can't
    // have enabled the button either.
    node->onRewardedInterstitialReceived("UnityAdsRewardedInterstitial", 200);
    node->onRewardedInterstitialFinished("UnityAdsRewardedInterstitial", 200);
    node->onInterstitialDismissed("UnityAdsRewardedInterstitial");
    EXPECT_FALSE(node->getDoubleButton()->getIsEnabled());
    EXPECT_FALSE(node->isRewardTaken());
}

} // namespace
} // namespace test
} // namespace ashvale
