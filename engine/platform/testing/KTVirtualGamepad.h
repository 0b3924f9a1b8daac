#pragma once

// A game controller for tests: an SDL virtual joystick of the game-controller type, whose buttons
// and axes follow SDL's game-controller order, so SDL maps it as a standard pad. Changes reach the
// game through the view's event pump (KTSDLView::processEvents); SDL reports only the state at
// each pump, so a press and its release need a pump in between. The offscreen window never has
// the keyboard focus, so the pad's events are let through to a window in the background.

#include <SDL.h>

namespace kite {
namespace testing {

class KTVirtualGamepad {
public:
    KTVirtualGamepad()
    {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        deviceIndex_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
        if (deviceIndex_ >= 0) {
            instanceId_ = SDL_JoystickGetDeviceInstanceID(deviceIndex_);
            joystick_ = SDL_JoystickOpen(deviceIndex_);
            setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
            setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        }
    }
    ~KTVirtualGamepad() { unplug(); }
    KTVirtualGamepad(const KTVirtualGamepad&) = delete;
    KTVirtualGamepad& operator=(const KTVirtualGamepad&) = delete;

    bool isAttached() const { return joystick_ != nullptr; }
    int instanceId() const { return instanceId_; }

    void setButton(SDL_GameControllerButton button, bool pressed)
    {
        SDL_JoystickSetVirtualButton(joystick_, button, pressed ? SDL_PRESSED : SDL_RELEASED);
    }
    // SDL's game-controller values: sticks from -32768 to 32767 downwards positive, triggers from 0
    // to 32767 (a trigger's joystick axis spans the whole range).
    void setAxis(SDL_GameControllerAxis axis, Sint16 value)
    {
        const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        const Sint16 raw = trigger ? static_cast<Sint16>(value * 65535L / 32767 - 32768) : value;
        SDL_JoystickSetVirtualAxis(joystick_, axis, raw);
    }

    void unplug()
    {
        if (joystick_ == nullptr) {
            return;
        }
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == instanceId_) {
                SDL_JoystickDetachVirtual(index);
                break;
            }
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

private:
    int deviceIndex_ = -1;
    int instanceId_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace testing
}  // namespace kite
