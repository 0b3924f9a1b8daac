/*
 * Drives a motion streak by moving its head with setPosition, stepping it with update, and reading
 * back the points, vertices, colours and texture coordinates it built. setPosition only records
 * where the head is; the following update turns that place into a point, so the two calls go in
 * pairs. Time is passed in by hand, and update(0.0f) samples the head without ageing the points
 * already there. The last two tests render the ribbon and judge it by its pixels.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/KTMotionStreak.h"
#include "engine/render/tests/ParticleGLSupport.h"

namespace kite {
namespace particletest {
namespace {

// A streak whose point states a test may set directly.
class OpenStreak : public KTMotionStreak {
public:
    // Passes no texture, so the geometry and colour tests depend on numbers alone. The three
    // colour channels differ, which lets a test tell a shifted or swapped byte from a correct one.
    // The autorelease pool owns the result, so callers don't release it.
    static OpenStreak* create(float fade, float minSeg, float stroke)
    {
        auto* streak = new OpenStreak();
        streak->initWithFade(fade, minSeg, stroke, ktColor3B{10, 20, 30}, static_cast<KTTexture2D*>(nullptr));
        streak->autorelease();
        return streak;
    }

    // A state is the share of life left: 1 for a new point, dropped once it runs out. The index is
    // not checked and must stay below getMaxPoints().
    void setState(unsigned int index, float state) { pointState[index] = state; }
};

using MotionStreakTest = ParticleGLTest;

TEST_F(MotionStreakTest, InitDerivesItsLimitsFromFadeAndStroke)
{
    OpenStreak* streak = OpenStreak::create(1.0f, -1.0f, 10.0f);
    // The limits fit fade * 60 + 2 points: 62 for one second, 2 for a zero fade. A negative
    // minimum segment becomes stroke / 5, here 2, and is kept squared as 4; the explicit 3 below
    // is likewise kept as 9.
    EXPECT_EQ(62u, streak->getMaxPoints());
    EXPECT_FLOAT_EQ(4.0f, streak->getMinSeg());
    EXPECT_FLOAT_EQ(1.0f, streak->getFadeDelta());
    EXPECT_TRUE(streak->isFastMode());
    EXPECT_FLOAT_EQ(0.0f, streak->getAnchorPoint().x);
    EXPECT_TRUE(streak->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(0u, streak->getOpacity());
    EXPECT_EQ(static_cast<uint32_t>(GL_SRC_ALPHA), streak->getBlendFunc().src);

    // Nothing happens until the head has been placed once.
    streak->update(0.1f);
    EXPECT_EQ(0u, streak->getPointCount());
    streak->setPosition(KTPoint(50.0f, 60.0f));
    // The node itself stays at the origin while the head moves.
    EXPECT_FLOAT_EQ(0.0f, streak->getPositionX());
    EXPECT_FLOAT_EQ(50.0f, streak->getHeadPosition().x);
    streak->update(0.1f);
    EXPECT_EQ(1u, streak->getPointCount());

    OpenStreak* instant = OpenStreak::create(0.0f, 3.0f, 10.0f);
    EXPECT_EQ(2u, instant->getMaxPoints());
    EXPECT_FLOAT_EQ(9.0f, instant->getMinSeg());
    instant->setPosition(KTPoint(1.0f, 1.0f));
    // With a zero fade, 1 / fade would be infinite, and infinity times a zero step is NaN. The
    // state has to stay finite even so.
    instant->update(0.0f);
    instant->update(0.0f);
    EXPECT_TRUE(std::isfinite(instant->getPointState()[0]));
}

TEST_F(MotionStreakTest, PointsNeedTheMinimumSegment)
{
    OpenStreak* streak = OpenStreak::create(1.0f, -1.0f, 10.0f);
    streak->setPosition(KTPoint(0.0f, 0.0f));
    streak->update(0.0f);
    // The minimum segment is 10 / 5 = 2, compared as squares: 1.9 gives 3.61, under 4, and adds
    // nothing, while 2.1 gives 4.41 and adds a point.
    streak->setPosition(KTPoint(1.9f, 0.0f));
    streak->update(0.0f);
    EXPECT_EQ(1u, streak->getPointCount());
    streak->setPosition(KTPoint(2.1f, 0.0f));
    streak->update(0.0f);
    ASSERT_EQ(2u, streak->getPointCount());
    EXPECT_FLOAT_EQ(2.1f, streak->getPointVertexes()[1].x);
    // Texture coordinates run along the ribbon.
    const ktTex2F* coords = streak->getTexCoords();
    // Each point owns two vertices, so entries 2 and 3 belong to point 1. Their v is index / count
    // = 1 / 2.
    EXPECT_FLOAT_EQ(0.0f, coords[2].u);
    EXPECT_FLOAT_EQ(0.5f, coords[2].v);
    EXPECT_FLOAT_EQ(1.0f, coords[3].u);
    // The strip has the stroke's width across the first point.
    const ktVertex2F* vertices = streak->getVertices();
    EXPECT_NEAR(10.0f, std::fabs(vertices[0].y - vertices[1].y), 1e-4f);
    // Far enough from the last point but within twice the minimum segment of the one before.
    streak->setPosition(KTPoint(0.0f, 2.5f));
    // Squared distance to the last point is 4.41 + 6.25 = 10.66, above 4, but to the one before it
    // is 6.25, below 2 * 4 = 8, so the point is refused.
    streak->update(0.0f);
    EXPECT_EQ(2u, streak->getPointCount());
}

TEST_F(MotionStreakTest, PointsFadeOutAndDeadOnesAreDropped)
{
    OpenStreak* streak = OpenStreak::create(1.0f, 1.0f, 4.0f);
    for (float x : {0.0f, 10.0f, 20.0f}) {
        streak->setPosition(KTPoint(x, 0.0f));
        streak->update(0.0f);
    }
    ASSERT_EQ(3u, streak->getPointCount());
    streak->setState(0, 0.5f);
    streak->setState(1, 0.05f);
    streak->setState(2, 0.8f);

    // With a fade of one second the step takes 0.1 from each state. The middle point falls to
    // -0.05 and is dropped, and the third moves down into slot 1 with its state, position and
    // colours.
    streak->update(0.1f);
    ASSERT_EQ(2u, streak->getPointCount());
    EXPECT_NEAR(0.4f, streak->getPointState()[0], 1e-5f);
    EXPECT_NEAR(0.7f, streak->getPointState()[1], 1e-5f);
    EXPECT_FLOAT_EQ(20.0f, streak->getPointVertexes()[1].x);
    const uint8_t* colors = streak->getColorPointer();
    // Alpha is state * 255, cut to a whole number: 0.4 gives 102 and 0.7 gives 178. There are four
    // bytes per vertex and two vertices per point, so bytes 3 and 7 are point 0, and 11 and 15 are
    // point 1.
    EXPECT_EQ(102, colors[3]);
    EXPECT_EQ(102, colors[7]);
    EXPECT_EQ(178, colors[11]);
    EXPECT_EQ(178, colors[15]);
    EXPECT_EQ(10, colors[8]);
    EXPECT_EQ(30, colors[14]);

    // Tinting recolours the existing points but must leave their alpha, which carries the fade.
    streak->tintWithColor(ktColor3B{200, 100, 50});
    EXPECT_EQ(200, colors[8]);
    EXPECT_EQ(50, colors[6]);
    EXPECT_EQ(178, colors[15]);

    streak->reset();
    EXPECT_EQ(0u, streak->getPointCount());
}

TEST_F(MotionStreakTest, APointLivesForTheFadeTime)
{
    OpenStreak* streak = OpenStreak::create(0.5f, -1.0f, 10.0f);
    streak->setPosition(KTPoint(5.0f, 5.0f));
    streak->update(0.0f);
    // Half a second of fade costs 2 per second, so 0.25 s leaves 0.5 and the next 0.25 s leaves
    // nothing.
    streak->update(0.25f);
    EXPECT_EQ(1u, streak->getPointCount());
    EXPECT_NEAR(0.5f, streak->getPointState()[0], 1e-5f);
    streak->update(0.25f);
    // The old point died; the unmoved head started a fresh one.
    EXPECT_EQ(1u, streak->getPointCount());
    EXPECT_FLOAT_EQ(1.0f, streak->getPointState()[0]);
}

TEST_F(MotionStreakTest, TheRibbonIsDrawnAlongThePath)
{
    KTMotionStreak* streak = KTMotionStreak::create(2.0f, -1.0f, 20.0f, ktColor3B{255, 255, 255}, whiteTexture());
    ASSERT_NE(nullptr, streak);
    for (float x = 100.0f; x <= 380.0f; x += 40.0f) {
        streak->setPosition(KTPoint(x, 160.0f));
        streak->update(0.0f);
    }
    ASSERT_EQ(8u, streak->getPointCount());

    beginFrame();
    const unsigned long drawsBefore = g_uNumberOfDraws;
    streak->visit();
    EXPECT_EQ(drawsBefore + 1, g_uNumberOfDraws);
    // A stroke of 20 covers y from 150 to 170, so 166 is inside and 180 outside; x = 60 lies
    // before the first point.
    EXPECT_TRUE(pixelNear(pixelAt(240.0f, 160.0f), {255, 255, 255, 255}));
    EXPECT_TRUE(pixelNear(pixelAt(240.0f, 166.0f), {255, 255, 255, 255}));
    EXPECT_TRUE(pixelNear(pixelAt(240.0f, 180.0f), {0, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(pixelAt(60.0f, 160.0f), {0, 0, 0, 255}));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(MotionStreakTest, APremultipliedStreakNeverDarkensWhatLiesBelow)
{
    KTTexture2D* dot = dotTexture();
    ASSERT_TRUE(dot->hasPremultipliedAlpha());
    KTMotionStreak* streak = KTMotionStreak::create(2.0f, -1.0f, 24.0f, ktColor3B{255, 255, 255}, dot);
    ASSERT_NE(nullptr, streak);
    EXPECT_EQ(static_cast<uint32_t>(GL_ONE), streak->getBlendFunc().src);
    for (float x = 100.0f; x <= 380.0f; x += 40.0f) {
        streak->setPosition(KTPoint(x, 160.0f));
        // Each step costs 0.25 / 2 = 0.125 of a life. The first point goes through seven more
        // steps after its own and ends at 0.125, so the ribbon has a nearly faded tail to sample.
        streak->update(0.25f);
    }

    beginFrame();
    glClearColor(200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    streak->visit();
    glFinish();
    // Across the ribbon's soft edges and along its fading tail, white over grey only lightens.
    int lightest = 0;
    for (float x = 110.0f; x <= 370.0f; x += 20.0f) {
        for (float y = 146.0f; y <= 174.0f; y += 1.0f) {
            const testing::Pixel pixel = pixelAt(x, y);
            ASSERT_GE(pixel.r + 2, 200) << "at " << x << "," << y;
            lightest = std::max(lightest, static_cast<int>(pixel.r));
        }
    }
    // Without this the darkening check would also pass on a frame where nothing was drawn.
    EXPECT_GT(lightest, 230);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

} // namespace
} // namespace particletest
} // namespace kite
