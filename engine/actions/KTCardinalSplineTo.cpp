/*
 * Moves a node along a cardinal spline, through absolute points or points relative to its start.
 * startWithTarget works out the time share of a segment and clears the drift; it must run before
 * update. update finds the segment for the current time, evaluates the curve, adds the drift and
 * passes the result to the virtual updatePosition, which places the node and remembers where. The
 * next update compares the node with that remembered place to notice moves made by others. The
 * Catmull-Rom variants differ just in fixing the tension.
 */
#include "engine/actions/KTCardinalSplineTo.h"

#include "engine/base/KTPointArray.h"
#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"

namespace kite {

namespace {

template <typename T>
T* createSpline(float duration, KTPointArray* points, float tension)
{
    T* action = new T();
    action->initWithDuration(duration, points, tension);
    action->autorelease();
    return action;
}

} // namespace

KTCardinalSplineTo::KTCardinalSplineTo() : points(nullptr), deltaT(0.0f), tension(0.0f)
{
}

KTCardinalSplineTo::~KTCardinalSplineTo()
{
    if (points != nullptr) {
        points->release();
    }
}

KTCardinalSplineTo* KTCardinalSplineTo::create(float duration, KTPointArray* points,
                                               float tension)
{
    return createSpline<KTCardinalSplineTo>(duration, points, tension);
}

bool KTCardinalSplineTo::initWithDuration(float duration, KTPointArray* controlPoints,
                                          float splineTension)
{
    KTActionInterval::initWithDuration(duration);
    setPoints(controlPoints);
    tension = splineTension;
    return true;
}

// The new list is retained before the old one is released, so passing the list already held cannot
// free it in between. Null simply drops the old list, but a list must be set before the action
// starts.
void KTCardinalSplineTo::setPoints(KTPointArray* controlPoints)
{
    if (controlPoints != nullptr) {
        controlPoints->retain();
    }
    if (points != nullptr) {
        points->release();
    }
    points = controlPoints;
}

KTObject* KTCardinalSplineTo::copyWithZone(KTZone* zone)
{
    KTCardinalSplineTo* copy = ktCopyTarget<KTCardinalSplineTo>(zone);
    // The zone carries the copy to the base class, which fills in this object instead of making
    // another.
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    // The copy retains the same point array, so a change to the points shows in both actions.
    copy->initWithDuration(duration, points, tension);
    return copy;
}

void KTCardinalSplineTo::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    // A single point is one segment long, so the node just stays on it.
    unsigned int segments = points->count() > 1 ? points->count() - 1 : 1;
    // Five points give four segments and a deltaT of 0.25. The test above also keeps the unsigned
    // count of an empty list from wrapping below zero.
    deltaT = 1.0f / segments;
    // Starting from the node's present place makes the first difference in update zero unless
    // something else moves the node first.
    previousPosition = node->getPosition();
    accumulatedDiff = KTPointZero;
}

void KTCardinalSplineTo::update(float t)
{
    if (target == nullptr || points->count() == 0) {
        return;
    }
    unsigned int segment = 0;
    float localTime = 0.0f;
    // The end is handled apart so that rounding in t / deltaT cannot matter: p1, p2 and p3 all
    // become the last point, and the curve lands on it.
    if (t == 1.0f) {
        segment = points->count() - 1;
        localTime = 1.0f;
    } else {
        // With five points, t = 0.6 gives segment 2 and a local time of (0.6 - 0.5) / 0.25 = 0.4,
        // evaluated from points 1 to 4.
        segment = static_cast<unsigned int>(t / deltaT);
        localTime = (t - deltaT * static_cast<float>(segment)) / deltaT;
    }
    // The first segment uses its first point twice; indices past the end give the last point.
    KTPoint p0 = points->getControlPointAtIndex(segment > 0 ? segment - 1 : 0);
    KTPoint p1 = points->getControlPointAtIndex(segment);
    KTPoint p2 = points->getControlPointAtIndex(segment + 1);
    KTPoint p3 = points->getControlPointAtIndex(segment + 2);
    KTPoint newPosition = ktCardinalSplineAt(p0, p1, p2, p3, tension, localTime);

    // If the last update left the node at x = 10 and it now stands at 13, the 3 joins the drift
    // and shifts the rest of the curve. The shifted place is what gets remembered, so the same
    // move is not counted twice.
    KTPoint diff = target->getPosition() - previousPosition;
    if (diff.x != 0.0f || diff.y != 0.0f) {
        accumulatedDiff = accumulatedDiff + diff;
    }
    newPosition = newPosition + accumulatedDiff;
    updatePosition(newPosition);
}

// An override must store in previousPosition exactly what it gave the node; a difference would be
// taken for an outside move at the next update.
void KTCardinalSplineTo::updatePosition(KTPoint& newPosition)
{
    target->setPosition(newPosition);
    previousPosition = newPosition;
}

// Absolute points need just the opposite order; the relative variant has to rebuild its list.
KTActionInterval* KTCardinalSplineTo::reverse()
{
    return KTCardinalSplineTo::create(duration, points->reverse(), tension);
}

KTCardinalSplineBy* KTCardinalSplineBy::create(float duration, KTPointArray* points,
                                               float tension)
{
    return createSpline<KTCardinalSplineBy>(duration, points, tension);
}

KTObject* KTCardinalSplineBy::copyWithZone(KTZone* zone)
{
    // Made here so that the copy is of the relative type. startPosition is not copied, since
    // startWithTarget sets it.
    KTCardinalSplineBy* copy = ktCopyTarget<KTCardinalSplineBy>(zone);
    KTZone copyZone(copy);
    return KTCardinalSplineTo::copyWithZone(&copyZone);
}

void KTCardinalSplineBy::startWithTarget(KTNode* node)
{
    KTCardinalSplineTo::startWithTarget(node);
    startPosition = node->getPosition();
}

void KTCardinalSplineBy::updatePosition(KTPoint& newPosition)
{
    KTPoint position = newPosition + startPosition;
    target->setPosition(position);
    previousPosition = position;
}

// Turns the offsets round so that they count from the end of the curve. With x values 0, 10, 30
// the steps are 0, 10, 20; reversed and with the last moved to the front they are 0, 20, 10;
// negated and summed they give 0, -20, -30. The list must hold at least one point.
KTActionInterval* KTCardinalSplineBy::reverse()
{
    // The steps overwrite the list in place, so the work is done on a copy and this action keeps
    // its own points.
    KTPointArray* steps = static_cast<KTPointArray*>(points->copy());
    unsigned int count = steps->count();

    // Turn the points into the steps between them.
    KTPoint before = steps->getControlPointAtIndex(0);
    for (unsigned int i = 1; i < count; ++i) {
        KTPoint current = steps->getControlPointAtIndex(i);
        KTPoint step = current - before;
        steps->replaceControlPoint(step, i);
        // Slot i now holds a step, so the original point is carried over for the next subtraction.
        before = current;
    }

    KTPointArray* reversed = steps->reverse();
    steps->release();

    // The walk back starts at the end: the last step, negated, leads the list.
    KTPoint first = -reversed->getControlPointAtIndex(count - 1);
    reversed->removeControlPointAtIndex(count - 1);
    reversed->insertControlPoint(first, 0);

    // Sum the negated steps back into points.
    before = first;
    for (unsigned int i = 1; i < count; ++i) {
        KTPoint point = -reversed->getControlPointAtIndex(i) + before;
        reversed->replaceControlPoint(point, i);
        before = point;
    }
    return KTCardinalSplineBy::create(duration, reversed, tension);
}

// createSpline does not fit here: the two-argument initWithDuration of this class hides the
// inherited one that takes a tension.
KTCatmullRomTo* KTCatmullRomTo::create(float duration, KTPointArray* points)
{
    KTCatmullRomTo* action = new KTCatmullRomTo();
    action->initWithDuration(duration, points);
    action->autorelease();
    return action;
}

bool KTCatmullRomTo::initWithDuration(float duration, KTPointArray* controlPoints)
{
    return KTCardinalSplineTo::initWithDuration(duration, controlPoints, 0.5f);
}

KTCatmullRomBy* KTCatmullRomBy::create(float duration, KTPointArray* points)
{
    KTCatmullRomBy* action = new KTCatmullRomBy();
    action->initWithDuration(duration, points);
    action->autorelease();
    return action;
}

bool KTCatmullRomBy::initWithDuration(float duration, KTPointArray* controlPoints)
{
    return KTCardinalSplineTo::initWithDuration(duration, controlPoints, 0.5f);
}

} // namespace kite
