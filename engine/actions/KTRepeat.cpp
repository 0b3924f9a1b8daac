/*
 * Splits its own normalised time into rounds and drives the inner action through them. The count
 * of finished rounds and the end time of the current one carry over from update to update, and a
 * start resets both. The repeat is done when the count is reached, not when a time has passed.
 */
#include "engine/actions/KTRepeat.h"

#include <cmath>

#include "engine/actions/KTActionInstant.h"
#include "engine/actions/ktActionSupport.h"

namespace kite {

KTRepeat::KTRepeat()
    : times(0), total(0), nextDt(0.0f), actionInstant(false), innerAction(nullptr)
{
}

KTRepeat::~KTRepeat()
{
    if (innerAction != nullptr) {
        innerAction->release();
    }
}

KTRepeat* KTRepeat::create(KTFiniteTimeAction* action, unsigned int times)
{
    KTRepeat* repeat = new KTRepeat();
    repeat->initWithAction(action, times);
    repeat->autorelease();
    return repeat;
}

bool KTRepeat::initWithAction(KTFiniteTimeAction* action, unsigned int count)
{
    initWithDuration(action->getDuration() * count);
    times = count;
    // Retained before the old one is released, since both may be the same action.
    action->retain();
    if (innerAction != nullptr) {
        innerAction->release();
    }
    innerAction = action;
    actionInstant = dynamic_cast<KTActionInstant*>(action) != nullptr;
    // A count of 0 stays 0 rather than wrapping to four billion rounds.
    if (actionInstant && times > 0) {
        --times;
    }
    total = 0;
    return true;
}

// Undoes the decrement made for instant actions, so that copies and reversed repeats do not lose a
// further round: created with 5, an instant repeat stores 4 and gives 5 here.
unsigned int KTRepeat::createdTimes() const
{
    return actionInstant ? times + 1 : times;
}

KTObject* KTRepeat::copyWithZone(KTZone* zone)
{
    KTRepeat* copy = ktCopyTarget<KTRepeat>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithAction(static_cast<KTFiniteTimeAction*>(innerAction->copy()->autorelease()),
                         createdTimes());
    return copy;
}

void KTRepeat::startWithTarget(KTNode* node)
{
    total = 0;
    nextDt = innerAction->getDuration() / duration;
    KTActionInterval::startWithTarget(node);
    innerAction->startWithTarget(node);
}

void KTRepeat::stop()
{
    innerAction->stop();
    KTActionInterval::stop();
}

void KTRepeat::update(float t)
{
    if (t < nextDt) {
        // The whole part of t * times is the number of rounds passed: with 3 rounds, t = 0.5 gives
        // 1.5, halfway through the second.
        innerAction->update(fmodf(t * times, 1.0f));
        return;
    }
    // A long frame can pass several round ends, and each is finished and restarted in turn. The
    // bound on total also ends the loop when a zero inner duration leaves nextDt unchanged.
    while (t > nextDt && total < times) {
        innerAction->update(1.0f);
        ++total;
        innerAction->stop();
        innerAction->startWithTarget(target);
        nextDt += innerAction->getDuration() / duration;
    }
    // The last round counts when the end is reached.
    if (t >= 1.0f && total < times) {
        ++total;
    }
    // Instant actions have already run in the loop, once for each boundary passed.
    if (actionInstant) {
        return;
    }
    if (total == times) {
        innerAction->update(1.0f);
        innerAction->stop();
    } else {
        // The time into the current round, as a fraction of the round.
        float share = innerAction->getDuration() / duration;
        innerAction->update(share > 0.0f ? (t - (nextDt - share)) / share : 1.0f);
    }
}

bool KTRepeat::isDone()
{
    return total == times;
}

KTRepeat* KTRepeat::reverse()
{
    return KTRepeat::create(innerAction->reverse(), createdTimes());
}

} // namespace kite
