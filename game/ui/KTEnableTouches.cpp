/*
 * Sets the touch dispatcher's global switch as soon as the action starts, so it affects touches
 * everywhere and not just on the node that runs it. A sequence that blocks touches needs a second,
 * enabling action at its end, which reverse can supply.
 */
#include "game/ui/KTEnableTouches.h"

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTTouchDispatcher.h"

namespace ashvale {

KTEnableTouches* KTEnableTouches::action(bool enable)
{
    auto* result = new KTEnableTouches();
    result->init(enable);
    result->autorelease();
    return result;
}

bool KTEnableTouches::init(bool value)
{
    enable = value;
    return true;
}

void KTEnableTouches::startWithTarget(kite::KTNode* target)
{
    kite::KTActionInstant::startWithTarget(target);
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->setDispatchEvents(enable);
}

kite::KTFiniteTimeAction* KTEnableTouches::reverse()
{
    return action(!enable);
}

kite::KTObject* KTEnableTouches::copyWithZone(kite::KTZone* zone)
{
    KTEnableTouches* copy = kite::ktCopyTarget<KTEnableTouches>(zone);
    kite::KTZone copyZone(copy);
    // The base class copies its own state into the object made above.
    kite::KTActionInstant::copyWithZone(&copyZone);
    copy->init(enable);
    return copy;
}

} // namespace ashvale
