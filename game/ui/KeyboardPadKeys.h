#ifndef ASHVALE_UI_KEYBOARDPADKEYS_H
#define ASHVALE_UI_KEYBOARDPADKEYS_H

namespace ashvale {

// Marks an input delegate of a menu, other than a focus handler, that takes the keyboard's arrows
// and Enter as the pad's d-pad and A, as the started focus handlers do (a slider that moves
// itself, a screen that hands the focus between its handlers). ControlHandler hands the keys out.
class KeyboardPadKeys {
public:
    virtual ~KeyboardPadKeys() = default;
};

} // namespace ashvale

#endif
