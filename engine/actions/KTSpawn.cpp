/*
 * Drives two child actions from one clock by handing both the same t. That works because
 * initWithTwoActions first pads the shorter child to the longer one's duration. Lists and arrays
 * are folded into nested pairs, so each spawn holds just two children, which it retains until it
 * is destroyed or initialised again.
 */
#include "engine/actions/KTSpawn.h"

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/ktActionSupport.h"

namespace kite {

KTSpawn::KTSpawn() : one(nullptr), two(nullptr)
{
}

KTSpawn::~KTSpawn()
{
    if (one != nullptr) {
        one->release();
    }
    if (two != nullptr) {
        two->release();
    }
}

KTSpawn* KTSpawn::create(KTFiniteTimeAction* first, ...)
{
    va_list args;
    va_start(args, first);
    KTSpawn* spawn = createWithVariableList(first, args);
    va_end(args);
    return spawn;
}

KTSpawn* KTSpawn::createWithVariableList(KTFiniteTimeAction* first, va_list args)
{
    // The list is captured by reference so that each call moves the same list on to its next
    // action.
    return ktFoldActions<KTSpawn>(first, [&args]() { return va_arg(args, KTFiniteTimeAction*); });
}

KTSpawn* KTSpawn::create(KTArray* actions)
{
    return ktFoldActionArray<KTSpawn>(actions);
}

KTSpawn* KTSpawn::createWithTwoActions(KTFiniteTimeAction* first, KTFiniteTimeAction* second)
{
    KTSpawn* spawn = new KTSpawn();
    spawn->initWithTwoActions(first, second);
    spawn->autorelease();
    return spawn;
}

bool KTSpawn::initWithTwoActions(KTFiniteTimeAction* first, KTFiniteTimeAction* second)
{
    float d1 = first->getDuration();
    float d2 = second->getDuration();
    initWithDuration(d1 > d2 ? d1 : d2);
    if (d1 > d2) {
        // For parts of 3 and 1 seconds, the second becomes a sequence of itself and a delay of 2
        // seconds. Equal durations need no padding.
        second = KTSequence::createWithTwoActions(second, KTDelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        first = KTSequence::createWithTwoActions(first, KTDelayTime::create(d2 - d1));
    }
    // Retaining the new parts before releasing the old ones keeps a part alive when it is passed
    // in again.
    first->retain();
    second->retain();
    if (one != nullptr) {
        one->release();
    }
    if (two != nullptr) {
        two->release();
    }
    one = first;
    two = second;
    return true;
}

KTObject* KTSpawn::copyWithZone(KTZone* zone)
{
    KTSpawn* copy = ktCopyTarget<KTSpawn>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    // The parts are copied as held, padding included. The autorelease balances the copy's own
    // reference, since init takes another.
    copy->initWithTwoActions(static_cast<KTFiniteTimeAction*>(one->copy()->autorelease()),
                             static_cast<KTFiniteTimeAction*>(two->copy()->autorelease()));
    return copy;
}

void KTSpawn::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    one->startWithTarget(node);
    two->startWithTarget(node);
}

void KTSpawn::stop()
{
    one->stop();
    two->stop();
    KTActionInterval::stop();
}

void KTSpawn::update(float t)
{
    if (one != nullptr) {
        one->update(t);
    }
    if (two != nullptr) {
        two->update(t);
    }
}

KTSpawn* KTSpawn::reverse()
{
    return KTSpawn::createWithTwoActions(one->reverse(), two->reverse());
}

} // namespace kite
