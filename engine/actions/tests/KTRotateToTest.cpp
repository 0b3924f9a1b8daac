/*
 * Checks the rotate, scale and skew actions by reading a pair of axis values from a node after
 * each step. A table row names the reader that fits its action, so one loop serves all three
 * properties. An action and its copy run on separate nodes prepared alike and must give the same
 * values. The remaining tests cover reverses, restarts from another value and the class of copies.
 */
#include "engine/actions/KTRotateTo.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSkewTo.h"
#include "engine/actions/tests/ActionProbes.h"

namespace kite {
namespace test {
namespace {

using TransformActionTest = ActionTest;

// Two values of a node read after each step: rotation, scale or skew on the x and y axes.
struct Pair {
    float x;
    float y;
};

Pair rotationOf(KTNode* node)
{
    return {node->getRotationX(), node->getRotationY()};
}

Pair scaleOf(KTNode* node)
{
    return {node->getScaleX(), node->getScaleY()};
}

Pair skewOf(KTNode* node)
{
    return {node->getSkewX(), node->getSkewY()};
}

TEST_F(TransformActionTest, EachActionReachesItsValuesFrameByFrame)
{
    // Start angles are reduced before the distance is taken: 730 becomes 10 and falls to 0 through
    // 5. A distance over half a turn is taken the other way and the result is not wrapped, so 350
    // to 10 ends at 370. Relative turns keep their full size: 400 passes through 200.
    const struct {
        const char* name;
        std::function<void(KTNode*)> setUp;
        std::function<KTActionInterval*()> make;
        Pair (*read)(KTNode*);
        // Only skew x reduces by 180; a start of 350 on skew y stays 350 and climbs by 20 to 370.
        // The rule for x holds for the relative form too, whose row starts at 200 and goes from 20
        // to 30.
        std::vector<Pair> afterEachStep;
    } cases[] = {
        {"rotate to", [](KTNode* n) { n->setRotation(30.0f); }, [] { return KTRotateTo::create(1.0f, 90.0f); },
         rotationOf, {{60.0f, 60.0f}, {90.0f, 90.0f}}},
        {"rotate to x and y", [](KTNode*) {}, [] { return KTRotateTo::create(1.0f, 90.0f, 45.0f); }, rotationOf,
         {{45.0f, 22.5f}, {90.0f, 45.0f}}},
        // The shorter way round: 350 to 10 turns by +20 degrees.
        {"rotate to across 360", [](KTNode* n) { n->setRotation(350.0f); },
         [] { return KTRotateTo::create(1.0f, 10.0f); }, rotationOf, {{360.0f, 360.0f}, {370.0f, 370.0f}}},
        // -350 stays -350 after the reduction; the difference of 360 becomes 0.
        {"rotate to from -350", [](KTNode* n) { n->setRotation(-350.0f); },
         [] { return KTRotateTo::create(1.0f, 10.0f); }, rotationOf, {{-350.0f, -350.0f}, {-350.0f, -350.0f}}},
        {"rotate to from 730", [](KTNode* n) { n->setRotation(730.0f); },
         [] { return KTRotateTo::create(1.0f, 0.0f); }, rotationOf, {{5.0f, 5.0f}, {0.0f, 0.0f}}},
        {"rotate by", [](KTNode* n) { n->setRotation(30.0f); }, [] { return KTRotateBy::create(1.0f, 90.0f); },
         rotationOf, {{75.0f, 75.0f}, {120.0f, 120.0f}}},
        {"rotate by x and y", [](KTNode*) {}, [] { return KTRotateBy::create(1.0f, 400.0f, -20.0f); }, rotationOf,
         {{200.0f, -10.0f}, {400.0f, -20.0f}}},
        {"scale to", [](KTNode*) {}, [] { return KTScaleTo::create(1.0f, 3.0f); }, scaleOf,
         {{2.0f, 2.0f}, {3.0f, 3.0f}}},
        {"scale to x and y", [](KTNode* n) { n->setScale(2.0f); }, [] { return KTScaleTo::create(1.0f, 1.0f, 4.0f); },
         scaleOf, {{1.5f, 3.0f}, {1.0f, 4.0f}}},
        {"scale by", [](KTNode* n) { n->setScale(1.5f); }, [] { return KTScaleBy::create(1.0f, 2.0f); }, scaleOf,
         {{2.25f, 2.25f}, {3.0f, 3.0f}}},
        // The start skew x reduces by 180: 200 starts at 20.
        {"skew to", [](KTNode* n) { n->setSkewX(200.0f); }, [] { return KTSkewTo::create(1.0f, 30.0f, -40.0f); },
         skewOf, {{25.0f, -20.0f}, {30.0f, -40.0f}}},
        {"skew to the shorter way", [](KTNode* n) { n->setSkewY(350.0f); },
         [] { return KTSkewTo::create(1.0f, 0.0f, 10.0f); }, skewOf, {{0.0f, 360.0f}, {0.0f, 370.0f}}},
        {"skew by", [](KTNode* n) { n->setSkewX(200.0f); }, [] { return KTSkewBy::create(1.0f, 10.0f, -20.0f); },
         skewOf, {{25.0f, -10.0f}, {30.0f, -20.0f}}},
    };
    for (const auto& c : cases) {
        KTNode* node = KTNode::create();
        c.setUp(node);
        KTActionInterval* action = c.make();
        // Copied before either one starts, so the copy has to carry the settings and not the
        // results of a run.
        auto* copy = static_cast<KTActionInterval*>(action->copy()->autorelease());
        for (KTActionInterval* run : {action, copy}) {
            // Each run gets a fresh node, because the original's end values would change what the
            // relative forms reach: a second scale by 2 would take 3 to 6.
            KTNode* target = KTNode::create();
            c.setUp(target);
            startByHand(run, target);
            for (size_t i = 0; i < c.afterEachStep.size(); ++i) {
                run->step(0.5f);
                Pair value = c.read(target);
                EXPECT_NEAR(value.x, c.afterEachStep[i].x, 1e-4f) << c.name << " step " << i + 1;
                EXPECT_NEAR(value.y, c.afterEachStep[i].y, 1e-4f) << c.name << " step " << i + 1;
            }
        }
    }
}

TEST_F(TransformActionTest, RelativeFormsReverseBackToTheStart)
{
    const struct {
        const char* name;
        std::function<KTActionInterval*()> make;
        Pair (*read)(KTNode*);
        Pair start;
    } cases[] = {
        {"rotate by", [] { return KTRotateBy::create(1.0f, 45.0f, 90.0f); }, rotationOf, {10.0f, 10.0f}},
        {"scale by", [] { return KTScaleBy::create(1.0f, 2.0f, 4.0f); }, scaleOf, {1.5f, 1.5f}},
        {"skew by", [] { return KTSkewBy::create(1.0f, 15.0f, -25.0f); }, skewOf, {20.0f, 30.0f}},
    };
    for (const auto& c : cases) {
        KTNode* node = runningNode();
        // All start values are set for every row, so that each reader finds its own. In the scale
        // row 1.5 grows to 3 and 6, and the reverse must shrink these by factors of 1/2 and 1/4.
        node->setRotation(10.0f);
        node->setScale(1.5f);
        // 20 lies below 180, so the reduction of skew x leaves it alone and the reverse can return
        // to it.
        node->setSkewX(20.0f);
        node->setSkewY(30.0f);
        KTActionInterval* action = c.make();
        node->runAction(action);
        runFrames(node, 0.5f);
        node->runAction(action->reverse());
        runFrames(node, 0.5f);
        Pair value = c.read(node);
        EXPECT_NEAR(value.x, c.start.x, 1e-4f) << c.name;
        EXPECT_NEAR(value.y, c.start.y, 1e-4f) << c.name;
    }
    // The absolute forms have no reverse and answer null, so a caller must check the result before
    // running it.
    EXPECT_EQ(KTRotateTo::create(1.0f, 5.0f)->reverse(), nullptr);
    EXPECT_EQ(KTScaleTo::create(1.0f, 5.0f)->reverse(), nullptr);
    EXPECT_EQ(KTSkewTo::create(1.0f, 5.0f, 5.0f)->reverse(), nullptr);
}

TEST_F(TransformActionTest, AbsoluteFormsGoToTheSameValueFromWhereverEachStartFinds)
{
    KTNode* node = KTNode::create();
    KTScaleTo* scale = KTScaleTo::create(1.0f, 2.0f);
    for (float start : {0.5f, 4.0f}) {
        node->setScale(start);
        // The same action is started twice. Its distance must be taken anew, +1.5 and then -2;
        // keeping the first one would end at 5.5.
        startByHand(scale, node);
        scale->step(1.0f);
        EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    }
    // typeid on the dereferenced pointer yields the object's real class, so a copy made as a
    // KTScaleTo would fail here. Such a copy would go to 2 instead of doubling the start.
    EXPECT_EQ(typeid(*static_cast<KTObject*>(KTScaleBy::create(1.0f, 2.0f)->copy()->autorelease())),
              typeid(KTScaleBy));
    EXPECT_EQ(typeid(*static_cast<KTObject*>(KTSkewBy::create(1.0f, 2.0f, 1.0f)->copy()->autorelease())),
              typeid(KTSkewBy));
}

} // namespace
} // namespace test
} // namespace kite
