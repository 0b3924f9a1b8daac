/*
 * Checks the geometry helpers and the immediate drawing functions: rounding up to powers of two,
 * crossing lines, strips made from polylines, points along circles and curves, and the pixels that
 * shapes leave in the window. The tests of pure computation run without a fixture, while those on
 * DrawingTest count draw calls and read pixels back. The drawing colour and the point size are
 * state shared between calls, so a test that changes them sets them back to white and 1 at its
 * end.
 */
#include "engine/render/KTDrawingPrimitives.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTPointArray.h"
#include "engine/render/ktVertex.h"
#include "engine/render/tests/DrawingFixture.h"

namespace kite {
namespace test {
namespace {

// Allows a difference of 1e-4 per coordinate, since sums of sines, cosines and curve weights are
// not exact in floats. `what` names the point in a failure.
void expectPointNear(const KTPoint& expected, const KTPoint& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
}

TEST(ktVertexTest, NextPowerOfTwo)
{
    // A power of two comes back unchanged and anything between two of them goes up, 1025 to 2048.
    // Zero stays 0, and 0x80000000, the largest power of two in a uint32_t, must not wrap round.
    const struct {
        uint32_t in;
        uint32_t out;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {1024, 1024}, {1025, 2048}, {0x80000000u, 0x80000000u}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.out, ktNextPOT(c.in)) << c.in;
    }
}

TEST(ktVertexTest, LineIntersectionGivesTheFractionAlongTheFirstLine)
{
    float t = -1.0f;
    // The eight numbers are the points A, B, C and D. The vertical line at x = 1 meets the line
    // from (0, 0) to (4, 0) after a quarter of its length, hence 0.25.
    ASSERT_TRUE(ktVertexLineIntersect(0, 0, 4, 0, 1, -1, 1, 1, &t));
    EXPECT_FLOAT_EQ(0.25f, t);
    ASSERT_TRUE(ktVertexLineIntersect(1, 1, 3, 3, 3, 1, 1, 3, &t));
    EXPECT_FLOAT_EQ(0.5f, t);
    EXPECT_FALSE(ktVertexLineIntersect(0, 0, 4, 0, 0, 1, 4, 1, &t)) << "parallel";
    // Two equal points give no direction, so this is refused even though (1, 1) lies on the other
    // line.
    EXPECT_FALSE(ktVertexLineIntersect(1, 1, 1, 1, 0, 0, 2, 2, &t)) << "A equals B";
    EXPECT_FALSE(ktVertexLineIntersect(0, 0, 2, 2, 1, 0, 1, 0, &t)) << "C equals D";
}

TEST(ktVertexTest, PolylineBecomesAStripOfTheStrokeWidth)
{
    KTPoint points[3] = {KTPoint(0, 0), KTPoint(10, 0), KTPoint(20, 0)};
    // Each point becomes two vertices, one on either side, so the array has to be twice as long as
    // the list of points.
    ktVertex2F vertices[6] = {};
    ktVertexLineToPolygon(points, 4.0f, vertices, 0, 3);
    for (int i = 0; i < 3; ++i) {
        float x = points[i].x;
        // Both sides of every point, two units away, the strip untwisted.
        EXPECT_NEAR(x, vertices[2 * i].x, 1e-4f);
        EXPECT_NEAR(x, vertices[2 * i + 1].x, 1e-4f);
        EXPECT_NEAR(4.0f, std::fabs(vertices[2 * i].y - vertices[2 * i + 1].y), 1e-4f) << i;
        // Vertices with an even index must all lie on the same side as the first. If a pair were
        // swapped, the strip would fold over itself between two points.
        EXPECT_FLOAT_EQ(vertices[0].y, vertices[2 * i].y) << i;
    }

    // A right-angled corner stays untwisted: each quad's diagonals cross.
    KTPoint corner[3] = {KTPoint(0, 0), KTPoint(10, 0), KTPoint(10, 10)};
    ktVertexLineToPolygon(corner, 2.0f, vertices, 0, 3);
    for (int i = 0; i < 2; ++i) {
        float t = -1.0f;
        const ktVertex2F* v = &vertices[2 * i];
        // Vertices 0 and 1 belong to one point, 2 and 3 to the next, so the diagonals run from 0
        // to 3 and from 1 to 2. The function treats its lines as endless, so a fraction from 0 to
        // 1 is what shows that the crossing lies on the diagonal itself.
        ASSERT_TRUE(ktVertexLineIntersect(v[0].x, v[0].y, v[3].x, v[3].y, v[1].x, v[1].y, v[2].x, v[2].y, &t));
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
    }

    // The sevens are markers: they survive only if the function returns without writing anything.
    ktVertex2F untouched[2] = {{7, 7}, {7, 7}};
    ktVertexLineToPolygon(points, 4.0f, untouched, 0, 1);
    EXPECT_FLOAT_EQ(7.0f, untouched[0].x) << "a single point makes no strip";
}

TEST(ktDrawingPointsTest, CirclesAndCurvesHaveSegmentsPlusOnePoints)
{
    // Four segments turn by 90 degrees each, from (15, 20) to (10, 25) and onwards. The fifth
    // point repeats the first one and so closes the outline.
    std::vector<KTPoint> circle = ktCirclePoints(KTPoint(10, 20), 5, 0, 4, false, 1, 1);
    ASSERT_EQ(5u, circle.size());
    expectPointNear(KTPoint(15, 20), circle[0], "circle start");
    expectPointNear(KTPoint(10, 25), circle[1], "circle quarter");
    expectPointNear(circle[0], circle[4], "circle end");
    // The horizontal scale of 2 stretches the radius, 10 + 5 x 2 = 20, and the line to the centre
    // adds a sixth point.
    std::vector<KTPoint> toCentre = ktCirclePoints(KTPoint(10, 20), 5, 0, 4, true, 2, 1);
    ASSERT_EQ(6u, toCentre.size());
    expectPointNear(KTPoint(20, 20), toCentre[0], "scaled circle");
    expectPointNear(KTPoint(10, 20), toCentre[5], "line to the centre");
    EXPECT_TRUE(ktCirclePoints(KTPoint(0, 0), 5, 0, 0, true, 1, 1).empty()) << "0 segments draw nothing";

    // Two segments put the middle point at t = 0.5, where the control point weighs one half: 0.5 x
    // 20 gives a height of 10.
    std::vector<KTPoint> quad = ktQuadBezierPoints(KTPoint(0, 0), KTPoint(10, 20), KTPoint(20, 0), 2);
    ASSERT_EQ(3u, quad.size());
    expectPointNear(KTPoint(10, 10), quad[1], "quad middle");
    // Unlike the circle, a curve with 0 segments is not empty, because the destination is added in
    // any case.
    std::vector<KTPoint> alone = ktQuadBezierPoints(KTPoint(0, 0), KTPoint(10, 20), KTPoint(20, 0), 0);
    ASSERT_EQ(1u, alone.size());
    expectPointNear(KTPoint(20, 0), alone[0], "0 segments: the destination alone");

    // Index 2 of 4 segments is t = 0.5, where both control points weigh 3/8: 3/8 x 10 + 3/8 x 10 =
    // 7.5 for the height.
    std::vector<KTPoint> cubic = ktCubicBezierPoints(KTPoint(0, 0), KTPoint(0, 10), KTPoint(10, 10), KTPoint(10, 0), 4);
    ASSERT_EQ(5u, cubic.size());
    expectPointNear(KTPoint(5, 7.5f), cubic[2], "cubic middle");
    expectPointNear(KTPoint(10, 0), cubic[4], "cubic end");
}

TEST(ktDrawingPointsTest, CatmullRomRunsFromTheFirstToTheLastPoint)
{
    KTPointArray* points = KTPointArray::create(4);
    for (const KTPoint& p : {KTPoint(0, 0), KTPoint(10, 10), KTPoint(20, 0), KTPoint(30, 10)}) {
        points->addControlPoint(p);
    }
    std::vector<KTPoint> curve = ktCardinalSplinePoints(points, 0.5f, 10);
    ASSERT_EQ(11u, curve.size());
    expectPointNear(KTPoint(0, 0), curve.front(), "start");
    expectPointNear(KTPoint(30, 10), curve.back(), "end");
    EXPECT_TRUE(ktCardinalSplinePoints(points, 0.5f, 0).empty());
    // A spline without control points has nothing to interpolate, so the result is empty although
    // 4 segments were asked for.
    EXPECT_TRUE(ktCardinalSplinePoints(KTPointArray::create(0), 0.5f, 4).empty());
}

using DrawingPrimitivesTest = DrawingTest;

TEST_F(DrawingPrimitivesTest, FilledShapesLinesAndPointsReachTheWindow)
{
    // Eight calls are expected from five shapes: one each for the solid rectangle, the polygon,
    // the line and the point, and four for the sides of the outlined rectangle.
    unsigned long draws = g_uNumberOfDraws;
    ktDrawSolidRect(KTPoint(10, 10), KTPoint(50, 30), ktColor4F{1, 0, 0, 1});
    KTPoint triangle[3] = {KTPoint(100, 10), KTPoint(140, 10), KTPoint(100, 50)};
    ktDrawSolidPoly(triangle, 3, ktColor4F{0, 0, 1, 1});
    // The line, the point and the outlined rectangle take this colour; the solid shapes before it
    // were given theirs as an argument.
    ktDrawColor4B(0, 255, 0, 255);
    // The quarter offsets keep thin lines off whole coordinates, where rounding could put them
    // into either of two neighbouring pixel rows.
    ktDrawLine(KTPoint(200, 100.25f), KTPoint(300, 100.25f));
    ktPointSize(4);
    ktDrawPoint(KTPoint(400.25f, 200.25f));
    ktDrawRect(KTPoint(10.25f, 200.25f), KTPoint(50.25f, 250.25f));
    EXPECT_EQ(draws + 8, g_uNumberOfDraws);

    EXPECT_TRUE(pixelNear(pointPixel(30, 20), kRed));
    EXPECT_TRUE(pixelNear(pointPixel(60, 20), kNothing));
    EXPECT_TRUE(pixelNear(pointPixel(105, 15), kBlue));
    // This point is inside the triangle's bounding box but beyond its slanted side, so it would be
    // blue if a rectangle had been filled.
    EXPECT_TRUE(pixelNear(pointPixel(135, 45), kNothing)) << "outside the triangle";
    EXPECT_TRUE(pixelNear(pointPixel(250, 100.25f), kGreen));
    EXPECT_TRUE(pixelNear(pointPixel(250, 110), kNothing));
    EXPECT_TRUE(pixelNear(pointPixel(400.25f, 200.25f), kGreen));
    EXPECT_TRUE(pixelNear(pointPixel(30, 200.25f), kGreen)) << "rectangle outline";
    EXPECT_TRUE(pixelNear(pointPixel(30, 225), kNothing)) << "inside the outline";
    ktDrawColor4F(1, 1, 1, 1);
    ktPointSize(1);
}

TEST_F(DrawingPrimitivesTest, CurvesDrawInOneCallAndZeroSegmentsDrawNothing)
{
    unsigned long draws = g_uNumberOfDraws;
    ktDrawColor4F(1, 0, 0, 1);
    // Neither a circle of 0 segments nor a spline without an array may reach GL, so the counter
    // must not move.
    ktDrawCircle(KTPoint(100, 100), 20, 0, 0, true);
    ktDrawCardinalSpline(nullptr, 0.5f, 8);
    EXPECT_EQ(draws, g_uNumberOfDraws);
    ktDrawCircle(KTPoint(100.25f, 100.25f), 20, 0, 64, false);
    // All three points have the same height, so the curve is a straight line and is known to pass
    // through (250, 50.25).
    ktDrawQuadBezier(KTPoint(200, 50.25f), KTPoint(250, 50.25f), KTPoint(300, 50.25f), 4);
    EXPECT_EQ(draws + 2, g_uNumberOfDraws);
    EXPECT_TRUE(pixelNear(pointPixel(100.25f, 100.25f), kNothing)) << "the circle is an outline";
    EXPECT_TRUE(pixelNear(pointPixel(250, 50.25f), kRed, 8));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    ktDrawColor4F(1, 1, 1, 1);
}

} // namespace
} // namespace test
} // namespace kite
