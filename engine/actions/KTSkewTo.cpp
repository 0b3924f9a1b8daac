/*
 * Skews a node by linear interpolation: each update sets start plus delta times t on both axes.
 * startWithTarget has to come first, because it reads the node's current skew and fixes the start
 * and delta that update uses. The skew by goes through the same start and update, but puts its own
 * amounts in place of the computed delta.
 */
#include "engine/actions/KTSkewTo.h"

#include <cmath>

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"

namespace kite {

namespace {

// The start reduced by `range` and the difference to the end the shorter way round.
void shortestSkew(float current, float range, float end, float& start, float& delta)
{
    start = fmodf(current, range);
    // With range 360, a current skew of 170 and an end of -170 differ by -340, which the second
    // test below turns into 20.
    delta = end - start;
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    if (delta < -180.0f) {
        delta += 360.0f;
    }
}

} // namespace

KTSkewTo::KTSkewTo()
    : skewX(0.0f), skewY(0.0f), startSkewX(0.0f), startSkewY(0.0f), endSkewX(0.0f),
      endSkewY(0.0f), deltaX(0.0f), deltaY(0.0f)
{
}

KTSkewTo* KTSkewTo::create(float duration, float x, float y)
{
    KTSkewTo* action = new KTSkewTo();
    action->initWithDuration(duration, x, y);
    action->autorelease();
    return action;
}

bool KTSkewTo::initWithDuration(float duration, float x, float y)
{
    KTActionInterval::initWithDuration(duration);
    endSkewX = x;
    endSkewY = y;
    return true;
}

KTObject* KTSkewTo::copyWithZone(KTZone* zone)
{
    KTSkewTo* copy = ktCopyTarget<KTSkewTo>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    // Just the duration and end angles carry over; the copy works out its start and delta when it
    // is started itself.
    copy->initWithDuration(duration, endSkewX, endSkewY);
    return copy;
}

void KTSkewTo::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    shortestSkew(node->getSkewX(), 180.0f, endSkewX, startSkewX, deltaX);
    shortestSkew(node->getSkewY(), 360.0f, endSkewY, startSkewY, deltaY);
}

void KTSkewTo::update(float t)
{
    if (target != nullptr) {
        target->setSkewX(startSkewX + deltaX * t);
        target->setSkewY(startSkewY + deltaY * t);
    }
}

KTSkewBy* KTSkewBy::create(float duration, float x, float y)
{
    KTSkewBy* action = new KTSkewBy();
    action->initWithDuration(duration, x, y);
    action->autorelease();
    return action;
}

bool KTSkewBy::initWithDuration(float duration, float x, float y)
{
    KTSkewTo::initWithDuration(duration, x, y);
    skewX = x;
    skewY = y;
    return true;
}

KTObject* KTSkewBy::copyWithZone(KTZone* zone)
{
    KTSkewBy* copy = ktCopyTarget<KTSkewBy>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(duration, skewX, skewY);
    return copy;
}

void KTSkewBy::startWithTarget(KTNode* node)
{
    KTSkewTo::startWithTarget(node);
    // The base start has just reduced these to the shorter way round, so they are overwritten: a
    // skew by 270 turns the full 270, not -90. It must run first, as the end below builds on its
    // start values.
    deltaX = skewX;
    deltaY = skewY;
    endSkewX = startSkewX + deltaX;
    endSkewY = startSkewY + deltaY;
}

KTActionInterval* KTSkewBy::reverse()
{
    return KTSkewBy::create(duration, -skewX, -skewY);
}

} // namespace kite
