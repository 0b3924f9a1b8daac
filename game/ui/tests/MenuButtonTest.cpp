/*
 * Checks which callbacks a button makes, and in which order, for touches, mouse clicks, direct
 * clicks and controller focus. A CallbackLog watches the buttons and gathers one line per callback
 * under the name given to each. Its take hands over the lines gathered since the last take, so
 * every comparison covers just the steps in between. Touch behaviour is mostly driven by a table,
 * whose rows run against a fresh pair of overlapping buttons.
 */
#include <string>
#include <vector>

#include "game/ui/ButtonComponent.h"
#include "game/ui/tests/ButtonTestSupport.h"

namespace ashvale {
namespace test {
namespace {

using Lines = std::vector<std::string>;

// One step of a touch: a finger event, a cancel, or the left mouse button.
struct TouchStep {
    enum Kind { DOWN, MOVE, UP, CANCEL, MOUSE_DOWN, MOUSE_UP } kind;
    float x;
    float y;
};

// The block count is how often the UI is blocked before the steps run, and the two ignore flags
// say which button still reacts then. An empty expected list means that neither button may report
// anything, as for a disabled front button, which keeps the touch from the back one.
struct TouchCase {
    const char* name;
    std::vector<TouchStep> steps;
    bool frontEnabled;
    int blockCount;
    bool frontIgnoresBlock;
    bool backIgnoresBlock;
    Lines expected;
};

// The front button (priority -1) covers (100, 100) to (200, 150); the back button (priority 5)
// lies under it and reaches further right, to 300.
const TouchCase kTouchCases[] = {
    {"tap", {{TouchStep::DOWN, 150, 120}, {TouchStep::UP, 152, 121}}, true, 0, false, false,
     {"front.gained", "front.press", "front.click", "front.lost", "front.release"}},
    {"left mouse button", {{TouchStep::MOUSE_DOWN, 150, 120}, {TouchStep::MOUSE_UP, 150, 120}}, true, 0, false, false,
     {"front.gained", "front.press", "front.click", "front.lost", "front.release"}},
    {"begin off the front button", {{TouchStep::DOWN, 250, 120}, {TouchStep::UP, 250, 120}}, true, 0, false, false,
     {"back.gained", "back.press", "back.click", "back.lost", "back.release"}},
    {"begin off both", {{TouchStep::DOWN, 350, 120}, {TouchStep::MOVE, 150, 120}, {TouchStep::UP, 150, 120}}, true,
     0, false, false, {}},
    {"end off the button",
     {{TouchStep::DOWN, 150, 120}, {TouchStep::UP, 150, 160}},
     true, 0, false, false,
     {"front.gained", "front.press", "front.lost", "front.release"}},
    {"move off and back",
     {{TouchStep::DOWN, 150, 120}, {TouchStep::MOVE, 150, 170}, {TouchStep::MOVE, 150, 120}, {TouchStep::UP, 150, 120}},
     true, 0, false, false,
     {"front.gained", "front.press", "front.lost", "front.release"}},
    {"cancel", {{TouchStep::DOWN, 150, 120}, {TouchStep::CANCEL, 150, 120}}, true, 0, false, false,
     {"front.gained", "front.press", "front.lost"}},
    {"disabled button swallows", {{TouchStep::DOWN, 150, 120}, {TouchStep::UP, 150, 120}}, false, 0, false, false, {}},
    {"blocked buttons take nothing", {{TouchStep::DOWN, 150, 120}, {TouchStep::UP, 150, 120}}, true, 2, false, false,
     {}},
    {"a blocked button passes the touch on", {{TouchStep::DOWN, 150, 120}, {TouchStep::UP, 150, 120}}, true, 1, false,
     true, {"back.gained", "back.press", "back.click", "back.lost", "back.release"}},
    {"a button ignoring the block clicks", {{TouchStep::DOWN, 150, 120}, {TouchStep::UP, 150, 120}}, true, 1, true,
     true, {"front.gained", "front.press", "front.click", "front.lost", "front.release"}},
};

// In the row that moves off and back, the focus is lost at (150, 170), below the button's edge at
// 150. Returning to (150, 120) does not win it back, so the touch ends with a release but no
// click.
TEST_F(ButtonTest, TouchesClaimFocusAndClickAsTheTableSays)
{
    for (const TouchCase& touchCase : kTouchCases) {
        SCOPED_TRACE(touchCase.name);
        CallbackLog log;
        // The back button spans 100 to 300 and the front one 100 to 200, so x = 250 meets the back
        // button alone and x = 350 neither.
        PlainButton* back = PlainButton::create(100, 100, 200, 50);
        PlainButton* front = PlainButton::create(100, 100, 100, 50);
        // The lower number is asked first: at (150, 120), which both cover, the front button with
        // -1 gets the touch before the back one with 5.
        back->setTouchPriority(5);
        front->setTouchPriority(-1);
        log.watch(back, "back");
        log.watch(front, "front");
        front->setIsEnabled(touchCase.frontEnabled);
        front->setIgnoresBlockedUI(touchCase.frontIgnoresBlock);
        back->setIgnoresBlockedUI(touchCase.backIgnoresBlock);
        scene->addChild(back);
        scene->addChild(front);
        for (int i = 0; i < touchCase.blockCount; ++i) {
            Utility::incrementBlockCount();
        }

        for (const TouchStep& step : touchCase.steps) {
            switch (step.kind) {
            case TouchStep::DOWN:
                finger(SDL_FINGERDOWN, step.x, step.y);
                break;
            case TouchStep::MOVE:
                finger(SDL_FINGERMOTION, step.x, step.y);
                break;
            case TouchStep::UP:
                finger(SDL_FINGERUP, step.x, step.y);
                break;
            case TouchStep::CANCEL:
                cancel(step.x, step.y);
                break;
            case TouchStep::MOUSE_DOWN:
                mouse(SDL_MOUSEBUTTONDOWN, step.x, step.y);
                break;
            case TouchStep::MOUSE_UP:
                mouse(SDL_MOUSEBUTTONUP, step.x, step.y);
                break;
            }
        }

        EXPECT_EQ(touchCase.expected, log.take());
        // This holds after every row, also after a cancel, which reports the loss of focus but no
        // release.
        EXPECT_FALSE(front->getHasFocus());
        // The buttons are removed while the log watching them still exists. The block count is
        // shared by all buttons, so without the reset the next row would start blocked.
        scene->removeAllChildrenWithCleanup(true);
        Utility::resetBlockCount();
    }
}

TEST_F(ButtonTest, AdditionalClickAreaWidensTheHitRectangle)
{
    CallbackLog log;
    PlainButton* button = PlainButton::create(100, 100, 100, 50);
    log.watch(button, "b");
    scene->addChild(button);

    // x = 91 is 9 left of the button's edge at 100. A margin of 10 moves that edge to 90, so the
    // same tap then hits.
    tap(91, 120);
    EXPECT_EQ(Lines{}, log.take());
    button->setAdditionalClickArea(10);
    tap(91, 120);
    EXPECT_EQ(Lines({"b.gained", "b.press", "b.click", "b.lost", "b.release"}), log.take());
}

// A component that notes its clicks under its priority.
class NotingComponent : public ButtonComponent {
public:
    NotingComponent(int priority, Lines* lines) : ButtonComponent(priority), lines(lines) {}
    void onFocusGained() override {}
    void onHoover() override {}
    void onFocusLost(bool) override {}
    void onClicked() override { lines->push_back("component " + std::to_string(getPriority())); }

private:
    // Not owned: the list belongs to the test's log and has to outlive every click on the button.
    Lines* lines;
};

TEST_F(ButtonTest, ComponentsOfPriorityZeroOrLessRunBeforeTheClickCallbackOthersAfter)
{
    CallbackLog log;
    PlainButton* button = PlainButton::create(100, 100, 100, 50);
    log.watch(button, "b");
    // The priorities are added out of order, so the expected sequence can't come from the order of
    // adding. The tags become 12, 10, 11 and 9, and 12 is thus the component of priority 2.
    for (int priority : {2, 0, 1, -1}) {
        // The components write into the log's own list, which puts their lines and the click
        // callback's in one common order.
        button->addButtonComponent(new NotingComponent(priority, &log.lines), 10 + priority);
    }
    scene->addChild(button);

    EXPECT_EQ(12, button->getButtonComponentByTag(12)->getTag());
    // Called directly, without a touch, so no focus or press lines surround the click.
    button->onClicked();
    EXPECT_EQ(Lines({"component -1", "component 0", "b.click", "component 1", "component 2"}), log.take());
}

TEST_F(ButtonTest, ControllerFocusHighlightsOnce)
{
    CallbackLog log;
    PlainButton* button = PlainButton::create(100, 100, 100, 50);
    log.watch(button, "b");
    scene->addChild(button);

    // Taking away a focus the button does not have reports nothing, and neither does giving it
    // twice below: only a change counts.
    button->setHasFocus(false);
    EXPECT_EQ(Lines{}, log.take());
    button->setHasFocus(true);
    button->setHasFocus(true);
    EXPECT_EQ(Lines{"b.gained"}, log.take());
    EXPECT_TRUE(button->getIsHighlighted());

    // A touch click on the highlighted button ends its focus but leaves the highlight.
    tap(150, 120);
    // The touch reports a gain of its own although the button already had the focus from the
    // controller.
    EXPECT_EQ(Lines({"b.gained", "b.press", "b.click", "b.lost", "b.release"}), log.take());
    EXPECT_FALSE(button->getHasFocus());
    EXPECT_TRUE(button->getIsHighlighted());
    button->highlightEnd();
    EXPECT_FALSE(button->getIsHighlighted());
}

TEST_F(ButtonTest, ButtonsTakeTouchesOnlyWhileInTheRunningTree)
{
    CallbackLog log;
    PlainButton* button = PlainButton::create(100, 100, 100, 50);
    log.watch(button, "b");
    // The extra reference keeps the button alive after its removal, so the tap meets an existing
    // button that is merely out of the tree. The release at the end balances it.
    button->retain();
    scene->addChild(button);
    button->removeFromParentAndCleanup(true);
    tap(150, 120);
    EXPECT_EQ(Lines{}, log.take());
    button->release();
}

} // namespace
} // namespace test
} // namespace ashvale
