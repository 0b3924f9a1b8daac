#pragma once

#include <cstdint>
#include <string>

namespace qvinternal {

// One queued controller happening, handed to the input delegates in the next frame.
struct InputEvent {
    enum Type : int32_t {
        DEVICE_CONNECTED = 0,
        DEVICE_DISCONNECTED = 1,
        BUTTON_CHANGED = 2,
        AXIS_CHANGED = 3,
        PAUSE_PRESSED = 4,
    };

    int32_t type = DEVICE_CONNECTED;
    std::string moduleIdentifier;
    std::string deviceIdentifier;
    // The key code of a button event, the axis of an axis event, else 0.
    int32_t code = 0;
    // A button event's state, or an axis event's value.
    union {
        bool pressed;
        float value;
    };
    float previousValue = 0.0f;

    InputEvent() : value(0.0f) {}
    InputEvent(Type type, const std::string& moduleIdentifier, const std::string& deviceIdentifier)
        : type(type), moduleIdentifier(moduleIdentifier), deviceIdentifier(deviceIdentifier), value(0.0f)
    {
    }
};

}  // namespace qvinternal
