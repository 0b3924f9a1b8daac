#pragma once

#include <functional>

struct SDL_Window;

namespace kite {

// Copies a rectangle of the back buffer to the window: x, y, width, height in pixels, rows from
// the bottom.
using KTRegionCopier = std::function<void(int x, int y, int width, int height)>;

// The window system's copy of back-buffer rectangles to the window, where the current context is
// GLX's and offers GLX_MESA_copy_sub_buffer; null elsewhere (EGL offers no such copy here, and its
// swap sends the whole frame however little changed). The window's context must be current.
KTRegionCopier ktWindowRegionCopier(SDL_Window* window);

// Whether the X server refused a copy since the last call, e.g. one sent while the window took a
// new size that the GL driver had not yet seen. A refused copy is reported here rather than ending
// the process as an X error otherwise would.
bool ktWindowCopyFailed();

}  // namespace kite
