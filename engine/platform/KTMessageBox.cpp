#include "engine/platform/KTMessageBox.h"

#include "engine/platform/KTLog.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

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

void KTQuestionBox(const char* title, const char* message, const char* defaultButton, const char* cancelButton,
                   std::function<void(int)> onAnswer)
{
    std::string caption = title != nullptr ? title : "";
    std::string text = message != nullptr ? message : "";
    std::string defaultText = defaultButton != nullptr ? defaultButton : "";
    std::string cancelText = cancelButton != nullptr ? cancelButton : "";
    if (defaultText.empty() && cancelText.empty()) {
        return;
    }
    KTLog("%s: %s", caption.c_str(), text.c_str());
    if (!canShowDialogs()) {
        if (onAnswer) {
            onAnswer(defaultText.empty() ? 0 : 1);
        }
        return;
    }
    std::thread([caption, text, defaultText, cancelText, onAnswer]() {
        std::vector<SDL_MessageBoxButtonData> buttons;
        if (!cancelText.empty()) {
            buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, cancelText.c_str()});
        }
        if (!defaultText.empty()) {
            buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, defaultText.c_str()});
        }
        SDL_MessageBoxData box{};
        box.flags = SDL_MESSAGEBOX_INFORMATION;
        box.title = caption.c_str();
        box.message = text.c_str();
        box.numbuttons = static_cast<int>(buttons.size());
        box.buttons = buttons.data();
        int pressed = -1;
        // A dialog closed without a button answers like its only or its cancel button.
        if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0) {
            pressed = cancelText.empty() ? 1 : 0;
        }
        if (onAnswer) {
            onAnswer(pressed);
        }
    }).detach();
}

}  // namespace kite
