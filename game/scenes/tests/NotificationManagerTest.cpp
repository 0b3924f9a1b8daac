/*
 * Checks how the notification layer routes the back key, answers questions about its children,
 * holds back queued popups, shows the controller help and times the daily reward reminder. The
 * fixture points the data directory at a fresh temporary folder and fetches the shared layer;
 * teardown purges the singletons, because the tests work on process-wide state. Tests that involve
 * animation put nodes on the layer and then step frames with advance before looking at the result.
 * The reminder tests need no frames: they compare computed delays and the list of scheduled
 * notifications with local wall-clock time.
 */
#include "game/scenes/NotificationManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/KTKeypadDispatcher.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTUserDefault.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/platform/LocalNotifications.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/Message.h"
#include "game/core/Utility.h"
#include "game/sound/SoundSystem.h"
#include "game/profile/PlayerProfile.h"
#include "game/script/Subtitle.h"
#include "game/script/tests/SubtitleTestFrames.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/FullsceenOverlay.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/Popup.h"
#include "game/ui/QuestPopup.h"
#include "game/ui/tests/PopupTestFrames.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

// A popup that answers the back key as told and counts the keys it was given.
class AnsweringPopup : public Popup {
public:
    static AnsweringPopup* create(bool takesKey)
    {
        auto* popup = new AnsweringPopup();
        popup->init();
        popup->takesKey = takesKey;
        // The caller gets a popup it does not own, so it should go onto the layer while the
        // autorelease pool still holds it.
        popup->autorelease();
        return popup;
    }
    bool handleBackKey(MenuButton*) override
    {
        // Counted before answering, so a declined key still shows up in the count. This lets a
        // test tell a popup that was asked and refused from one that was never asked.
        ++keys;
        return takesKey;
    }
    bool takesKey = true;
    int keys = 0;
};

// Callback target for the full-screen overlay; the count shows whether the overlay, rather than a
// popup, got the key.
class Clicks : public kite::KTObject {
public:
    void onClicked() { ++clicked; }
    int clicked = 0;
};

// Records the ids of events 10 and 94 in order of arrival, for as long as the object lives.
// Creating it late in a test leaves out whatever was sent earlier.
class OpenEvents : public IGameEventReceiver {
public:
    OpenEvents()
    {
        for (GameEvent event : {10, 94}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 0);
        }
    }
    // The dispatcher was given a bare this, so the registration has to end before the object does.
    ~OpenEvents() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override { events.push_back(message.getEventID()); }
    std::vector<int> events;
};

class NotificationManagerTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        // A writable array rather than a string literal, because mkdtemp replaces the six X
        // characters in place.
        char pattern[] = "/tmp/ashvale-layer-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        // Purged after the variable is set, so that file utilities created from here on see the
        // new directory and not one picked up by an earlier test.
        kite::KTFileUtils::purgeFileUtils();
        Utility::resetBlockCount();
        layer = NotificationManager::sharedInstance();
    }

    void TearDown() override
    {
        // Whether the pause overlay is shown is static state. A test that stops halfway would
        // otherwise leave it open for the next one, and it is closed while the layer still exists.
        if (PauseOverlay::getIsShown()) {
            layer->closePauseOverlayNode();
        }
        layer->cleanup();
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        qvutil::Framework::processFrameworkUpdates();
        Utility::resetBlockCount();
        kite::KTUserDefault::purgeSharedUserDefault();
        kite::KTFileUtils::purgeFileUtils();
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        // The folder goes only after the singletons above are purged, so they are torn down while
        // it still exists.
        std::filesystem::remove_all(root);
        unsetenv("XDG_DATA_HOME");
        // The time zone belongs to the whole process, so a test that changed it would shift local
        // times in the tests after it.
        setTimeZone("UTC0");
        UiSceneTest::TearDown();
    }

    static void setTimeZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        // localtime_r is not required to notice a changed TZ by itself; tzset makes the new zone
        // take effect.
        tzset();
    }

    // A real quest notice on its two plate frames, put on the layer as showing it would.
    static kite::KTNode* questNotice()
    {
        auto* texture = new kite::KTTexture2D();
        // 16 by 16 pixels of four bytes each, 1024 bytes at 255, which is opaque white. The
        // picture does not matter; the notice only needs frames under these names.
        std::vector<uint8_t> pixels(16 * 16 * 4, 255);
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 16, 16, kite::KTSize(16, 16));
        for (const char* name : {"PopupLarge_01", "PopupLarge_02", "PopupLarge_04"}) {
            kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
                kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 16, 16)), name);
        }
        // Gives up the reference from new once the three frames have been made from the texture.
        texture->release();
        QuestPopup* notice = QuestPopup::createNewQuestRecievedPopup(true);
        NotificationManager::sharedInstance()->addChild(notice, QuestPopup::kZOrder);
        return notice;
    }

    void advance(float seconds)
    {
        // Runs whole frames of 1/60 s, so 0.4 gives 24 and 0.5 gives 30. The small tolerance
        // absorbs the rounding left by repeated float subtraction, which could otherwise add one
        // frame too many. Zero or a negative time runs none.
        for (; seconds > 1e-4f; seconds -= 1.0f / 60) {
            frame();
        }
    }

    std::string root;
    NotificationManager* layer = nullptr;
};

TEST_F(NotificationManagerTest, BackKeyGoesToWhatTheLayerShowsInOrder)
{
    // Empty: the scene handles the key.
    EXPECT_FALSE(layer->handleBackKey());
    // Quest notices do not count.
    kite::KTNode* notice = questNotice();
    EXPECT_FALSE(layer->handleBackKey());
    layer->removeChild(notice, true);
    // A cloud-sync panel alone swallows the key and stays.
    kite::KTNode* cloud = kite::KTNode::create();
    layer->displayCloudSync(cloud);
    EXPECT_EQ(NotificationManager::kTagCloudSync, cloud->getTag());
    EXPECT_EQ(NotificationManager::kZOrderCloudSync, cloud->getZOrder());
    EXPECT_TRUE(layer->handleBackKey());
    EXPECT_EQ(layer, cloud->getParent());
    layer->removeChild(cloud, true);

    // Two popups: the second gets the key.
    AnsweringPopup* first = AnsweringPopup::create(true);
    AnsweringPopup* second = AnsweringPopup::create(true);
    layer->displayPopup(first);
    layer->displayPopup(second);
    EXPECT_EQ(second, layer->getTopPopup());
    EXPECT_TRUE(layer->handleBackKey());
    EXPECT_EQ(0, first->keys);
    EXPECT_EQ(1, second->keys);

    // The pause overlay over the popups takes the key alone and hides.
    PauseOverlay::create()->show();
    ASSERT_TRUE(PauseOverlay::getIsShown());
    // Sent through the director's dispatcher instead of the layer, so this covers the route a real
    // key press takes. The second popup's count must stay at 1.
    kite::KTDirector::sharedDirector()->getKeypadDispatcher()->dispatchKeypadMSG(kite::kTypeBackClicked);
    EXPECT_FALSE(PauseOverlay::getIsShown());
    EXPECT_EQ(1, second->keys);

    // A popup that declines leaves the key to the full-screen overlay.
    second->takesKey = false;
    Clicks clicks;
    layer->setOverlayNode(FullsceenOverlay::overlayWithColor(
        kite::ktColor4B{0, 0, 0, 0}, &clicks, static_cast<kite::SEL_CallFunc>(&Clicks::onClicked), nullptr, nullptr));
    // The popup is asked first and declines, raising its count to 2, and only then does the
    // overlay run its callback.
    EXPECT_TRUE(layer->handleBackKey());
    EXPECT_EQ(2, second->keys);
    EXPECT_EQ(1, clicks.clicked);
    layer->removeOverlayNode();
    // Without the overlay the key is swallowed.
    EXPECT_TRUE(layer->handleBackKey());
    EXPECT_EQ(1, clicks.clicked);
    EXPECT_EQ(3, second->keys);
    layer->removeChild(first, true);
    layer->removeChild(second, true);
}

TEST_F(NotificationManagerTest, PopupQueriesOverMixedChildren)
{
    questNotice();
    // The quest notice stays on the layer throughout this test, so the checks below also show that
    // it never counts as activity or as a popup.
    EXPECT_FALSE(layer->isActive());
    EXPECT_FALSE(layer->hasActivePopups());
    EXPECT_EQ(nullptr, layer->getTopPopup());

    test::SubtitleTestFrames frames;
    Subtitle* subtitle = Subtitle::createWithText("Hold the bridge", 2, true, 9.0f, true, 0.0f);
    ASSERT_NE(nullptr, subtitle);
    // Keeps the subtitle alive past removeSubtitle, so that its parent can still be read
    // afterwards. The release below balances it.
    subtitle->retain();
    layer->setSubtitle(subtitle);
    // isActive is wider than hasActivePopups: a subtitle makes the layer active without counting
    // as a popup.
    EXPECT_TRUE(layer->isActive());
    EXPECT_EQ(NotificationManager::kTagSubtitle, subtitle->getTag());
    EXPECT_FALSE(layer->hasActivePopups());
    layer->removeSubtitle();
    EXPECT_EQ(nullptr, subtitle->getParent());
    EXPECT_FALSE(layer->isActive());
    subtitle->release();

    AnsweringPopup* popup = AnsweringPopup::create(true);
    layer->displayPopup(popup);
    // A node with the popup tag that is no popup hides the one beneath it from getTopPopup.
    kite::KTNode* impostor = kite::KTNode::create();
    // Same order and tag as a real popup but added later, so it lies on top. The lookup stops at
    // it and gives null instead of searching further down.
    layer->addChild(impostor, NotificationManager::kZOrderPopup, NotificationManager::kTagPopup);
    EXPECT_EQ(nullptr, layer->getTopPopup());
    layer->removeChild(impostor, true);
    EXPECT_EQ(popup, layer->getTopPopup());
    EXPECT_TRUE(layer->hasActivePopups());
    EXPECT_TRUE(layer->isActive());
    // Null is accepted and adds no popup: once the real one is removed, none is left.
    layer->displayPopup(nullptr);
    layer->displayCloudSync(nullptr);
    layer->removeChild(popup, true);
    EXPECT_FALSE(layer->hasActivePopups());
}

TEST_F(NotificationManagerTest, AQueuedPopupWaitsForEveryShownPopupAndOpensLikeAnyPopup)
{
    test::PopupTestFrames frames;
    kite::KTNode* content = kite::KTNode::create();
    content->setContentSize(kite::KTSize(100, 10));
    Popup* first = Popup::createWithNode(content);
    Popup* second = Popup::createWithNode(kite::KTNode::create());
    Popup* queued = Popup::createWithNode(kite::KTNode::create());
    first->show(true);
    second->show(true);
    layer->queuePopup(queued);
    EXPECT_EQ(nullptr, queued->getParent());
    EXPECT_TRUE(layer->hasActivePopups());
    advance(0.4f);

    // Created after the first two popups have opened, so it records only what follows. The empty
    // list further down also shows that dismissing a popup sends neither event.
    OpenEvents opened;
    first->dismiss();
    advance(0.4f);
    EXPECT_EQ(nullptr, queued->getParent()) << "another popup is still shown";
    EXPECT_TRUE(opened.events.empty());

    second->dismiss();
    // These 24 frames cover both the second popup's closing and the queued one's arrival on the
    // layer. Its opening animation needs the further 0.4 s below before the scale is checked.
    advance(0.4f);
    EXPECT_EQ(layer, queued->getParent());
    EXPECT_EQ(queued, layer->getTopPopup());
    // The popup's own show path: its events, and with them the interface block.
    EXPECT_EQ((std::vector<int>{94, 10}), opened.events);
    advance(0.4f);
    EXPECT_FLOAT_EQ(1.0f, queued->getFrameNode()->getScale());
    queued->dismiss();
    advance(0.4f);
    EXPECT_FALSE(layer->hasActivePopups());
}

TEST_F(NotificationManagerTest, TheControllerHelpShowsOnceInItsOwnPopup)
{
    test::PopupTestFrames frames;
    for (const char* name : {"PopupLarge_01", "PopupLarge_04"}) {
        frames.addFrame(name, 300, 20);
    }
    frames.addFrame("PopupLarge_02", 300, 40);
    frames.addFrame("PopupLarge_03", 300, 40);
    frames.addFrame("Controller2", 240, 160);
    frames.addFrame("ControllerPartLeftbottomt", 40, 40);
    frames.addFrame("ControllerPartLefttop", 40, 40);
    frames.addFrame("ControllerPartRight", 40, 80);
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    ASSERT_TRUE(profile->showControllerPopup());
    EXPECT_EQ(nullptr, layer->getActiveControllerPopup());

    // An ordinary popup holds no help.
    Popup::createWithNode(kite::KTNode::create())->show(true);
    EXPECT_EQ(nullptr, layer->getActiveControllerPopup());
    layer->showControllerPopup();
    Popup* help = layer->getActiveControllerPopup();
    ASSERT_NE(nullptr, help);
    EXPECT_EQ(help, layer->getTopPopup());
    // Showing the help clears the profile's flag, which is what keeps it from being offered again.
    EXPECT_FALSE(profile->showControllerPopup());
    // Exactly one button in total, on either side. The choice below relies on this: if the right
    // list is empty, the left one must have a front element.
    ASSERT_EQ(1u, help->getRightButtons().size() + help->getLeftButtons().size());
    MenuButton* cancel = help->getRightButtons().empty() ? help->getLeftButtons().front()
                                                         : help->getRightButtons().front();
    // The cancel button is preselected, so a controller can confirm it without moving first.
    EXPECT_EQ(cancel, help->getControlHandler()->getPendingSelection());
    // The back key closes it like its cancel button.
    EXPECT_TRUE(layer->handleBackKey());
    advance(0.5f);
    EXPECT_EQ(nullptr, layer->getActiveControllerPopup());
    PlayerProfile::purgeInstance();
}

TEST_F(NotificationManagerTest, TheDailyRewardReminderFiresAMinuteAfterTheNextLocalMidnight)
{
    // Central European time: winter +1, summer +2 from the last Sunday of March.
    setTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
    // timegm reads the fields as UTC whatever TZ says, so the inputs do not move with the zone
    // under test. Years count from 1900 and months from zero.
    const auto utc = [](int year, int month, int day, int hour, int minute, int second) {
        tm when{};
        when.tm_year = year - 1900;
        when.tm_mon = month - 1;
        when.tm_mday = day;
        when.tm_hour = hour;
        when.tm_min = minute;
        when.tm_sec = second;
        return static_cast<int64_t>(timegm(&when));
    };
    struct Case {
        const char* name;
        int64_t now;
        int64_t delay;
    };
    // Inputs are UTC, and the first two names give local time. 22:59:30 UTC is 23:59:30 local: 30
    // s to midnight plus 60 gives 90. Half a minute past midnight, the next one is 86370 s away,
    // giving 86430. On the change days clock arithmetic is an hour off: from 01:00 in March the
    // clock suggests 23 hours but only 22 pass, and from 02:00 in October it suggests 22 but 23
    // pass.
    const std::vector<Case> cases = {
        {"23:59:30", utc(2026, 1, 15, 22, 59, 30), 90},
        {"00:00:30", utc(2026, 1, 15, 23, 0, 30), 86430},
        {"last day of a month", utc(2026, 1, 31, 11, 0, 0), 12 * 3600 + 60},
        {"last day of a year", utc(2026, 12, 31, 22, 0, 0), 3600 + 60},
        // 01:00 winter time on the day the clocks go forward: midnight after it is summer time.
        {"clocks go forward", utc(2026, 3, 29, 0, 0, 0), 22 * 3600 + 60},
        {"clocks go back", utc(2026, 10, 25, 0, 0, 0), 23 * 3600 + 60},
    };
    for (const Case& c : cases) {
        const int64_t delay = NotificationManager::getDailyRewardNotificationDelay(c.now);
        EXPECT_EQ(c.delay, delay) << c.name;
        // Turns the result back into local time, a check that does not depend on the expected
        // numbers in the table.
        const time_t fires = static_cast<time_t>(c.now + delay);
        tm local{};
        localtime_r(&fires, &local);
        EXPECT_EQ(0, local.tm_hour) << c.name;
        EXPECT_EQ(1, local.tm_min) << c.name;
    }
}

TEST_F(NotificationManagerTest, SendingTheReminderTwiceLeavesOne)
{
    // A different notification already waiting. Only one is left at the end, so sending the
    // reminder clears this one as well as its own earlier copy.
    qvinternal::LocalNotifications::schedule("older", "", false, 10, "", 0, "Other");
    NotificationManager::sendDailyRewardNotifications();
    NotificationManager::sendDailyRewardNotifications();
    const std::vector<qvinternal::LocalNotifications::Scheduled> scheduled =
        qvinternal::LocalNotifications::getScheduled();
    // Asserted rather than expected, because the lines below index the first element.
    ASSERT_EQ(1u, scheduled.size());
    EXPECT_EQ(qvutil::Language::getString("T_APPNAME"), scheduled[0].title);
    EXPECT_EQ(qvutil::Language::getString("T_DAILY_REWARD_NOTIFICATION"), scheduled[0].message);
    // fireDate is an absolute time in epoch seconds, not a delay. The reminder was sent against
    // the real clock, so the test can fix the local hour and minute but not the date.
    const time_t fires = static_cast<time_t>(scheduled[0].fireDate);
    tm local{};
    localtime_r(&fires, &local);
    EXPECT_EQ(0, local.tm_hour);
    EXPECT_EQ(1, local.tm_min);
}

} // namespace
} // namespace ashvale
