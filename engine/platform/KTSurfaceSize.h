#pragma once

struct SDL_Window;

namespace kite {

// The size in pixels the window's GL surface really has, asked of EGL when it draws the window,
// else of the X server. SDL takes a size it asked for as granted: on a fullscreen request that
// the display does not carry out (no window manager, the offscreen driver) it reports the
// screen's size while the surface keeps its own. False when neither can tell; the caller then
// takes SDL's word. The window's context must be current.
bool ktRealSurfaceSize(SDL_Window* window, int& width, int& height);

}  // namespace kite
