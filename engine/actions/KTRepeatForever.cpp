/*
 * Hands frame time straight to the inner action through step, so the inner action's own elapsed
 * time decides when a round ends. The inner action is retained here and must be set before the
 * repeat is started, stepped, copied or reversed.
 */
#include "engine/actions/KTRepeatForever.h"

#include "engine/actions/ktActionSupport.h"

namespace kite {

KTRepeatForever::KTRepeatForever() : innerAction(nullptr)
{
}

KTRepeatForever::~KTRepeatForever()
{
    if (innerAction != nullptr) {
        innerAction->release();
    }
}

KTRepeatForever* KTRepeatForever::create(KTActionInterval* action)
{
    KTRepeatForever* repeat = new KTRepeatForever();
    repeat->initWithAction(action);
    repeat->autorelease();
    return repeat;
}

bool KTRepeatForever::initWithAction(KTActionInterval* action)
{
    setInnerAction(action);
    return true;
}

// The new action is only stored, not started; startWithTarget does that. Null is accepted and just
// drops the old action.
void KTRepeatForever::setInnerAction(KTActionInterval* action)
{
    if (action == innerAction) {
        return;
    }
    if (action != nullptr) {
        action->retain();
    }
    if (innerAction != nullptr) {
        innerAction->release();
    }
    innerAction = action;
}

KTObject* KTRepeatForever::copyWithZone(KTZone* zone)
{
    KTRepeatForever* copy = ktCopyTarget<KTRepeatForever>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    // The inner action is copied too, because it holds the progress of its own round and cannot be
    // shared between two repeats.
    copy->initWithAction(static_cast<KTActionInterval*>(innerAction->copy()->autorelease()));
    return copy;
}

void KTRepeatForever::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    innerAction->startWithTarget(node);
}

void KTRepeatForever::step(float dt)
{
    innerAction->step(dt);
    if (innerAction->isDone()) {
        // At most one restart per frame; the time past the end goes into the new round.
        float leftover = innerAction->getElapsed() - innerAction->getDuration();
        // With a round of 1 second, a step that brings the elapsed time to 1.2 leaves 0.2 for the
        // next round. The leftover is read before this restart, and the zero step lets the new
        // round begin at its start before the leftover is added.
        innerAction->startWithTarget(target);
        innerAction->step(0.0f);
        innerAction->step(leftover);
    }
}

bool KTRepeatForever::isDone()
{
    return false;
}

KTRepeatForever* KTRepeatForever::reverse()
{
    // The cast relies on the reverse of an interval action being an interval action as well.
    return KTRepeatForever::create(static_cast<KTActionInterval*>(innerAction->reverse()));
}

} // namespace kite
