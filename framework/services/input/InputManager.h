#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/input/InputConnector.h"
#include "framework/services/input/InputDelegate.h"
#include "framework/services/input/InputEvent.h"

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qvutil {

// The game-controller input service. Controller happenings are queued from any thread and handed
// to the input delegates once per frame on the GL thread, in queue order.
class InputManager : public qvinternal::AbstractManager<InputManager, qvinternal::InputConnector, InputDelegate> {
public:
    InputManager();
    ~InputManager() override;

    qvinternal::InputConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    // The input service sends no callbacks the manager acts on.
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;
    // Installs the per-frame update as the framework's input hook, then makes the connectors.
    void init() override;

    // The framework's per-frame input hook.
    static void update();
    void updateInstance();

    // While false, button, axis and pause events are dropped at dispatch; connects and
    // disconnects still pass, so no device is left behind.
    void setDispatchEvents(bool dispatch) { dispatchEvents = dispatch; }
    // While set, button, axis and pause events reach only the delegates it lets through (a modal
    // dialog keeps the pad from the screen beneath it); connects and disconnects reach every one.
    void setDelegateFilter(std::function<bool(InputDelegate*)> filter) { delegateFilter = std::move(filter); }
    bool letsThrough(InputDelegate* delegate) const { return !delegateFilter || delegateFilter(delegate); }

    std::vector<std::string> getConnectedDevices(const std::string& moduleIdentifier);
    InputDevice* getDefaultDevice(const std::string& moduleIdentifier);
    std::vector<std::string> getDeviceForPlayer(int32_t playerIndex, const std::string& moduleIdentifier);
    InputDevice* getDeviceForIdentifier(const std::string& deviceIdentifier, const std::string& moduleIdentifier);
    bool isButtonPressed(int32_t playerIndex, InputTypes::KeyCodes key, const std::string& moduleIdentifier);
    bool isButtonPressed(const std::string& deviceIdentifier, InputTypes::KeyCodes key,
                         const std::string& moduleIdentifier);
    float getAxisState(int32_t playerIndex, InputTypes::Axes axis, const std::string& moduleIdentifier);
    float getAxisState(const std::string& deviceIdentifier, InputTypes::Axes axis, const std::string& moduleIdentifier);

    // Called by connectors and devices, from any thread.
    void fireOnDeviceConnected(const std::string& moduleIdentifier, const std::string& deviceIdentifier);
    void fireOnDeviceDisconnected(const std::string& moduleIdentifier, const std::string& deviceIdentifier);
    void fireOnPauseButtonPressed(const std::string& moduleIdentifier, const std::string& deviceIdentifier);
    void fireOnButtonChanged(const std::string& moduleIdentifier, const std::string& deviceIdentifier,
                             InputTypes::KeyCodes key, bool pressed);
    void fireOnAxisChanged(const std::string& moduleIdentifier, const std::string& deviceIdentifier,
                           InputTypes::Axes axis, float value, float previousValue);

private:
    void queueEvent(qvinternal::InputEvent&& event);
    void dispatch(const qvinternal::InputEvent& event);

    bool dispatchEvents = true;
    std::function<bool(InputDelegate*)> delegateFilter;
    // Two lists used in turn, reused frame after frame: one fills while the other is dispatched.
    std::vector<qvinternal::InputEvent> firstEvents;
    std::vector<qvinternal::InputEvent> secondEvents;
    std::vector<qvinternal::InputEvent>* drainingEvents = &firstEvents;
    std::vector<qvinternal::InputEvent>* fillingEvents = &secondEvents;
    std::mutex queueLock;
    // The delegates of the event being dispatched, copied so that delegates may come and go meanwhile.
    std::vector<InputDelegate*> eventDelegates;
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the game-controller input service, with their backend data.
void readInputManagerConfiguration(qvutil::InputManager* manager);

}  // namespace qvinternal
