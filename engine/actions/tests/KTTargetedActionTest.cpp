/*
 * Tests three actions that wrap or stand in for others: one that plays its inner action on a node
 * other than the runner, one that plays an action backwards in time, and one that only waits. They
 * run on nodes through the fixture's frame helpers, and the checks cover positions, frame counts,
 * copies, reverses and references.
 */
#include "engine/actions/KTTargetedAction.h"

#include <gtest/gtest.h>

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTReverseTime.h"
#include "engine/actions/tests/ActionProbes.h"

namespace kite {
namespace test {
namespace {

using WrapperTest = ActionTest;

TEST_F(WrapperTest, TargetedActionAnimatesItsForcedTarget)
{
    KTNode* runner = runningNode();
    KTNode* forced = KTNode::create();
    KTMoveBy* move = KTMoveBy::create(1.0f, KTPoint(10.0f, 0.0f));
    KTTargetedAction* targeted = KTTargetedAction::create(forced, move);
    // One reference from creation, the second taken by the targeted action.
    EXPECT_EQ(forced->retainCount(), 2u);
    EXPECT_EQ(targeted->getForcedTarget(), forced);
    runner->runAction(targeted);
    EXPECT_EQ(move->getTarget(), forced);
    runFrames(runner, 0.5f);
    EXPECT_FLOAT_EQ(forced->getPositionX(), 10.0f);
    EXPECT_FLOAT_EQ(runner->getPositionX(), 0.0f);

    // Stopping stops the inner action only.
    targeted->retain();
    // Started again by hand, since the first run is over, so that the effect of stop alone can be
    // seen.
    targeted->startWithTarget(runner);
    targeted->stop();
    EXPECT_EQ(move->getTarget(), nullptr);
    EXPECT_EQ(targeted->getTarget(), runner);

    auto* copy = static_cast<KTTargetedAction*>(targeted->copy());
    EXPECT_EQ(copy->getForcedTarget(), forced);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);
    EXPECT_EQ(targeted->reverse(), nullptr);
    // Drops this action's reference to the node; releasing the copy below drops the other, which
    // leaves the count of 1 checked at the end.
    targeted->setForcedTarget(nullptr);
    targeted->release();
    copy->release();
    EXPECT_EQ(forced->retainCount(), 1u);
}

TEST_F(WrapperTest, ReverseTimeJumpsToTheEndAndMovesBack)
{
    KTNode* node = runningNode();
    node->setPosition(KTPoint(10.0f, 10.0f));
    KTReverseTime* reverse = KTReverseTime::create(KTMoveBy::create(1.0f, KTPoint(40.0f, 20.0f)));
    node->runAction(reverse);
    // Time runs from 1 to 0 for the inner move. The first step is time 0, so the move is shown
    // complete at 10 + 40 = 50; half way it is at 10 + 20 = 30, and at the end back at 10.
    const float expectedX[] = {50.0f, 30.0f, 10.0f};
    for (float x : expectedX) {
        step(0.5f);
        EXPECT_FLOAT_EQ(node->getPositionX(), x);
    }
    EXPECT_FLOAT_EQ(node->getPositionY(), 10.0f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // Its reverse is the forward action again.
    KTReverseTime* probe = KTReverseTime::create(ProbeAction::create("p", 2.0f, &log));
    auto* forward = static_cast<ProbeAction*>(probe->reverse());
    EXPECT_EQ(forward->name, "p'");
    auto* copy = static_cast<KTReverseTime*>(probe->copy()->autorelease());
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
}

TEST_F(WrapperTest, DelayOnlyTakesItsTime)
{
    KTNode* node = runningNode();
    node->setPosition(KTPoint(3.0f, 4.0f));
    KTDelayTime* delay = KTDelayTime::create(1.0f);
    delay->setTag(5);
    node->runAction(delay);
    // One frame to start the clock and four of 0.25 s to fill the second.
    EXPECT_EQ(runFrames(node, 0.25f), 5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 3.0f);
    EXPECT_FLOAT_EQ(delay->reverse()->getDuration(), 1.0f);

    KTDelayTime* zero = KTDelayTime::create(0.0f);
    // A zero duration is stored as the smallest float step, so it can still be divided by.
    EXPECT_FLOAT_EQ(zero->getDuration(), FLT_EPSILON);
    node->runAction(zero);
    // A zero delay still ends only at the next step.
    EXPECT_EQ(runFrames(node, 0.0f), -1);
    node->stopAllActions();
    node->runAction(KTDelayTime::create(0.0f));
    // The first frame starts the clock at 0; the second adds 0.016, which is more than the tiny
    // duration.
    EXPECT_EQ(runFrames(node, 0.016f), 2);
}

} // namespace
} // namespace test
} // namespace kite
