/*
 * Checks the 2D affine transform functions against values worked out by hand. A transform maps (x,
 * y) to (a*x + c*y + tx, b*x + d*y + ty), and the tests build on that rule from single points up
 * to builders, concatenation, inversion and rectangle bounds. Exact comparison is used where small
 * whole numbers leave no rounding, and a tolerance where rotation or division may round.
 */
#include "engine/base/KTAffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kite;

namespace {

// A float cannot hold pi exactly, so the cosine of a quarter turn comes out near 0 rather than 0,
// and rotated results need a tolerance.
constexpr float kPi = 3.14159265f;

void expectTransform(const KTAffineTransform& t, float a, float b, float c, float d, float tx,
                     float ty, float tolerance = 1e-5f)
{
    EXPECT_NEAR(t.a, a, tolerance);
    EXPECT_NEAR(t.b, b, tolerance);
    EXPECT_NEAR(t.c, c, tolerance);
    EXPECT_NEAR(t.d, d, tolerance);
    EXPECT_NEAR(t.tx, tx, tolerance);
    EXPECT_NEAR(t.ty, ty, tolerance);
}

} // namespace

TEST(KTAffineTransformTest, AppliesToPointsAndSizes)
{
    const KTAffineTransform t = __KTAffineTransformMake(2, 1, -1, 3, 10, 20);
    const KTPoint p = __KTPointApplyAffineTransform(KTPoint(4, 5), t);
    EXPECT_EQ(p.x, 2 * 4 - 1 * 5 + 10);
    EXPECT_EQ(p.y, 1 * 4 + 3 * 5 + 20);
    // A size ignores the translation: 2*4 - 1*5 = 3 and 1*4 + 3*5 = 19, without the 10 and 20.
    const KTSize s = __KTSizeApplyAffineTransform(KTSize(4, 5), t);
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.height, 19);
    EXPECT_TRUE(KTAffineTransformEqualToTransform(KTAffineTransformMakeIdentity(),
                                                  KTAffineTransformIdentity));
    // Differs in ty alone, so a comparison that skipped the last field would be caught.
    EXPECT_FALSE(KTAffineTransformEqualToTransform(t, __KTAffineTransformMake(2, 1, -1, 3, 10, 20.5f)));
}

TEST(KTAffineTransformTest, BuildersMatchHandComputedValues)
{
    const KTAffineTransform base = __KTAffineTransformMake(1, 2, 3, 4, 5, 6);
    // tx' = 5 + 1*10 + 3*20, ty' = 6 + 2*10 + 4*20
    expectTransform(KTAffineTransformTranslate(base, 10, 20), 1, 2, 3, 4, 75, 106);
    // The x factor scales a and b and the y factor c and d; tx and ty stay as they were.
    expectTransform(KTAffineTransformScale(base, 2, -3), 2, 4, -9, -12, 5, 6);
    // A quarter turn: a' = c, b' = d, c' = -a, d' = -b.
    expectTransform(KTAffineTransformRotate(base, kPi / 2), 3, 4, -1, -2, 5, 6);
}

TEST(KTAffineTransformTest, ConcatAppliesTheFirstTransformFirst)
{
    const KTAffineTransform scale = KTAffineTransformScale(KTAffineTransformIdentity, 2, 3);
    const KTAffineTransform move = KTAffineTransformTranslate(KTAffineTransformIdentity, 10, 20);
    // Scaling first leaves the move untouched at (10, 20); moving first scales it as well, to
    // (10*2, 20*3) = (20, 60).
    expectTransform(KTAffineTransformConcat(scale, move), 2, 0, 0, 3, 10, 20);
    expectTransform(KTAffineTransformConcat(move, scale), 2, 0, 0, 3, 20, 60);

    const KTAffineTransform t1 = __KTAffineTransformMake(1, 2, 3, 4, 5, 6);
    const KTAffineTransform t2 = __KTAffineTransformMake(-1, 0.5f, 2, 1, -3, 7);
    const KTAffineTransform both = KTAffineTransformConcat(t1, t2);
    expectTransform(both, 1 * -1 + 2 * 2, 1 * 0.5f + 2 * 1, 3 * -1 + 4 * 2, 3 * 0.5f + 4 * 1,
                    5 * -1 + 6 * 2 - 3, 5 * 0.5f + 6 * 1 + 7);
    const KTPoint p(0.5f, -2);
    const KTPoint once = __KTPointApplyAffineTransform(p, both);
    // Both routes take (0.5, -2) to (-4.5, 5.75); the two-step route passes through (-0.5, -1).
    const KTPoint twice = __KTPointApplyAffineTransform(__KTPointApplyAffineTransform(p, t1), t2);
    EXPECT_NEAR(once.x, twice.x, 1e-5f);
    EXPECT_NEAR(once.y, twice.y, 1e-5f);
}

// Checks a transform against its inverse, then one inverse by its numbers. In the second, tx' =
// (1*8 - 4*6) / 8 = -2 and ty' = (0*6 - 2*8) / 8 = -2.
TEST(KTAffineTransformTest, InvertUndoesTheTransform)
{
    const KTAffineTransform t = KTAffineTransformRotate(
        KTAffineTransformScale(KTAffineTransformTranslate(KTAffineTransformIdentity, 30, -12), 2, 0.5f),
        0.7f);
    const KTAffineTransform inverse = KTAffineTransformInvert(t);
    expectTransform(KTAffineTransformConcat(t, inverse), 1, 0, 0, 1, 0, 0);
    // det = 2*4 - 0*1 = 8
    expectTransform(KTAffineTransformInvert(__KTAffineTransformMake(2, 0, 1, 4, 6, 8)), 0.5f, 0,
                    -0.125f, 0.25f, -2, -2);
}

TEST(KTAffineTransformTest, InvertOfSingularTransformIsIdentity)
{
    // The first three have determinant 0, the second through 1*4 - 2*2. The last has about 1e-40,
    // which is not 0, but its reciprocal of 1e40 is beyond the float range.
    const KTAffineTransform singular[] = {
        __KTAffineTransformMake(0, 0, 0, 0, 5, 6),
        __KTAffineTransformMake(1, 2, 2, 4, 5, 6),
        KTAffineTransformScale(KTAffineTransformIdentity, 0, 1),
        __KTAffineTransformMake(1e-20f, 0, 0, 1e-20f, 0, 0), // reciprocal overflows,
    };
    for (const KTAffineTransform& t : singular) {
        const KTAffineTransform inverse = KTAffineTransformInvert(t);
        // The result is the whole identity, so the translation (5, 6) of the first two is dropped
        // as well.
        EXPECT_TRUE(KTAffineTransformEqualToTransform(inverse, KTAffineTransformIdentity))
            << t.a << " " << t.b << " " << t.c << " " << t.d;
    }
}

TEST(KTAffineTransformTest, RectBoundsOfTheTransformedCorners)
{
    const KTRect rect(1, 2, 4, 2);
    const KTRect moved = KTRectApplyAffineTransform(
        rect, KTAffineTransformScale(KTAffineTransformTranslate(KTAffineTransformIdentity, 10, 0), 2, 3));
    // The scale was added last but acts first: x = 1*2 + 10 = 12, y = 2*3 = 6, and the size
    // becomes 4*2 by 2*3.
    EXPECT_TRUE(moved.equals(KTRect(12, 6, 8, 6)));

    const KTRect turned = KTRectApplyAffineTransform(
        rect, KTAffineTransformRotate(KTAffineTransformIdentity, kPi / 2));
    // (x, y) -> (-y, x): corners span x in [-4, -2] and y in [1, 5].
    EXPECT_NEAR(turned.origin.x, -4, 1e-5f);
    EXPECT_NEAR(turned.origin.y, 1, 1e-5f);
    EXPECT_NEAR(turned.size.width, 2, 1e-5f);
    EXPECT_NEAR(turned.size.height, 4, 1e-5f);

    // Corners (1, 2) and (5, 4) map to (-1, -2) and (-5, -4). The origin must be the smaller
    // corner, which keeps the size positive.
    const KTRect mirrored = KTRectApplyAffineTransform(rect, __KTAffineTransformMake(-1, 0, 0, -1, 0, 0));
    EXPECT_TRUE(mirrored.equals(KTRect(-5, -4, 4, 2)));
}
