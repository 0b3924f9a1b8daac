#ifndef ASHVALE_UI_CONTROLHANDLERCALLBACK_H
#define ASHVALE_UI_CONTROLHANDLERCALLBACK_H

#include <cstdint>

#include "engine/actions/KTCallFunc.h"

namespace ashvale {

// A member function of a target run for a controller key by a ControlHandler, which owns the
// record. The target is not retained.
class ControlHandlerCallback {
public:
    static ControlHandlerCallback* createControlHandlerCallback(int32_t keyCode, kite::KTObject* target,
                                                                kite::SEL_CallFunc selector, bool runsAfterFocusMove);

    // Calls the member function on the target when both are set.
    void runCallback();

    kite::SEL_CallFunc selector = nullptr;
    kite::KTObject* target = nullptr;
    int32_t keyCode = 0;
    // Also runs when the same key press moved the focus.
    bool runsAfterFocusMove = false;
};

} // namespace ashvale

#endif
