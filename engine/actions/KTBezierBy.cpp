/*
 * Moves a node along a cubic curve, computed afresh from the time fraction at each update. Offsets
 * are relative to the node's position at the start and go to ktFollowPosition with the start and
 * previous positions. The variant with absolute points turns them into relative ones at each
 * start, so the same update serves both.
 */
#include "engine/actions/KTBezierBy.h"

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"

namespace kite {

namespace {

// The four weights sum to 1, so t = 0 gives a and t = 1 gives d. For values 0, 2, 8 and 10 at t =
// 0.5 the result is 0.75 + 3 + 1.25 = 5.
float bezierAt(float a, float b, float c, float d, float t)
{
    float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

} // namespace

KTBezierBy* KTBezierBy::create(float duration, const ktBezierConfig& curve)
{
    KTBezierBy* action = new KTBezierBy();
    action->initWithDuration(duration, curve);
    action->autorelease();
    return action;
}

bool KTBezierBy::initWithDuration(float duration, const ktBezierConfig& curve)
{
    KTActionInterval::initWithDuration(duration);
    config = curve;
    return true;
}

KTObject* KTBezierBy::copyWithZone(KTZone* zone)
{
    KTBezierBy* copy = ktCopyTarget<KTBezierBy>(zone);
    KTZone copyZone(copy);
    // Wrapping the copy in a zone makes the base class fill this object instead of allocating
    // another.
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(duration, config);
    return copy;
}

void KTBezierBy::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    startPosition = node->getPosition();
    previousPosition = startPosition;
}

void KTBezierBy::update(float t)
{
    if (target == nullptr) {
        return;
    }
    KTPoint offset(
        bezierAt(0.0f, config.controlPoint_1.x, config.controlPoint_2.x, config.endPosition.x, t),
        bezierAt(0.0f, config.controlPoint_1.y, config.controlPoint_2.y, config.endPosition.y, t));
    ktFollowPosition(target, startPosition, previousPosition, offset);
}

KTActionInterval* KTBezierBy::reverse()
{
    ktBezierConfig reversed;
    reversed.endPosition = -config.endPosition;
    // Seen from the old end point, the controls swap places. With end (10, 0) and controls (2, 4)
    // and (8, 4), the result has end (-10, 0) and controls (-2, 4) and (-8, 4).
    reversed.controlPoint_1 = config.controlPoint_2 - config.endPosition;
    reversed.controlPoint_2 = config.controlPoint_1 - config.endPosition;
    return KTBezierBy::create(duration, reversed);
}

KTBezierTo* KTBezierTo::create(float duration, const ktBezierConfig& curve)
{
    KTBezierTo* action = new KTBezierTo();
    action->initWithDuration(duration, curve);
    action->autorelease();
    return action;
}

bool KTBezierTo::initWithDuration(float duration, const ktBezierConfig& curve)
{
    KTActionInterval::initWithDuration(duration);
    toConfig = curve;
    return true;
}

KTObject* KTBezierTo::copyWithZone(KTZone* zone)
{
    KTBezierTo* copy = ktCopyTarget<KTBezierTo>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(duration, toConfig);
    return copy;
}

void KTBezierTo::startWithTarget(KTNode* node)
{
    // The base call has to come first, because it records the startPosition subtracted below. From
    // (100, 50), an end of (300, 50) becomes (200, 0); toConfig stays absolute for the next start.
    KTBezierBy::startWithTarget(node);
    config.controlPoint_1 = toConfig.controlPoint_1 - startPosition;
    config.controlPoint_2 = toConfig.controlPoint_2 - startPosition;
    config.endPosition = toConfig.endPosition - startPosition;
}

} // namespace kite
