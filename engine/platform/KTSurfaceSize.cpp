/*
 * Finds the real pixel size of a window's drawing surface by asking EGL first and the X server
 * second. The first source with a usable answer wins, and the result is false when neither has
 * one.
 */
#include "engine/platform/KTSurfaceSize.h"

// Alone in its unit: the EGL and Xlib headers' macros (None, Status, Bool) must not reach other
// sources.
#include <EGL/egl.h>
#include <SDL.h>
#include <SDL_syswm.h>

namespace kite {

namespace {

bool eglSurfaceSize(int& width, int& height)
{
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint w = 0;
    EGLint h = 0;
    // Zero sizes count as failure too, and the outputs are written only after both queries
    // succeed, so the fallback starts from the caller's values.
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE || eglQuerySurface(display, surface, EGL_WIDTH, &w) != EGL_TRUE ||
        eglQuerySurface(display, surface, EGL_HEIGHT, &h) != EGL_TRUE || w <= 0 || h <= 0) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool x11WindowSize(SDL_Window* window, int& width, int& height)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads this version to know the struct's layout, so it must be filled in before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return width > 0 && height > 0;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}

}  // namespace

bool ktRealSurfaceSize(SDL_Window* window, int& width, int& height)
{
    return window != nullptr && (eglSurfaceSize(width, height) || x11WindowSize(window, width, height));
}

}  // namespace kite
