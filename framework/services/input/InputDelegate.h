#pragma once

#include "framework/services/input/InputTypes.h"

#include <string>

namespace qvutil {

class InputDevice;

// Hears the game controllers of the input service, on the GL thread, once per frame in the order
// the happenings were queued. The device is valid for the call.
class InputDelegate {
public:
    virtual ~InputDelegate() {}

    virtual void onDeviceConnected(const std::string& moduleIdentifier, InputDevice* device) = 0;
    virtual void onDeviceDisconnected(const std::string& moduleIdentifier, InputDevice* device) = 0;
    virtual void onPausePressed(const std::string& moduleIdentifier, InputDevice* device) = 0;
    virtual void onGamepadButtonPressed(const std::string& moduleIdentifier, InputDevice* device,
                                        InputTypes::KeyCodes key) = 0;
    virtual void onGamepadButtonReleased(const std::string& moduleIdentifier, InputDevice* device,
                                         InputTypes::KeyCodes key) = 0;
    virtual void onGamepadAxisChanged(const std::string& moduleIdentifier, InputDevice* device, InputTypes::Axes axis,
                                      float value, float previousValue) = 0;
};

}  // namespace qvutil
