/*
 * Checks how the repeating actions split time into rounds, through entries that probe actions
 * write to a shared log and through the position of a moved node. A finite repeat must end after
 * its count, while an endless one must hand leftover time to the next round. The first frame of a
 * run passes no time, so n steps of time take n + 1 frames.
 */
#include "engine/actions/KTRepeat.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/tests/ActionProbes.h"

namespace kite {
namespace test {
namespace {

using RepeatTest = ActionTest;

// Compares whole entries, so "a'.start" of a copy is not mixed up with "a.start" or "a~.start".
long countOf(const EventLog& log, const std::string& entry)
{
    return std::count(log.begin(), log.end(), entry);
}

TEST_F(RepeatTest, EveryRoundOfAnIntervalActionEndsAndRestarts)
{
    KTNode* node = runningNode();
    node->runAction(KTRepeat::create(ProbeAction::create("a", 1.0f, &log), 3));
    // One frame at time 0 and six of 0.5 cover the three seconds. The log closes with two stops,
    // the last round's and the repeat's own, so three starts go with four stops.
    EXPECT_EQ(runFrames(node, 0.5f), 7);
    // A frame that ends exactly on a round boundary ends the round; the next one restarts it.
    EXPECT_EQ(log, (EventLog{"a.start", "frame 1", "a.update(0)", "frame 2", "a.update(0.5)", "frame 3",
                             "a.update(1)", "frame 4", "a.update(1)", "a.stop", "a.start", "a.update(0.5)",
                             "frame 5", "a.update(1)", "frame 6", "a.update(1)", "a.stop", "a.start",
                             "a.update(0.5)", "frame 7", "a.update(1)", "a.stop", "a.stop"}));
}

TEST_F(RepeatTest, ThreeOneSecondMovesEndAfterThreeSeconds)
{
    KTNode* node = runningNode();
    node->setPosition(KTPoint(5.0f, 5.0f));
    node->runAction(KTRepeat::create(KTMoveBy::create(1.0f, KTPoint(10.0f, 0.0f)), 3));
    EXPECT_EQ(runFrames(node, 0.25f), 13);
    EXPECT_FLOAT_EQ(node->getPositionX(), 35.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 5.0f);
}

TEST_F(RepeatTest, FrameAfterARoundBoundaryGetsTheTimeIntoTheNewRound)
{
    KTNode* node = runningNode();
    node->runAction(KTRepeat::create(KTMoveBy::create(1.0f, KTPoint(40.0f, 0.0f)), 2));
    // The frames fall at 0, 0.75, 1.5 and 2.25 seconds. At 1.5 the first round must be completed
    // to 40 before the second adds 0.5 * 40, giving 60; the last frame overshoots and is held at
    // 80.
    const float expectedX[] = {0.0f, 30.0f, 60.0f, 80.0f};
    for (float x : expectedX) {
        step(0.75f);
        EXPECT_FLOAT_EQ(node->getPositionX(), x);
    }
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(RepeatTest, InstantActionRunsOneTimeFewerThanCounted)
{
    const struct {
        unsigned int times;
        long runs;
    } cases[] = {{3, 2}, {2, 1}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        log.clear();
        KTNode* node = runningNode();
        KTRepeat* repeat = KTRepeat::create(ProbeInstant::create("call", &log), c.times);
        node->runAction(repeat);
        runFrames(node, 0.1f);
        EXPECT_EQ(countOf(log, "call.run"), c.runs) << "times " << c.times;

        // Copies and reverses count as the original was created.
        log.clear();
        node->runAction(static_cast<KTAction*>(repeat->copy()->autorelease()));
        node->runAction(repeat->reverse());
        runFrames(node, 0.1f);
        // The reverse of an instant probe logs under the same mark as its copy, so both runs land
        // in one count: 2 + 2 = 4 for times 3.
        EXPECT_EQ(countOf(log, "call'.run"), 2 * c.runs) << "copy and reverse, times " << c.times;
    }
}

TEST_F(RepeatTest, CopyAndReverseRepeatAsOftenAsTheOriginal)
{
    KTRepeat* repeat = KTRepeat::create(ProbeAction::create("a", 0.5f, &log), 4);
    repeat->setTag(2);
    auto* copy = static_cast<KTRepeat*>(repeat->copy());
    EXPECT_EQ(copy->getTag(), 2);
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
    KTRepeat* reverse = repeat->reverse();
    EXPECT_FLOAT_EQ(reverse->getDuration(), 2.0f);

    KTNode* node = runningNode();
    node->runAction(copy);
    // copy() hands this test a reference of its own; the node keeps the action alive for the run,
    // so it can be released here.
    copy->release();
    node->runAction(reverse);
    runFrames(node, 0.25f);
    // Four rounds each: four starts, and a stop after each round plus the repeat's own stop.
    EXPECT_EQ(countOf(log, "a'.start"), 4);
    EXPECT_EQ(countOf(log, "a'.stop"), 5);
    EXPECT_EQ(countOf(log, "a~.start"), 4);
    EXPECT_EQ(countOf(log, "a~.stop"), 5);
}

TEST_F(RepeatTest, RepeatForeverRestartsWithTheLeftoverTime)
{
    KTNode* node = runningNode();
    KTActionInterval* inner = KTActionInterval::create(1.0f);
    KTRepeatForever* forever = KTRepeatForever::create(inner);
    node->runAction(forever);
    step(0.4f, 3);
    EXPECT_NEAR(inner->getElapsed(), 0.8f, 1e-6f);
    step(0.4f);
    // 0.8 + 0.4 = 1.2 is 0.2 past the end, and the new round must begin with that rather than at
    // 0.
    EXPECT_NEAR(inner->getElapsed(), 0.2f, 1e-6f);
    // A leftover longer than the inner action ends the new round in the next frame.
    step(2.5f);
    // 0.2 + 2.5 = 2.7 leaves 1.7, as one frame restarts the action only once. The next frame ends
    // that round and leaves 0.7, though it passes no time.
    EXPECT_NEAR(inner->getElapsed(), 1.7f, 1e-6f);
    step(0.0f);
    EXPECT_NEAR(inner->getElapsed(), 0.7f, 1e-6f);
    EXPECT_FALSE(forever->isDone());
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(RepeatTest, RepeatForeverOfASequenceRunsEveryRound)
{
    KTNode* node = runningNode();
    node->runAction(KTRepeatForever::create(
        KTSequence::createWithTwoActions(KTDelayTime::create(0.5f), ProbeInstant::create("tick", &log))));
    // The repeat does not end, so runFrames gives up at its limit of 12 frames and returns -1.
    // Those frames pass 2.75 seconds, which hold five full rounds of 0.5.
    EXPECT_EQ(runFrames(node, 0.25f, 12), -1);
    EXPECT_EQ(countOf(log, "tick.run"), 5);

    KTRepeatForever* copy = static_cast<KTRepeatForever*>(
        KTRepeatForever::create(ProbeAction::create("p", 1.0f, &log))->copy()->autorelease());
    EXPECT_NE(copy->getInnerAction(), nullptr);
    EXPECT_EQ(static_cast<ProbeAction*>(copy->getInnerAction())->name, "p'");
}

} // namespace
} // namespace test
} // namespace kite
