#ifndef KITE_BASE_KTMOUSEDELEGATE_H
#define KITE_BASE_KTMOUSEDELEGATE_H

namespace kite {

// How a layer registers with the mouse dispatcher: 0 standard, anything else claiming.
typedef int ktMouseMode;

// Button numbers of the mouse events.
constexpr int kKTMouseButtonLeft = 1;
constexpr int kKTMouseButtonMiddle = 2;
constexpr int kKTMouseButtonRight = 3;

// Receives mouse events in design units (origin top left, y down). A delegate that is also a
// KTObject is kept alive by its handlers.
class KTMouseDelegate {
public:
    virtual ~KTMouseDelegate() = default;
    // For a claiming handler, true captures the mouse until every button is up.
    virtual bool ktMouseButtonPressed(int, float, float) { return false; }
    virtual void ktMouseButtonReleased(int, float, float) {}
    virtual void ktMouseWheelMoved(int) {}
    virtual void ktMouseMoved(float, float) {}
};

} // namespace kite

#endif
