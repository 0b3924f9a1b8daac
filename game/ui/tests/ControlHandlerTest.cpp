/*
 * Drives a ControlHandler with a virtual gamepad in a running scene and checks which button is
 * selected, whether its focus shows, and which callbacks run. A test builds linked, registered
 * buttons with makeRow(), then brings the handler to a known state with startWithPad(), then
 * presses, holds or unplugs the pad frame by frame. Button callbacks collect in one log and key
 * callbacks in another, and reading a log empties it, so a comparison covers only what happened
 * since the last one. The selection is compared as an index into the row.
 */
#include "game/ui/ControlHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/KTString.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/ui/ControlWatcherComponent.h"
#include "game/ui/tests/ButtonTestSupport.h"
#include "game/ui/tests/ControllerSceneTest.h"

namespace ashvale {
namespace {

using Strings = std::vector<std::string>;

// Notes the key callbacks a handler runs.
class KeyLog : public kite::KTObject {
public:
    void right() { lines.push_back("right"); }
    void rightAfterMove() { lines.push_back("rightAfterMove"); }
    void left() { lines.push_back("left"); }
    void up() { lines.push_back("up"); }
    void releasedRight() { lines.push_back("releasedRight"); }

    // Hands over the lines and leaves the log empty, so the next check starts afresh.
    Strings take()
    {
        Strings taken;
        taken.swap(lines);
        return taken;
    }

    Strings lines;
};

class ControlHandlerTest : public test::ControllerSceneTest {
protected:
    void SetUp() override
    {
        ControllerSceneTest::SetUp();
        handler = ControlHandler::create(false);
        scene->addChild(handler);
    }

    // `count` buttons in a row, each linked to its neighbours (a ring when asked), registered.
    void makeRow(int count, bool ring = false)
    {
        // The buttons are all created before any are linked, because a link can point to a later
        // button.
        for (int index = 0; index < count; ++index) {
            test::PlainButton* button = test::PlainButton::create(10.0f + 40.0f * index, 10.0f, 30.0f, 30.0f);
            button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0, 0, false, 1));
            clicks.watch(button, "b" + std::to_string(index));
            scene->addChild(button);
            row.push_back(button);
        }
        for (int index = 0; index < count; ++index) {
            const bool last = index + 1 == count;
            if (!last || ring) {
                // Links go in pairs, right and back left. In a ring of four, index 3 gets button 0
                // as its right neighbour and button 0 gets button 3 as its left one; without a
                // ring the two ends stay open.
                row[index]->setNextFocusRight(row[last ? 0 : index + 1]);
                row[last ? 0 : index + 1]->setNextFocusLeft(row[index]);
            }
            handler->registerButton(row[index]);
        }
    }

    // A connected pad, the handler started on the first button and past its start delay.
    kite::testing::KTVirtualGamepad& startWithPad()
    {
        auto& pad = plugPad();
        // The frame lets the new pad reach the game before a selection is made: without a
        // controller, setSelection() leaves getSelection() null. makeRow() must have run first,
        // since front() needs a button.
        step();
        handler->setSelection(row.front());
        handler->onStart();
        handler->setActive(true);
        step(0.6);
        // Drops whatever was logged during the start, so tests see only their own clicks.
        clicks.take();
        return pad;
    }

    // Gives -1 when nothing is selected, or when the selection is not in the row.
    int selectedIndex() const
    {
        for (size_t index = 0; index < row.size(); ++index) {
            if (row[index] == handler->getSelection()) {
                return int(index);
            }
        }
        return -1;
    }

    ControlHandler* handler = nullptr;
    std::vector<MenuButton*> row;
    test::CallbackLog clicks;
    KeyLog keys;
};

struct DpadCase {
    const char* name;
    // Runs once the handler is started and both key callbacks are added, just before the key is
    // pressed.
    std::function<void(ControlHandler*, const std::vector<MenuButton*>&)> prepare;
    int selected;
    // Not checked when `selected` is -1, as there is no button to ask.
    bool focusShown;
    Strings callbacks;
};

class DpadTest : public ControlHandlerTest, public ::testing::WithParamInterface<DpadCase> {};

TEST_P(DpadTest, RightOnThePad)
{
    const DpadCase& entry = GetParam();
    makeRow(2);
    auto& pad = startWithPad();
    // Two callbacks on one key differ only in the last argument. The one added with false is
    // skipped when the press moves or reveals the focus; the one added with true still runs then.
    // If the press does neither, both run in the order they were added.
    handler->addOnPressCallback(qvutil::InputTypes::KEY_DPAD_RIGHT, &keys,
                                static_cast<kite::SEL_CallFunc>(&KeyLog::right), false);
    handler->addOnPressCallback(qvutil::InputTypes::KEY_DPAD_RIGHT, &keys,
                                static_cast<kite::SEL_CallFunc>(&KeyLog::rightAfterMove), true);
    entry.prepare(handler, row);
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(entry.selected, selectedIndex());
    if (entry.selected >= 0) {
        EXPECT_EQ(entry.focusShown, row[entry.selected]->getHasFocus());
    }
    EXPECT_EQ(entry.callbacks, keys.take());
}

using Row = const std::vector<MenuButton*>&;

INSTANTIATE_TEST_SUITE_P(
    ControlHandler, DpadTest,
    ::testing::Values(
        DpadCase{"NoSelection", [](ControlHandler* handler, Row) { handler->setSelection(nullptr); }, -1, false,
                 Strings{"right", "rightAfterMove"}},
        DpadCase{"MovesTheFocus", [](ControlHandler*, Row) {}, 1, true, Strings{"rightAfterMove"}},
        DpadCase{"FirstPressShowsTheFocus", [](ControlHandler* handler, Row) { handler->setActive(false); }, 0, true,
                 Strings{"rightAfterMove"}},
        DpadCase{"NeighbourDisabled", [](ControlHandler*, Row row) { row[1]->setIsEnabled(false); }, 0, true,
                 Strings{"right", "rightAfterMove"}},
        DpadCase{"NeighbourInvisible", [](ControlHandler*, Row row) { row[1]->setVisible(false); }, 0, true,
                 Strings{"right", "rightAfterMove"}},
        DpadCase{"NeighbourUnregistered", [](ControlHandler* handler, Row row) { handler->unregisterButton(row[1]); },
                 0, true, Strings{"right", "rightAfterMove"}},
        DpadCase{"SliderSelected",
                 [](ControlHandler* handler, Row row) {
                     // A selected slider keeps right for itself, so not even the callback added
                     // with true runs. Clearing the neighbour shows that this doesn't depend on
                     // there being somewhere to go.
                     handler->setIsSilder(row[0]);
                     row[0]->setNextFocusRight(nullptr);
                 },
                 0, true, Strings{}}),
    [](const ::testing::TestParamInfo<DpadCase>& info) { return std::string(info.param.name); });

TEST_F(ControlHandlerTest, TheSelectedSliderLeavesLeftAndRightToItselfButNotUpAndDown)
{
    makeRow(1);
    auto& pad = startWithPad();
    handler->setIsSilder(row[0]);
    handler->addOnPressCallback(qvutil::InputTypes::KEY_DPAD_LEFT, &keys,
                                static_cast<kite::SEL_CallFunc>(&KeyLog::left), true);
    handler->addOnPressCallback(qvutil::InputTypes::KEY_DPAD_UP, &keys, static_cast<kite::SEL_CallFunc>(&KeyLog::up),
                                true);
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ((Strings{"up"}), keys.take());
}

TEST_F(ControlHandlerTest, ReleasingAClicksTheSelectionOnceInHalfASecond)
{
    // A tap takes two frames of 1/60 s, so the second tap falls about 0.03 s after the first click
    // and is dropped whole, press and release included. The 0.5 s step then carries the clock past
    // the half second. With throttling off, a tap straight after a click counts again.
    makeRow(2);
    auto& pad = startWithPad();
    tapButton(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ((Strings{"b0.press", "b0.click", "b0.release"}), clicks.take());
    tapButton(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(clicks.take().empty()) << "within the throttle";
    step(0.5);
    tapButton(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ((Strings{"b0.press", "b0.click", "b0.release"}), clicks.take());

    handler->throttleActionButtons(false);
    tapButton(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ((Strings{"b0.press", "b0.click", "b0.release"}), clicks.take());
}

TEST_F(ControlHandlerTest, HoldingTheStickStepsAtOnceThenEveryThreeTenthsAndFasterAfterFiveSeconds)
{
    // The ring gives the selection somewhere to go for the whole 8 s; in an open row it would stop
    // at the last button.
    makeRow(4, true);
    auto& pad = startWithPad();
    const double frameLength = 1.0 / 16;
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    std::vector<double> steps;
    double now = 0.0;
    int last = selectedIndex();
    for (int frame = 0; frame < 8 * 16; ++frame) {
        step(frameLength);
        if (selectedIndex() != last) {
            last = selectedIndex();
            // The time is noted before `now` moves on, so a step in the first frame counts as 0.0.
            steps.push_back(now);
        }
        now += frameLength;
    }
    // Stops here if there are too few steps, as steps[0] must exist. Roughly 5 / 0.3 + 3 / 0.15,
    // or 36, are possible in the 8 s.
    ASSERT_GE(steps.size(), 20u);
    EXPECT_EQ(0.0, steps[0]) << "the first step comes in the first frame";
    for (size_t index = 1; index < steps.size(); ++index) {
        const double gap = steps[index] - steps[index - 1];
        // Steps fall on frame boundaries, so a 0.3 s interval shows up as 0.25 or 0.3125 and one
        // frame of tolerance is needed. Gaps around the change of pace, ending at 5.0 or later but
        // starting by 5.5, are left unjudged.
        if (steps[index] < 5.0) {
            EXPECT_NEAR(0.3, gap, frameLength) << "at " << steps[index];
        } else if (steps[index - 1] > 5.5) {
            EXPECT_NEAR(0.15, gap, frameLength) << "at " << steps[index];
        }
    }

    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    step();
    const int resting = selectedIndex();
    // 4915 / 32767 is about 0.15. The 32 frames last 2 s, several repeat intervals, so a slow
    // drift would show as well.
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 4915);
    for (int frame = 0; frame < 32; ++frame) {
        step(frameLength);
    }
    EXPECT_EQ(resting, selectedIndex()) << "0.15 is past the dead zone but short of a direction";
}

TEST_F(ControlHandlerTest, StickUpMovesUpAndTheStickSkipsHiddenButtons)
{
    makeRow(3);
    // Button 2 is reachable from button 0 by this upward link, while the way right leads through
    // button 1, which is hidden below.
    row[0]->setNextFocusUp(row[2]);
    auto& pad = startWithPad();
    row[1]->setVisible(false);
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    step();
    EXPECT_EQ(0, selectedIndex()) << "a hidden neighbour blocks the stick as it blocks the pad";
    // The stick is centred for a frame so that the push up starts as a new movement. SDL reports
    // up as a negative Y.
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    step();
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    step();
    EXPECT_EQ(2, selectedIndex()) << "stick pushed up";
}

TEST_F(ControlHandlerTest, ARegisteredButtonIsListedAndWatchedOnceHoweverOftenItIsRegistered)
{
    makeRow(2);
    // Counts the watchers that belong to this handler; the cast yields null for components of
    // other kinds, such as the ControllerButtonComponent from makeRow().
    const auto watchers = [this](MenuButton* button) {
        int count = 0;
        for (ButtonComponent* component : button->getButtonComponents()) {
            auto* watcher = dynamic_cast<ControlWatcherComponent*>(component);
            count += watcher != nullptr && watcher->getHandler() == handler ? 1 : 0;
        }
        return count;
    };
    handler->registerButton(row[1]);
    // Comparing the whole list checks the order too and would reveal a second entry for button 1.
    EXPECT_EQ(row, handler->getButtons());
    EXPECT_EQ(1, watchers(row[1]));

    // One unregistering is enough: the pad no longer reaches the button.
    handler->unregisterButton(row[1]);
    auto& pad = startWithPad();
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(0, selectedIndex());

    // Back again, it keeps the watcher it had.
    handler->registerButton(row[1]);
    EXPECT_EQ(1, watchers(row[1]));
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(1, selectedIndex());
}

TEST_F(ControlHandlerTest, TheFocusFollowsTheControllerConnection)
{
    makeRow(2);
    // There is no pad yet, so startWithPad() can't be used here. The selection made now has to
    // take effect by itself when the pad appears.
    handler->onStart();
    handler->setSelection(row[1]);
    EXPECT_EQ(nullptr, handler->getSelection()) << "without a controller the choice waits";
    auto& pad = plugPad();
    step();
    EXPECT_EQ(1, selectedIndex());
    EXPECT_TRUE(row[1]->getHasFocus());
    pad.unplug();
    step();
    EXPECT_FALSE(row[1]->getHasFocus());
    plugPad();
    step();
    EXPECT_TRUE(row[1]->getHasFocus());
}

} // namespace
} // namespace ashvale
