/*
 * Drives a slider in a running scene through injected touches and direct gamepad calls, then
 * checks its value, knob, frames and what its delegate was told. A touch goes through the
 * dispatcher to the slider, which moves the knob and reports to the listener. Pad input only takes
 * effect as frames run, so those tests advance time by hand. Each test starts from the value 0.25
 * without the focus.
 */
#include "game/ui/VolumeSlider.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/KTTouchDispatcher.h"
#include "engine/render/KTProgressTimer.h"
#include "engine/render/KTSprite.h"
#include "game/ui/VolumeSliderDelegate.h"
#include "game/ui/tests/SettingsTestSupport.h"

namespace ashvale {
namespace {

using qvutil::InputTypes::KeyCodes;

// Keeps the reported values in order and counts the finished drags, so tests can check how often
// the slider speaks as well as what it says.
class Listener : public VolumeSliderDelegate {
public:
    void onValueChanged(VolumeSlider* slider) override { values.push_back(slider->getCurrentValue()); }
    void onFinishedDrag(VolumeSlider*) override { ++finished; }
    // Left empty: the single finish the pad test expects on release therefore arrives through
    // onFinishedDrag.
    void onFinishedButtonPress(VolumeSlider*, KeyCodes) override {}
    std::vector<float> values;
    int finished = 0;
};

// The slider centred at (240, 160): 200 x 27.2 points, its bar from x 140 to 340; the knob of
// 28 points leaves 12.6 points of margin at each end, so the travel runs from 152.6 to 327.4.
class VolumeSliderTest : public test::SettingsSceneTest {
protected:
    void SetUp() override
    {
        SettingsSceneTest::SetUp();
        slider = VolumeSlider::createWithValues(0.25f, "IconMusic");
        // A fatal failure here keeps the test body from running with a null slider.
        ASSERT_NE(nullptr, slider);
        slider->setPosition(kite::KTPoint(240, 160));
        // Lower numbers are served first, so the Holder at -10 further down gets a touch before
        // the slider does.
        slider->setTouchPriority(-2);
        slider->setSliderDelegate(&listener);
        scene->addChild(slider);
        frame();
    }

    // Calls the slider's handler directly, so the focus check under test is the slider's own.
    void press(KeyCodes key) { slider->onGamepadButtonPressed("", nullptr, key); }
    void release(KeyCodes key) { slider->onGamepadButtonReleased("", nullptr, key); }

    VolumeSlider* slider = nullptr;
    Listener listener;
};

TEST_F(VolumeSliderTest, ValueFollowsTheKnobWithinItsMargins)
{
    EXPECT_FLOAT_EQ(12.6f, slider->getMarginLeft());
    EXPECT_FLOAT_EQ(12.6f, slider->getMarginRight());
    EXPECT_FLOAT_EQ(0.25f, slider->getCurrentValue());

    slider->setCurrentValue(0.5f);
    // 12.6 + 0.5 * 174.8 = 100, also half of the 200-point width.
    EXPECT_FLOAT_EQ(100.0f, slider->getKnob()->getPositionX()) << "the middle of the travel";
    EXPECT_FLOAT_EQ(50.0f, slider->getFill()->getPercentage());
    EXPECT_TRUE(listener.values.empty()) << "setting the value tells nobody";

    struct Case {
        float x;
        float value;
    };
    // Screen x to value: the margins clamp to the ends.
    const Case cases[] = {{152.6f, 0.0f}, {145.0f, 0.0f}, {240.0f, 0.5f}, {327.4f, 1.0f}, {335.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        test::UiSceneTest::touch(test::Phase::Began, 1, c.x, 160);
        EXPECT_NEAR(c.value, slider->getCurrentValue(), 1e-4);
        test::UiSceneTest::touch(test::Phase::Ended, 1, c.x, 160);
    }
    // One report for each press, even where the value stays the same: 145 follows 152.6 with 0
    // both times. Lifting the finger adds no value, only a finish.
    EXPECT_EQ(5u, listener.values.size());
    EXPECT_EQ(5, listener.finished);
}

TEST_F(VolumeSliderTest, DraggingAboveOrPastTheEndsKeepsMovingTheKnob)
{
    touch(test::Phase::Began, 1, 240, 160);
    touch(test::Phase::Moved, 1, 200, 220);
    EXPECT_NEAR((200.0f - 152.6f) / 174.8f, slider->getCurrentValue(), 1e-4) << "height does not matter while dragging";
    // 355 is past the bar's end at 340, yet the finger still belongs to the slider and the value
    // clamps to 1.
    touch(test::Phase::Moved, 1, 355, 100);
    EXPECT_FLOAT_EQ(1.0f, slider->getCurrentValue());
    touch(test::Phase::Moved, 1, 125, 160);
    EXPECT_FLOAT_EQ(0.0f, slider->getCurrentValue());
    EXPECT_EQ(0, listener.finished);
    touch(test::Phase::Ended, 1, 125, 160);
    EXPECT_EQ(1, listener.finished);
}

TEST_F(VolumeSliderTest, TouchPaddingBesideTheBar)
{
    // 15 points left of the bar is still the slider's; 25 points is not.
    touch(test::Phase::Began, 1, 125, 160);
    EXPECT_EQ(1u, listener.values.size());
    EXPECT_FLOAT_EQ(0.0f, slider->getCurrentValue());
    touch(test::Phase::Ended, 1, 125, 160);

    // Moves the value away from 0 without a report. Had the next touch been taken, it would clamp
    // to 0 and show up in both checks.
    slider->setCurrentValue(0.5f);
    touch(test::Phase::Began, 2, 115, 160);
    EXPECT_EQ(1u, listener.values.size());
    EXPECT_FLOAT_EQ(0.5f, slider->getCurrentValue());
    touch(test::Phase::Ended, 2, 115, 160);
    EXPECT_EQ(1, listener.finished);
}

// Claims every touch without swallowing it, as a scroll layer above the slider does.
class Holder : public kite::KTObject, public kite::KTTouchDelegate {
public:
    bool ktTouchBegan(kite::KTTouch*, kite::KTEvent*) override { return true; }
    void ktTouchCancelled(kite::KTTouch*, kite::KTEvent*) override { ++cancelled; }
    int cancelled = 0;
};

TEST_F(VolumeSliderTest, TakesTheTouchFromAHandlerThatAlreadyHoldsIt)
{
    // The dispatcher's handler outlives the removal until the pool drains.
    Holder* holder = new Holder();
    holder->autorelease();
    kite::KTTouchDispatcher* dispatcher = director->getTouchDispatcher();
    // Priority -10 puts the holder ahead of the slider, and not swallowing lets the touch travel
    // on to it. The slider's claim must then cancel the holder's.
    dispatcher->addTargetedDelegate(holder, -10, false);
    touch(test::Phase::Began, 1, 240, 160);
    EXPECT_EQ(1, holder->cancelled);
    touch(test::Phase::Moved, 1, 300, 160);
    // (300 - 152.6) / 174.8 is about 0.84.
    EXPECT_GT(slider->getCurrentValue(), 0.8f);
    touch(test::Phase::Ended, 1, 300, 160);
    EXPECT_EQ(1, listener.finished);
    dispatcher->removeDelegate(holder);
}

TEST_F(VolumeSliderTest, PadMovesHalfARangePerSecondAndFinishesOnceOnRelease)
{
    press(qvutil::InputTypes::KEY_DPAD_RIGHT);
    advance(0.5f);
    EXPECT_FLOAT_EQ(0.25f, slider->getCurrentValue()) << "without the focus the pad does nothing";
    EXPECT_TRUE(listener.values.empty());

    slider->setHasFocus(true);
    // The press made without the focus was ignored, so the key has to be pressed again.
    press(qvutil::InputTypes::KEY_DPAD_RIGHT);
    // Thirty frames are about half a second: at half a range a second the value rises by 0.25,
    // from 0.25 to 0.5. The tolerance absorbs a frame or two.
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_NEAR(0.5f, slider->getCurrentValue(), 0.02f);
    EXPECT_EQ(30u, listener.values.size()) << "one change a frame";
    EXPECT_EQ(0, listener.finished);
    release(qvutil::InputTypes::KEY_DPAD_RIGHT);
    EXPECT_EQ(1, listener.finished);
    const float held = slider->getCurrentValue();
    advance(0.25f);
    EXPECT_FLOAT_EQ(held, slider->getCurrentValue());

    // A stick inside the sensitivity moves nothing.
    const float sensitivity = profile->getGamepadStickSensitivity();
    // Half the sensitivity is below the threshold, so the stick counts as resting.
    slider->onGamepadAxisChanged("", nullptr, qvutil::InputTypes::AXIS_LEFT_X, sensitivity * 0.5f, 0.0f);
    advance(0.5f);
    EXPECT_FLOAT_EQ(held, slider->getCurrentValue());
    slider->onGamepadAxisChanged("", nullptr, qvutil::InputTypes::AXIS_LEFT_X, -1.0f, 0.0f);
    advance(0.5f);
    EXPECT_NEAR(held - 0.25f, slider->getCurrentValue(), 0.02f);
}

TEST_F(VolumeSliderTest, SnapSliderJumpsAndPauses)
{
    slider->setIsSnapSlider(true);
    slider->setCurrentValue(0.0f);
    slider->setHasFocus(true);
    press(qvutil::InputTypes::KEY_DPAD_RIGHT);
    // The first jump comes within one frame of the press, with no rest before it.
    frame();
    EXPECT_FLOAT_EQ(0.5f, slider->getCurrentValue());
    advance(0.2f);
    EXPECT_FLOAT_EQ(0.5f, slider->getCurrentValue()) << "resting after the jump";
    // Now 0.3 s after the jump, past the 0.25 s rest, so the second jump has happened.
    advance(0.1f);
    EXPECT_FLOAT_EQ(1.0f, slider->getCurrentValue());
    release(qvutil::InputTypes::KEY_DPAD_RIGHT);

    // The pause of the last jump runs out first, then each step rests 0.25 s.
    press(qvutil::InputTypes::KEY_DPAD_LEFT);
    advance(0.3f);
    EXPECT_FLOAT_EQ(0.5f, slider->getCurrentValue());
    advance(0.25f);
    EXPECT_FLOAT_EQ(0.0f, slider->getCurrentValue());
    // Longer than a rest, so another step is due; at the lower end it must leave the value at 0.
    advance(0.4f);
    EXPECT_FLOAT_EQ(0.0f, slider->getCurrentValue());
}

TEST_F(VolumeSliderTest, KnobFramesFollowTouchAndHighlight)
{
    auto* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    // The frames are registered before the touch so that their names resolve when the slider
    // changes state.
    addFrame("ButtonOptPressed", 20, 20);
    addFrame("ButtonOptSelect", 22, 22);
    addFrame("IconMusicPressed", 18, 18);
    touch(test::Phase::Began, 1, 240, 160);
    EXPECT_TRUE(slider->getKnob()->isFrameDisplayed(cache->spriteFrameByName("ButtonOptPressed")));
    EXPECT_TRUE(slider->getIcon()->isFrameDisplayed(cache->spriteFrameByName("IconMusicPressed")));
    touch(test::Phase::Ended, 1, 240, 160);
    EXPECT_TRUE(slider->getKnob()->isFrameDisplayed(cache->spriteFrameByName("ButtonOpt")));
    slider->setHasFocus(true);
    EXPECT_TRUE(slider->getKnob()->isFrameDisplayed(cache->spriteFrameByName("ButtonOptSelect")));
    // The focus changes the knob alone; the icon has a pressed look but goes back to its plain
    // frame here.
    EXPECT_TRUE(slider->getIcon()->isFrameDisplayed(cache->spriteFrameByName("IconMusic")));
    slider->setOpacity(100);
    EXPECT_EQ(100, slider->getOpacity());
    EXPECT_EQ(100, slider->getFill()->getSprite()->getOpacity());
}

} // namespace
} // namespace ashvale
