/*
 * Keeps a process-wide list of open SDL game controllers and tells observers when one comes or
 * goes. After startControllerSupport has opened the devices present, handleEvent must be fed the
 * SDL events: device events lead to open and close, input events to buttonChanged and axisChanged.
 * Those two store the new state before they call the controller's handler, and isPressed and
 * getValue answer from that stored state without asking SDL.
 */
#include "engine/platform/KTGameController.h"

#include "engine/base/KTLog.h"

#include <SDL.h>

#include <algorithm>

namespace kite {

namespace {

struct Observer {
    // Only compared, never dereferenced; it identifies the entries that removeObserver takes out.
    const void* key;
    KTGameController::ConnectionHandler connected;
    KTGameController::ConnectionHandler disconnected;
};

// Observers may leave during the process's teardown, after file-level objects are gone; the
// lists therefore live until the process ends.
struct Registry {
    bool started = false;
    // The list holds the reference each controller got at creation, until close releases it.
    std::vector<KTGameController*> controllers;
    std::vector<Observer> observers;
};

Registry& registry()
{
    static Registry* shared = new Registry();
    return *shared;
}

// Looks up by SDL's instance id, which stays with a device while it is connected; null when that
// controller is not open.
KTGameController* findController(int instanceId)
{
    for (KTGameController* controller : registry().controllers) {
        if (controller->getInstanceId() == instanceId) {
            return controller;
        }
    }
    return nullptr;
}

// Observers may come and go while they are told.
void notify(KTGameController* controller, bool connected)
{
    // Works on a copy, because a handler that adds or removes observers would invalidate iterators
    // into the real list. An observer removed during the round is still called in it, and one
    // added waits for the next event.
    const std::vector<Observer> observers = registry().observers;
    for (const Observer& observer : observers) {
        const KTGameController::ConnectionHandler& handler = connected ? observer.connected : observer.disconnected;
        if (handler) {
            handler(controller);
        }
    }
}

// Sticks from -1 to 1 with up positive (SDL reads them downwards), triggers from 0 to 1.
float orientedAxis(KTGameControllerAxis axis, Sint16 raw)
{
    // The raw range is lopsided: 32767 gives 1, but -32768 gives about -1.00003 and is clamped to
    // -1. For a vertical axis the sign then flips, so a stick pushed fully up ends at 1.
    const float value = std::max(static_cast<float>(raw) / 32767.0f, -1.0f);
    const bool vertical = axis == KTGameControllerAxis::LeftY || axis == KTGameControllerAxis::RightY;
    return vertical ? -value : value;
}

// The one mapping between engine and SDL buttons; the constructor uses it to query SDL and
// buttonChanged searches it in reverse, so both follow a change here.
SDL_GameControllerButton sdlButton(KTGameControllerButton button)
{
    switch (button) {
    case KTGameControllerButton::A:
        return SDL_CONTROLLER_BUTTON_A;
    case KTGameControllerButton::B:
        return SDL_CONTROLLER_BUTTON_B;
    case KTGameControllerButton::X:
        return SDL_CONTROLLER_BUTTON_X;
    case KTGameControllerButton::Y:
        return SDL_CONTROLLER_BUTTON_Y;
    case KTGameControllerButton::LeftShoulder:
        return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case KTGameControllerButton::RightShoulder:
        return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    case KTGameControllerButton::DPadUp:
        return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case KTGameControllerButton::DPadDown:
        return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case KTGameControllerButton::DPadLeft:
        return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case KTGameControllerButton::DPadRight:
        return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    }
    return SDL_CONTROLLER_BUTTON_INVALID;
}

// Serves both directions like sdlButton: for reading an axis and, in axisChanged, for recognising
// one.
SDL_GameControllerAxis sdlAxis(KTGameControllerAxis axis)
{
    switch (axis) {
    case KTGameControllerAxis::LeftX:
        return SDL_CONTROLLER_AXIS_LEFTX;
    case KTGameControllerAxis::LeftY:
        return SDL_CONTROLLER_AXIS_LEFTY;
    case KTGameControllerAxis::RightX:
        return SDL_CONTROLLER_AXIS_RIGHTX;
    case KTGameControllerAxis::RightY:
        return SDL_CONTROLLER_AXIS_RIGHTY;
    case KTGameControllerAxis::LeftTrigger:
        return SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    case KTGameControllerAxis::RightTrigger:
        return SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    }
    return SDL_CONTROLLER_AXIS_INVALID;
}

float readAxis(SDL_GameController* controller, KTGameControllerAxis axis)
{
    return orientedAxis(axis, SDL_GameControllerGetAxis(controller, sdlAxis(axis)));
}

KTGameControllerElement elementOf(KTGameControllerButton button)
{
    switch (button) {
    case KTGameControllerButton::A:
        return KTGameControllerElement::ButtonA;
    case KTGameControllerButton::B:
        return KTGameControllerElement::ButtonB;
    case KTGameControllerButton::X:
        return KTGameControllerElement::ButtonX;
    case KTGameControllerButton::Y:
        return KTGameControllerElement::ButtonY;
    case KTGameControllerButton::LeftShoulder:
        return KTGameControllerElement::LeftShoulder;
    case KTGameControllerButton::RightShoulder:
        return KTGameControllerElement::RightShoulder;
    default:
        // The four directions share one element, so a handler told of DPad has to query each
        // direction.
        return KTGameControllerElement::DPad;
    }
}

// Both axes of a stick give the same element; the handler learns which stick moved, not along
// which axis.
KTGameControllerElement elementOf(KTGameControllerAxis axis)
{
    switch (axis) {
    case KTGameControllerAxis::LeftX:
    case KTGameControllerAxis::LeftY:
        return KTGameControllerElement::LeftThumbstick;
    case KTGameControllerAxis::RightX:
    case KTGameControllerAxis::RightY:
        return KTGameControllerElement::RightThumbstick;
    case KTGameControllerAxis::LeftTrigger:
        return KTGameControllerElement::LeftTrigger;
    default:
        return KTGameControllerElement::RightTrigger;
    }
}

}  // namespace

// Reads the device's present state, so queries are right before the first event arrives. A
// controller counts as basic when it has every listed button, and as extended when it also has
// every listed axis.
KTGameController::KTGameController(SDL_GameController* controller, int instanceId)
    : controller_(controller), instanceId_(instanceId)
{
    // SDL may give no name, and a string cannot be built from null.
    if (const char* name = SDL_GameControllerName(controller)) {
        vendorName_ = name;
    }
    basic_ = true;
    for (int button = 0; button < kButtonCount; ++button) {
        // Once one button is missing the flag stays false, but the loop goes on because the
        // pressed state is still read for the rest. The cast needs enum values that run from 0
        // without gaps.
        basic_ = basic_ && SDL_GameControllerHasButton(controller, sdlButton(KTGameControllerButton(button)));
        pressed_[button] = SDL_GameControllerGetButton(controller, sdlButton(KTGameControllerButton(button))) != 0;
    }
    extended_ = basic_;
    for (int axis = 0; axis < kAxisCount; ++axis) {
        extended_ = extended_ && SDL_GameControllerHasAxis(controller, sdlAxis(KTGameControllerAxis(axis)));
        values_[axis] = readAxis(controller, KTGameControllerAxis(axis));
    }
}

// Further calls while running return true at once. After a failure the started flag stays false,
// so a later call tries again.
bool KTGameController::startControllerSupport()
{
    if (registry().started) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        KTLog("Error: %s", (std::string("kite: no game controller support: ") + SDL_GetError()).c_str());
        return false;
    }
    // Set before the devices are opened, because open already calls observers; one that calls
    // startControllerSupport again then returns directly.
    registry().started = true;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        open(index);
    }
    return true;
}

void KTGameController::stopControllerSupport()
{
    if (!registry().started) {
        return;
    }
    // close takes the controller out of the list, so the front is a new one each time and the loop
    // ends. Observers hear of each disconnection.
    while (!registry().controllers.empty()) {
        close(registry().controllers.front()->getInstanceId());
    }
    // Comes after the loop, since the SDL handles must be closed while the subsystem still runs.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    registry().started = false;
}

// Returns a copy of the list, which stays usable while controllers come and go. No references are
// added, so a caller that keeps a pointer beyond a disconnection has to retain it.
std::vector<KTGameController*> KTGameController::controllers()
{
    return registry().controllers;
}

// Controllers that are already connected are not announced to a new observer; it can get them from
// controllers().
void KTGameController::addObserver(const void* observer, ConnectionHandler connected,
                                   ConnectionHandler disconnected)
{
    registry().observers.push_back(Observer{observer, std::move(connected), std::move(disconnected)});
}

void KTGameController::removeObserver(const void* observer)
{
    std::vector<Observer>& observers = registry().observers;
    // Removes each entry registered under this key; an unknown key changes nothing.
    observers.erase(std::remove_if(observers.begin(), observers.end(),
                                   [observer](const Observer& entry) { return entry.key == observer; }),
                    observers.end());
}

void KTGameController::handleEvent(const SDL_Event& event)
{
    if (!registry().started) {
        return;
    }
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // For this event SDL passes a device index, while for removal and input events it passes
        // the instance id.
        open(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        close(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        // Input from a device that is not open is dropped.
        if (KTGameController* controller = findController(event.cbutton.which)) {
            controller->buttonChanged(event.cbutton.button, event.cbutton.state == SDL_PRESSED);
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (KTGameController* controller = findController(event.caxis.which)) {
            controller->axisChanged(event.caxis.axis, event.caxis.value);
        }
        break;
    default:
        break;
    }
}

// SDL also announces the controllers present at start, which are open already.
void KTGameController::open(int deviceIndex)
{
    // Joysticks for which SDL has no controller mapping are ignored.
    if (!SDL_IsGameController(deviceIndex)) {
        return;
    }
    // Device indices shift as devices come and go, so the instance id is what tells whether this
    // one is already open. It is negative when the index is no longer valid.
    const int instanceId = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (instanceId < 0 || findController(instanceId) != nullptr) {
        return;
    }
    SDL_GameController* opened = SDL_GameControllerOpen(deviceIndex);
    if (opened == nullptr) {
        KTLog("Error: %s", (std::string("kite: cannot open a game controller: ") + SDL_GetError()).c_str());
        return;
    }
    auto* controller = new KTGameController(opened, instanceId);
    // Listed before observers are told, so a handler that calls controllers() finds the new one.
    registry().controllers.push_back(controller);
    notify(controller, true);
}

void KTGameController::close(int instanceId)
{
    KTGameController* controller = findController(instanceId);
    if (controller == nullptr) {
        return;
    }
    std::vector<KTGameController*>& controllers = registry().controllers;
    // Removed first, so handlers no longer see it in controllers(). The find cannot miss, because
    // findController took the pointer from this same list.
    controllers.erase(std::find(controllers.begin(), controllers.end(), controller));
    SDL_GameControllerClose(controller->controller_);
    // Cleared before the observers run, so no closed handle is left in the object they receive.
    controller->controller_ = nullptr;
    notify(controller, false);
    // Comes last so that the object is alive during the notification. An observer that retained it
    // can go on reading the last stored values.
    controller->release();
}

bool KTGameController::isPressed(KTGameControllerButton button) const
{
    return pressed_[static_cast<int>(button)];
}

float KTGameController::getValue(KTGameControllerAxis axis) const
{
    return values_[static_cast<int>(axis)];
}

void KTGameController::buttonChanged(unsigned char button, bool pressed)
{
    // Start is kept out of the stored state: pressing it calls the paused handler, and releasing
    // it does nothing.
    if (button == SDL_CONTROLLER_BUTTON_START) {
        if (pressed && pausedHandler_) {
            pausedHandler_(this);
        }
        return;
    }
    for (int index = 0; index < kButtonCount; ++index) {
        const auto known = KTGameControllerButton(index);
        if (sdlButton(known) == button) {
            // Stored before the handler runs, so isPressed gives the new state inside it. A button
            // that matches no entry changes nothing and calls nothing.
            pressed_[index] = pressed;
            if (valueChangedHandler_) {
                valueChangedHandler_(this, elementOf(known));
            }
            return;
        }
    }
}

void KTGameController::axisChanged(unsigned char axis, short value)
{
    for (int index = 0; index < kAxisCount; ++index) {
        const auto known = KTGameControllerAxis(index);
        if (sdlAxis(known) == axis) {
            // Converted in the same way as the constructor's first reading, so values from both
            // sources share one scale: a raw LeftY of 32767, fully down, is stored as -1.
            values_[index] = orientedAxis(known, value);
            if (valueChangedHandler_) {
                valueChangedHandler_(this, elementOf(known));
            }
            return;
        }
    }
}

}  // namespace kite
