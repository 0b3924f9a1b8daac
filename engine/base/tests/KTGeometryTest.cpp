/*
 * Checks the engine's value types for points, sizes and rectangles, the text parser for them, the
 * free vector functions and the memory layout of the vertex types. The tests share no state: a
 * test builds its values, calls one group of functions and compares. The parser tests go from the
 * pair splitter to points and sizes and then to rectangles, which nest two such pairs. Tables hold
 * the edge cases, and the input is printed with a failure.
 */
#include "engine/base/KTGeometry.h"
#include "engine/base/KTPointExtension.h"
#include "engine/base/KTTypes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace kite;

namespace {

constexpr float kPi = 3.14159265f;

// With a tolerance of 0 the coordinates have to match exactly, which suits results that float
// arithmetic gives without rounding. A failure is reported at the lines here, not at the caller's.
void expectPoint(const KTPoint& actual, float x, float y, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

} // namespace

TEST(KTPointTest, ConvertsFromSizeAndBack)
{
    KTPoint point(KTSize(3, 4));
    expectPoint(point, 3, 4, 0);
    point = KTSize(5, 6);
    expectPoint(point, 5, 6, 0);
    KTSize size(KTPoint(7, 8));
    EXPECT_EQ(size.width, 7);
    EXPECT_EQ(size.height, 8);
    size = KTPoint(9, 10);
    EXPECT_EQ(size.width, 9);
    EXPECT_EQ(size.height, 10);
}

TEST(KTPointTest, ArithmeticIsComponentWise)
{
    const KTPoint a(1, 2);
    const KTPoint b(3, -5);
    expectPoint(a + b, 4, -3, 0);
    expectPoint(a - b, -2, 7, 0);
    expectPoint(-a, -1, -2, 0);
    expectPoint(a * 2.5f, 2.5f, 5, 0);
    expectPoint(a / 4, 0.25f, 0.5f, 0);

    const KTSize s(2, 3);
    const KTSize sum = s + KTSize(1, 1);
    const KTSize scaled = (s - KTSize(1, 1)) * 3 / 2;
    EXPECT_TRUE(sum.equals(KTSize(3, 4)));
    EXPECT_TRUE(scaled.equals(KTSize(1.5f, 3)));
}

TEST(KTPointTest, EqualsUsesFloatEpsilon)
{
    EXPECT_TRUE(KTPoint(1, 1).equals(KTPoint(1 + 1e-8f, 1)));
    // A difference of exactly FLT_EPSILON is already too much: the bound is exclusive, unlike the
    // one of fuzzyEquals() below.
    EXPECT_FALSE(KTPoint(0, 0).equals(KTPoint(FLT_EPSILON, 0)));
    EXPECT_TRUE(KTPoint(0, 0).equals(KTPoint(FLT_EPSILON / 2, -FLT_EPSILON / 2)));
    EXPECT_FALSE(KTPoint(0, 0).equals(KTPoint(0, 1e-6f)));
    EXPECT_TRUE(KTSize(2, 3).equals(KTSize(2, 3 + 1e-8f)));
    EXPECT_FALSE(KTSize(2, 3).equals(KTSize(2.001f, 3)));
    EXPECT_TRUE(KTRect(1, 2, 3, 4).equals(KTRect(1, 2, 3, 4)));
    EXPECT_FALSE(KTRect(1, 2, 3, 4).equals(KTRect(1, 2, 3, 4.01f)));
}

TEST(KTPointTest, FuzzyEqualsIncludesTheBounds)
{
    const KTPoint centre(10, 20);
    EXPECT_TRUE(centre.fuzzyEquals(KTPoint(10.5f, 19.5f), 0.5f));
    EXPECT_FALSE(centre.fuzzyEquals(KTPoint(10.75f, 20), 0.5f));
    EXPECT_FALSE(ktpFuzzyEqual(centre, KTPoint(10, 19.25f), 0.5f));
    // Because the bounds count as inside, a variance of 0 still matches a point with itself.
    EXPECT_TRUE(ktpFuzzyEqual(centre, centre, 0));
}

TEST(KTPointTest, SignedAngleAndRotation)
{
    EXPECT_NEAR(KTPoint(1, 0).getAngle(KTPoint(0, 1)), kPi / 2, 1e-6f);
    EXPECT_NEAR(ktpAngleSigned(KTPoint(0, 3), KTPoint(2, 0)), -kPi / 2, 1e-6f);
    EXPECT_EQ(ktpAngleSigned(KTPoint(2, 2), KTPoint(5, 5)), 0.0f);
    // A zero point counts as (1, 0).
    EXPECT_NEAR(KTPoint(0, 0).getAngle(KTPoint(0, -1)), -kPi / 2, 1e-6f);

    // Relative to the pivot the point is (1, 0); a quarter turn makes it (0, 1), and adding the
    // pivot back gives (1, 2).
    expectPoint(KTPoint(2, 1).rotateByAngle(KTPoint(1, 1), kPi / 2), 1, 2);
    expectPoint(ktpRotateByAngle(KTPoint(3, 4), KTPoint(0, 0), kPi), -3, -4);
}

TEST(KTRectTest, ExtentsAndMidpoints)
{
    // A negative height is taken as it stands: the maximum is origin plus size, 4 - 6 = -2, and so
    // lies below the minimum of 4. Code that needs min <= max has to bring positive sizes.
    const KTRect rect(-2, 4, 10, -6);
    EXPECT_EQ(rect.getMinX(), -2);
    EXPECT_EQ(rect.getMidX(), 3);
    EXPECT_EQ(rect.getMaxX(), 8);
    EXPECT_EQ(rect.getMinY(), 4);
    EXPECT_EQ(rect.getMidY(), 1);
    EXPECT_EQ(rect.getMaxY(), -2);

    KTRect copy;
    copy.setRect(1, 2, -3, -4);
    EXPECT_EQ(copy.size.width, -3);
    EXPECT_EQ(copy.size.height, -4);
}

TEST(KTRectTest, ContainsPointIncludesTheEdges)
{
    const KTRect rect(0, 0, 10, 10);
    struct Case {
        KTPoint point;
        bool inside;
    };
    const Case cases[] = {
        {{5, 5}, true},    {{0, 0}, true},     {{10, 10}, true},    {{10, 0}, true},
        {{10.01f, 5}, false}, {{5, -0.01f}, false}, {{-1, 5}, false}, {{5, 11}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rect.containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
}

TEST(KTRectTest, TouchingRectanglesIntersect)
{
    const KTRect rect(0, 0, 10, 10);
    struct Case {
        KTRect other;
        bool intersects;
    };
    // Shared borders count: the first rectangle has just part of the edge x = 10 in common, the
    // second just the corner (0, 10).
    const Case cases[] = {
        {{10, 0, 5, 5}, true},   {{-5, 10, 5, 5}, true}, {{2, 2, 1, 1}, true},
        {{-5, -5, 30, 30}, true}, {{10.5f, 0, 5, 5}, false}, {{0, -6, 5, 5}, false},
        {{0, 10.1f, 5, 5}, false}, {{-5.5f, 0, 5, 5}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rect.intersectsRect(c.other), c.intersects)
            << c.other.origin.x << "," << c.other.origin.y;
        EXPECT_EQ(c.other.intersectsRect(rect), c.intersects);
    }
}

TEST(KTGeometryParseTest, SplitWithForm)
{
    struct Case {
        const char* text;
        bool ok;
        const char* first;
        const char* second;
    };
    // One pair of braces with exactly two non-empty pieces is accepted. Text outside the braces is
    // dropped, while blanks inside stay, as in " -2".
    const Case cases[] = {
        {"{3,4}", true, "3", "4"},
        {"  {1.5, -2}  ", true, "1.5", " -2"},
        {"x{a,b}y", true, "a", "b"},
        {nullptr, false, "", ""},
        {"", false, "", ""},
        {"{}", false, "", ""},
        {"{3}", false, "", ""},
        {"{,4}", false, "", ""},
        {"{3,}", false, "", ""},
        {"{3,4,5}", false, "", ""},
        {"3,4", false, "", ""},
        {"}3,4{", false, "", ""},
        {"{{3,4}", false, "", ""},
        {"{3,4", false, "", ""},
    };
    for (const Case& c : cases) {
        // The old entry shows that the list is emptied, also when parsing fails.
        std::vector<std::string> pieces = {"stale"};
        const std::string label = c.text ? c.text : "(null)";
        EXPECT_EQ(splitWithForm(c.text, pieces), c.ok) << label;
        if (c.ok) {
            ASSERT_EQ(pieces.size(), 2u) << label;
            EXPECT_EQ(pieces[0], c.first) << label;
            EXPECT_EQ(pieces[1], c.second) << label;
        } else {
            EXPECT_TRUE(pieces.empty()) << label;
        }
    }
}

TEST(KTGeometryParseTest, PointAndSizeFromString)
{
    struct Case {
        const char* text;
        float x;
        float y;
    };
    const Case cases[] = {
        {"{3,4}", 3, 4},
        {"{ -1.25 , 2e2 }", -1.25f, 200},
        {"{12px,abc}", 12, 0}, // atof: trailing junk ignored, no number is 0
        {"{3,4,5}", 0, 0},
        {"{3}", 0, 0},
        {"{,4}", 0, 0},
        {"3,4", 0, 0},
        {"{3;4}", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string label = c.text ? c.text : "(null)";
        // A form error gives 0 for both values, so "{3,4,5}" yields (0, 0) and not (3, 4). The
        // result alone can't tell that from a real "{0,0}".
        const KTPoint point = KTPointFromString(c.text);
        EXPECT_EQ(point.x, c.x) << label;
        EXPECT_EQ(point.y, c.y) << label;
        const KTSize size = KTSizeFromString(c.text);
        EXPECT_EQ(size.width, c.x) << label;
        EXPECT_EQ(size.height, c.y) << label;
    }
}

TEST(KTGeometryParseTest, RectFromString)
{
    struct Case {
        const char* text;
        KTRect rect;
    };
    // Failure is all or nothing: in "{{1,2},{3}}" the first pair is well formed, yet the origin
    // comes back as 0 too.
    const Case cases[] = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {"{{0, 0}, {128.5, 64}}", {0, 0, 128.5f, 64}},
        {"{{-8,16},{32,48}} trailing", {-8, 16, 32, 48}},
        {"{{1,2},{3,4}", {0, 0, 0, 0}},
        {"{{1,2}{3,4}}", {0, 0, 0, 0}},
        {"{{1,2},{3}}", {0, 0, 0, 0}},
        {"{{1},{3,4}}", {0, 0, 0, 0}},
        {"{1,2,3,4}", {0, 0, 0, 0}},
        {"}}}{", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {nullptr, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string label = c.text ? c.text : "(null)";
        const KTRect rect = KTRectFromString(c.text);
        EXPECT_EQ(rect.origin.x, c.rect.origin.x) << label;
        EXPECT_EQ(rect.origin.y, c.rect.origin.y) << label;
        EXPECT_EQ(rect.size.width, c.rect.size.width) << label;
        EXPECT_EQ(rect.size.height, c.rect.size.height) << label;
    }
}

TEST(KTPointExtensionTest, LengthsAndDirections)
{
    EXPECT_EQ(ktpLength(KTPoint(3, 4)), 5);
    EXPECT_EQ(ktpDistance(KTPoint(1, 1), KTPoint(4, 5)), 5);
    // A vector without length has no direction; it comes out as (1, 0), so callers get a unit
    // vector here too.
    expectPoint(ktpNormalize(KTPoint(0, 0)), 1, 0, 0);
    expectPoint(ktpNormalize(KTPoint(0, -7)), 0, -1);
    expectPoint(ktpForAngle(kPi / 2), 0, 1);
    EXPECT_NEAR(ktpToAngle(KTPoint(-1, 0)), kPi, 1e-6f);
    expectPoint(ktpLerp(KTPoint(0, 10), KTPoint(10, 20), 0.25f), 2.5f, 12.5f);
    expectPoint(ktpFromSize(KTSize(6, 7)), 6, 7, 0);
    expectPoint(ktpCompOp(KTPoint(-2.5f, 3.5f), std::floor), -3, 3, 0);
    expectPoint(ktpCompMult(KTPoint(2, 3), KTPoint(4, -5)), 8, -15, 0);
}

TEST(KTPointExtensionTest, UnsignedAngle)
{
    // Unsigned: a vector pointing down gives pi / 2, where the signed angle would be -pi / 2.
    EXPECT_NEAR(ktpAngle(KTPoint(1, 0), KTPoint(0, -2)), kPi / 2, 1e-6f);
    EXPECT_NEAR(ktpAngle(KTPoint(1, 0), KTPoint(-3, 0)), kPi, 1e-6f);
    // Normalising these gives a cosine a hair beyond +-1 in float, where acos has no value.
    for (const KTPoint& p : {KTPoint(0.1f, 0.6f), KTPoint(0.1f, 2.4f), KTPoint(0.1f, 4.8f)}) {
        EXPECT_EQ(ktpAngle(p, p), 0.0f) << p.x << "," << p.y;
        EXPECT_NEAR(ktpAngle(p, -p), kPi, 1e-6f) << p.x << "," << p.y;
    }
}

TEST(KTPointExtensionTest, ClampSwapsReversedBounds)
{
    struct Case {
        float value, low, high, expected;
    };
    const Case cases[] = {
        {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {10, 0, 10, 10},
        {5, 10, 0, 5}, {-1, 10, 0, 0}, {12, 10, 0, 10}, {3, 3, 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clampf(c.value, c.low, c.high), c.expected)
            << c.value << " in " << c.low << ".." << c.high;
    }
    // The bounds are ordered for x and y on their own: x has 0..10, y has 10..0 and is swapped, so
    // 50 becomes 10.
    expectPoint(ktpClamp(KTPoint(-5, 50), KTPoint(0, 10), KTPoint(10, 0)), 0, 10, 0);
}

TEST(KTPointExtensionTest, LineIntersection)
{
    struct Case {
        const char* name;
        KTPoint a, b, c, d;
        bool hit;
        // Where the lines meet, as a fraction along AB and along CD: 0 is the first end and 1 the
        // second. Lines that cross do so within both segments when both fractions lie in 0..1.
        float s, t;
        bool segmentHit;
    };
    // For "crossing beyond AB" the lines meet at (2, 2), twice the length of AB, so s = 2 and the
    // segments miss. Parallel lines return false but still write the undivided terms, here -4.
    // Collinear lines return true with s = t = 0, which is no position; the segment answer then
    // depends on whether the two ranges overlap or touch.
    const Case cases[] = {
        {"crossing inside both", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true, 0.5f, 0.5f, true},
        {"crossing beyond AB", {0, 0}, {1, 1}, {0, 4}, {4, 0}, true, 2, 0.5f, false},
        {"crossing before CD", {0, 0}, {4, 4}, {0, 4}, {-1, 5}, true, 0.5f, -2, false},
        {"touching at an end", {0, 0}, {2, 0}, {2, 0}, {2, 5}, true, 1, 0, true},
        {"parallel distinct", {0, 0}, {4, 0}, {0, 1}, {4, 1}, false, -4, -4, false},
        {"collinear overlapping", {0, 0}, {4, 0}, {2, 0}, {6, 0}, true, 0, 0, true},
        {"collinear reversed inside", {0, 0}, {4, 0}, {3, 0}, {1, 0}, true, 0, 0, true},
        {"collinear apart", {0, 0}, {4, 0}, {5, 0}, {9, 0}, true, 0, 0, false},
        {"collinear touching", {0, 0}, {4, 0}, {-3, 0}, {0, 0}, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        float s = 99;
        float t = 99;
        EXPECT_EQ(ktpLineIntersect(c.a, c.b, c.c, c.d, &s, &t), c.hit) << c.name;
        EXPECT_NEAR(s, c.s, 1e-6f) << c.name;
        EXPECT_NEAR(t, c.t, 1e-6f) << c.name;
        EXPECT_EQ(ktpSegmentIntersect(c.a, c.b, c.c, c.d), c.segmentHit) << c.name;
    }
}

TEST(KTPointExtensionTest, DegenerateLinesNeverIntersect)
{
    float s = 99;
    float t = 99;
    // (1, 1) lies on the other line, but two equal points make no line, so the call fails and
    // leaves s and t at 99.
    EXPECT_FALSE(ktpLineIntersect(KTPoint(1, 1), KTPoint(1, 1), KTPoint(0, 0), KTPoint(2, 2), &s, &t));
    EXPECT_FALSE(ktpLineIntersect(KTPoint(0, 0), KTPoint(2, 2), KTPoint(3, 3), KTPoint(3, 3), &s, &t));
    EXPECT_EQ(s, 99);
    EXPECT_EQ(t, 99);
    EXPECT_FALSE(ktpSegmentIntersect(KTPoint(1, 1), KTPoint(1, 1), KTPoint(0, 0), KTPoint(2, 2)));
    // Both outputs may be null when the caller needs just the answer.
    EXPECT_TRUE(ktpLineIntersect(KTPoint(0, 0), KTPoint(1, 0), KTPoint(0, 1), KTPoint(1, 2), nullptr, nullptr));
}

TEST(KTPointExtensionTest, IntersectPoint)
{
    expectPoint(ktpIntersectPoint(KTPoint(0, 0), KTPoint(4, 4), KTPoint(0, 4), KTPoint(4, 0)), 2, 2);
    expectPoint(ktpIntersectPoint(KTPoint(0, 1), KTPoint(1, 1), KTPoint(3, 0), KTPoint(3, 5)), 3, 1);
    // Parallel lines give (0, 0), the same value as a true crossing at the origin.
    expectPoint(ktpIntersectPoint(KTPoint(0, 0), KTPoint(4, 0), KTPoint(0, 1), KTPoint(4, 1)), 0, 0, 0);
}

TEST(KTTypesTest, ColourConstantsAndVertexLayout)
{
    EXPECT_EQ(ktWHITE.r + ktWHITE.g + ktWHITE.b, 3 * 255);
    EXPECT_EQ(ktBLACK.r + ktBLACK.g + ktBLACK.b, 0);
    EXPECT_EQ(ktRED.r, 255);
    EXPECT_EQ(ktRED.g + ktRED.b, 0);
    // Three floats take 12 bytes and the four colour bytes end at 16; two more floats make a
    // vertex of 24, which puts br, the fourth, at 3 * 24 = 72. Code that hands such offsets to GL
    // would read wrong data if a field moved.
    EXPECT_EQ(offsetof(ktV3F_C4B_T2F, colors), 12u);
    EXPECT_EQ(offsetof(ktV3F_C4B_T2F, texCoords), 16u);
    EXPECT_EQ(offsetof(ktV3F_C4B_T2F_Quad, br), 72u);
    EXPECT_EQ(sizeof(ktColor3B), 3u);
    EXPECT_EQ(sizeof(ktBlendFunc), 8u);
}
