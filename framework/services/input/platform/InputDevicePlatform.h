#pragma once

#include "engine/platform/KTGameController.h"
#include "framework/services/input/InputDevice.h"

namespace qvinternal {

class InputConnector;

// A game controller reported by the system backend. It turns the controller's value changes into
// key and axis changes itself and answers polls by reading the controller.
class InputDevicePlatform : public qvutil::InputDevice {
public:
    InputDevicePlatform(kite::KTGameController* controller, const std::string& moduleIdentifier,
                        const std::string& deviceIdentifier, const std::string& deviceName, qvutil::KeyMap* keyMap);
    ~InputDevicePlatform() override;

    bool isButtonPressed(qvutil::InputTypes::KeyCodes key) override;
    float getAxisValue(qvutil::InputTypes::Axes axis) override;

    // Not virtual: held as a plain input device, the key map answers.
    qvutil::InputTypes::Layouts getLayout() const { return qvutil::InputTypes::LAYOUT_APPLE; }
    bool hasDefaultKeymap() const { return false; }

    void fireButtonChange(qvutil::InputTypes::KeyCodes key, bool pressed);
    void fireAxisChange(qvutil::InputTypes::Axes axis, float value);

private:
    void installHandlers();
    // Face buttons, shoulders and the pad; false for any other element.
    bool buttonChanged(kite::KTGameControllerElement element);
    void stickChanged(bool left);

    kite::KTGameController* controller;
    InputConnector* connector;
    // Up, down, left, right.
    bool lastDpad[4] = {false, false, false, false};
    // Left, right.
    float lastTriggers[2] = {0.0f, 0.0f};
    // Left horizontal, left vertical, right horizontal, right vertical.
    float lastSticks[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace qvinternal
