#pragma once

#include <cstdint>

namespace qvutil {

// The numbers the game sees for controller buttons and axes; each is also the index of the
// device's state for it.
namespace InputTypes {

enum KeyCodes : int32_t {
    KEY_NONE = 0,
    KEY_DPAD_UP = 1,
    KEY_DPAD_DOWN = 2,
    KEY_DPAD_LEFT = 3,
    KEY_DPAD_RIGHT = 4,
    KEY_BUTTON_Y = 5,
    KEY_BUTTON_A = 6,
    KEY_BUTTON_X = 7,
    KEY_BUTTON_B = 8,
    KEY_SHOULDER_LEFT = 9,
    KEY_SHOULDER_RIGHT = 10,
    KEY_THUMB_LEFT = 11,
    KEY_THUMB_RIGHT = 12,
};
// Codes 13 to 15 are further buttons without a name.
constexpr int32_t kKeyCodeLast = 15;

enum Axes : int32_t {
    AXIS_NONE = 0,
    AXIS_LEFT_X = 1,
    AXIS_LEFT_Y = 2,
    AXIS_RIGHT_X = 3,
    AXIS_RIGHT_Y = 4,
    AXIS_LEFT_TRIGGER = 5,
    AXIS_RIGHT_TRIGGER = 6,
};
constexpr int32_t kAxisLast = 6;

enum Layouts : int32_t {
    LAYOUT_GENERIC = 0,
    LAYOUT_XBOX = 1,
    LAYOUT_PLAYSTATION = 2,
    LAYOUT_OUYA = 3,
    LAYOUT_APPLE = 4,
    LAYOUT_SAMSUNG_EI_GP20 = 5,
};

constexpr const char* BACKEND_KEY_ENABLE_DEBUG_LOGS = "inputmanager.debug.logs";
constexpr const char* BACKEND_KEY_REMOTE_KEYMAP = "inputmanager.remote.keymap.url";

inline bool isValidKeyCode(int32_t key)
{
    return key >= 1 && key <= kKeyCodeLast;
}

inline bool isValidAxis(int32_t axis)
{
    return axis >= 1 && axis <= kAxisLast;
}

}  // namespace InputTypes

// The pair of keys an axis works as: pressed towards the negative or the positive end.
struct AxisToButtonMap {
    InputTypes::KeyCodes negativeKey = InputTypes::KEY_NONE;
    InputTypes::KeyCodes positiveKey = InputTypes::KEY_NONE;
};

}  // namespace qvutil
