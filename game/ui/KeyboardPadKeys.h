#ifndef ASHVALE_UI_KEYBOARDPADKEYS_H
#define ASHVALE_UI_KEYBOARDPADKEYS_H

namespace ashvale {

// Marks an input delegate that takes the keyboard's keys as the pad's (the arrows as the d-pad,
// Enter as A), as the started focus handlers do: a slider that moves itself, a screen that hands
// the focus between its handlers, the match's cursor. ControlHandler hands the keys out.
class KeyboardPadKeys {
public:
    virtual ~KeyboardPadKeys() = default;
    // The keyboard's first key only shows where the focus (or the cursor) stands.
    virtual void showKeyboardFocus() {}
};

} // namespace ashvale

#endif
