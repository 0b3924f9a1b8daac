/*
 * Checks the point array behind the spline actions and then the curves themselves, mostly by
 * starting an action on a node and calling update with chosen times. Positions are compared with a
 * small tolerance, since the curve is computed in floats. The later tests cover relative splines
 * and their reverses, moves made from outside while a spline runs, and which actions share a point
 * array.
 */
#include "engine/actions/KTCardinalSplineTo.h"

#include <initializer_list>
#include <typeinfo>

#include <gtest/gtest.h>

#include "engine/base/KTPointArray.h"
#include "engine/actions/tests/ActionProbes.h"

namespace kite {
namespace test {
namespace {

using SplineTest = ActionTest;

KTPointArray* pointsOf(std::initializer_list<KTPoint> points)
{
    // The size passed here only reserves room: the array starts empty, and the loop's additions
    // alone make up its count.
    KTPointArray* array = KTPointArray::create(static_cast<unsigned int>(points.size()));
    for (const KTPoint& point : points) {
        array->addControlPoint(point);
    }
    return array;
}

void expectPoint(const KTPoint& actual, float x, float y, const char* what)
{
    EXPECT_NEAR(actual.x, x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, y, 1e-3f) << what;
}

TEST_F(SplineTest, PointArrayEditsCopiesAndReverses)
{
    KTPointArray* array = pointsOf({{1.0f, 1.0f}, {2.0f, 2.0f}, {3.0f, 3.0f}});
    EXPECT_EQ(array->count(), 3u);
    // An index past the end gives the last point. Curves rely on this at their final segment,
    // where the following neighbour does not exist.
    expectPoint(array->getControlPointAtIndex(5), 3.0f, 3.0f, "past the end");

    KTPoint inserted(9.0f, 9.0f);
    // Inserting at 1 gives (1, 1), (9, 9), (2, 2), (3, 3). Index 3 in the next edit therefore
    // means the old last point, and the order of these edits matters.
    array->insertControlPoint(inserted, 1);
    KTPoint replaced(8.0f, 8.0f);
    array->replaceControlPoint(replaced, 3);
    array->removeControlPointAtIndex(0);
    // Now (9, 9), (2, 2), (8, 8).
    expectPoint(array->getControlPointAtIndex(0), 9.0f, 9.0f, "inserted");
    expectPoint(array->getControlPointAtIndex(2), 8.0f, 8.0f, "replaced");

    // Copied before the reversal below, so that a copy sharing its points with the original would
    // show up as changed.
    auto* copy = static_cast<KTPointArray*>(array->copy()->autorelease());
    array->reverseInline();
    expectPoint(array->getControlPointAtIndex(0), 8.0f, 8.0f, "reversed in place");
    expectPoint(copy->getControlPointAtIndex(0), 9.0f, 9.0f, "copy unchanged");
    KTPointArray* reversed = copy->reverse();
    expectPoint(reversed->getControlPointAtIndex(0), 8.0f, 8.0f, "reversed copy");
    expectPoint(reversed->getControlPointAtIndex(2), 9.0f, 9.0f, "reversed copy");

    // Both coordinates are exact in binary, so plain equality can be used: reversing must move the
    // values without any rounding.
    KTPointArray* exact = pointsOf({{0.5f, 0.5f}, {2.0f, 2.0f}});
    exact->reverseInline();
    EXPECT_EQ(exact->getControlPointAtIndex(0).x, 2.0f);
    EXPECT_EQ(exact->getControlPointAtIndex(1).y, 0.5f);

    // The array hands back this very vector, so it is adopted and not copied. The test does not
    // delete it or its point.
    auto* list = new std::vector<KTPoint*>{new KTPoint(4.0f, 5.0f)};
    exact->setControlPoints(list);
    EXPECT_EQ(exact->getControlPoints(), list);
    EXPECT_EQ(exact->count(), 1u);
}

TEST_F(SplineTest, CatmullRomPassesThroughItsPoints)
{
    KTNode* node = KTNode::create();
    node->setPosition(KTPoint(0.0f, 0.0f));
    // Three points make two segments of half the duration each, so t = 0.5 falls on the middle
    // point and t = 0.25 halfway along the first segment.
    KTCatmullRomTo* spline = KTCatmullRomTo::create(1.0f, pointsOf({{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}}));
    spline->startWithTarget(node);
    spline->update(0.0f);
    expectPoint(node->getPosition(), 0.0f, 0.0f, "t = 0");
    spline->update(0.25f);
    // The first segment uses its first point twice: it does not bend toward the last point.
    expectPoint(node->getPosition(), 50.0f, -3.125f, "t = 0.25");
    spline->update(0.5f);
    expectPoint(node->getPosition(), 100.0f, 0.0f, "t = 0.5");
    spline->update(1.0f);
    expectPoint(node->getPosition(), 100.0f, 100.0f, "t = 1");
}

TEST_F(SplineTest, RelativeSplineEndsOffsetAndItsReverseWalksBack)
{
    KTNode* node = runningNode();
    node->setPosition(KTPoint(10.0f, 10.0f));
    KTCardinalSplineBy* spline = KTCatmullRomBy::create(1.0f, pointsOf({{0.0f, 0.0f}, {50.0f, 0.0f}}));
    node->runAction(spline);
    // One frame at time zero and four steps of 0.25 make five.
    EXPECT_EQ(runFrames(node, 0.25f), 5);
    // The points are offsets from where the node stood: 10 + 50 = 60.
    expectPoint(node->getPosition(), 60.0f, 10.0f, "end");
    node->runAction(spline->reverse());
    runFrames(node, 0.25f);
    expectPoint(node->getPosition(), 10.0f, 10.0f, "back");

    // Forward at t and backward at 1 - t are the same point of the curve.
    KTPointArray* bend = pointsOf({{0.0f, 0.0f}, {40.0f, 0.0f}, {40.0f, 30.0f}, {0.0f, 60.0f}});
    KTCardinalSplineBy* forward = KTCardinalSplineBy::create(1.0f, bend, 0.2f);
    KTNode* a = KTNode::create();
    forward->startWithTarget(a);
    // Run to the end first, because the reverse has to start from the place where the forward
    // curve stops.
    forward->update(1.0f);
    auto* backward = static_cast<KTCardinalSplineBy*>(forward->reverse());
    KTNode* b = KTNode::create();
    b->setPosition(a->getPosition());
    backward->startWithTarget(b);
    for (float t : {0.1f, 0.4f, 0.75f}) {
        // A relative spline takes the node's position at its start as origin. Without going back
        // to zero, each pass would begin where the last one left the node.
        a->setPosition(KTPointZero);
        forward->startWithTarget(a);
        forward->update(t);
        // The backward spline is not restarted; it is simply asked for 0.9, 0.6 and 0.25 in turn.
        backward->update(1.0f - t);
        expectPoint(b->getPosition(), a->getPositionX(), a->getPositionY(), "mirrored");
    }
}

TEST_F(SplineTest, OutsideMovesShiftTheRestOfTheCurve)
{
    KTNode* node = KTNode::create();
    KTCardinalSplineTo* spline =
        KTCardinalSplineTo::create(1.0f, pointsOf({{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}}), 0.0f);
    spline->startWithTarget(node);
    spline->update(0.5f);
    // At t = 0.5 the node is at (100, 0). The 10 points added here are noticed in the next update
    // and carried along, so the curve ends at (100, 110) instead of jumping back to (100, 100).
    node->setPosition(node->getPositionX(), node->getPositionY() + 10.0f);
    spline->update(1.0f);
    expectPoint(node->getPosition(), 100.0f, 110.0f, "shifted end");
}

TEST_F(SplineTest, CopiesAndReversesKeepKindAndPoints)
{
    KTPointArray* points = pointsOf({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}});
    KTCardinalSplineTo* to = KTCatmullRomTo::create(2.0f, points);
    to->setTag(3);
    auto* toCopy = static_cast<KTCardinalSplineTo*>(to->copy()->autorelease());
    // The copy of a Catmull-Rom action is a plain cardinal spline. Code that copies one must not
    // cast the result to the Catmull-Rom class.
    EXPECT_EQ(typeid(*toCopy), typeid(KTCardinalSplineTo));
    // The same pointer, not equal points: editing the array after copying would change both
    // actions.
    EXPECT_EQ(toCopy->getPoints(), points);
    EXPECT_EQ(toCopy->getTag(), 3);
    EXPECT_FLOAT_EQ(toCopy->getDuration(), 2.0f);

    auto* byCopy = static_cast<KTObject*>(KTCatmullRomBy::create(1.0f, points)->copy()->autorelease());
    EXPECT_EQ(typeid(*byCopy), typeid(KTCardinalSplineBy));

    auto* reversed = static_cast<KTCardinalSplineTo*>(to->reverse());
    // The last point, (10, 10), comes first in the reverse, while the shared array keeps its
    // order.
    expectPoint(reversed->getPoints()->getControlPointAtIndex(0), 10.0f, 10.0f, "reversed points");
    // Held by the pool, both catmull-rom splines and both copies; the reverse has its own points.
    EXPECT_EQ(points->retainCount(), 5u);
}

// One point gives no segment to divide the time into, so this pins the smallest input: any time
// must yield the point itself.
TEST_F(SplineTest, SinglePointSplineStaysOnIt)
{
    KTNode* node = KTNode::create();
    KTCardinalSplineTo* spline = KTCardinalSplineTo::create(1.0f, pointsOf({{7.0f, 8.0f}}), 0.5f);
    spline->startWithTarget(node);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        spline->update(t);
        expectPoint(node->getPosition(), 7.0f, 8.0f, "single point");
    }
}

} // namespace
} // namespace test
} // namespace kite
