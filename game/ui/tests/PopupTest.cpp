/*
 * Runs real popups and the pause screen on a plain test skin and checks sizes, button places,
 * events, content swaps and the way touches and the back key travel. Shown popups live on the
 * NotificationManager layer, while advance() runs their animations and tap() and backKey() feed in
 * input. The block count, the pause screen's flags and the started flag are static, so the fixture
 * resets them for the next test. A popup that is created but never shown must be cleaned up by its
 * test.
 */
#include "game/ui/Popup.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/KTFadeTo.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "framework/core/Framework.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/Message.h"
#include "game/core/Utility.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/SharedData.h"
#include "game/scenes/ShellApplication.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/KTScrollLayer.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/tests/PopupTestFrames.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

// Notes the dialog events and keeps the interface block count as the map's touch input does.
class EventLog : public IGameEventReceiver {
public:
    // Registers for just the event numbers the tests compare. The destructor has to take it out
    // again, because the log is a local and the dispatcher would keep a pointer to it.
    EventLog()
    {
        for (GameEvent event : {10, 11, 85, 86, 87, 94, 95}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 0);
        }
    }
    ~EventLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }

    void handleEvent(const Message& message) override
    {
        events.push_back(message.getEventID());
        // Event 10 raises the count and 11 lowers it, so a popup that opens and closes properly
        // takes it from 0 to 1 and back to 0. The other events are only noted.
        if (message.getEventID() == 10) {
            Utility::incrementBlockCount();
        } else if (message.getEventID() == 11) {
            Utility::decrementBlockCount();
        }
    }

    // Swapping empties the log, so each expectation sees only what arrived since the last take().
    std::vector<int> take()
    {
        std::vector<int> taken;
        taken.swap(events);
        return taken;
    }

    std::vector<int> events;
};

// Stands for the map: a standard-priority touch receiver beneath every dialog.
class MapTouches : public kite::KTObject, public kite::KTTouchDelegate {
public:
    // Returning true claims the touch. `began` therefore counts the touches that no dialog above
    // has swallowed.
    bool ktTouchBegan(kite::KTTouch*, kite::KTEvent*) override
    {
        ++began;
        return true;
    }
    int began = 0;
};

class Callbacks : public kite::KTObject {
public:
    void onCancel() { ++cancelled; }
    void onBack() { ++backs; }
    // The right-hand button added by frame name takes a selector with the button as argument,
    // unlike the plain callbacks above.
    void onClick(MenuButton*) {}
    int cancelled = 0;
    int backs = 0;
};

class PopupTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        Utility::resetBlockCount();
        // Popups look up their skin by frame name, so the frames must exist before a test creates
        // one.
        frames = new test::PopupTestFrames();
        layer = NotificationManager::sharedInstance();
    }

    void TearDown() override
    {
        // A pause screen left open by a failed test is closed while its layer still exists.
        if (PauseOverlay::getIsShown()) {
            layer->closePauseOverlayNode();
        }
        PauseOverlay::setIgnoreFlag(false);
        ShellApplication::setApplicationStarted(false);
        // Dialogs still shown stop their actions and updates before the layer goes.
        layer->cleanup();
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        qvutil::Framework::processFrameworkUpdates();
        // Deleting the frames purges the sprite cache and releases the texture, so it waits until
        // the popups that draw from them are gone.
        delete frames;
        Utility::resetBlockCount();
        UiSceneTest::TearDown();
    }

    // Draws nothing; only its height matters to the layout.
    static kite::KTNode* block(float height)
    {
        kite::KTNode* node = kite::KTNode::create();
        node->setContentSize(kite::KTSize(100, height));
        return node;
    }

    void advance(float seconds)
    {
        // The small threshold absorbs float rounding, so no extra frame slips in: 0.5 s gives 30
        // frames, and 1/60 s exactly one.
        for (; seconds > 1e-4f; seconds -= 1.0f / 60) {
            frame();
        }
    }

    // Both phases come from the same finger at the same point, with no frame between them.
    void tap(float x, float y)
    {
        touch(test::Phase::Began, 1, x, y);
        touch(test::Phase::Ended, 1, x, y);
    }

    // Escape on Linux.
    static void backKey()
    {
        kite::KTDirector::sharedDirector()->getKeypadDispatcher()->dispatchKeypadMSG(kite::kTypeBackClicked);
    }

    test::PopupTestFrames* frames = nullptr;
    NotificationManager* layer = nullptr;
};

// One row of the growth table. The scales belong to the two middle skin pieces and are compared
// only when the popup does not scroll.
struct GrowthCase {
    float contentHeight;
    int frameHeight;
    bool scrolls;
    float upperScale;
    float lowerScale;
};

TEST_F(PopupTest, FrameGrowsToItsContentUpToTheScreen)
{
    // The growth is what the content needs beyond 24, plus 4, and a middle piece is 40 high at
    // scale 1. For 66: 42 + 4 = 46, so the frame is 40 + 46 = 86 and the scale 0.1 + 46 / 40 =
    // 1.25. For 80: 56 + 4 = 60 would give 1.6, which is split into 0.8 and 0.8.
    const GrowthCase cases[] = {
        {24, 40, false, 0.1f, 0.1f},    // exactly the room: no growth
        {25, 45, false, 0.225f, 0.1f},  // one point over: the allowance of 4 and the point
        {66, 86, false, 1.25f, 0.1f},   // stretch of exactly 1.25 stays with the upper piece
        {80, 100, false, 0.8f, 0.8f},   // above it both pieces take half
        {1000, 320, true, 0.8f, 0.8f},  // capped at the screen (no banner) and scrolled
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.contentHeight);
        Popup* popup = Popup::createWithNode(block(c.contentHeight));
        ASSERT_NE(nullptr, popup);
        EXPECT_EQ(c.frameHeight, popup->getFrameHeight());
        EXPECT_EQ(c.scrolls, popup->getScrollLayer() != nullptr);
        if (!c.scrolls) {
            EXPECT_NEAR(c.upperScale, popup->getSkinUpper()->getScaleY(), 1e-4f);
            EXPECT_NEAR(c.lowerScale, popup->getSkinLower()->getScaleY(), 1e-4f);
        } else {
            // The frame keeps 16 points for its margins, as 40 does around 24, so 320 leaves 304
            // to scroll in.
            EXPECT_FLOAT_EQ(304.0f, popup->getContentArea().height);
            EXPECT_NE(nullptr, popup->getScrollHandle());
        }
        // Never shown: its paused actions and update go before the pool frees it.
        popup->cleanup();
    }
    // Without content the setup must report failure. The object still belongs to the caller, who
    // releases it.
    Popup* unsized = new Popup();
    EXPECT_FALSE(unsized->initPopup(nullptr, 2));
    unsized->release();
}

TEST_F(PopupTest, RightStickKeepsAPartialDeflection)
{
    // Content this tall makes the popup scroll. The axis handler is called directly, so neither a
    // controller nor an open popup is needed.
    Popup* popup = Popup::createWithNode(block(1000));
    popup->onGamepadAxisChanged("", nullptr, qvutil::InputTypes::AXIS_RIGHT_X, 0.7f, 0.0f);
    EXPECT_FLOAT_EQ(0.0f, popup->getStickValue()) << "only the right stick's vertical axis scrolls";
    popup->onGamepadAxisChanged("", nullptr, qvutil::InputTypes::AXIS_RIGHT_Y, -0.5f, 0.0f);
    EXPECT_FLOAT_EQ(-0.5f, popup->getStickValue()) << "half a deflection is not cut to 0";
    popup->cleanup();
}

TEST_F(PopupTest, EdgeButtonsShareTheFrameHeightAndSlideOut)
{
    Callbacks callbacks;
    Popup* popup = Popup::createWithNode(block(180));
    // 180 is 156 over the room of 24; with the 4 on top the frame grows by 160 to 200.
    ASSERT_EQ(200, popup->getFrameHeight());
    MenuButtonSprite* ok = popup->addOkButton(&callbacks, nullptr);
    MenuButtonSprite* first = popup->addButtonRight(&callbacks, static_cast<SEL_MenuButton>(&Callbacks::onClick), "IconCancel");
    MenuButtonSprite* second = popup->addCancelButton(&callbacks, static_cast<kite::SEL_CallFunc>(&Callbacks::onCancel));
    EXPECT_FALSE(ok->isVisible());
    popup->show(false);
    advance(0.5f);
    EXPECT_TRUE(ok->isVisible());
    // The height is divided by the number of buttons on that side plus one, in whole points: 200 /
    // 2 = 100 for the single left one, 200 / 3 = 66 on the right, and twice that, 132, for the
    // second.
    EXPECT_FLOAT_EQ(100.0f, ok->getPositionY());
    EXPECT_FLOAT_EQ(66.0f, first->getPositionY());
    EXPECT_FLOAT_EQ(132.0f, second->getPositionY());
    EXPECT_NEAR(0.0f, ok->getPositionX(), 0.01f) << "slid out by its width";
    // x = 260 is the frame's width, so the right-hand buttons end at the right edge as the left
    // one does at 0.
    EXPECT_NEAR(260.0f, first->getPositionX(), 0.01f);

    // A second update retires what the first brought out.
    popup->updateButtons();
    advance(0.3f);
    EXPECT_TRUE(popup->getLeftButtons().empty());
    EXPECT_TRUE(popup->getRightButtons().empty());
}

TEST_F(PopupTest, OpensAndClosesWithEventsAndBalancesTheBlock)
{
    // Must exist before show(), which sends its events at once. It also keeps the block count
    // checked below.
    EventLog log;
    Popup* popup = Popup::createWithNode(block(10));
    popup->show(true);
    EXPECT_EQ(std::vector<int>({94, 10}), log.take());
    EXPECT_TRUE(Utility::isUIBlocked());
    EXPECT_TRUE(layer->isActive());
    EXPECT_EQ(popup, layer->getTopPopup());
    advance(0.4f);
    EXPECT_FLOAT_EQ(1.0f, popup->getFrameNode()->getScale());

    popup->dismiss();
    // The block is lifted as soon as closing begins; 95 follows only when the animation has ended.
    EXPECT_EQ(std::vector<int>({11}), log.take());
    advance(0.4f);
    EXPECT_EQ(std::vector<int>({95}), log.take());
    EXPECT_EQ(0, Utility::getUIBlockCount());
    EXPECT_FALSE(layer->isActive());
    EXPECT_EQ(nullptr, layer->getTopPopup());
}

TEST_F(PopupTest, ReplacedContentResizesTheFrame)
{
    Popup* popup = Popup::createWithNode(block(10));
    popup->show(false);
    advance(0.4f);
    kite::KTNode* taller = block(80);
    popup->replaceContentNode(taller);
    // The popup reports its new height at once, while the frame node grows to it over the next
    // frames. That is why the node's own size is checked after the wait.
    EXPECT_EQ(100, popup->getFrameHeight());
    advance(0.5f);
    EXPECT_EQ(taller, popup->getCurrentContentNode());
    EXPECT_FLOAT_EQ(1.0f, taller->getScale());
    EXPECT_NEAR(0.8f, popup->getSkinUpper()->getScaleY(), 1e-4f);
    EXPECT_FLOAT_EQ(100.0f, popup->getFrameNode()->getContentSize().height);

    // Far too tall: capped below the screen top by most of a margin, and scrolled.
    popup->replaceContentNode(block(1000));
    // A popup created with the same content would be 320 high; a replacement stops at 314.
    EXPECT_EQ(314, popup->getFrameHeight());
    advance(0.5f);
    EXPECT_NE(nullptr, popup->getScrollLayer());
}

// A cloud popup swaps its question for a spinner and the spinner for the result within a frame
// or two: the second resize starts while the first is under way.
TEST_F(PopupTest, ContentReplacedTwiceInARowLeavesTheFrameWholeAndCentred)
{
    Popup* popup = Popup::createWithNode(block(80));
    popup->show(false);
    advance(0.4f);
    // Taken before the first swap, as the place the frame must come back to.
    const float middle = popup->getFrameNode()->getPositionY();
    popup->replaceContentNode(block(10));
    // Exactly one frame, so the second swap finds the shrinking from 100 to 40 barely begun.
    advance(1.0f / 60);
    popup->replaceContentNode(block(10));
    advance(1.0f);
    const int height = popup->getFrameHeight();
    EXPECT_EQ(40, height);
    EXPECT_FLOAT_EQ(float(height), popup->getFrameNode()->getContentSize().height);
    EXPECT_FLOAT_EQ(middle, popup->getFrameNode()->getPositionY()) << "the frame stays where it opened";
    // At the smallest frame both middle pieces are back at scale 0.1 and sit at half the height,
    // 20. A leftover from the interrupted resize would show here.
    for (kite::KTSprite* piece : {popup->getSkinUpper(), popup->getSkinLower()}) {
        EXPECT_NEAR(0.1f, piece->getScaleY(), 1e-4f);
        EXPECT_FLOAT_EQ(float(height / 2), piece->getPositionY());
    }
    // The top piece is recognised by the frame it shows, among the direct children of the frame
    // node.
    kite::KTSpriteFrame* topFrame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("PopupSmall_01");
    kite::KTSprite* top = nullptr;
    kite::KTArray* pieces = popup->getFrameNode()->getChildren();
    for (unsigned i = 0; i < pieces->count(); ++i) {
        auto* sprite = dynamic_cast<kite::KTSprite*>(static_cast<kite::KTNode*>(pieces->objectAtIndex(i)));
        if (sprite != nullptr && sprite->isFrameDisplayed(topFrame)) {
            top = sprite;
        }
    }
    ASSERT_NE(nullptr, top);
    // One point below the frame's height: 39 for a frame of 40.
    EXPECT_FLOAT_EQ(float(height - 1), top->getPositionY()) << "the top piece closes the frame";
}

TEST_F(PopupTest, GreyedPopupSwallowsTouchesForTheMapUngreyedDoesNot)
{
    MapTouches map;
    // Registered with swallowing on, at a priority behind the dialogs.
    director->getTouchDispatcher()->addTargetedDelegate(&map, 10, true);
    for (bool grey : {true, false}) {
        SCOPED_TRACE(grey);
        map.began = 0;
        Popup* popup = Popup::createWithNode(block(10));
        popup->show(grey);
        advance(0.4f);
        // The point lies outside the panel, so the grey behind the popup decides whether the map
        // gets the touch.
        tap(10, 10);
        EXPECT_EQ(grey ? 0 : 1, map.began);
        popup->dismiss();
        advance(0.4f);
        tap(10, 10);
        // `began` is cleared in each pass: with grey only the second tap arrives, without it both
        // do.
        EXPECT_EQ(grey ? 1 : 2, map.began) << "after closing the map gets touches again";
    }
    // `map` is a local, so the dispatcher must let go of it before the test returns.
    director->getTouchDispatcher()->removeDelegate(&map);
}

TEST_F(PopupTest, BackKeyGoesToTheTopPopup)
{
    Callbacks callbacks;
    Popup* lower = Popup::createWithNode(block(10));
    lower->setBackKeyBehaviour(static_cast<kite::SEL_CallFunc>(&Callbacks::onBack), &callbacks);
    lower->show(true);
    Popup* upper = Popup::createWithNode(block(10));
    upper->addCancelButton(&callbacks, static_cast<kite::SEL_CallFunc>(&Callbacks::onCancel));
    // Makes the back key act as the cancel button: it runs the callback and closes the popup.
    upper->setHandleBackKeyLikeCancel(true);
    upper->show(true);
    advance(0.4f);

    backKey();
    EXPECT_EQ(1, callbacks.cancelled);
    EXPECT_EQ(0, callbacks.backs);
    advance(0.4f);
    // Only once the upper popup has finished closing is the lower one on top and next to get the
    // key.
    EXPECT_EQ(lower, layer->getTopPopup());
    backKey();
    EXPECT_EQ(1, callbacks.backs);
    EXPECT_EQ(lower, layer->getTopPopup()) << "a back-key callback alone does not close";
}

TEST_F(PopupTest, PopupWithoutBackBehaviourTakesTheKeyAndStays)
{
    Popup* popup = Popup::createWithNode(block(10));
    popup->show(false);
    advance(0.4f);
    // True means the key was taken, even though nothing happens, so an open popup keeps it from
    // going further.
    EXPECT_TRUE(popup->handleBackKey(nullptr));
    EXPECT_TRUE(layer->handleBackKey());
    advance(0.4f);
    EXPECT_EQ(popup, layer->getTopPopup());
}

TEST_F(PopupTest, BackKeyUnderThePauseScreenClosesOnlyThePauseScreen)
{
    Callbacks callbacks;
    Popup* popup = Popup::createWithNode(block(10));
    popup->addCancelButton(&callbacks, static_cast<kite::SEL_CallFunc>(&Callbacks::onCancel));
    popup->setHandleBackKeyLikeCancel(true);
    popup->show(true);
    advance(0.4f);
    PauseOverlay* overlay = PauseOverlay::create();
    overlay->show();
    EXPECT_TRUE(PauseOverlay::getIsShown());
    // The popup declines the key while the pause screen is up, which leaves it to that screen.
    EXPECT_FALSE(popup->handleBackKey(nullptr));

    backKey();
    EXPECT_FALSE(PauseOverlay::getIsShown());
    EXPECT_EQ(0, callbacks.cancelled);
    EXPECT_EQ(popup, layer->getTopPopup());
}

// The pause screen dims the menu's painted battlefield behind its own black.
TEST_F(PopupTest, ThePauseScreenShowsTheMenuBackdropBehindItsDimming)
{
    // Added before create(), which builds the backdrop from the frames it finds.
    frames->addFrame("artworkForeground", 100, 40);
    PauseOverlay* overlay = PauseOverlay::create();
    ASSERT_NE(nullptr, overlay);
    kite::KTNode* backdrop = nullptr;
    kite::KTArray* children = overlay->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        // The backdrop is told apart by its negative z order, which puts it behind the overlay's
        // own colour.
        if (child->getZOrder() < 0) {
            backdrop = child;
        }
    }
    ASSERT_NE(nullptr, backdrop);
    EXPECT_EQ(overlay->getContentSize().width, backdrop->getContentSize().width);
    ASSERT_NE(nullptr, backdrop->getChildren());
    EXPECT_EQ(1u, backdrop->getChildren()->count()) << "the one backdrop frame there is";
}

TEST_F(PopupTest, PauseScreenIgnoresTapsWhileFadingAndDirectionButtons)
{
    EventLog log;
    PauseOverlay* overlay = PauseOverlay::create();
    overlay->show();
    EXPECT_EQ(std::vector<int>({94}), log.take());
    EXPECT_TRUE(Utility::isSoundPaused());
    // Any tap must be ignored while this fade runs on the overlay.
    overlay->runAction(kite::KTFadeTo::create(0.5f, 100));
    tap(100, 100);
    EXPECT_TRUE(PauseOverlay::getIsShown()) << "a tap during the fade does nothing";
    // The scene (and so the fade) is paused while the screen shows; let the fade finish by hand.
    overlay->stopAllActions();
    // Codes 1 to 4 are the direction buttons; code 6 below stands for a button that does close the
    // screen.
    for (int direction = 1; direction <= 4; ++direction) {
        overlay->onGamepadButtonReleased("", nullptr, static_cast<qvutil::InputTypes::KeyCodes>(direction));
    }
    EXPECT_TRUE(PauseOverlay::getIsShown());
    overlay->onGamepadButtonReleased("", nullptr, static_cast<qvutil::InputTypes::KeyCodes>(6));
    EXPECT_FALSE(PauseOverlay::getIsShown());
    EXPECT_EQ(std::vector<int>({95, 86}), log.take());
    EXPECT_FALSE(Utility::isSoundPaused());
    EXPECT_FALSE(layer->isActive());
}

TEST_F(PopupTest, ReturningWithinASecondClosesThePauseScreenByItself)
{
    EventLog log;
    // Still starting: no pause screen, and coming back says so with event 86.
    ShellApplication::enterBackground(50);
    EXPECT_FALSE(PauseOverlay::getIsShown());
    ShellApplication::enterForeground(60);
    // The argument is a time in seconds. Ten seconds away make no difference here, because no
    // pause screen was shown.
    EXPECT_EQ(std::vector<int>({85, 86}), log.take());

    ShellApplication::setApplicationStarted(true);
    ShellApplication::enterBackground(100);
    EXPECT_TRUE(PauseOverlay::getIsShown());
    ShellApplication::enterForeground(101);
    EXPECT_FALSE(PauseOverlay::getIsShown());
    // 94 and 95 mark the pause screen opening and closing. Without one, as above, only 85 and 86
    // are sent.
    EXPECT_EQ(std::vector<int>({85, 94, 87, 95, 86}), log.take());

    ShellApplication::enterBackground(200);
    ShellApplication::enterForeground(202);
    EXPECT_TRUE(PauseOverlay::getIsShown()) << "two seconds away: it waits for the player";
    // Drops the events of this trip, so the last comparison starts with the tap that closes the
    // screen.
    log.take();
    tap(100, 100);
    EXPECT_FALSE(PauseOverlay::getIsShown());

    PauseOverlay::setIgnoreFlag(true);
    ShellApplication::enterBackground(300);
    EXPECT_FALSE(PauseOverlay::getIsShown());
    ShellApplication::enterForeground(305);
    // The flag covers a single trip: coming back clears it, so the next one would show the pause
    // screen again.
    EXPECT_FALSE(PauseOverlay::getIgnoreFlag());
    // 95 and 86 come from the tap, 85 and 86 from the trip without a pause screen.
    EXPECT_EQ(std::vector<int>({95, 86, 85, 86}), log.take());
}

} // namespace
} // namespace ashvale
