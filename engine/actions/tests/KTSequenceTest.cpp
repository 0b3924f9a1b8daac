/*
 * Checks the order in which a sequence starts, updates and stops its parts, mostly by comparing a
 * shared log with the exact entries expected. The probes write their own entries and runFrames
 * adds a "frame n" mark before each step, so the log shows which frame caused what. A sequence
 * joins two parts, and longer lists become nested pairs. Further tests cover playing backwards,
 * cutting the duration while running, copies, reverses and the filler action.
 */
#include "engine/actions/KTSequence.h"

#include <gtest/gtest.h>

#include "engine/actions/ExtraAction.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTReverseTime.h"
#include "engine/actions/tests/ActionProbes.h"
#include "engine/base/KTArray.h"

namespace kite {
namespace test {
namespace {

using SequenceTest = ActionTest;

TEST_F(SequenceTest, SplitsItsTimeBetweenTheTwoParts)
{
    const struct {
        const char* name;
        float first;
        float second;
        float dt;
        int frames;
        // Update values are the part's own progress, not the sequence's: in the short first part
        // row, the frame at 0.8 seconds gives b (0.8 - 0.5) / 1.5 = 0.2. A frame that lands on the
        // split already belongs to the second part, as at 1 second in equal halves.
        EventLog expected;
    } cases[] = {
        {"equal halves", 1.0f, 1.0f, 0.5f, 5,
         {"frame 1", "a.start", "a.update(0)", "frame 2", "a.update(0.5)", "frame 3", "a.update(1)", "a.stop",
          "b.start", "b.update(0)", "frame 4", "b.update(0.5)", "frame 5", "b.update(1)", "b.stop"}},
        {"short first part", 0.5f, 1.5f, 0.4f, 6,
         {"frame 1", "a.start", "a.update(0)", "frame 2", "a.update(0.8)", "frame 3", "a.update(1)", "a.stop",
          "b.start", "b.update(0.2)", "frame 4", "b.update(0.466667)", "frame 5", "b.update(0.733333)", "frame 6",
          "b.update(1)", "b.stop"}},
        // One long frame jumps past the split: the first part still ends before the second starts.
        {"long frame", 1.0f, 1.0f, 1.5f, 3,
         {"frame 1", "a.start", "a.update(0)", "frame 2", "a.update(1)", "a.stop", "b.start", "b.update(0.5)",
          "frame 3", "b.update(1)", "b.stop"}},
    };
    for (const auto& c : cases) {
        log.clear();
        KTNode* node = runningNode();
        node->runAction(KTSequence::createWithTwoActions(ProbeAction::create("a", c.first, &log),
                                                          ProbeAction::create("b", c.second, &log)));
        EXPECT_EQ(runFrames(node, c.dt), c.frames) << c.name;
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

TEST_F(SequenceTest, CallAfterDelayRunsOnceWhenTheDelayEnds)
{
    KTNode* node = runningNode();
    node->runAction(KTSequence::create(KTDelayTime::create(1.0f), ProbeInstant::create("call", &log), nullptr));
    // Four quarters of a second follow the frame at time 0, and the call runs in the very frame
    // that ends the delay.
    EXPECT_EQ(runFrames(node, 0.25f), 5);
    EXPECT_EQ(log, (EventLog{"frame 1", "frame 2", "frame 3", "frame 4", "frame 5", "call.run"}));
}

TEST_F(SequenceTest, TwoInstantPartsRunInTheFirstFrameOnly)
{
    KTNode* node = runningNode();
    node->runAction(KTSequence::createWithTwoActions(ProbeInstant::create("one", &log),
                                                      ProbeInstant::create("two", &log)));
    // Both parts run in the first frame, but the sequence is finished only in the second, which
    // must not run them again.
    EXPECT_EQ(runFrames(node, 0.1f), 2);
    EXPECT_EQ(log, (EventLog{"frame 1", "one.run", "two.run", "frame 2"}));
}

TEST_F(SequenceTest, FoldsListsAndArraysToTheLeft)
{
    // Three nested pairs: a with b, that with c, and that with d. The durations must add up
    // through the nesting: 0.5 + 0.25 + 1 + 0.25 = 2.
    KTSequence* listed = KTSequence::create(ProbeAction::create("a", 0.5f, &log), ProbeAction::create("b", 0.25f, &log),
                                            ProbeAction::create("c", 1.0f, &log), ProbeAction::create("d", 0.25f, &log),
                                            nullptr);
    EXPECT_FLOAT_EQ(listed->getDuration(), 2.0f);

    KTNode* node = runningNode();
    node->runAction(listed);
    EXPECT_EQ(runFrames(node, 0.25f), 9);
    EventLog starts;
    for (const std::string& entry : log) {
        if (entry.find(".start") != std::string::npos) {
            starts.push_back(entry);
        }
    }
    EXPECT_EQ(starts, (EventLog{"a.start", "b.start", "c.start", "d.start"}));

    // The reverse plays the parts' reverses from the last to the first.
    log.clear();
    node->runAction(listed->reverse());
    runFrames(node, 0.25f);
    starts.clear();
    for (const std::string& entry : log) {
        if (entry.find(".start") != std::string::npos) {
            starts.push_back(entry);
        }
    }
    EXPECT_EQ(starts, (EventLog{"d~.start", "c~.start", "b~.start", "a~.start"}));

    KTArray* actions = KTArray::create(ProbeAction::create("x", 1.0f, &log), ProbeAction::create("y", 2.0f, &log),
                                       ProbeAction::create("z", 0.5f, &log), nullptr);
    // Asserted rather than expected, because the next line reads through the result of the same
    // call and would crash on null.
    ASSERT_NE(KTSequence::create(actions), nullptr);
    EXPECT_FLOAT_EQ(KTSequence::create(actions)->getDuration(), 3.5f);
    EXPECT_EQ(KTSequence::create(KTArray::create()), nullptr);
    // A list that opens with its null terminator holds no action, and like an empty array it
    // yields null.
    EXPECT_EQ(KTSequence::create(static_cast<KTFiniteTimeAction*>(nullptr), nullptr), nullptr);
}

TEST_F(SequenceTest, SingleActionLastsAsLongAsItself)
{
    KTSequence* single = KTSequence::create(ProbeAction::create("a", 0.75f, &log), nullptr);
    EXPECT_FLOAT_EQ(single->getDuration(), 0.75f);
    KTSequence* fromArray = KTSequence::create(KTArray::createWithObject(KTDelayTime::create(0.75f)));
    EXPECT_FLOAT_EQ(fromArray->getDuration(), 0.75f);

    KTNode* node = runningNode();
    node->runAction(single);
    // Three quarters of a second plus the frame at time 0. Nothing is logged after a's stop, so
    // whatever takes the second place stays silent.
    EXPECT_EQ(runFrames(node, 0.25f), 4);
    EXPECT_EQ(log.back(), "a.stop");
}

TEST_F(SequenceTest, CopyCarriesTagAndCopiesOfBothParts)
{
    KTSequence* sequence =
        KTSequence::createWithTwoActions(ProbeAction::create("a", 1.0f, &log), ProbeAction::create("b", 1.0f, &log));
    sequence->setTag(9);
    auto* copy = static_cast<KTSequence*>(sequence->copy());
    EXPECT_EQ(copy->getTag(), 9);
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
    KTNode* node = runningNode();
    node->runAction(copy);
    copy->release();
    runFrames(node, 1.0f);
    // Entry 0 is the mark of frame 1, so entry 1 is the first that a part writes.
    EXPECT_EQ(log.at(1), "a'.start");
    EXPECT_EQ(log.back(), "b'.stop");
}

TEST_F(SequenceTest, RunBackwardsStopsTheSecondPartWhenTimeReturnsToTheFirst)
{
    KTNode* node = runningNode();
    node->runAction(KTReverseTime::create(
        KTSequence::createWithTwoActions(ProbeAction::create("a", 1.0f, &log), ProbeAction::create("b", 1.0f, &log))));
    // Reverse time hands the sequence progress 1 first and 0 last, so frame 1 runs a straight to
    // its end to get into b. At frame 4 the sequence is at 0.25: b is rewound to 0 and stopped
    // before a starts again at 0.5.
    EXPECT_EQ(runFrames(node, 0.5f), 5);
    EXPECT_EQ(log, (EventLog{"frame 1", "a.start", "a.update(1)", "a.stop", "b.start", "b.update(1)", "frame 2",
                             "b.update(0.5)", "frame 3", "b.update(0)", "frame 4", "b.update(0)", "b.stop", "a.start",
                             "a.update(0.5)", "frame 5", "a.update(0)", "a.stop"}));
}

// A running action cut to no duration runs its remaining parts to their ends at the next step.
TEST_F(SequenceTest, DurationCutToZeroWhileRunningEndsAtTheNextStep)
{
    const struct {
        const char* name;
        // Frames of 0.5 seconds run before the cut. After 3 of them 1 second has passed, a has
        // ended and b has just started.
        int framesBeforeCut;
        EventLog expected;
    } cases[] = {
        {"before its first step", 0,
         {"frame 1", "a.start", "a.update(1)", "a.stop", "b.start", "b.update(1)", "b.stop"}},
        {"within the first part", 1,
         {"frame 1", "a.start", "a.update(0)", "frame 2", "a.update(1)", "a.stop", "b.start", "b.update(1)",
          "b.stop"}},
        {"within the second part", 3,
         {"frame 1", "a.start", "a.update(0)", "frame 2", "a.update(0.5)", "frame 3", "a.update(1)", "a.stop",
          "b.start", "b.update(0)", "frame 4", "b.update(1)", "b.stop"}},
    };
    for (const auto& c : cases) {
        log.clear();
        KTNode* node = runningNode();
        KTSequence* sequence =
            KTSequence::createWithTwoActions(ProbeAction::create("a", 1.0f, &log), ProbeAction::create("b", 1.0f, &log));
        node->runAction(sequence);
        // Steps by hand with the same marks as runFrames, which would run on to the end and leave
        // no place for the cut.
        for (int frame = 1; frame <= c.framesBeforeCut; ++frame) {
            log.push_back("frame " + std::to_string(frame));
            step(0.5f);
        }
        sequence->setDuration(0.0f);
        log.push_back("frame " + std::to_string(c.framesBeforeCut + 1));
        // With a duration of 0 the progress must come out as 1. In the first row the elapsed time
        // is 0 as well, where a bare division would give no number.
        step(0.5f);
        EXPECT_EQ(node->numberOfRunningActions(), 0u) << c.name;
        EXPECT_EQ(log, c.expected) << c.name;
    }

    // A move cut short still lands on its end point.
    KTNode* node = runningNode();
    KTMoveBy* move = KTMoveBy::create(3.0f, KTPoint(30.0f, -60.0f));
    node->runAction(move);
    step(0.5f);
    step(0.5f);
    move->setDuration(0.0f);
    // The move stands at x = 30 * 0.5 / 3 = 5 when it is cut; a step of no time must still take it
    // the whole way.
    step(0.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), -60.0f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(SequenceTest, FillerHasNoDurationTagOrEffect)
{
    ExtraAction* extra = ExtraAction::create();
    extra->setTag(3);
    EXPECT_FLOAT_EQ(extra->getDuration(), 0.0f);
    EXPECT_TRUE(extra->isDone());
    auto* copy = static_cast<ExtraAction*>(extra->copy());
    // Unlike a sequence, the filler does not pass its tag on to a copy.
    EXPECT_EQ(copy->getTag(), kKTActionTagInvalid);
    copy->release();
    // A reverse must exist, since the reverse of a sequence is built from the reverses of its
    // parts.
    EXPECT_NE(extra->reverse(), nullptr);
}

} // namespace
} // namespace test
} // namespace kite
