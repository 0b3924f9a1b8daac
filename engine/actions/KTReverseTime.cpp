/*
 * Runs a wrapped action over the same duration but feeds it the remaining fraction of time instead
 * of the elapsed one. Start and stop are passed on, so the wrapped action sees a normal life cycle
 * in which only the times fall.
 */
#include "engine/actions/KTReverseTime.h"

#include "engine/actions/ktActionSupport.h"

namespace kite {

KTReverseTime::KTReverseTime() : other(nullptr)
{
}

KTReverseTime::~KTReverseTime()
{
    if (other != nullptr) {
        other->release();
    }
}

KTReverseTime* KTReverseTime::create(KTFiniteTimeAction* action)
{
    KTReverseTime* reverseTime = new KTReverseTime();
    reverseTime->initWithAction(action);
    reverseTime->autorelease();
    return reverseTime;
}

bool KTReverseTime::initWithAction(KTFiniteTimeAction* action)
{
    initWithDuration(action->getDuration());
    // Passing the action already held changes only the duration and leaves its reference count
    // alone.
    if (action != other) {
        action->retain();
        if (other != nullptr) {
            other->release();
        }
        other = action;
    }
    return true;
}

KTObject* KTReverseTime::copyWithZone(KTZone* zone)
{
    KTReverseTime* copy = ktCopyTarget<KTReverseTime>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithAction(static_cast<KTFiniteTimeAction*>(other->copy()->autorelease()));
    return copy;
}

void KTReverseTime::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    other->startWithTarget(node);
}

void KTReverseTime::stop()
{
    other->stop();
    KTActionInterval::stop();
}

void KTReverseTime::update(float t)
{
    if (other != nullptr) {
        // A time of 0.25 becomes 0.75; the first update at 0 puts the node at the end of the
        // wrapped action.
        other->update(1.0f - t);
    }
}

KTFiniteTimeAction* KTReverseTime::reverse()
{
    // A copy, so that running it does not disturb the state of the action held here.
    return static_cast<KTFiniteTimeAction*>(other->copy()->autorelease());
}

} // namespace kite
