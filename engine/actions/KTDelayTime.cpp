/*
 * Implements a pause: an action that runs for its duration and leaves the node alone.
 */
#include "engine/actions/KTDelayTime.h"

#include "engine/actions/ktActionSupport.h"

namespace kite {

KTDelayTime* KTDelayTime::create(float d)
{
    KTDelayTime* action = new KTDelayTime();
    action->initWithDuration(d);
    action->autorelease();
    return action;
}

KTObject* KTDelayTime::copyWithZone(KTZone* zone)
{
    KTDelayTime* copy = ktCopyTarget<KTDelayTime>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    return copy;
}

// Empty because the inherited timing alone makes the action last.
void KTDelayTime::update(float)
{
}

KTDelayTime* KTDelayTime::reverse()
{
    // Undoing a wait is another wait of equal length.
    return KTDelayTime::create(duration);
}

} // namespace kite
