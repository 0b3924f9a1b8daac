#ifndef KITE_ACTIONS_KTFINITETIMEACTION_H
#define KITE_ACTIONS_KTFINITETIMEACTION_H

#include "engine/actions/KTAction.h"

namespace kite {

// An action with a duration in seconds that may know how to undo itself.
class KTFiniteTimeAction : public KTAction {
public:
    KTFiniteTimeAction() : duration(0.0f) {}

    float getDuration() const { return duration; }
    void setDuration(float seconds) { duration = seconds; }

    // A new autoreleased action that undoes this one, or null.
    virtual KTFiniteTimeAction* reverse();

protected:
    float duration;
};

} // namespace kite

#endif
