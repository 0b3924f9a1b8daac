/*
 * Checks the grid effects by reading the vertices they move on a node's grid, and the actions that
 * manage that grid or scale an effect. The tests share one node and drive effects by hand:
 * starting an effect puts its grid on the node, updating it shapes the vertices. Expected values
 * are worked out from the undistorted positions, on a 480 x 320 surface. The grid stays on the
 * node between effects, so within a test the order of the runs matters.
 */
#include <cmath>
#include <vector>

#include "engine/actions/KTActionGrid.h"
#include "engine/actions/KTActionGrid3D.h"
#include "engine/actions/KTGrid3D.h"
#include "engine/base/tests/SceneFixture.h"

namespace kite {
namespace test {
namespace {

constexpr float kPi = static_cast<float>(M_PI);

// An interval action that notes the amplitude rates handed to it and its steps.
class AmplitudeProbe : public KTActionInterval {
public:
    // Pool-owned like the engine's own creators, so the wrappers can take the probe as they would
    // a real effect.
    static AmplitudeProbe* create()
    {
        auto* probe = new AmplitudeProbe();
        probe->initWithDuration(1);
        probe->autorelease();
        return probe;
    }
    // Recorded without being stored as a current rate, so repeated values are kept, one entry per
    // call.
    void setAmplitudeRate(float rate) override { rates.push_back(rate); }
    void update(float t) override { steps.push_back(t); }
    // Gives a fresh probe with empty records, so that a wrapper has something to reverse and wrap.
    KTFiniteTimeAction* reverse() override { return create(); }

    std::vector<float> rates;
    std::vector<float> steps;
};

class KTActionGridTest : public SceneFixture {
protected:
    // The base comes first, since it sets up what the node is created in. The retain keeps the
    // node for the whole test, whatever happens to the pool.
    void SetUp() override
    {
        SceneFixture::SetUp();
        node = KTNode::create();
        node->retain();
    }
    // The reverse order of SetUp: the node goes while the fixture's surroundings still exist.
    void TearDown() override
    {
        node->release();
        SceneFixture::TearDown();
    }

    // The cast is unchecked, so call this only after an effect has put a 3D grid on the node.
    KTGrid3D* grid() { return static_cast<KTGrid3D*>(node->getGrid()); }

    // Starts the effect on the node and steps it to t.
    template <typename T>
    T* run(T* effect, float t)
    {
        // The start has to come first, as it gives the effect the target whose grid update()
        // changes.
        effect->startWithTarget(node);
        effect->update(t);
        return effect;
    }

    KTNode* node = nullptr;
};

TEST_F(KTActionGridTest, Waves3DMovesDepthAlreadyAtTheStart)
{
    run(KTWaves3D::create(1, KTSize(4, 4), 2, 10), 0);
    for (const KTPoint& pos : {KTPoint(0, 0), KTPoint(2, 3), KTPoint(4, 4)}) {
        // The wave's phase comes from the original position even at time 0: vertex (2, 3) lies at
        // (240, 240), so its depth is 10 * sin(4.8), about -9.96.
        const ktVertex3F o = grid()->originalVertex(pos);
        EXPECT_NEAR(sinf((o.x + o.y) * 0.01f) * 10, grid()->vertex(pos).z, 1e-4);
    }
}

TEST_F(KTActionGridTest, RippleChangesOnlyInsideItsRadiusAndMostAtTheCentre)
{
    // Cells of 120 x 80 points; vertex (2, 2) is the centre (240, 160).
    run(KTRipple3D::create(1, KTSize(4, 4), KTPoint(240, 160), 100, 1, 10), 0.25f);
    // The phase is a time part, pi / 2, plus 0.1 for each point left to the radius, here the full
    // 100; 10 * sin(11.57) is about -8.39.
    EXPECT_NEAR(sinf(kPi * 0.25f * 2 + 100 * 0.1f) * 10, grid()->vertex(KTPoint(2, 2)).z, 1e-4);
    EXPECT_FLOAT_EQ(0, grid()->vertex(KTPoint(1, 2)).z) << "120 points away, beyond the radius";
    EXPECT_FLOAT_EQ(0, grid()->vertex(KTPoint(0, 0)).z);
    EXPECT_NE(0, grid()->vertex(KTPoint(2, 1)).z) << "80 points away, inside";
}

TEST_F(KTActionGridTest, LensLiftsInsideItsRadiusExceptAtItsCentreAndOnlyWhenMoved)
{
    KTLens3D* lens = run(KTLens3D::create(1, KTSize(4, 4), KTPoint(240, 160), 100), 0.5f);
    EXPECT_FLOAT_EQ(0, grid()->vertex(KTPoint(2, 2)).z) << "the vector to the centre has no length";
    EXPECT_FLOAT_EQ(0, grid()->vertex(KTPoint(1, 2)).z);
    // Vertex (2, 1) is 80 points from the centre, which leaves 20 of the radius of 100. The lift
    // is then 0.2^0.7 * 100 * 0.7, about 22.7, where 0.7 is the default lens effect.
    const float p = 20.0f / 100;
    EXPECT_NEAR(expf(logf(p) * 0.7f) * 100 * 0.7f, grid()->vertex(KTPoint(2, 1)).z, 1e-3);

    ktVertex3F v = grid()->vertex(KTPoint(2, 1));
    // A marker that the lens would not compute itself: if it survives the next update, the vertex
    // was not touched.
    v.z = 99;
    grid()->setVertex(KTPoint(2, 1), v);
    lens->update(0.7f);
    EXPECT_FLOAT_EQ(99, grid()->vertex(KTPoint(2, 1)).z) << "unchanged position, nothing recomputed";
    lens->setConcave(true);
    // Moving by one point is enough to have the lens computed again. The vertex is now 81 points
    // away, still inside the radius, and the marker must give way to a negative depth.
    lens->setPosition(KTPoint(240, 161));
    lens->update(0.8f);
    EXPECT_LT(grid()->vertex(KTPoint(2, 1)).z, 0) << "concave sinks";
}

TEST_F(KTActionGridTest, LiquidKeepsTheBorderAndWavesWithoutDirectionsKeepEverything)
{
    run(KTLiquid::create(1, KTSize(4, 4), 3, 20), 0.3f);
    // One index walks all four edges at once, visiting the corners twice.
    for (int i = 0; i <= 4; ++i) {
        for (const KTPoint& pos : {KTPoint(i, 0), KTPoint(i, 4), KTPoint(0, i), KTPoint(4, i)}) {
            EXPECT_FLOAT_EQ(grid()->originalVertex(pos).x, grid()->vertex(pos).x);
            EXPECT_FLOAT_EQ(grid()->originalVertex(pos).y, grid()->vertex(pos).y);
        }
    }
    EXPECT_NE(grid()->originalVertex(KTPoint(1, 1)).x, grid()->vertex(KTPoint(1, 1)).x);

    // With both directions off nothing moves, and the liquid's shape on the same node is not
    // carried over either.
    run(KTWaves::create(1, KTSize(4, 4), 3, 20, false, false), 0.3f);
    const ktVertex3F v = grid()->vertex(KTPoint(2, 2));
    EXPECT_FLOAT_EQ(240, v.x);
    EXPECT_FLOAT_EQ(160, v.y);
}

TEST_F(KTActionGridTest, PageTurnAtRestLiftsThePageOnlyAndFlipTurnsTheCellOver)
{
    run(KTPageTurn3D::create(1, KTSize(4, 4)), 0);
    for (const KTPoint& pos : {KTPoint(0, 0), KTPoint(3, 2), KTPoint(4, 4)}) {
        const ktVertex3F o = grid()->originalVertex(pos);
        const ktVertex3F v = grid()->vertex(pos);
        EXPECT_NEAR(o.x, v.x, 1e-3);
        EXPECT_NEAR(o.y, v.y, 1e-3);
        // At time 0 the page is not bent yet, but is already raised by a constant 0.5.
        EXPECT_FLOAT_EQ(0.5f, v.z);
    }

    run(KTFlipX3D::create(1), 1);
    // The flip uses a single cell, so its corners have indices 0 and 1. At time 1 the left corners
    // have crossed to 480 and the right ones to 0.
    EXPECT_NEAR(480, grid()->vertex(KTPoint(0, 0)).x, 1e-3);
    EXPECT_NEAR(480, grid()->vertex(KTPoint(0, 1)).x, 1e-3);
    EXPECT_NEAR(0, grid()->vertex(KTPoint(1, 0)).x, 1e-3);
    EXPECT_NEAR(0, grid()->vertex(KTPoint(1, 1)).x, 1e-3);
}

TEST_F(KTActionGridTest, CreatorsRefuseWhatTheEffectsCannotUse)
{
    KTFlipX3D* flip = KTFlipX3D::create(1);
    // A flip works on exactly one cell, so any other size is refused; the same object can be
    // initialised again with a valid one.
    EXPECT_FALSE(flip->initWithSize(KTSize(2, 2), 1));
    EXPECT_TRUE(flip->initWithSize(KTSize(1, 1), 1));
    // Here the refusal comes back as a null pointer, so callers must check the result before
    // running it.
    EXPECT_EQ(nullptr, KTShaky3D::create(1, KTSize(4, 4), 0, false));
    EXPECT_NE(nullptr, KTShaky3D::create(1, KTSize(4, 4), 1, true));
}

TEST_F(KTActionGridTest, CopiesStartFromTheCreationParameters)
{
    KTWaves3D* waves = KTWaves3D::create(2, KTSize(3, 5), 4, 7);
    waves->setAmplitudeRate(0.25f);
    auto* copy = static_cast<KTWaves3D*>(waves->copy()->autorelease());
    EXPECT_FLOAT_EQ(2, copy->getDuration());
    EXPECT_FLOAT_EQ(3, copy->getGridSize().width);
    EXPECT_FLOAT_EQ(5, copy->getGridSize().height);
    EXPECT_FLOAT_EQ(7, copy->getAmplitude());
    // A rate changed after creation is not copied: the copy starts at the full rate 1, and the
    // lens copy below likewise returns to 0.7.
    EXPECT_FLOAT_EQ(1, copy->getAmplitudeRate());

    KTLens3D* lens = KTLens3D::create(1, KTSize(2, 2), KTPoint(5, 6), 10);
    lens->setLensEffect(0.2f);
    auto* lensCopy = static_cast<KTLens3D*>(lens->copy()->autorelease());
    EXPECT_FLOAT_EQ(0.7f, lensCopy->getLensEffect());
    EXPECT_FLOAT_EQ(6, lensCopy->getPosition().y);
}

TEST_F(KTActionGridTest, AmplitudeWrappersHandOnTheirRateAndStepTheEffect)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas must name KTActionInterval* as their return
        // type; one that returned a derived pointer would not convert.
        KTActionInterval* (*wrap)(KTAction*);
        std::vector<float> rates;
    };
    // The rates expected at times 0, 0.5 and 1. The first wrapper doubles the time and folds it
    // back after the middle, so it peaks at 0.5; the others rise or fall in a straight line.
    const Case cases[] = {
        {"accel-deccel", [](KTAction* a) -> KTActionInterval* { return KTAccelDeccelAmplitude::create(a, 1); },
         {0, 1, 0}},
        {"accel", [](KTAction* a) -> KTActionInterval* { return KTAccelAmplitude::create(a, 1); }, {0, 0.5f, 1}},
        {"deccel", [](KTAction* a) -> KTActionInterval* { return KTDeccelAmplitude::create(a, 1); }, {1, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        AmplitudeProbe* probe = AmplitudeProbe::create();
        KTActionInterval* wrapper = c.wrap(probe);
        wrapper->startWithTarget(node);
        for (float t : {0.0f, 0.5f, 1.0f}) {
            wrapper->update(t);
        }
        EXPECT_EQ(c.rates, probe->rates) << c.name;
        // The wrappers scale the amplitude but leave the time alone, so the effect gets the same
        // three times.
        EXPECT_EQ((std::vector<float>{0, 0.5f, 1}), probe->steps) << c.name;
        EXPECT_NE(nullptr, wrapper->reverse()) << c.name;
    }
    EXPECT_EQ(nullptr, KTAccelAmplitude::create(KTStopGrid::create(), 1)) << "only timed effects can be wrapped";
}

TEST_F(KTActionGridTest, StopGridSwitchesOffAndReuseGridContinuesFromTheLastShape)
{
    run(KTWaves3D::create(1, KTSize(4, 4), 1, 10), 0.25f);
    KTGridBase* first = node->getGrid();
    const float shaped = grid()->vertex(KTPoint(1, 1)).z;
    // Fatal, because with a depth of 0 the comparison below could not tell a kept shape from a
    // flat grid.
    ASSERT_NE(0, shaped);

    KTReuseGrid::create(1)->startWithTarget(node);
    EXPECT_EQ(1, first->getReuseGrid());
    run(KTWaves3D::create(1, KTSize(4, 4), 1, 10), 0.25f);
    EXPECT_EQ(first, node->getGrid()) << "the same grid goes on";
    // On reuse the shape reached so far becomes the new original, so the second effect adds to the
    // first one's distortion.
    EXPECT_FLOAT_EQ(shaped, grid()->originalVertex(KTPoint(1, 1)).z);

    // A reuse that does not fit the next effect is dropped: it gets a grid of its own.
    KTReuseGrid::create(1)->startWithTarget(node);
    run(KTWaves3D::create(1, KTSize(2, 2), 1, 10), 0.25f);
    EXPECT_NE(first, node->getGrid());
    EXPECT_FALSE(first->isActive());
    EXPECT_FLOAT_EQ(2, node->getGrid()->getGridSize().width);

    KTStopGrid::create()->startWithTarget(node);
    // Stopping leaves the grid on the node and just deactivates it, so a non-null getGrid() does
    // not mean that an effect is showing.
    EXPECT_FALSE(node->getGrid()->isActive());
    KTReuseGrid::create(3)->startWithTarget(node);
    EXPECT_EQ(0, node->getGrid()->getReuseGrid()) << "an inactive grid is not asked to reuse";
}

TEST_F(KTActionGridTest, PlainGridActionPutsNoGridOnAndReversesInTime)
{
    KTGridAction* plain = KTGridAction::create(1, KTSize(2, 2));
    plain->startWithTarget(node);
    // The base action has no grid of its own to supply, and starting it leaves the node as it was.
    EXPECT_EQ(nullptr, node->getGrid());
    EXPECT_NE(nullptr, plain->reverse());
}

} // namespace
} // namespace test
} // namespace kite
