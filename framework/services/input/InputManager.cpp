/*
 * Collects controller events from any thread and hands them to the input delegates once per frame.
 * The fire methods append to the filling list under queueLock; updateInstance lets the connectors
 * update, swaps the two lists and dispatches the drained one without holding the lock. Events
 * carry identifiers, not pointers, so dispatch looks up the connector and device afresh and drops
 * an event when either is not found. The polling methods bypass the queue and ask the connector or
 * device directly, so they can show a state before its event has been delivered.
 */
#include "framework/services/input/InputManager.h"

#include "framework/services/input/InputBackendDummy.h"
#include "framework/services/input/InputDevice.h"

#include <utility>

namespace qvutil {

using qvinternal::InputEvent;

InputManager::InputManager() : AbstractManager("InputManager")
{
    // Read at construction, so that the module declarations are in place before init makes the
    // connectors.
    qvinternal::readInputManagerConfiguration(this);
}

// A purged manager leaves no hook behind that would reach it.
InputManager::~InputManager()
{
    if (initialized) {
        Framework::setInputUpdateFunction(nullptr);
    }
}

qvinternal::InputConnector* InputManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::InputBackendDummy(moduleIdentifier);
}

bool InputManager::onNativeCallback(int /*callbackId*/, const std::string& /*moduleIdentifier*/,
                                    const std::vector<std::string>& /*arguments*/, unsigned long /*dataLength*/,
                                    char* /*data*/)
{
    return false;
}

void InputManager::init()
{
    if (initialized) {
        return;
    }
    // The hook goes in before the connectors exist; should it run early, updateInstance returns at
    // once because the manager is not yet initialized.
    Framework::setInputUpdateFunction(&InputManager::update);
    AbstractManager::init();
}

void InputManager::update()
{
    sharedInstance()->updateInstance();
}

void InputManager::updateInstance()
{
    if (!initialized) {
        return;
    }
    // Connectors go first, so whatever one queues during its own update is still dispatched in
    // this frame.
    for (auto& [identifier, connector] : modules) {
        connector->update();
    }
    {
        // The lock covers the swap alone. A delegate can therefore cause new events, for instance
        // by resetting a device, without deadlocking on queueLock; they land in the other list and
        // wait for the next frame.
        std::lock_guard<std::mutex> lock(queueLock);
        std::swap(drainingEvents, fillingEvents);
    }
    for (const InputEvent& event : *drainingEvents) {
        dispatch(event);
    }
    // Must be empty before the next swap makes it the filling list, or its events would be
    // dispatched again. Clearing keeps the capacity for reuse.
    drainingEvents->clear();
}

void InputManager::dispatch(const InputEvent& event)
{
    const bool blockable = event.type == InputEvent::BUTTON_CHANGED || event.type == InputEvent::AXIS_CHANGED ||
                           event.type == InputEvent::PAUSE_PRESSED;
    // A dropped event is not replayed when dispatching is turned on again, but the device has
    // already stored its state, so polling still shows it.
    if (blockable && !dispatchEvents) {
        return;
    }
    qvinternal::InputConnector* connector = getModule(event.moduleIdentifier, true);
    if (connector == nullptr) {
        return;
    }
    InputDevice* device = connector->getDeviceForIdentifier(event.deviceIdentifier);
    if (device == nullptr) {
        return;
    }
    // A delegate may end the device's life (a disconnect); it lasts for this event.
    device->retain();
    const std::string& module = event.moduleIdentifier;
    copyDelegates(module, eventDelegates);
    for (InputDelegate* delegate : eventDelegates) {
        // The filter is asked anew at each delegate's turn, so one that an earlier delegate sets
        // or clears already applies to the rest of this event.
        if (blockable && !letsThrough(delegate)) {
            continue;
        }
        switch (event.type) {
        case InputEvent::DEVICE_CONNECTED:
            delegate->onDeviceConnected(module, device);
            break;
        case InputEvent::DEVICE_DISCONNECTED:
            delegate->onDeviceDisconnected(module, device);
            break;
        case InputEvent::BUTTON_CHANGED:
            // pressed and value share storage in the event, so the type decides which of them may
            // be read.
            if (event.pressed) {
                delegate->onGamepadButtonPressed(module, device, static_cast<InputTypes::KeyCodes>(event.code));
            } else {
                delegate->onGamepadButtonReleased(module, device, static_cast<InputTypes::KeyCodes>(event.code));
            }
            break;
        case InputEvent::AXIS_CHANGED:
            delegate->onGamepadAxisChanged(module, device, static_cast<InputTypes::Axes>(event.code), event.value,
                                           event.previousValue);
            break;
        case InputEvent::PAUSE_PRESSED:
            delegate->onPausePressed(module, device);
            break;
        default:
            break;
        }
    }
    // Removal waits until the delegates have heard the disconnect, so they can still look the
    // device up by its identifier during the call.
    if (event.type == InputEvent::DEVICE_DISCONNECTED) {
        connector->removeDevice(event.deviceIdentifier);
    }
    // Comes last, as this may drop the final reference once the connector has removed the device.
    device->release();
}

// Like the other queries below, this answers with an empty result (no names, null, false or 0)
// when the module has no initialized connector.
std::vector<std::string> InputManager::getConnectedDevices(const std::string& moduleIdentifier)
{
    qvinternal::InputConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr ? connector->getConnectedDevices() : std::vector<std::string>();
}

InputDevice* InputManager::getDefaultDevice(const std::string& moduleIdentifier)
{
    qvinternal::InputConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr ? connector->getDefaultDevice() : nullptr;
}

std::vector<std::string> InputManager::getDeviceForPlayer(int32_t playerIndex, const std::string& moduleIdentifier)
{
    qvinternal::InputConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr ? connector->getDeviceForPlayer(playerIndex) : std::vector<std::string>();
}

InputDevice* InputManager::getDeviceForIdentifier(const std::string& deviceIdentifier,
                                                  const std::string& moduleIdentifier)
{
    qvinternal::InputConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr ? connector->getDeviceForIdentifier(deviceIdentifier) : nullptr;
}

bool InputManager::isButtonPressed(int32_t playerIndex, InputTypes::KeyCodes key, const std::string& moduleIdentifier)
{
    qvinternal::InputConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr && connector->isButtonPressed(playerIndex, key);
}

// Asks one device, whereas the overload with a player index leaves it to the connector to consult
// that player's devices.
bool InputManager::isButtonPressed(const std::string& deviceIdentifier, InputTypes::KeyCodes key,
                                   const std::string& moduleIdentifier)
{
    InputDevice* device = getDeviceForIdentifier(deviceIdentifier, moduleIdentifier);
    return device != nullptr && device->isButtonPressed(key);
}

float InputManager::getAxisState(int32_t playerIndex, InputTypes::Axes axis, const std::string& moduleIdentifier)
{
    qvinternal::InputConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr ? connector->getAxisState(playerIndex, axis) : 0.0f;
}

// An unknown device gives 0, the same as an axis at rest, so the caller can't tell the two apart.
float InputManager::getAxisState(const std::string& deviceIdentifier, InputTypes::Axes axis,
                                 const std::string& moduleIdentifier)
{
    InputDevice* device = getDeviceForIdentifier(deviceIdentifier, moduleIdentifier);
    return device != nullptr ? device->getAxisValue(axis) : 0.0f;
}

// The list pointer is read under the lock too, because updateInstance swaps it. Events from
// several threads are ordered by who gets the lock first.
void InputManager::queueEvent(InputEvent&& event)
{
    std::lock_guard<std::mutex> lock(queueLock);
    fillingEvents->push_back(std::move(event));
}

void InputManager::fireOnDeviceConnected(const std::string& moduleIdentifier, const std::string& deviceIdentifier)
{
    queueEvent(InputEvent(InputEvent::DEVICE_CONNECTED, moduleIdentifier, deviceIdentifier));
}

void InputManager::fireOnDeviceDisconnected(const std::string& moduleIdentifier, const std::string& deviceIdentifier)
{
    queueEvent(InputEvent(InputEvent::DEVICE_DISCONNECTED, moduleIdentifier, deviceIdentifier));
}

void InputManager::fireOnPauseButtonPressed(const std::string& moduleIdentifier, const std::string& deviceIdentifier)
{
    queueEvent(InputEvent(InputEvent::PAUSE_PRESSED, moduleIdentifier, deviceIdentifier));
}

void InputManager::fireOnButtonChanged(const std::string& moduleIdentifier, const std::string& deviceIdentifier,
                                       InputTypes::KeyCodes key, bool pressed)
{
    InputEvent event(InputEvent::BUTTON_CHANGED, moduleIdentifier, deviceIdentifier);
    event.code = key;
    event.pressed = pressed;
    queueEvent(std::move(event));
}

// Both values travel with the event because the device may have moved on by dispatch. An axis
// going from 0 to 0.4 to 0.9 within one frame yields two events, 0.4 after 0 and 0.9 after 0.4,
// while a poll already returns 0.9.
void InputManager::fireOnAxisChanged(const std::string& moduleIdentifier, const std::string& deviceIdentifier,
                                     InputTypes::Axes axis, float value, float previousValue)
{
    InputEvent event(InputEvent::AXIS_CHANGED, moduleIdentifier, deviceIdentifier);
    event.code = axis;
    event.value = value;
    event.previousValue = previousValue;
    queueEvent(std::move(event));
}

}  // namespace qvutil
