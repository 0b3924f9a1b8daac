/*
 * Keeps the clock of actions that last some time: startWithTarget resets it, each later step adds
 * the frame time, and update receives the elapsed share of the duration. isDone turns true once
 * the elapsed time reaches the duration.
 */
#include "engine/actions/KTActionInterval.h"

#include <algorithm>
#include <cfloat>

namespace kite {

bool KTActionInterval::initWithDuration(float d)
{
    duration = d == 0.0f ? FLT_EPSILON : d;
    elapsed = 0.0f;
    firstTick = true;
    return true;
}

KTActionInterval* KTActionInterval::create(float d)
{
    KTActionInterval* action = new KTActionInterval();
    action->initWithDuration(d);
    action->autorelease();
    return action;
}

KTObject* KTActionInterval::copyWithZone(KTZone* zone)
{
    KTZone* newZone = nullptr;
    KTActionInterval* copy = nullptr;
    if (zone && zone->copyObject) {
        copy = static_cast<KTActionInterval*>(zone->copyObject);
    } else {
        copy = new KTActionInterval();
        // Without a copy to fill, one is made here and passed on in a temporary zone, so the base
        // fills it too; only that zone is deleted below, not the copy.
        zone = newZone = new KTZone(copy);
    }
    KTFiniteTimeAction::copyWithZone(zone);
    copy->initWithDuration(duration);
    delete newZone;
    return copy;
}

bool KTActionInterval::isDone()
{
    return elapsed >= duration;
}

void KTActionInterval::startWithTarget(KTNode* node)
{
    KTFiniteTimeAction::startWithTarget(node);
    elapsed = 0.0f;
    firstTick = true;
}

void KTActionInterval::step(float dt)
{
    if (firstTick) {
        firstTick = false;
        elapsed = 0.0f;
    } else {
        elapsed += dt;
    }
    // A duration set to 0 while running ends the action at this step, wherever it stood.
    float t = duration <= 0.0f ? 1.0f : elapsed / duration;
    // A late frame can overshoot: 1.2 s elapsed of 1.0 s gives 1.2, cut to 1, so update ends
    // exactly on its final value.
    t = std::max(0.0f, std::min(t, 1.0f));
    update(t);
}

KTFiniteTimeAction* KTActionInterval::reverse()
{
    // A kind without its own reverse yields null, so callers must check.
    return nullptr;
}

} // namespace kite
