/*
 * Turns the raw button and axis codes of one controller into game key and axis states through its
 * key map. Raw input enters at pressButton or axisChanged, where the map decides whether it acts
 * as a key or as an axis, whichever way it was reported. doAxisChange then brings the value to the
 * game's range and sign, and the state is swapped in atomically. Only a real change is queued with
 * the input manager, so delegates hear it later while polls see it at once.
 */
#include "framework/services/input/InputDevice.h"

#include "framework/services/input/InputManager.h"
#include "framework/services/input/KeyMap.h"

namespace qvutil {

namespace {
const float kAxisButtonThreshold = 0.75f;
}  // namespace

// The key map may be null: the device then reports the generic layout and ignores raw input.
// Otherwise it holds one reference, released by the destructor or when refreshKeymap swaps the
// map.
InputDevice::InputDevice(const std::string& moduleIdentifier, const std::string& identifier,
                         const std::string& deviceName, const std::string& vendorId, const std::string& productId,
                         KeyMap* keyMap)
    : moduleIdentifier(moduleIdentifier),
      deviceName(deviceName),
      identifier(identifier),
      vendorId(vendorId),
      productId(productId),
      keyMap(keyMap)
{
    for (auto& state : pressedStates) {
        state = false;
    }
    for (auto& value : axisValues) {
        value = 0.0f;
    }
    if (keyMap != nullptr) {
        keyMap->retain();
    }
}

InputDevice::~InputDevice()
{
    if (keyMap != nullptr) {
        keyMap->release();
    }
}

InputTypes::Layouts InputDevice::getLayout() const
{
    return keyMap != nullptr ? keyMap->getLayout() : InputTypes::LAYOUT_GENERIC;
}

bool InputDevice::hasDefaultKeymap() const
{
    return keyMap != nullptr && keyMap->isGeneric();
}

bool InputDevice::isButtonPressed(InputTypes::KeyCodes key)
{
    return InputTypes::isValidKeyCode(key) && pressedStates[key].load();
}

float InputDevice::getAxisValue(InputTypes::Axes axis)
{
    return InputTypes::isValidAxis(axis) ? axisValues[axis].load() : 0.0f;
}

void InputDevice::pressButton(int32_t rawCode, bool pressed)
{
    if (keyMap == nullptr) {
        return;
    }
    // A key mapping wins; the axis lookup runs only for a code that maps to no key.
    if (InputTypes::KeyCodes key = keyMap->getKeyCode(rawCode)) {
        doButtonChange(key, pressed);
    } else if (InputTypes::Axes axis = keyMap->getAxisFromButton(rawCode)) {
        // Released is -1 because triggers are rescaled from -1..1 unless the map has
        // FLAG_RAW_TRIGGERS: -1 becomes 0, at rest, and 1 stays 1.
        doAxisChange(axis, pressed ? 1.0f : -1.0f);
    }
}

void InputDevice::axisChanged(int32_t rawAxis, float value)
{
    if (keyMap == nullptr) {
        return;
    }
    if (InputTypes::Axes axis = keyMap->getAxis(rawAxis)) {
        doAxisChange(axis, value);
        return;
    }
    const AxisToButtonMap keys = keyMap->getKeyCodeFromAxis(rawAxis);
    // Both directions must be mapped, or the axis moves no key at all.
    if (keys.negativeKey == InputTypes::KEY_NONE || keys.positiveKey == InputTypes::KEY_NONE) {
        return;
    }
    // The negative key lets go before the positive one is pressed, so a swing from end to end is
    // heard as a release and then a press.
    if (value <= -kAxisButtonThreshold) {
        doButtonChange(keys.negativeKey, true);
        doButtonChange(keys.positiveKey, false);
    } else {
        // Anything short of the threshold, such as 0.5 or -0.5, releases both keys; 0.8 presses
        // the positive one.
        doButtonChange(keys.negativeKey, false);
        doButtonChange(keys.positiveKey, value >= kAxisButtonThreshold);
    }
}

void InputDevice::doButtonChange(InputTypes::KeyCodes key, bool pressed)
{
    if (!InputTypes::isValidKeyCode(key)) {
        return;
    }
    // The exchange returns the old state, so a controller that repeats the same state queues
    // nothing.
    if (pressedStates[key].exchange(pressed) != pressed) {
        InputManager::sharedInstance()->fireOnButtonChanged(moduleIdentifier, identifier, key, pressed);
    }
}

void InputDevice::doAxisChange(InputTypes::Axes axis, float value)
{
    if (!InputTypes::isValidAxis(axis)) {
        return;
    }
    const bool trigger = axis == InputTypes::AXIS_LEFT_TRIGGER || axis == InputTypes::AXIS_RIGHT_TRIGGER;
    if (trigger && (keyMap == nullptr || !keyMap->hasFlag(KeyMap::FLAG_RAW_TRIGGERS))) {
        // Moves -1..1 to 0..1: raw -1 gives 0, raw 0 gives 0.5, raw 1 gives 1.
        value = (value + 1.0f) * 0.5f;
    }
    // Up is positive for the game, down for the raw sticks.
    if (axis == InputTypes::AXIS_LEFT_Y || axis == InputTypes::AXIS_RIGHT_Y) {
        value = -value;
    }
    storeAxis(axis, value);
}

void InputDevice::storeAxis(InputTypes::Axes axis, float value)
{
    const float previous = axisValues[axis].exchange(value);
    // A centred stick negated to -0 still equals 0, so it reports no change.
    if (previous != value) {
        InputManager::sharedInstance()->fireOnAxisChanged(moduleIdentifier, identifier, axis, value, previous);
    }
}

void InputDevice::resetDevice()
{
    // Rest is 0 for every axis; a trigger normalised from raw 0 would stand half pressed.
    for (int32_t axis = 1; axis <= InputTypes::kAxisLast; ++axis) {
        storeAxis(static_cast<InputTypes::Axes>(axis), 0.0f);
    }
    for (int32_t key = 1; key <= InputTypes::kKeyCodeLast; ++key) {
        doButtonChange(static_cast<InputTypes::KeyCodes>(key), false);
    }
}

void InputDevice::refreshKeymap(KeyMap* map)
{
    // Key and axis states survive a change of map; only later raw input is translated differently.
    if (map == keyMap) {
        return;
    }
    if (map != nullptr) {
        map->retain();
    }
    if (keyMap != nullptr) {
        keyMap->release();
    }
    keyMap = map;
}

}  // namespace qvutil
