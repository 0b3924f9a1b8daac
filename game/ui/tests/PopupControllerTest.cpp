/*
 * Drives popups and a full-screen overlay with a simulated controller and checks who gets its
 * buttons. The fixture cuts the skin from one white texture and counts the callbacks in `answers`,
 * while step() lets time pass between taps. The state in common is ControllerManager's
 * inputEnabled flag: the overlay clears it for as long as it is in the scene, and a popup sets it
 * again when a social gaming screen closes.
 */
#include "game/ui/Popup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/SharedData.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/FullsceenOverlay.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/tests/ControllerSceneTest.h"

namespace ashvale {
namespace {

// Counts calls instead of setting flags, so a button that fires twice for one tap fails the test
// too.
class Answers : public kite::KTObject {
public:
    void onCancel() { ++cancelled; }
    void onBack() { ++backs; }
    void onClicked() { ++clicked; }
    int cancelled = 0;
    int backs = 0;
    int clicked = 0;
};

class PopupControllerTest : public test::ControllerSceneTest {
protected:
    void SetUp() override
    {
        ControllerSceneTest::SetUp();
        Utility::resetBlockCount();
        // The fixture owns this reference; the release in TearDown matches it.
        texture = new kite::KTTexture2D();
        // Four bytes for each of 64 x 64 pixels, all 255: opaque white.
        std::vector<uint8_t> pixels(64 * 64 * 4, 255);
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 64, 64, kite::KTSize(64, 64));
        for (const char* name : {"PopupSmall_01", "PopupSmall_04", "PopupSmall_02", "PopupSmall_03"}) {
            addFrame(name, 260, 20);
        }
        for (const char* name : {"ButtonRight1Front", "ButtonRightPressed1Front", "ButtonRight1SelectFront",
                                 "IconCancel", "IconCancelPressed"}) {
            addFrame(name, 24, 40);
        }
        // One frame name serves both sides through the chained assignments. It has to be in the
        // shared data before a test adds a side button.
        valeshare::PopupData data;
        data.leftNormalFrame = data.rightNormalFrame = "ButtonRight1Front";
        data.leftPressedFrame = data.rightPressedFrame = "ButtonRightPressed1Front";
        data.leftSelectedFrame = data.rightSelectedFrame = "ButtonRight1SelectFront";
        valeshare::SharedData::sharedInstance()->setPopupData(data);
    }

    void TearDown() override
    {
        // Popups go first, then the cached frames cut from the texture, and the texture last.
        NotificationManager::sharedInstance()->cleanup();
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        texture->release();
        Utility::resetBlockCount();
        ControllerSceneTest::TearDown();
    }

    void addFrame(const char* name, float width, float height)
    {
        // No test here reads pixels, so a frame 260 wide may reach past the 64 wide texture; just
        // its size counts.
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, width, height)), name);
    }

    kite::KTTexture2D* texture = nullptr;
    // A member and not a local, so it is still alive when TearDown cleans up a popup that calls
    // back into it.
    Answers answers;
};

TEST_F(PopupControllerTest, AnOpenPopupGoesBackWithBAndClicksItsSelectedButtonWithA)
{
    auto& pad = plugPad();
    step();
    Popup* popup = Popup::createWithNode(kite::KTNode::create());
    // Back and cancel have separate counters, which shows that B runs the back callback and not
    // the cancel button.
    popup->setBackKeyBehaviour(static_cast<kite::SEL_CallFunc>(&Answers::onBack), &answers);
    MenuButtonSprite* cancel =
        popup->addCancelButton(&answers, static_cast<kite::SEL_CallFunc>(&Answers::onCancel));
    ControlHandler* handler = popup->getControlHandler();
    ASSERT_NE(nullptr, handler);
    EXPECT_EQ(std::vector<MenuButton*>{cancel}, handler->getButtons());
    popup->show(true);
    tapButton(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(0, answers.backs) << "nothing before the popup has opened";

    // Opening takes 0.3 s; keys act half a second after the handler started.
    for (int frame = 0; frame < 50; ++frame) {
        step();
    }
    // At 60 steps a second, 0.3 s and 0.5 s make 48 steps, so the 50 above end just after keys
    // begin to act.
    EXPECT_TRUE(handler->getIsStarted());
    tapButton(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(1, answers.backs);

    // A clicks whatever is selected; choosing the button here keeps the test independent of where
    // the focus starts.
    handler->setSelection(cancel);
    EXPECT_TRUE(cancel->getHasFocus());
    tapButton(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(1, answers.cancelled);
    EXPECT_FALSE(handler->getIsStarted()) << "a closing popup stops hearing the controller";
}

TEST_F(PopupControllerTest, AFullScreenOverlayTakesThePadFromTheFocusHandlers)
{
    auto& pad = plugPad();
    step();
    FullsceenOverlay* overlay =
        FullsceenOverlay::overlayWithColor(kite::ktColor4B{0, 0, 0, 255}, &answers,
                                           static_cast<kite::SEL_CallFunc>(&Answers::onClicked), nullptr, nullptr);
    scene->addChild(overlay);
    // No step lies between addChild and this check: entering the scene itself clears the flag.
    EXPECT_FALSE(ControllerManager::sharedInstance()->inputEnabled);
    // The overlay still hears the pad while the flag is off, but a direction does not count as a
    // click; X does.
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(0, answers.clicked);
    tapButton(pad, SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(1, answers.clicked);
    overlay->removeFromParentAndCleanup(true);
    EXPECT_TRUE(ControllerManager::sharedInstance()->inputEnabled);
}

TEST_F(PopupControllerTest, AnOpenPopupGivesThePadBackWhenASocialGamingScreenCloses)
{
    Popup* popup = Popup::createWithNode(kite::KTNode::create());
    popup->show(true);
    step();
    qvutil::SocialGamingManager* social = qvutil::SocialGamingManager::sharedInstance();
    // `auto` makes this a copy, so the list has to be fetched again after the popup has closed.
    const auto delegates = social->getDelegates("");
    EXPECT_NE(delegates.end(), std::find(delegates.begin(), delegates.end(), popup));
    // Cleared by hand to stand for a social gaming screen that has taken the pad.
    ControllerManager::sharedInstance()->inputEnabled = false;
    popup->onSocialGamingGUIFinished("");
    EXPECT_TRUE(ControllerManager::sharedInstance()->inputEnabled);

    // The extra reference keeps the popup alive past its closing. If it is gone from the list
    // then, closing removed it and not its destructor. The release at the end gives the reference
    // back.
    popup->retain();
    popup->dismiss();
    for (int frame = 0; frame < 30; ++frame) {
        step();
    }
    const auto after = social->getDelegates("");
    EXPECT_EQ(after.end(), std::find(after.begin(), after.end(), popup));
    popup->release();
}

} // namespace
} // namespace ashvale
