#ifndef ASHVALE_CORE_KEYBOARDPADKEYS_H
#define ASHVALE_CORE_KEYBOARDPADKEYS_H

#include "framework/services/input/InputTypes.h"

namespace ashvale {

// Marks an input delegate that takes the keyboard's keys as the pad's (the arrows as the d-pad,
// Enter as A), as the started focus handlers do: a slider that moves itself, a screen that hands
// the focus between its handlers, the match's cursor. ControlHandler hands the keys out.
class KeyboardPadKeys {
public:
    virtual ~KeyboardPadKeys() = default;
    // The keyboard's first key only shows where the focus (or the cursor) stands.
    virtual void showKeyboardFocus() {}

    // How the focus handlers hand the keys out, for the match below them: ControlHandler
    // (game/ui/ControlHandler.cpp) installs it; a program without it has no keyboard pad (each
    // entry null).
    struct HandOut {
        // Registers the keyboard's keys with the director's keypad dispatcher.
        void (*listenToKeyboard)();
        // A pad key pressed or released on the keyboard, handed to the listeners at once; false
        // when none listens.
        bool (*sendPadKey)(qvutil::InputTypes::KeyCodes key, bool pressed);
        // Whether the pad key being handed out comes from the keyboard.
        bool (*isKeyboardKey)();
    };
    static void setHandOut(const HandOut& given) { handOut = given; }
    static const HandOut& getHandOut() { return handOut; }

private:
    static inline HandOut handOut{};
};

} // namespace ashvale

#endif
