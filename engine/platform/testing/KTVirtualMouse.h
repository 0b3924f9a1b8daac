#pragma once

// A mouse for tests: SDL mouse events at window points handed straight to the shared view's
// event handling, as its event pump would.

#include <SDL.h>

#include "engine/platform/KTSDLView.h"

namespace kite {
namespace testing {

class KTVirtualMouse {
public:
    // Buttons are SDL's (SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT).
    static void press(Uint8 button, int x, int y) { deliver(buttonEvent(SDL_MOUSEBUTTONDOWN, button, x, y)); }
    static void release(Uint8 button, int x, int y) { deliver(buttonEvent(SDL_MOUSEBUTTONUP, button, x, y)); }
    static void moveTo(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        deliver(event);
    }
    // Steps away from the player are positive.
    static void wheel(int steps)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = steps;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        deliver(event);
    }
    static void click(int x, int y)
    {
        press(SDL_BUTTON_LEFT, x, y);
        release(SDL_BUTTON_LEFT, x, y);
    }

private:
    static SDL_Event buttonEvent(Uint32 type, Uint8 button, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        return event;
    }
    static void deliver(const SDL_Event& event)
    {
        if (KTSDLView* view = KTSDLView::sharedEGLView()) {
            view->handleEvent(event);
        }
    }
};

}  // namespace testing
}  // namespace kite
