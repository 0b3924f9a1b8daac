/*
 * Checks how mouse events are spread over targeted and standard delegates, when a press captures
 * the mouse, and how a view scales positions before passing them on. Recorders log each call with
 * its coordinates, and a hook run during a press lets tests change the delegates while a dispatch
 * is under way. The recorders belong to the fixture and outlive the test body, so a hook that
 * captures local variables by reference must not run after the body ends.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/base/KTMouseDispatcher.h"
#include "engine/base/KTMouseHandler.h"

namespace kite {
namespace {

using Log = std::vector<std::string>;

class MouseRecorder : public KTObject, public KTMouseDelegate {
public:
    MouseRecorder(std::string recorderName, Log* recorderLog, bool claims)
        : name(std::move(recorderName)), log(recorderLog), claimsPress(claims)
    {
    }

    bool ktMouseButtonPressed(int button, float x, float y) override
    {
        note("pressed" + std::to_string(button), x, y);
        if (onPress) {
            onPress();
        }
        // For a targeted delegate, true asks for the capture. The hook above runs first, so it
        // sees the state from before the claim.
        return claimsPress;
    }
    void ktMouseButtonReleased(int button, float x, float y) override
    {
        note("released" + std::to_string(button), x, y);
    }
    void ktMouseWheelMoved(int delta) override { log->push_back(name + ".wheel" + std::to_string(delta)); }
    void ktMouseMoved(float x, float y) override { note("moved", x, y); }

    std::function<void()> onPress;

private:
    void note(const std::string& what, float x, float y)
    {
        char text[64];
        // %g drops trailing zeros, which keeps the expected strings short: 10 and not 10.000000.
        std::snprintf(text, sizeof text, "(%g,%g)", x, y);
        log->push_back(name + "." + what + text);
    }

    std::string name;
    Log* log;
    bool claimsPress;
};

class KTMouseDispatcherTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        dispatcher->release();
        for (MouseRecorder* recorder : recorders) {
            recorder->release();
        }
        KTPoolManager::purgePoolManager();
    }

    MouseRecorder* recorder(const std::string& name, bool claims)
    {
        // Keeps the reference from new in the list, so that TearDown can release it after the
        // dispatcher.
        recorders.push_back(new MouseRecorder(name, &log, claims));
        return recorders.back();
    }

    Log take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }

    Log log;
    KTMouseDispatcher* dispatcher = new KTMouseDispatcher();
    std::vector<MouseRecorder*> recorders;
};

TEST_F(KTMouseDispatcherTest, AClaimedPressCapturesTheMouseUntilEveryButtonIsUp)
{
    dispatcher->init();
    MouseRecorder* claiming = recorder("C", true);
    MouseRecorder* standard = recorder("S", false);
    dispatcher->addTargetedDelegate(claiming, 0, true);
    dispatcher->addStandardDelegate(standard, 0);

    // The result is false even though C claims the press, and S receives it as well: a capture
    // does not hide events from standard delegates.
    EXPECT_FALSE(dispatcher->ktMouseButtonPressed(1, 10, 20));
    EXPECT_EQ(claiming, dispatcher->getCapturedHandler()->getDelegate());
    dispatcher->ktMouseButtonPressed(3, 11, 21);
    dispatcher->ktMouseMoved(40, 50);
    dispatcher->ktMouseWheelMoved(-2);
    // Two buttons are down, so this release lowers the counter from 2 to 1 and the capture stays;
    // the release of button 3 brings it to 0 and ends it.
    dispatcher->ktMouseButtonReleased(1, 41, 51);
    EXPECT_NE(nullptr, dispatcher->getCapturedHandler());
    dispatcher->ktMouseButtonReleased(3, 42, 52);
    EXPECT_EQ(nullptr, dispatcher->getCapturedHandler());
    EXPECT_EQ(0, dispatcher->getPressedButtons());
    EXPECT_EQ((Log{"C.pressed1(10,20)", "S.pressed1(10,20)", "C.pressed3(11,21)", "S.pressed3(11,21)",
                   "C.moved(40,50)", "S.moved(40,50)", "C.wheel-2", "S.wheel-2", "C.released1(41,51)",
                   "S.released1(41,51)", "C.released3(42,52)", "S.released3(42,52)"}),
              take());
}

TEST_F(KTMouseDispatcherTest, OnlyTheFirstClaimingHandlerToAcceptCaptures)
{
    MouseRecorder* refuses = recorder("R", false);
    dispatcher->addTargetedDelegate(refuses, 0, true);
    dispatcher->ktMouseButtonPressed(1, 0, 0);
    // R was added as a targeted delegate but returned false, so nothing is captured. It still
    // receives the release.
    EXPECT_EQ(nullptr, dispatcher->getCapturedHandler());
    dispatcher->ktMouseButtonReleased(1, 0, 0);
    EXPECT_EQ((Log{"R.pressed1(0,0)", "R.released1(0,0)"}), take());

    // A release without a press leaves the counter below zero; the capture waits for zero.
    dispatcher->ktMouseButtonReleased(2, 0, 0);
    EXPECT_EQ(-1, dispatcher->getPressedButtons());
}

TEST_F(KTMouseDispatcherTest, ChangesDuringADispatchApplyAtItsEnd)
{
    MouseRecorder* leaving = recorder("L", false);
    MouseRecorder* joining = recorder("J", false);
    dispatcher->addStandardDelegate(leaving, 0);
    leaving->onPress = [&] {
        // Both changes wait until the press has been handed out, so J does not see the press
        // during which it was added.
        dispatcher->removeDelegate(leaving);
        dispatcher->addStandardDelegate(joining, 0);
    };
    dispatcher->ktMouseButtonPressed(1, 0, 0);
    EXPECT_EQ((Log{"L.pressed1(0,0)"}), take());
    leaving->onPress = nullptr;
    dispatcher->ktMouseMoved(1, 1);
    EXPECT_EQ((Log{"J.moved(1,1)"}), take());

    // Removing everything from inside a callback is safe and takes effect at once.
    joining->onPress = [&] { dispatcher->removeAllDelegates(); };
    dispatcher->ktMouseButtonPressed(1, 0, 0);
    // No delegate is left for this move, so the log holds just the press.
    dispatcher->ktMouseMoved(2, 2);
    EXPECT_EQ((Log{"J.pressed1(0,0)"}), take());
}

TEST_F(KTMouseDispatcherTest, AddingTwiceGivesTwoHandlers)
{
    MouseRecorder* twice = recorder("T", false);
    // Unlike the keypad dispatcher, this one does not look for duplicates: one object added twice
    // is called twice per event.
    dispatcher->addStandardDelegate(twice, 0);
    dispatcher->addStandardDelegate(twice, 0);
    dispatcher->ktMouseWheelMoved(1);
    EXPECT_EQ((Log{"T.wheel1", "T.wheel1"}), take());
}

// Fills in the platform calls with empty bodies, so the coordinate conversion of the base class
// can run without a window.
class MouseView : public KTEGLViewProtocol {
public:
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool, int) override {}
};

TEST_F(KTMouseDispatcherTest, TheViewPassesMouseEventsOnInDesignUnits)
{
    MouseView view;
    view.setFrameSize(1024, 768);
    // Show-all takes the smaller of 1024/512 = 2 and 768/320 = 2.4, so the scale is 2. The view
    // port is 640 high and centred, which leaves a bar of (768 - 640) / 2 = 64 above and below.
    view.setDesignResolutionSize(512, 320, kResolutionShowAll);
    // No delegate is set yet, so this press must vanish without a log entry.
    view.handleMousePressed(1, 10, 10);
    view.setMouseDelegate(dispatcher);
    dispatcher->addStandardDelegate(recorder("S", false), 0);
    const float top = view.getViewPortRect().origin.y;
    // The bar is subtracted before the division by the scale: x is 100 / 2 = 50 and y is 50 / 2 =
    // 25. The wheel delta below is passed on unscaled.
    view.handleMousePressed(1, 100, top + 50);
    view.handleMouseMoved(200, top + 100);
    view.handleMouseWheel(3);
    view.handleMouseReleased(1, 0, top);
    EXPECT_EQ((Log{"S.pressed1(50,25)", "S.moved(100,50)", "S.wheel3", "S.released1(0,0)"}), take());
}

} // namespace
} // namespace kite
