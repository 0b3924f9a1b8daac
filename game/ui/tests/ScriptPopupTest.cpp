/*
 * Checks that a yes/no popup keeps the names of its script functions and can be worked with a game
 * controller alone. The fixture opens popups whose accept and cancel callbacks land in a counting
 * object, so a test presses buttons on a simulated pad and then reads the counters. The pad is
 * plugged in and a frame stepped before the popup is created, and the popup must be fully open
 * before input is sent.
 */
#include "game/ui/ScriptPopup.h"

#include <gtest/gtest.h>

#include "engine/text/KTLabelTTF.h"
#include "game/scenes/NotificationManager.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/tests/ControllerSceneTest.h"
#include "game/ui/tests/PopupTestFrames.h"

namespace ashvale {
namespace {

// Derives from KTObject because the popup's callbacks are member pointers of that base type,
// called on a target object.
class ScriptPopupAnswers : public kite::KTObject {
public:
    void onAccept() { ++accepted; }
    void onCancel() { ++cancelled; }
    int accepted = 0;
    int cancelled = 0;
};

class ScriptPopupTest : public test::ControllerSceneTest {
protected:
    void SetUp() override
    {
        ControllerSceneTest::SetUp();
        Utility::resetBlockCount();
        frames = new test::PopupTestFrames();
    }

    void TearDown() override
    {
        // Popups still held by the notification layer go first, while their frames and the
        // `answers` object they point to still exist.
        NotificationManager::sharedInstance()->cleanup();
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        delete frames;
        Utility::resetBlockCount();
        ControllerSceneTest::TearDown();
    }

    ScriptPopup* create()
    {
        return ScriptPopup::createWithText("Attack the bridge now?", &answers,
                                           static_cast<kite::SEL_CallFunc>(&ScriptPopupAnswers::onAccept),
                                           static_cast<kite::SEL_CallFunc>(&ScriptPopupAnswers::onCancel), "onAttack",
                                           "onWait");
    }

    void openFully()
    {
        // A fixed number of frames, not a check for the end of the opening; the controller test
        // asserts that the handler has started afterwards.
        for (int frame = 0; frame < 50; ++frame) {
            step();
        }
    }

    test::PopupTestFrames* frames = nullptr;
    ScriptPopupAnswers answers;
};

TEST_F(ScriptPopupTest, ItShowsTheTextAndRemembersTheScriptFunctions)
{
    ScriptPopup* popup = create();
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ("onAttack", popup->getScriptAcceptFuncname());
    EXPECT_EQ("onWait", popup->getScriptCancelFuncname());
    auto* label = dynamic_cast<kite::KTLabelTTF*>(popup->getCurrentContentNode());
    ASSERT_NE(nullptr, label);
    EXPECT_STREQ("Attack the bridge now?", label->getString());
    EXPECT_EQ(std::vector<MenuButtonSprite*>{popup->getOkButton()}, popup->getLeftButtons());
    EXPECT_EQ(std::vector<MenuButtonSprite*>{popup->getCancelButton()}, popup->getRightButtons());
    popup->show(true);
}

TEST_F(ScriptPopupTest, TheControllerStartsOnOkAndRightTwiceComesBack)
{
    auto& pad = plugPad();
    step();
    ScriptPopup* popup = create();
    popup->show(true);
    openFully();
    ControlHandler* handler = popup->getControlHandler();
    ASSERT_TRUE(handler->getIsStarted());
    EXPECT_EQ(popup->getOkButton(), handler->getSelection());
    EXPECT_TRUE(popup->getOkButton()->getHasFocus());
    // With two buttons the selection goes round in either direction: OK, Cancel, OK to the right,
    // and the same again to the left.
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(popup->getCancelButton(), handler->getSelection());
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(popup->getOkButton(), handler->getSelection());
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(popup->getCancelButton(), handler->getSelection());
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(popup->getOkButton(), handler->getSelection());

    // The four moves ended on OK, so A must run the accept handler once and leave the other
    // counter alone.
    tapButton(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(1, answers.accepted);
    EXPECT_EQ(0, answers.cancelled);
}

TEST_F(ScriptPopupTest, CancelRunsTheCancelHandler)
{
    auto& pad = plugPad();
    step();
    ScriptPopup* popup = create();
    popup->show(true);
    openFully();
    // One step from the initial OK reaches Cancel.
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    tapButton(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(0, answers.accepted);
    EXPECT_EQ(1, answers.cancelled);
}

} // namespace
} // namespace ashvale
