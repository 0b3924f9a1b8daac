/*
 * Feeds one controller's input to the game in two ways: handlers installed on the controller turn
 * changed elements into key or axis changes, and polls read the controller's present state
 * directly. Changes run from the handler through buttonChanged or stickChanged, or straight from
 * it for triggers, to fireButtonChange and fireAxisChange, which hand them to the inherited
 * device. The last pad and stick values are kept to tell which part of a combined element moved.
 */
#include "framework/services/input/platform/InputDevicePlatform.h"

#include "framework/services/input/InputConnector.h"

namespace qvinternal {

using kite::KTGameController;
using kite::KTGameControllerAxis;
using kite::KTGameControllerButton;
using kite::KTGameControllerElement;
using qvutil::InputTypes::Axes;
using qvutil::InputTypes::KeyCodes;
namespace InputTypes = qvutil::InputTypes;

InputDevicePlatform::InputDevicePlatform(KTGameController* controller, const std::string& moduleIdentifier,
                                         const std::string& deviceIdentifier, const std::string& deviceName,
                                         qvutil::KeyMap* keyMap)
    : InputDevice(moduleIdentifier, deviceIdentifier, deviceName, "none", "none", keyMap),
      controller(controller),
      connector(InputConnector::getModule(moduleIdentifier))
{
    controller->retain();
    // Without a connector no handlers are set, as the pause handler calls it; the device then only
    // answers polls.
    if (connector != nullptr) {
        installHandlers();
    }
}

InputDevicePlatform::~InputDevicePlatform()
{
    // The handlers hold a plain pointer to this object, and the controller can outlive it when
    // others hold references, so they are removed before this reference is released.
    controller->setValueChangedHandler(nullptr);
    controller->setPausedHandler(nullptr);
    controller->release();
}

void InputDevicePlatform::installHandlers()
{
    controller->setPausedHandler([this](KTGameController*) { connector->fireOnPauseButtonPressed(getIdentifier()); });
    if (controller->hasExtendedProfile()) {
        controller->setValueChangedHandler([this](KTGameController* pad, KTGameControllerElement element) {
            // Buttons and the pad are tried first; only triggers and sticks are left for the
            // switch.
            if (buttonChanged(element)) {
                return;
            }
            switch (element) {
            case KTGameControllerElement::LeftTrigger:
                lastTriggers[0] = pad->getValue(KTGameControllerAxis::LeftTrigger);
                fireAxisChange(InputTypes::AXIS_LEFT_TRIGGER, lastTriggers[0]);
                break;
            case KTGameControllerElement::RightTrigger:
                lastTriggers[1] = pad->getValue(KTGameControllerAxis::RightTrigger);
                fireAxisChange(InputTypes::AXIS_RIGHT_TRIGGER, lastTriggers[1]);
                break;
            case KTGameControllerElement::LeftThumbstick:
                stickChanged(true);
                break;
            case KTGameControllerElement::RightThumbstick:
                stickChanged(false);
                break;
            default:
                break;
            }
        });
    } else if (controller->hasBasicProfile()) {
        // Only buttons and the pad are reported for a basic profile; getAxisValue likewise answers
        // 0 for it.
        controller->setValueChangedHandler(
            [this](KTGameController*, KTGameControllerElement element) { buttonChanged(element); });
    }
}

bool InputDevicePlatform::buttonChanged(KTGameControllerElement element)
{
    // The handler learns only which element changed, so each row also names the button to ask for
    // its state and the key to report.
    static const struct {
        KTGameControllerElement element;
        KTGameControllerButton button;
        KeyCodes key;
    } kButtons[] = {
        {KTGameControllerElement::ButtonY, KTGameControllerButton::Y, InputTypes::KEY_BUTTON_Y},
        {KTGameControllerElement::ButtonA, KTGameControllerButton::A, InputTypes::KEY_BUTTON_A},
        {KTGameControllerElement::ButtonX, KTGameControllerButton::X, InputTypes::KEY_BUTTON_X},
        {KTGameControllerElement::ButtonB, KTGameControllerButton::B, InputTypes::KEY_BUTTON_B},
        {KTGameControllerElement::LeftShoulder, KTGameControllerButton::LeftShoulder, InputTypes::KEY_SHOULDER_LEFT},
        {KTGameControllerElement::RightShoulder, KTGameControllerButton::RightShoulder,
         InputTypes::KEY_SHOULDER_RIGHT},
    };
    for (const auto& entry : kButtons) {
        if (entry.element == element) {
            fireButtonChange(entry.key, controller->isPressed(entry.button));
            return true;
        }
    }
    if (element != KTGameControllerElement::DPad) {
        return false;
    }
    // The pad reports as one element; only the directions that changed are told.
    static const KTGameControllerButton kDirections[] = {
        KTGameControllerButton::DPadUp,
        KTGameControllerButton::DPadDown,
        KTGameControllerButton::DPadLeft,
        KTGameControllerButton::DPadRight,
    };
    // kDirections follows the order of the key codes, so KEY_DPAD_UP + direction names the right
    // key: index 2 is DPadLeft, and 1 + 2 = 3 is KEY_DPAD_LEFT. Going from up to up-left therefore
    // tells only the press of left.
    for (int direction = 0; direction < 4; ++direction) {
        const bool pressed = controller->isPressed(kDirections[direction]);
        if (pressed != lastDpad[direction]) {
            lastDpad[direction] = pressed;
            fireButtonChange(static_cast<KeyCodes>(InputTypes::KEY_DPAD_UP + direction), pressed);
        }
    }
    // True even if no direction changed: the element was the pad, so the caller need not look
    // further.
    return true;
}

// The vertical value goes out negated: the device turns axes 2 and 4 round again, so the game
// reads up as positive.
void InputDevicePlatform::stickChanged(bool left)
{
    float* last = left ? &lastSticks[0] : &lastSticks[2];
    const float x = controller->getValue(left ? KTGameControllerAxis::LeftX : KTGameControllerAxis::RightX);
    const float y = controller->getValue(left ? KTGameControllerAxis::LeftY : KTGameControllerAxis::RightY);
    if (x != last[0]) {
        last[0] = x;
        fireAxisChange(left ? InputTypes::AXIS_LEFT_X : InputTypes::AXIS_RIGHT_X, x);
    }
    if (y != last[1]) {
        // Kept as read, before the negation, so that the next comparison is between like values. A
        // y of 1 goes out as -1 and reaches the game as 1.
        last[1] = y;
        fireAxisChange(left ? InputTypes::AXIS_LEFT_Y : InputTypes::AXIS_RIGHT_Y, -y);
    }
}

bool InputDevicePlatform::isButtonPressed(KeyCodes key)
{
    if (!controller->hasBasicProfile() && !controller->hasExtendedProfile()) {
        return false;
    }
    static const KTGameControllerButton kButtons[] = {
        KTGameControllerButton::DPadUp,       KTGameControllerButton::DPadDown, KTGameControllerButton::DPadLeft,
        KTGameControllerButton::DPadRight,    KTGameControllerButton::Y,        KTGameControllerButton::A,
        KTGameControllerButton::X,            KTGameControllerButton::B,        KTGameControllerButton::LeftShoulder,
        KTGameControllerButton::RightShoulder,
    };
    // Keeps the index below within the ten entries: KEY_DPAD_UP gives 0 and KEY_SHOULDER_RIGHT
    // gives 10 - 1 = 9. The thumb keys, 11 and 12, read as not pressed.
    if (key < InputTypes::KEY_DPAD_UP || key > InputTypes::KEY_SHOULDER_RIGHT) {
        return false;
    }
    return controller->isPressed(kButtons[key - InputTypes::KEY_DPAD_UP]);
}

float InputDevicePlatform::getAxisValue(Axes axis)
{
    if (!controller->hasExtendedProfile() || !InputTypes::isValidAxis(axis)) {
        return 0.0f;
    }
    static const KTGameControllerAxis kAxes[] = {
        KTGameControllerAxis::LeftX,       KTGameControllerAxis::LeftY,        KTGameControllerAxis::RightX,
        KTGameControllerAxis::RightY,      KTGameControllerAxis::LeftTrigger, KTGameControllerAxis::RightTrigger,
    };
    // Polled values aren't negated, since they don't pass through the device's own turning of axes
    // 2 and 4. The table follows the axis numbers: AXIS_LEFT_TRIGGER gives 5 - 1 = 4, the fifth
    // entry.
    return controller->getValue(kAxes[axis - InputTypes::AXIS_LEFT_X]);
}

void InputDevicePlatform::fireButtonChange(KeyCodes key, bool pressed)
{
    doButtonChange(key, pressed);
}

void InputDevicePlatform::fireAxisChange(Axes axis, float value)
{
    doAxisChange(axis, value);
}

}  // namespace qvinternal
