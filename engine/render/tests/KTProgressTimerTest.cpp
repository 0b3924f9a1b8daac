/*
 * Tests a progress timer from its geometry up to its pixels. The first group calls the free shape
 * functions, which turn a fraction from 0 to 1 into points of the unit square. The fixture tests
 * then build a timer over a sprite and look at its vertices, the pixels it leaves and the number
 * of draw calls. Bars are queued in the shared sprite run, so the bar tests flush it before
 * reading the draw counter or the pixels. The last test drives the percentage through actions
 * stepped by hand.
 */
#include "engine/render/KTProgressTimer.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/KTActionProgressTimer.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/tests/DrawingFixture.h"

namespace kite {
namespace test {
namespace {

// The sizes are compared first because the loop indexes both vectors by the expected length. The
// ASSERT returns from this helper and not from the calling test, so the later shapes are still
// compared after a wrong count.
void expectPoints(const std::vector<KTPoint>& expected, const std::vector<KTPoint>& actual, const char* what)
{
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(expected[i].x, actual[i].x, 1e-5f) << what << " point " << i;
        EXPECT_NEAR(expected[i].y, actual[i].y, 1e-5f) << what << " point " << i;
    }
}

// Index 0 is the first corner a hand meets after leaving the middle of the top edge.
// Counter-clockwise corner i is clockwise corner 3 - i.
TEST(ktProgressShapeTest, CornersRunInSweepOrder)
{
    const KTPoint clockwise[4] = {KTPoint(1, 1), KTPoint(1, 0), KTPoint(0, 0), KTPoint(0, 1)};
    const KTPoint counterClockwise[4] = {KTPoint(0, 1), KTPoint(0, 0), KTPoint(1, 0), KTPoint(1, 1)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(clockwise[i].equals(ktProgressBoundaryCorner(i, false))) << i;
        EXPECT_TRUE(counterClockwise[i].equals(ktProgressBoundaryCorner(i, true))) << i;
    }
    // An index past the last corner yields the zero point, which is also the real clockwise corner
    // 2, so the result cannot signal a bad index.
    EXPECT_TRUE(KTPointZero.equals(ktProgressBoundaryCorner(4, false)));
}

// A fan holds the centre, the start on the top edge, the corners already passed and then the point
// where the hand meets the border. At 0.25 the hand has passed (1, 1) and hits (1, 0.5); a full
// turn gives 1 + 1 + 4 + 1 = 7 points.
TEST(ktProgressShapeTest, RadialFansFollowTheHand)
{
    const KTPoint centre(0.5f, 0.5f);
    const KTPoint top(0.5f, 1);
    expectPoints({centre, top, top}, ktProgressRadialPoints(0.0f, centre, false), "empty");
    expectPoints({centre, top, KTPoint(1, 1), KTPoint(1, 0.5f)}, ktProgressRadialPoints(0.25f, centre, false),
                 "a quarter clockwise");
    expectPoints({centre, top, KTPoint(1, 1), KTPoint(1, 0), KTPoint(0.5f, 0)},
                 ktProgressRadialPoints(0.5f, centre, false), "half");
    expectPoints({centre, top, KTPoint(0, 1), KTPoint(0, 0.5f)}, ktProgressRadialPoints(0.25f, centre, true),
                 "a quarter counter-clockwise");
    expectPoints({centre, top, KTPoint(1, 1), KTPoint(1, 0), KTPoint(0, 0), KTPoint(0, 1), top},
                 ktProgressRadialPoints(1.0f, centre, false), "full");

    // Off-centre and reversed, a small percentage is a thin wedge on the top edge.
    std::vector<KTPoint> thin = ktProgressRadialPoints(0.01f, KTPoint(0.3f, 0.5f), true);
    // 0.01 of a turn is 3.6 degrees, and 0.5 * tan(3.6 degrees) is about 0.031, so the hit lies
    // near x = 0.269. That is short of the corner at x = 0, so no corner is added.
    ASSERT_EQ(3u, thin.size());
    EXPECT_FLOAT_EQ(1.0f, thin[2].y);
    EXPECT_LT(thin[2].x, 0.3f);
    EXPECT_GT(thin[2].x, 0.25f);
}

// On each axis a rate of 0 keeps the full extent and a rate of 1 makes the extent equal to alpha.
// With alpha 0.4, midpoint (1, 0) and rate (1, 1) the bar is 0.4 on both axes and sits against the
// right and bottom edges: x from 0.6 to 1, y from 0 to 0.4.
TEST(ktProgressShapeTest, BarsGrowFromTheMidpointInsideTheSquare)
{
    const struct {
        float alpha;
        KTPoint midpoint;
        KTPoint rate;
        KTPoint min;
        KTPoint max;
    } cases[] = {
        {0.5f, KTPoint(0, 0.5f), KTPoint(1, 0), KTPoint(0, 0), KTPoint(0.5f, 1)},
        {0.4f, KTPoint(1, 0), KTPoint(1, 1), KTPoint(0.6f, 0), KTPoint(1, 0.4f)},
        {0.5f, KTPoint(0.5f, 0.5f), KTPoint(1, 1), KTPoint(0.25f, 0.25f), KTPoint(0.75f, 0.75f)},
        {0.0f, KTPoint(0.5f, 0.5f), KTPoint(0, 1), KTPoint(0, 0.5f), KTPoint(1, 0.5f)},
    };
    for (const auto& c : cases) {
        KTPoint min;
        KTPoint max;
        ktProgressBarRect(c.alpha, c.midpoint, c.rate, &min, &max);
        EXPECT_NEAR(c.min.x, min.x, 1e-6f);
        EXPECT_NEAR(c.min.y, min.y, 1e-6f);
        EXPECT_NEAR(c.max.x, max.x, 1e-6f);
        EXPECT_NEAR(c.max.y, max.y, 1e-6f);
    }
}

class ProgressTimerTest : public DrawingTest {
protected:
    // A timer over a 64 x 64 opaque red sprite.
    KTProgressTimer* redTimer()
    {
        std::vector<unsigned char> pixels(64 * 64 * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = 255;
            pixels[i + 3] = 255;
        }
        auto* texture = new KTTexture2D();
        texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, 64, 64, KTSize(64, 64));
        texture->autorelease();
        return KTProgressTimer::create(KTSprite::createWithTexture(texture));
    }
};

TEST_F(ProgressTimerTest, StartsRadialAndEmptyAndClampsItsValues)
{
    KTProgressTimer* timer = redTimer();
    EXPECT_EQ(kKTProgressTimerTypeRadial, timer->getType());
    EXPECT_FLOAT_EQ(0.0f, timer->getPercentage());
    EXPECT_TRUE(KTPoint(0.5f, 0.5f).equals(timer->getMidpoint()));
    EXPECT_TRUE(KTPoint(1, 1).equals(timer->getBarChangeRate()));
    EXPECT_TRUE(KTPoint(0.5f, 0.5f).equals(timer->getAnchorPoint()));
    EXPECT_FLOAT_EQ(64.0f, timer->getContentSize().width);

    timer->setPercentage(0);
    EXPECT_EQ(nullptr, timer->getVertexData()) << "the same value builds nothing";
    // Values are clamped to 0 to 100: 150 gives the seven points of a full fan, and -5 the three
    // of an empty one, where start and hit coincide.
    timer->setPercentage(150);
    EXPECT_FLOAT_EQ(100.0f, timer->getPercentage());
    EXPECT_EQ(7, timer->getVertexDataCount());
    timer->setPercentage(-5);
    EXPECT_FLOAT_EQ(0.0f, timer->getPercentage());
    EXPECT_EQ(3, timer->getVertexDataCount());

    timer->setMidpoint(KTPoint(2, -1));
    EXPECT_TRUE(KTPoint(1, 0).equals(timer->getMidpoint()));
    // A change of type drops the vertices of the old shape and does not build new ones at once.
    timer->setType(kKTProgressTimerTypeBar);
    EXPECT_EQ(nullptr, timer->getVertexData());
}

TEST_F(ProgressTimerTest, VerticesTakePositionsAndColourFromTheSprite)
{
    KTProgressTimer* timer = redTimer();
    // The unit-square points are scaled by the 64-point sprite, so a quarter is (32, 32), (32,
    // 64), (64, 64), (64, 32).
    timer->setPercentage(25);
    ASSERT_EQ(4, timer->getVertexDataCount());
    const ktV2F_C4B_T2F* v = timer->getVertexData();
    EXPECT_FLOAT_EQ(32.0f, v[0].vertices.x) << "centre";
    EXPECT_FLOAT_EQ(64.0f, v[1].vertices.y) << "start on the top edge";
    EXPECT_FLOAT_EQ(64.0f, v[3].vertices.x) << "hit on the right edge";
    EXPECT_FLOAT_EQ(32.0f, v[3].vertices.y);
    EXPECT_FLOAT_EQ(1.0f, v[2].texCoords.u);
    EXPECT_EQ(255, v[3].colors.r);

    timer->setOpacity(100);
    EXPECT_EQ(100, timer->getVertexData()[0].colors.a);
    // The const and non-const forms of getOpacity answer differently: the cast picks the const
    // one, which gives the sprite's 100, while a call through the plain pointer gives the node's
    // untouched 255.
    EXPECT_EQ(100, static_cast<const KTProgressTimer*>(timer)->getOpacity()) << "the sprite's opacity";
    EXPECT_EQ(255, timer->getOpacity()) << "the node's own";
}

// Centred on (100, 100), the 64-point sprite spans 68 to 132, and half of it growing from the left
// fills 68 to 100. The samples at 99 and 101 straddle that edge.
TEST_F(ProgressTimerTest, HalfFilledBarShowsTheLeftHalf)
{
    KTProgressTimer* timer = redTimer();
    timer->setType(kKTProgressTimerTypeBar);
    timer->setMidpoint(KTPoint(0, 0.5f));
    timer->setBarChangeRate(KTPoint(1, 0));
    timer->setPercentage(50);
    timer->setPosition(KTPoint(100, 100));
    unsigned long draws = g_uNumberOfDraws;
    timer->visit();
    KTSpriteRun::flush();
    EXPECT_EQ(draws + 1, g_uNumberOfDraws);
    EXPECT_TRUE(pixelNear(pointPixel(80, 100), kRed));
    EXPECT_TRUE(pixelNear(pointPixel(99, 128), kRed));
    EXPECT_TRUE(pixelNear(pointPixel(101, 100), kNothing));
    EXPECT_TRUE(pixelNear(pointPixel(128, 72), kNothing));

    // Reversed, the outside of the bar shows, in two strips queued as quads of one draw.
    timer->setReverseProgress(true);
    // 40 percent of 64 is 25.6, so the hidden part ends at x = 93.6 and the rest shows up to 132.
    // Two strips of four vertices make 8; the one left of the bar has no width here.
    timer->setPercentage(40);
    ASSERT_EQ(8, timer->getVertexDataCount());
    glClear(GL_COLOR_BUFFER_BIT);
    draws = g_uNumberOfDraws;
    timer->visit();
    KTSpriteRun::flush();
    EXPECT_EQ(draws + 1, g_uNumberOfDraws);
    EXPECT_TRUE(pixelNear(pointPixel(80, 100), kNothing));
    EXPECT_TRUE(pixelNear(pointPixel(120, 100), kRed));
}

// A bar joins the sprites of its texture drawn around it in one draw call, and shows the pixels
// it showed drawn alone (as it still is under the sprite run's shade, which leaves colours as they
// are at no darkening): scaled to a fraction of a pixel, at several fills, both directions.
TEST_F(ProgressTimerTest, BarsJoinTheSpriteRunAndDrawThePixelsTheyDrewAlone)
{
    // Every texel differs, so that a crop or a corner out of place shows.
    std::vector<unsigned char> pixels(32 * 8 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const size_t texel = i / 4;
        // Red steps by 8 over 32 columns and green by 32 over 8 rows, reaching 248 and 224, so
        // both fit a byte and their pair identifies one texel.
        pixels[i] = static_cast<unsigned char>(8 * (texel % 32));
        pixels[i + 1] = static_cast<unsigned char>(32 * (texel / 32));
        pixels[i + 2] = 200;
        pixels[i + 3] = 255;
    }
    auto* texture = new KTTexture2D();
    texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, 32, 8, KTSize(32, 8));
    texture->autorelease();
    KTNode* row = KTNode::create();
    KTSprite* before = KTSprite::createWithTexture(texture);
    before->setPosition(KTPoint(40.3f, 60.0f));
    KTProgressTimer* bar = KTProgressTimer::create(KTSprite::createWithTexture(texture));
    bar->setAnchorPoint(KTPoint(0.0f, 0.5f));
    bar->setPosition(KTPoint(60.1f, 61.3f));
    bar->setScale(1.37f);
    bar->setColor(ktColor3B{90, 255, 40});
    bar->setType(kKTProgressTimerTypeBar);
    KTSprite* after = KTSprite::createWithTexture(texture);
    after->setPosition(KTPoint(130.7f, 60.0f));
    // The order of adding puts the bar between the two sprites, so a bar that broke the run would
    // raise the draw count.
    for (KTNode* node : {static_cast<KTNode*>(before), static_cast<KTNode*>(bar), static_cast<KTNode*>(after)}) {
        row->addChild(node);
    }

    const struct {
        KTPoint midpoint;
        KTPoint rate;
        bool reverse;
    } shapes[] = {
        {KTPoint(0.0f, 0.5f), KTPoint(1.0f, 0.0f), false},
        {KTPoint(0.0f, 0.5f), KTPoint(1.0f, 0.0f), true},
        {KTPoint(0.5f, 0.5f), KTPoint(1.0f, 1.0f), false},
        {KTPoint(0.5f, 0.0f), KTPoint(0.0f, 1.0f), true},
    };
    KTVerticalShade none;
    none.middle = 0.0f;
    none.reach = 100.0f;
    none.edge = 0.0f;
    for (const auto& shape : shapes) {
        bar->setMidpoint(shape.midpoint);
        bar->setBarChangeRate(shape.rate);
        bar->setReverseProgress(shape.reverse);
        for (float fill : {0.0f, 13.0f, 50.0f, 87.5f, 100.0f}) {
            bar->setPercentage(fill);
            glClear(GL_COLOR_BUFFER_BIT);
            // Empties the queue first, so that the difference counts this row alone. Even at fill
            // 0 one draw is expected, because the two sprites still show.
            KTSpriteRun::flush();
            const unsigned long draws = g_uNumberOfDraws;
            row->visit();
            KTSpriteRun::flush();
            EXPECT_EQ(draws + 1, g_uNumberOfDraws) << "fill " << fill << " reversed " << shape.reverse;
            const std::vector<testing::Pixel> queued = readPixels(60, 100, 260, 60);

            glClear(GL_COLOR_BUFFER_BIT);
            // The shade is state of the shared sprite run. It is set before the visit and cleared
            // after the flush, so the whole row is drawn under it and the next fill starts without
            // it.
            KTSpriteRun::setShade(none);
            row->visit();
            KTSpriteRun::flush();
            KTSpriteRun::clearShade();
            const std::vector<testing::Pixel> alone = readPixels(60, 100, 260, 60);
            int differing = 0;
            for (size_t i = 0; i < queued.size(); ++i) {
                differing += memcmp(&queued[i], &alone[i], sizeof(testing::Pixel)) != 0 ? 1 : 0;
            }
            EXPECT_EQ(0, differing) << "fill " << fill << " midpoint " << shape.midpoint.x << ", "
                                    << shape.midpoint.y << " reversed " << shape.reverse;
        }
    }
}

// The samples lie 15 points from the centre on both axes, one in each quadrant. Clockwise from the
// top, 25 percent covers the top right and 75 percent leaves the top left bare.
TEST_F(ProgressTimerTest, RadialQuarterFillsTheTopRight)
{
    KTProgressTimer* timer = redTimer();
    timer->setPercentage(25);
    timer->setPosition(KTPoint(200, 150));
    timer->visit();
    EXPECT_TRUE(pixelNear(pointPixel(215, 165), kRed));
    EXPECT_TRUE(pixelNear(pointPixel(185, 165), kNothing));
    EXPECT_TRUE(pixelNear(pointPixel(215, 135), kNothing));
    EXPECT_TRUE(pixelNear(pointPixel(185, 135), kNothing));

    timer->setPercentage(75);
    glClear(GL_COLOR_BUFFER_BIT);
    timer->visit();
    EXPECT_TRUE(pixelNear(pointPixel(215, 135), kRed));
    EXPECT_TRUE(pixelNear(pointPixel(185, 135), kRed));
    EXPECT_TRUE(pixelNear(pointPixel(185, 165), kNothing));
}

// A bar has four vertices and a reversed one eight, so the build after a change of direction must
// size its array anew and not write eight vertices into room for four. The percentages differ each
// time because a repeated value builds nothing.
TEST_F(ProgressTimerTest, DirectionChangesWithoutARebuildNeverWritePastTheData)
{
    KTProgressTimer* timer = redTimer();
    timer->setType(kKTProgressTimerTypeBar);
    timer->setPercentage(30);
    ASSERT_EQ(4, timer->getVertexDataCount());
    timer->setReverseDirection(true);
    timer->setPercentage(60);
    EXPECT_EQ(8, timer->getVertexDataCount());
    timer->setReverseDirection(false);
    timer->setPercentage(70);
    EXPECT_EQ(4, timer->getVertexDataCount());
}

TEST_F(ProgressTimerTest, ProgressActionsAnimateThePercentage)
{
    KTProgressTimer* timer = redTimer();
    // The three values are those at the start, middle and end of a one-second action. KTProgressTo
    // starts over from 0 when the timer stands at exactly 100, hence 0, 25, 50; from 99.9 it runs
    // down through 49.95. KTProgressFromTo ignores the timer's own value, and its reverse swaps
    // the two ends.
    const struct {
        float start;
        KTActionInterval* action;
        std::vector<float> afterEachStep;
    } cases[] = {
        {100.0f, KTProgressTo::create(1.0f, 50), {0, 25, 50}},
        {99.9f, KTProgressTo::create(1.0f, 0), {99.9f, 49.95f, 0}},
        {0.0f, KTProgressFromTo::create(1.0f, 20, 80), {20, 50, 80}},
        {0.0f, static_cast<KTActionInterval*>(KTProgressFromTo::create(1.0f, 20, 80)->reverse()), {80, 50, 20}},
        {10.0f, static_cast<KTActionInterval*>(KTProgressTo::create(1.0f, 30)->copy()->autorelease()), {10, 20, 30}},
    };
    for (const auto& c : cases) {
        timer->setPercentage(c.start);
        c.action->startWithTarget(timer);
        std::vector<float> seen;
        for (float dt : {0.0f, 0.5f, 0.5f}) {
            c.action->step(dt);
            seen.push_back(timer->getPercentage());
        }
        ASSERT_EQ(c.afterEachStep.size(), seen.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(c.afterEachStep[i], seen[i], 1e-3f) << "from " << c.start << " step " << i;
        }
        EXPECT_TRUE(c.action->isDone());
    }
}

} // namespace
} // namespace test
} // namespace kite
