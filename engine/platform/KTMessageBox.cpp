#include "engine/platform/KTMessageBox.h"

#include "engine/base/KTLog.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <thread>

namespace kite {

namespace {

// Headless drivers have no way to show a dialog; the log line is all the alert there is.
bool canShowDialogs()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && (strcmp(driver, "x11") == 0 || strcmp(driver, "wayland") == 0);
}

}  // namespace

void KTMessageBox(const char* message, const char* title)
{
    std::string text = message != nullptr ? message : "";
    std::string caption = title != nullptr ? title : "";
    KTLog("%s: %s", caption.c_str(), text.c_str());
    if (!canShowDialogs()) {
        return;
    }
    // SDL's dialog blocks until it is dismissed, the engine's alert must not: it gets a thread of its own.
    std::thread([text, caption]() {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), nullptr);
    }).detach();
}

}  // namespace kite
