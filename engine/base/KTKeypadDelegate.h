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

// Key codes of the desktop keys the game listens to.
constexpr ktKeypadCode kKTKeyRight = 0x4000004F;
constexpr ktKeypadCode kKTKeyLeft = 0x40000050;
constexpr ktKeypadCode kKTKeyDown = 0x40000051;
constexpr ktKeypadCode kKTKeyUp = 0x40000052;
constexpr ktKeypadCode kKTKeyTab = '\t';
constexpr ktKeypadCode kKTKeyEscape = 0x1b;
constexpr ktKeypadCode kKTKeyReturn = '\r';
constexpr ktKeypadCode kKTKeyPadEnter = 0x40000058;
constexpr ktKeypadCode kKTKeyPlus = '+';
constexpr ktKeypadCode kKTKeyEquals = '=';
constexpr ktKeypadCode kKTKeyMinus = '-';
constexpr ktKeypadCode kKTKeyPadPlus = 0x40000057;
constexpr ktKeypadCode kKTKeyPadMinus = 0x40000056;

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
