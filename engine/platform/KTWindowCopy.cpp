#include "engine/platform/KTWindowCopy.h"

// Alone in its unit: the EGL and Xlib headers' macros (None, Status, Bool) must not reach other
// sources.
#include <EGL/egl.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xproto.h>
#endif

namespace kite {

namespace {

std::atomic<bool> s_copyFailed{false};

bool hasExtension(const char* extensions, const char* name)
{
    const size_t length = std::strlen(name);
    for (const char* at = extensions; at != nullptr && (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

#if defined(SDL_VIDEO_DRIVER_X11)

// X_ShmPutImage of the MIT-SHM extension, by which the GL driver puts the rectangles.
constexpr unsigned char kShmPutImage = 3;
int s_shmMajor = -1;
XErrorHandler s_previousHandler = nullptr;

// The driver puts a copied rectangle as an image; the server refuses one that reaches outside the
// driver's buffer. Every other error goes on to the handler there was before.
int copyErrorHandler(Display* display, XErrorEvent* error)
{
    const bool put = error->request_code == X_PutImage ||
                     (s_shmMajor >= 0 && error->request_code == s_shmMajor && error->minor_code == kShmPutImage);
    if (put) {
        s_copyFailed = true;
        return 0;
    }
    return s_previousHandler != nullptr ? s_previousHandler(display, error) : 0;
}

// Installed for every window set up: ending the video system puts back the handler it found.
void catchRefusedCopies(Display* display)
{
    int event = 0;
    int error = 0;
    if (XQueryExtension(display, "MIT-SHM", &s_shmMajor, &event, &error) == 0) {
        s_shmMajor = -1;
    }
    const XErrorHandler current = XSetErrorHandler(copyErrorHandler);
    if (current != copyErrorHandler) {
        s_previousHandler = current;
    }
}

#endif

}  // namespace

KTRegionCopier ktWindowRegionCopier(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    // An EGL context's procedure lookup does not know GLX's calls.
    if (window == nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0 ||
        eglGetCurrentContext() != EGL_NO_CONTEXT) {
        return {};
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return {};
    }
    using GetCurrentContext = void* (*)();
    using QueryExtensions = const char* (*)(Display*, int);
    using CopySubBuffer = void (*)(Display*, unsigned long, int, int, int, int);
    auto getCurrentContext = reinterpret_cast<GetCurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    auto queryExtensions = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    auto copySubBuffer = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    Display* display = info.info.x11.display;
    if (getCurrentContext == nullptr || queryExtensions == nullptr || copySubBuffer == nullptr ||
        getCurrentContext() == nullptr ||
        !hasExtension(queryExtensions(display, DefaultScreen(display)), "GLX_MESA_copy_sub_buffer")) {
        return {};
    }
    catchRefusedCopies(display);
    const unsigned long drawable = info.info.x11.window;
    return [copySubBuffer, display, drawable](int x, int y, int width, int height) {
        copySubBuffer(display, drawable, x, y, width, height);
    };
#else
    (void)window;
    return {};
#endif
}

bool ktWindowCopyFailed()
{
    return s_copyFailed.exchange(false);
}

}  // namespace kite
