/*
 * Holds and runs a member function bound to a key: the factory fills the record, and runCallback
 * makes the call.
 */
#include "game/ui/ControlHandlerCallback.h"

namespace ashvale {

ControlHandlerCallback* ControlHandlerCallback::createControlHandlerCallback(int32_t keyCode, kite::KTObject* target,
                                                                            kite::SEL_CallFunc selector,
                                                                            bool runsAfterFocusMove)
{
    // A plain allocation, neither reference counted nor autoreleased, so whoever takes the record
    // must delete it.
    auto* callback = new ControlHandlerCallback();
    callback->selector = selector;
    callback->target = target;
    callback->keyCode = keyCode;
    callback->runsAfterFocusMove = runsAfterFocusMove;
    return callback;
}

void ControlHandlerCallback::runCallback()
{
    if (target != nullptr && selector != nullptr) {
        (target->*selector)();
    }
}

} // namespace ashvale
