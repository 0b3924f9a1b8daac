#ifndef KITE_BASE_KTKEYPADDELEGATE_H
#define KITE_BASE_KTKEYPADDELEGATE_H

#include <cstdint>

namespace kite {

// Messages of the keypad dispatcher; the script bindings name them kTypeBackClicked and
// kTypeMenuClicked.
enum ktKeypadMSGType : int32_t {
    kTypeBackClicked = 1,
    kTypeMenuClicked = 2,
};

// A key code, passed through from the platform unchanged.
typedef int ktKeypadCode;

// Receives the back and menu keys and single key presses. Every delegate must also be a
// KTObject: handlers retain it.
class KTKeypadDelegate {
public:
    virtual ~KTKeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
    virtual void ktKeyDown(ktKeypadCode) {}
    virtual void ktKeyUp(ktKeypadCode) {}
};

} // namespace kite

#endif
