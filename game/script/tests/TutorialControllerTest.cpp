/*
 * Drives a tutorial controller through fixed time steps and checks what it shows. Each test builds
 * a controller and reads opacity, scale, children or parent between frames. The tests cover the
 * delayed fade and growth, a second show on the same controller, creation with a picture frame
 * missing, and removal after a fade. Timing is counted in simulated seconds, so the number of
 * frames run before each check matters.
 */
#include "game/script/TutorialController.h"

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTNode.h"
#include "game/script/tests/HintTestFrames.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

class TutorialControllerTest : public test::UiSceneTest {
protected:
    TutorialController* shown(qvutil::InputTypes::KeyCodes code, float delay)
    {
        TutorialController* controller = TutorialController::create();
        EXPECT_NE(controller, nullptr);
        scene->addChild(controller);
        controller->showWithButton(code, delay);
        return controller;
    }

    // Runs the frames of `seconds` in steps of a twentieth.
    void run(double seconds)
    {
        // The small margin absorbs rounding: 0.05 has no exact binary form, and a sum landing just
        // below the target would otherwise run one frame too many. run(0.9) gives 18 frames.
        for (double t = 0.0; t < seconds - 1e-6; t += 0.05) {
            frame(0.05);
        }
    }

    // Lists the magnifier's children in child order, which the tests rely on as button positions.
    // A child that is no sprite stays in the list as null, so later indexes don't shift.
    static std::vector<kite::KTSprite*> buttons(TutorialController* controller)
    {
        std::vector<kite::KTSprite*> result;
        kite::KTArray* children = controller->getMagnifier()->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            result.push_back(dynamic_cast<kite::KTSprite*>(children->objectAtIndex(i)));
        }
        return result;
    }

    test::HintTestFrames frames;
};

TEST_F(TutorialControllerTest, ThePictureWaitsForItsDelayThenFadesInAndTheMagnifierGrowsAfterIt)
{
    TutorialController* controller = shown(qvutil::InputTypes::KEY_BUTTON_A, 1.0f);
    kite::KTSprite* magnifier = controller->getMagnifier();
    // A frame of zero length adds nothing to the clock, so the times below count from here: 0.9,
    // then 1.15, then 1.35 seconds.
    frame(0.0);
    run(0.9);
    EXPECT_EQ(controller->getOpacity(), 0);
    EXPECT_FLOAT_EQ(magnifier->getScale(), 0.0f);
    run(0.25);
    // 1.15 s: the picture is in, the magnifier half way.
    EXPECT_EQ(controller->getOpacity(), 255);
    EXPECT_GT(magnifier->getScale(), 0.0f);
    EXPECT_LT(magnifier->getScale(), 1.0f);
    run(0.2);
    EXPECT_FLOAT_EQ(magnifier->getScale(), 1.0f);
    EXPECT_EQ(magnifier->getOpacity(), 255);

    // A, the bottom button, pulses once a second between its size and a tenth more.
    kite::KTSprite* highlight = controller->getHighlight();
    ASSERT_NE(highlight, nullptr);
    // Index 1 is the bottom button; the order is fixed by how the controller adds its children.
    EXPECT_EQ(buttons(controller)[1], highlight);
    float largest = 0.0f;
    float smallest = 2.0f;
    // Twenty frames of 0.05 make one second, a full pulse, so both extremes are met wherever in
    // the pulse the loop starts.
    for (int i = 0; i < 20; ++i) {
        frame(0.05);
        largest = std::max(largest, highlight->getScale());
        smallest = std::min(smallest, highlight->getScale());
    }
    EXPECT_NEAR(largest, 1.1f, 0.01f);
    EXPECT_NEAR(smallest, 1.0f, 0.01f);
}

TEST_F(TutorialControllerTest, ShowingAgainReplacesTheFourButtons)
{
    TutorialController* controller = shown(qvutil::InputTypes::KEY_BUTTON_A, 0.0f);
    controller->showWithButton(qvutil::InputTypes::KEY_BUTTON_Y, 0.0f);
    const std::vector<kite::KTSprite*> now = buttons(controller);
    // Four, not eight: the buttons of the first show must be gone. This has to stop the test on
    // failure, since the indexes below depend on it.
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(now[0], controller->getHighlight());
    const kite::KTSize size = controller->getMagnifier()->getContentSize();
    EXPECT_FLOAT_EQ(now[0]->getPositionY(), size.height * 0.72f);
    EXPECT_FLOAT_EQ(now[3]->getPositionX(), size.width * 0.72f);
}

TEST_F(TutorialControllerTest, AMissingFrameOfThePictureGivesNoController)
{
    for (const char* part : test::HintTestFrames::kPartFrames) {
        // Made anew on each pass, so that only the current part is missing and not those removed
        // before it.
        test::HintTestFrames complete;
        test::HintTestFrames::remove(part);
        EXPECT_EQ(TutorialController::create(), nullptr) << part;
    }
    test::HintTestFrames complete;
    test::HintTestFrames::remove("ControllerTutorial2");
    EXPECT_EQ(TutorialController::create(), nullptr);
    // With the frames back, creation succeeds again, which ties the failure above to the removed
    // frame.
    test::HintTestFrames again;
    EXPECT_NE(TutorialController::create(), nullptr);
}

TEST_F(TutorialControllerTest, HidingFadesOutAndLeavesTheParent)
{
    TutorialController* controller = shown(qvutil::InputTypes::KEY_BUTTON_B, 0.0f);
    // The parent's reference goes with the removal; this one keeps the controller alive for the
    // checks after it.
    controller->retain();
    run(0.5);
    controller->hideAndRemoveFromParent();
    frame(0.0);
    frame(0.05);
    // One step into the fade it is already paler but still attached; the parent is left only by
    // 0.25 seconds.
    EXPECT_EQ(controller->getParent(), scene);
    EXPECT_LT(controller->getOpacity(), 255);
    run(0.2);
    EXPECT_EQ(controller->getParent(), nullptr);
    // A controller without a parent ignores a second removal.
    controller->removeFromParent();
    controller->release();
}

} // namespace
} // namespace ashvale
