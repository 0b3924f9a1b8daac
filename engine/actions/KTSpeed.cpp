/*
 * Wraps an interval action and passes start, stop and completion through to it, multiplying each
 * time step on the way. It keeps no elapsed time of its own, so the inner action alone decides
 * when it ends. The inner action is retained while held and must be set before starting or
 * stepping.
 */
#include "engine/actions/KTSpeed.h"

#include "engine/actions/KTActionInterval.h"

namespace kite {

KTSpeed::~KTSpeed()
{
    if (innerAction) {
        innerAction->release();
    }
}

KTSpeed* KTSpeed::create(KTActionInterval* action, float speed)
{
    KTSpeed* result = new KTSpeed();
    result->initWithAction(action, speed);
    result->autorelease();
    return result;
}

bool KTSpeed::initWithAction(KTActionInterval* action, float value)
{
    // Retained before the old one is released, so passing the action already held does not destroy
    // it.
    action->retain();
    if (innerAction) {
        innerAction->release();
    }
    innerAction = action;
    speed = value;
    return true;
}

KTObject* KTSpeed::copyWithZone(KTZone* zone)
{
    KTZone* newZone = nullptr;
    KTSpeed* copy = nullptr;
    if (zone && zone->copyObject) {
        copy = static_cast<KTSpeed*>(zone->copyObject);
    } else {
        copy = new KTSpeed();
        zone = newZone = new KTZone(copy);
    }
    KTAction::copyWithZone(zone);
    auto* innerCopy = static_cast<KTActionInterval*>(innerAction->copy());
    innerCopy->autorelease();
    copy->initWithAction(innerCopy, speed);
    // Set only when the zone was made here; a zone passed in by the caller is left alone.
    delete newZone;
    return copy;
}

void KTSpeed::startWithTarget(KTNode* node)
{
    KTAction::startWithTarget(node);
    innerAction->startWithTarget(node);
}

void KTSpeed::stop()
{
    innerAction->stop();
    KTAction::stop();
}

void KTSpeed::step(float dt)
{
    // At speed 2, a frame of 0.1 seconds moves the inner action on by 0.2.
    innerAction->step(dt * speed);
}

bool KTSpeed::isDone()
{
    return innerAction->isDone();
}

KTSpeed* KTSpeed::reverse()
{
    // An inner action without a reverse gives none, rather than a speed around nothing.
    auto* reversed = static_cast<KTActionInterval*>(innerAction->reverse());
    return reversed ? KTSpeed::create(reversed, speed) : nullptr;
}

void KTSpeed::setInnerAction(KTActionInterval* action)
{
    // Without this return, releasing the action first could destroy the very one about to be kept.
    if (innerAction == action) {
        return;
    }
    if (innerAction) {
        innerAction->release();
    }
    innerAction = action;
    if (innerAction) {
        innerAction->retain();
    }
}

} // namespace kite
