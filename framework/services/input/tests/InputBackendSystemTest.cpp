/*
 * Checks the system backend end to end: a virtual gamepad's events pass through the engine, the
 * backend and the input manager to a recording delegate. A test attaches a pad before or after
 * startInput, changes its state, then compares what heard() returns with the expected events, and
 * in places also polls the manager. heard() empties the record first, so a comparison covers only
 * what came since; several tests call it once just to discard the connect event.
 */
#include "framework/services/input/platform/InputBackendSystem.h"

#include "engine/platform/testing/KTVirtualGamepad.h"
#include "engine/render/testing/KTGLTestFixture.h"
#include "framework/core/Framework.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/input/InputDevice.h"
#include "framework/services/input/InputManager.h"
#include "framework/services/input/KeyMap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qvplatform {
namespace {

using kite::testing::KTVirtualGamepad;
using qvutil::InputDevice;
namespace InputTypes = qvutil::InputTypes;

// One delegate call in a form that can be compared and printed; code is a key code or axis number,
// and calls without one use 0.
struct Heard {
    std::string what;
    std::string device;
    int code;
    float value;

    bool operator==(const Heard& other) const
    {
        // Floats are compared exactly, which suits values such as 0 and 1; the half-pulled trigger
        // is checked with a tolerance instead.
        return what == other.what && device == other.device && code == other.code && value == other.value;
    }
};

std::ostream& operator<<(std::ostream& out, const Heard& heard)
{
    return out << heard.what << " " << heard.device << " " << heard.code << " " << heard.value;
}

class Recorder : public qvutil::InputDelegate {
public:
    void onDeviceConnected(const std::string&, InputDevice* device) override { add("connect", device, 0, 0); }
    void onDeviceDisconnected(const std::string&, InputDevice* device) override
    {
        add("disconnect", device, 0, 0);
        // Asked during the callback, because the device is expected to be found until its
        // disconnect event has been told and to be gone after it.
        stillListed = qvutil::InputManager::sharedInstance()->getDeviceForIdentifier(device->getIdentifier(), "") ==
                      device;
    }
    void onPausePressed(const std::string&, InputDevice* device) override { add("pause", device, 0, 0); }
    void onGamepadButtonPressed(const std::string&, InputDevice* device, InputTypes::KeyCodes key) override
    {
        add("press", device, key, 0);
    }
    void onGamepadButtonReleased(const std::string&, InputDevice* device, InputTypes::KeyCodes key) override
    {
        add("release", device, key, 0);
    }
    void onGamepadAxisChanged(const std::string&, InputDevice* device, InputTypes::Axes axis, float value,
                              float) override
    {
        add("axis", device, axis, value);
    }

    void add(const char* what, InputDevice* device, int code, float value)
    {
        heard.push_back(Heard{what, device->getIdentifier(), code, value});
    }

    std::vector<Heard> heard;
    bool stillListed = false;
};

class InputBackendSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvutil::Framework::startup();
        // The virtual pads' events are pumped through this view, so the tests can't work without
        // it.
        ASSERT_NE(nullptr, kite::testing::GLTestEnvironment::view());
    }

    void TearDown() override
    {
        // Skipped when a test failed before startInput. The manager was given a pointer to
        // recorder, so it is purged before the fixture goes, and the extra frame lets main-queue
        // work left by the purge run before the next test.
        if (started) {
            qvutil::InputManager::purgeInstance();
            frame();
        }
    }

    // The input service as the game starts it; the backend's set-up runs in the main-queue task.
    void startInput()
    {
        qvutil::InputManager* manager = qvutil::InputManager::sharedInstance();
        manager->init();
        // Added before the queue runs, so that the recorder hears the connect event of a pad that
        // was there already.
        manager->addDelegate(&recorder, "");
        started = true;
        qvplatform::MainQueue::run();
    }

    static void frame()
    {
        kite::testing::GLTestEnvironment::view()->processEvents();
        qvutil::Framework::processFrameworkUpdates();
        qvplatform::MainQueue::run();
    }

    // What the delegates hear over two frames: events pumped in one are dispatched in the next.
    std::vector<Heard> heard()
    {
        recorder.heard.clear();
        frame();
        frame();
        return recorder.heard;
    }

    static std::string identifier(const KTVirtualGamepad& pad) { return std::to_string(pad.instanceId()); }

    Recorder recorder;
    bool started = false;
};

// The pad is attached before the start, so it comes through setup's loop over present controllers;
// the second, empty heard() shows that it isn't reported again.
TEST_F(InputBackendSystemTest, APadPresentAtStartIsReportedOnceAsAnExtendedGamepadOfThePlatformMap)
{
    KTVirtualGamepad pad;
    ASSERT_TRUE(pad.isAttached());
    startInput();
    const std::string id = identifier(pad);
    EXPECT_EQ((std::vector<Heard>{{"connect", id, 0, 0}}), heard());
    EXPECT_TRUE(heard().empty());

    InputDevice* device = qvutil::InputManager::sharedInstance()->getDeviceForIdentifier(id, "");
    ASSERT_NE(nullptr, device);
    // The part before the suffix depends on the name SDL knows, so only the end is compared, and
    // something must precede it.
    const std::string suffix = " Extended Gamepad";
    ASSERT_GT(device->getDeviceName().size(), suffix.size());
    EXPECT_EQ(suffix, device->getDeviceName().substr(device->getDeviceName().size() - suffix.size()));
    EXPECT_EQ("none", device->getVendorId());
    EXPECT_EQ("none", device->getProductId());
    // Asked through a plain InputDevice, so the answer comes from the key map, not from the method
    // of the same name in InputDevicePlatform.
    EXPECT_EQ(InputTypes::LAYOUT_APPLE, device->getLayout());
    EXPECT_FALSE(device->hasDefaultKeymap());
    EXPECT_EQ("Apple Keymap", device->getKeyMap()->getName());
}

// Starting without a pad makes it arrive through the observer instead of the setup loop.
TEST_F(InputBackendSystemTest, APluggedPadComesAndGoesUnderOneIdentifierAndLeavesAfterItsEvent)
{
    startInput();
    KTVirtualGamepad pad;
    ASSERT_TRUE(pad.isAttached());
    const std::string id = identifier(pad);
    EXPECT_EQ((std::vector<Heard>{{"connect", id, 0, 0}}), heard());
    // An "<internal>" device is expected in the list ahead of the pad.
    EXPECT_EQ((std::vector<std::string>{"<internal>", id}),
              qvutil::InputManager::sharedInstance()->getConnectedDevices(""));

    pad.unplug();
    EXPECT_EQ((std::vector<Heard>{{"disconnect", id, 0, 0}}), heard());
    EXPECT_TRUE(recorder.stillListed);
    EXPECT_EQ(nullptr, qvutil::InputManager::sharedInstance()->getDeviceForIdentifier(id, ""));
}

// Buttons are checked both as events and as polled state. The key codes run Y, A, X, B, so SDL's
// A, B, X and Y are expected as 6, 8, 7 and 5.
TEST_F(InputBackendSystemTest, ButtonsReachTheDelegatesWithTheirKeyCodesAndStartPauses)
{
    KTVirtualGamepad pad;
    startInput();
    const std::string id = identifier(pad);
    heard();
    const struct {
        SDL_GameControllerButton button;
        int key;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, 6},
        {SDL_CONTROLLER_BUTTON_B, 8},
        {SDL_CONTROLLER_BUTTON_X, 7},
        {SDL_CONTROLLER_BUTTON_Y, 5},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 9},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 10},
    };
    for (const auto& entry : cases) {
        pad.setButton(entry.button, true);
        EXPECT_EQ((std::vector<Heard>{{"press", id, entry.key, 0}}), heard()) << entry.key;
        EXPECT_TRUE(qvutil::InputManager::sharedInstance()->isButtonPressed(id, InputTypes::KeyCodes(entry.key), ""));
        pad.setButton(entry.button, false);
        EXPECT_EQ((std::vector<Heard>{{"release", id, entry.key, 0}}), heard()) << entry.key;
        EXPECT_FALSE(qvutil::InputManager::sharedInstance()->isButtonPressed(id, InputTypes::KeyCodes(entry.key), ""));
    }
    // Start is told as a pause and not as a key: pressing it gives one event and letting go gives
    // none.
    pad.setButton(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ((std::vector<Heard>{{"pause", id, 0, 0}}), heard());
    pad.setButton(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_TRUE(heard().empty());
}

// Up stays held while left and right change, yet its press is told once, because the device
// compares the pad with its last known directions.
TEST_F(InputBackendSystemTest, EachPadDirectionIsPressedAndReleasedOnceHoweverManyChangesArrive)
{
    KTVirtualGamepad pad;
    startInput();
    const std::string id = identifier(pad);
    heard();
    // Every change of a direction reports the whole pad again.
    std::vector<Heard> all;
    for (const auto& [button, pressed] : std::vector<std::pair<SDL_GameControllerButton, bool>>{
             {SDL_CONTROLLER_BUTTON_DPAD_UP, true},
             {SDL_CONTROLLER_BUTTON_DPAD_LEFT, true},
             {SDL_CONTROLLER_BUTTON_DPAD_LEFT, false},
             {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true}}) {
        pad.setButton(button, pressed);
        for (const Heard& entry : heard()) {
            all.push_back(entry);
        }
    }
    const std::vector<Heard> expected{
        {"press", id, 1, 0}, {"press", id, 3, 0}, {"release", id, 3, 0}, {"press", id, 4, 0}};
    EXPECT_EQ(expected, all);
    EXPECT_TRUE(qvutil::InputManager::sharedInstance()->isButtonPressed(id, InputTypes::KEY_DPAD_UP, ""));
    EXPECT_TRUE(qvutil::InputManager::sharedInstance()->isButtonPressed(id, InputTypes::KEY_DPAD_RIGHT, ""));
    pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    // Both are let go before the frames run; up, key 1, comes out ahead of right, key 4.
    EXPECT_EQ((std::vector<Heard>{{"release", id, 1, 0}, {"release", id, 4, 0}}), heard());
}

// SDL reports up as negative while the game reads it as positive, so -32768 on the left vertical
// axis is expected as 1 and 32767 on the right one as -1.
TEST_F(InputBackendSystemTest, SticksReadUpAsPositiveAndMoveOneAxisAtATime)
{
    KTVirtualGamepad pad;
    startInput();
    const std::string id = identifier(pad);
    heard();
    qvutil::InputManager* manager = qvutil::InputManager::sharedInstance();

    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ((std::vector<Heard>{{"axis", id, 1, 1.0f}}), heard());
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    EXPECT_EQ((std::vector<Heard>{{"axis", id, 2, 1.0f}}), heard());
    EXPECT_EQ(1.0f, manager->getAxisState(id, InputTypes::AXIS_LEFT_Y, ""));
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, -32767);
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);
    EXPECT_EQ((std::vector<Heard>{{"axis", id, 3, -1.0f}, {"axis", id, 4, -1.0f}}), heard());
    EXPECT_EQ(-1.0f, manager->getAxisState(id, InputTypes::AXIS_RIGHT_Y, ""));
    EXPECT_EQ(-1.0f, manager->getAxisState(id, InputTypes::AXIS_RIGHT_X, ""));
    // Moving the later axes must leave the earlier ones at their stored values.
    EXPECT_EQ(1.0f, manager->getAxisState(id, InputTypes::AXIS_LEFT_X, ""));
}

// The platform key map's raw-trigger flag keeps the values as they are, so a released trigger
// reads 0 and a full pull 1.
TEST_F(InputBackendSystemTest, TriggersReadFromZeroToOne)
{
    KTVirtualGamepad pad;
    startInput();
    const std::string id = identifier(pad);
    heard();
    qvutil::InputManager* manager = qvutil::InputManager::sharedInstance();

    pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    EXPECT_EQ((std::vector<Heard>{{"axis", id, 5, 1.0f}}), heard());
    EXPECT_EQ(1.0f, manager->getAxisState(id, InputTypes::AXIS_LEFT_TRIGGER, ""));
    // 16384 / 32767 is about 0.50002, hence the tolerance below.
    pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384);
    const std::vector<Heard> half = heard();
    ASSERT_EQ(1u, half.size());
    EXPECT_EQ(6, half[0].code);
    EXPECT_NEAR(0.5f, half[0].value, 0.001f);
    EXPECT_NEAR(0.5f, manager->getAxisState(id, InputTypes::AXIS_RIGHT_TRIGGER, ""), 0.001f);
    pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    EXPECT_EQ((std::vector<Heard>{{"axis", id, 5, 0.0f}}), heard());
}

}  // namespace
}  // namespace qvplatform
