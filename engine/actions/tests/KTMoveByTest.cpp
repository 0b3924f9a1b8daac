/*
 * Drives the move, jump and bezier actions on a node and compares its position with points worked
 * out by hand. Table rows build their action through a callback, so one loop body serves relative
 * and absolute kinds alike. Some checks start and step an action directly, others hand it to a
 * node and let frames run it. The later tests cover what depends on earlier runs: reverses,
 * restarts inside a repeat, and copies taken after a run.
 */
#include "engine/actions/KTMoveBy.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/KTBezierBy.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTJumpBy.h"
#include "engine/actions/KTRepeat.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/tests/ActionProbes.h"

namespace kite {
namespace test {
namespace {

using PositionActionTest = ActionTest;

// The curve (10, 20) -> (110, 20) through the controls (10, 120) and (110, 120).
constexpr ktBezierConfig kRelativeCurve = {KTPoint(100.0f, 0.0f), KTPoint(0.0f, 100.0f), KTPoint(100.0f, 100.0f)};
// The relative curve shifted by the start point (10, 20), so both bezier rows pass through the
// same points. At the half, x is 10 + 3/8 * 100 + 1/8 * 100 = 60 and y is 20 + 3/8 * 100 + 3/8 *
// 100 = 95.
constexpr ktBezierConfig kAbsoluteCurve = {KTPoint(110.0f, 20.0f), KTPoint(10.0f, 120.0f), KTPoint(110.0f, 120.0f)};

TEST_F(PositionActionTest, EachActionReachesItsPositionsFrameByFrame)
{
    const struct {
        const char* name;
        std::function<KTActionInterval*()> make;
        // dt times the number of listed points equals the action's duration, which is why the
        // action must be done after the last one.
        float dt;
        std::vector<KTPoint> afterEachStep;
    } cases[] = {
        {"move by", [] { return KTMoveBy::create(2.0f, KTPoint(100.0f, -40.0f)); }, 0.5f,
         {{35.0f, 10.0f}, {60.0f, 0.0f}, {85.0f, -10.0f}, {110.0f, -20.0f}}},
        {"move to", [] { return KTMoveTo::create(2.0f, KTPoint(50.0f, 60.0f)); }, 1.0f,
         {{30.0f, 40.0f}, {50.0f, 60.0f}}},
        // Two jumps of 50: at the top at a quarter and three quarters, on the line at a half.
        {"jump by", [] { return KTJumpBy::create(1.0f, KTPoint(100.0f, 0.0f), 50.0f, 2); }, 0.25f,
         {{35.0f, 70.0f}, {60.0f, 20.0f}, {85.0f, 70.0f}, {110.0f, 20.0f}}},
        {"jump to", [] { return KTJumpTo::create(1.0f, KTPoint(0.0f, 0.0f), 30.0f, 1); }, 0.5f,
         {{5.0f, 40.0f}, {0.0f, 0.0f}}},
        {"bezier by", [] { return KTBezierBy::create(1.0f, kRelativeCurve); }, 0.5f,
         {{60.0f, 95.0f}, {110.0f, 20.0f}}},
        {"bezier to", [] { return KTBezierTo::create(1.0f, kAbsoluteCurve); }, 0.5f,
         {{60.0f, 95.0f}, {110.0f, 20.0f}}},
    };
    for (const auto& c : cases) {
        KTNode* node = KTNode::create();
        node->setPosition(KTPoint(10.0f, 20.0f));
        KTActionInterval* action = c.make();
        startByHand(action, node);
        // Starting must not move the node, yet the first step after it counts in full: the move by
        // row goes from 10 to 10 + 100 * 0.5 / 2 = 35.
        EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f) << c.name;
        EXPECT_FLOAT_EQ(node->getPositionY(), 20.0f) << c.name;
        for (size_t i = 0; i < c.afterEachStep.size(); ++i) {
            action->step(c.dt);
            EXPECT_NEAR(node->getPositionX(), c.afterEachStep[i].x, 1e-4f) << c.name << " step " << i + 1;
            EXPECT_NEAR(node->getPositionY(), c.afterEachStep[i].y, 1e-4f) << c.name << " step " << i + 1;
        }
        EXPECT_TRUE(action->isDone()) << c.name;

        // The copy makes the same moves from the same place.
        auto* copy = static_cast<KTActionInterval*>(action->copy()->autorelease());
        // The first run left the node at its end point, and the relative kinds would carry on from
        // there.
        node->setPosition(KTPoint(10.0f, 20.0f));
        startByHand(copy, node);
        for (size_t i = 0; i < c.afterEachStep.size(); ++i) {
            copy->step(c.dt);
        }
        EXPECT_NEAR(node->getPositionX(), c.afterEachStep.back().x, 1e-4f) << c.name << " copy";
        EXPECT_NEAR(node->getPositionY(), c.afterEachStep.back().y, 1e-4f) << c.name << " copy";
    }
}

TEST_F(PositionActionTest, ReversesUndoTheLatestMove)
{
    const struct {
        const char* name;
        std::function<KTActionInterval*()> make;
    } cases[] = {
        {"move by", [] { return KTMoveBy::create(1.0f, KTPoint(30.0f, 40.0f)); }},
        {"move to", [] { return KTMoveTo::create(1.0f, KTPoint(-5.0f, 7.0f)); }},
        {"jump by", [] { return KTJumpBy::create(1.0f, KTPoint(30.0f, 0.0f), 12.0f, 3); }},
        {"jump to", [] { return KTJumpTo::create(1.0f, KTPoint(0.0f, 90.0f), 12.0f, 2); }},
        {"bezier by", [] { return KTBezierBy::create(1.0f, kRelativeCurve); }},
        {"bezier to", [] { return KTBezierTo::create(1.0f, kAbsoluteCurve); }},
    };
    for (const auto& c : cases) {
        KTNode* node = runningNode();
        node->setPosition(KTPoint(10.0f, 20.0f));
        KTActionInterval* action = c.make();
        node->runAction(KTSequence::create(action, KTDelayTime::create(0.0f), nullptr));
        runFrames(node, 0.5f);
        // The reverse is asked for only after the run, because an absolute action learns its
        // distance when it starts: the move to row changes the position by (-15, -13), and its
        // reverse adds (15, 13).
        node->runAction(action->reverse());
        runFrames(node, 0.5f);
        EXPECT_NEAR(node->getPositionX(), 10.0f, 1e-4f) << c.name;
        EXPECT_NEAR(node->getPositionY(), 20.0f, 1e-4f) << c.name;
    }
    // An absolute move that never started has nothing to undo.
    KTNode* node = KTNode::create();
    KTActionInterval* unstarted = KTMoveTo::create(1.0f, KTPoint(50.0f, 50.0f))->reverse();
    startByHand(unstarted, node);
    unstarted->step(1.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f);
}

TEST_F(PositionActionTest, OutsideMovesShiftTheRestOfTheMove)
{
    KTNode* node = runningNode();
    node->setPosition(KTPoint(10.0f, 20.0f));
    node->runAction(KTMoveBy::create(1.0f, KTPoint(100.0f, 0.0f)));
    // The first frame of a running action passes no time, so two frames of 0.5 leave it halfway,
    // at x = 60.
    step(0.5f, 2);
    // The action has to add its progress to wherever the node is now; writing start plus progress
    // would bring y back to 20.
    node->setPosition(node->getPositionX(), node->getPositionY() + 10.0f);
    runFrames(node, 0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 110.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 30.0f);

    // Two moves at once add up.
    node->setPosition(KTPoint(0.0f, 0.0f));
    node->runAction(KTMoveBy::create(1.0f, KTPoint(100.0f, 0.0f)));
    node->runAction(KTJumpBy::create(0.5f, KTPoint(0.0f, 50.0f), 20.0f, 1));
    runFrames(node, 0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 50.0f);
}

TEST_F(PositionActionTest, AbsoluteJumpsAndCurvesReachTheSamePointEveryRun)
{
    KTNode* node = runningNode();
    node->runAction(KTRepeat::create(
        KTSequence::create(KTJumpTo::create(0.5f, KTPoint(40.0f, 40.0f), 10.0f, 2), KTMoveBy::create(0.5f, KTPoint(10.0f, 0.0f)),
                           nullptr),
        2));
    step(0.25f, 5);
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-4f);
    // The second round starts at x = 50, so the jump now covers -10. Reusing the +40 of the first
    // round would end at 90.
    step(0.25f, 2);
    EXPECT_NEAR(node->getPositionX(), 40.0f, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 40.0f, 1e-4f);
    runFrames(node, 0.25f);
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-4f);

    KTBezierTo* curve = KTBezierTo::create(1.0f, kAbsoluteCurve);
    node->setPosition(KTPoint(-30.0f, 5.0f));
    node->runAction(curve);
    runFrames(node, 0.5f);
    // This copy is taken after a run and starts on the target point itself, so it has no distance
    // left to cover. Carrying over the (140, 15) of the first run would end at (250, 35).
    node->runAction(static_cast<KTAction*>(curve->copy()->autorelease()));
    runFrames(node, 0.5f);
    EXPECT_NEAR(node->getPositionX(), 110.0f, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 20.0f, 1e-4f);
}

} // namespace
} // namespace test
} // namespace kite
