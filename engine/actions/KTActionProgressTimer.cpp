/*
 * Drives the percentage of a progress timer over the duration of an interval action. Both kinds
 * keep a from and a to value and blend linearly between them in update, through
 * setTimerPercentage. One reads its start value from the timer whenever it is started; the other
 * takes it from its caller and can therefore be reversed.
 */
#include "engine/actions/KTActionProgressTimer.h"

#include "engine/actions/ktActionSupport.h"
#include "engine/render/KTProgressTimer.h"

namespace kite {

namespace {

void setTimerPercentage(KTNode* target, float from, float to, float t)
{
    // With from 20, to 80 and t 0.5 this sets 50. The cast is unchecked, so the target must really
    // be a KTProgressTimer.
    static_cast<KTProgressTimer*>(target)->setPercentage(from + (to - from) * t);
}

} // namespace

KTProgressTo* KTProgressTo::create(float duration, float percent)
{
    KTProgressTo* action = new KTProgressTo();
    action->initWithDuration(duration, percent);
    action->autorelease();
    return action;
}

bool KTProgressTo::initWithDuration(float duration, float percent)
{
    if (!KTActionInterval::initWithDuration(duration)) {
        return false;
    }
    to = percent;
    return true;
}

KTObject* KTProgressTo::copyWithZone(KTZone* zone)
{
    KTProgressTo* copy = ktCopyTarget<KTProgressTo>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    // Only the end value is passed on; the copy reads its own start value in startWithTarget.
    copy->initWithDuration(duration, to);
    return copy;
}

void KTProgressTo::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    from = static_cast<KTProgressTimer*>(node)->getPercentage();
    // A full timer starts again from empty.
    if (from == 100.0f) {
        from = 0.0f;
    }
}

void KTProgressTo::update(float t)
{
    setTimerPercentage(target, from, to, t);
}

KTProgressFromTo* KTProgressFromTo::create(float duration, float fromPercentage, float toPercentage)
{
    KTProgressFromTo* action = new KTProgressFromTo();
    action->initWithDuration(duration, fromPercentage, toPercentage);
    action->autorelease();
    return action;
}

bool KTProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage)
{
    if (!KTActionInterval::initWithDuration(duration)) {
        return false;
    }
    from = fromPercentage;
    to = toPercentage;
    return true;
}

KTObject* KTProgressFromTo::copyWithZone(KTZone* zone)
{
    KTProgressFromTo* copy = ktCopyTarget<KTProgressFromTo>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(duration, from, to);
    return copy;
}

void KTProgressFromTo::update(float t)
{
    setTimerPercentage(target, from, to, t);
}

KTActionInterval* KTProgressFromTo::reverse()
{
    // Swaps the ends, so 0 to 100 over 2 s becomes 100 to 0 over 2 s.
    return KTProgressFromTo::create(duration, to, from);
}

} // namespace kite
