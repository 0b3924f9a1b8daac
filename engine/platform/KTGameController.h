#pragma once

#include "engine/base/KTObject.h"

#include <functional>
#include <string>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace kite {

enum class KTGameControllerButton {
    A,
    B,
    X,
    Y,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
};

enum class KTGameControllerAxis {
    LeftX,
    LeftY,
    RightX,
    RightY,
    LeftTrigger,
    RightTrigger,
};

// The part of a controller whose value changed.
enum class KTGameControllerElement {
    ButtonA,
    ButtonB,
    ButtonX,
    ButtonY,
    LeftShoulder,
    RightShoulder,
    DPad,
    LeftTrigger,
    RightTrigger,
    LeftThumbstick,
    RightThumbstick,
};

// One game controller attached to the machine, read through SDL's game-controller mappings.
// Sticks read from -1 to 1 with right and up positive, triggers from 0 to 1. The event pump of the
// view opens every joystick SDL knows as a game controller and reports connections, removals and
// value changes on the main thread. Reads answer the state as of the last event handled, so each
// change is seen in its turn even when several came in one frame; a removed controller keeps its
// last state.
class KTGameController : public KTObject {
public:
    using ConnectionHandler = std::function<void(KTGameController*)>;
    using ValueChangedHandler = std::function<void(KTGameController*, KTGameControllerElement)>;
    using PausedHandler = std::function<void(KTGameController*)>;

    // Starts SDL's game-controller support once and opens the controllers already attached; false
    // when SDL cannot offer it.
    static bool startControllerSupport();
    // Closes every controller (each reported as removed) and stops the support again.
    static void stopControllerSupport();
    // The attached controllers in the order they came.
    static std::vector<KTGameController*> controllers();
    // `observer` is only a key for removeObserver; either handler may be empty.
    static void addObserver(const void* observer, ConnectionHandler connected, ConnectionHandler disconnected);
    static void removeObserver(const void* observer);
    // The view's event pump hands every controller event here.
    static void handleEvent(const SDL_Event& event);

    // SDL's instance id of the joystick, the same from attachment to removal.
    int getInstanceId() const { return instanceId_; }
    // Empty when SDL knows no name.
    const std::string& getVendorName() const { return vendorName_; }
    // Sticks and triggers besides the face buttons and the pad.
    bool hasExtendedProfile() const { return extended_; }
    // Face buttons, shoulders and the directional pad.
    bool hasBasicProfile() const { return basic_; }
    bool isPressed(KTGameControllerButton button) const;
    float getValue(KTGameControllerAxis axis) const;

    void setValueChangedHandler(ValueChangedHandler handler) { valueChangedHandler_ = std::move(handler); }
    // Runs when the controller's start button goes down.
    void setPausedHandler(PausedHandler handler) { pausedHandler_ = std::move(handler); }

private:
    KTGameController(_SDL_GameController* controller, int instanceId);
    static void open(int deviceIndex);
    static void close(int instanceId);
    void buttonChanged(unsigned char sdlButton, bool pressed);
    void axisChanged(unsigned char sdlAxis, short value);

    static constexpr int kButtonCount = static_cast<int>(KTGameControllerButton::DPadRight) + 1;
    static constexpr int kAxisCount = static_cast<int>(KTGameControllerAxis::RightTrigger) + 1;

    _SDL_GameController* controller_;
    int instanceId_;
    std::string vendorName_;
    ValueChangedHandler valueChangedHandler_;
    PausedHandler pausedHandler_;
    bool basic_ = false;
    bool extended_ = false;
    bool pressed_[kButtonCount] = {};
    float values_[kAxisCount] = {};
};

}  // namespace kite
