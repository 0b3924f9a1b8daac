/*
 * Checks that a spawn runs its parts side by side and lasts as long as the longest, through node
 * positions and a shared log. A shorter part is paired with a delay that fills the rest, which
 * decides when it starts and what its reverse does first. Lists and arrays must build the same
 * kind of spawn, and empty ones none.
 */
#include "engine/actions/KTSpawn.h"

#include <gtest/gtest.h>

#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/tests/ActionProbes.h"
#include "engine/base/KTArray.h"

namespace kite {
namespace test {
namespace {

using SpawnTest = ActionTest;

TEST_F(SpawnTest, ShorterPartWaitsAtItsEndWhileTheLongerRuns)
{
    KTNode* node = runningNode();
    KTSpawn* spawn = KTSpawn::createWithTwoActions(KTMoveBy::create(1.0f, KTPoint(100.0f, 0.0f)),
                                                   KTMoveBy::create(2.0f, KTPoint(0.0f, 100.0f)));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 2.0f);
    node->runAction(spawn);
    const struct {
        float x;
        float y;
    } expected[] = {{0.0f, 0.0f}, {50.0f, 25.0f}, {100.0f, 50.0f}, {100.0f, 75.0f}, {100.0f, 100.0f}};
    // The first frame passes no time. At 0.5 seconds the short move is halfway at 50 and the long
    // one a quarter along at 25; from 1 second on, x must stay at 100.
    for (const auto& position : expected) {
        step(0.5f);
        EXPECT_FLOAT_EQ(node->getPositionX(), position.x);
        EXPECT_FLOAT_EQ(node->getPositionY(), position.y);
    }
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(SpawnTest, PartsRunSideBySideAcrossFrames)
{
    KTNode* node = runningNode();
    node->runAction(KTSpawn::create(ProbeAction::create("a", 0.5f, &log), ProbeAction::create("b", 1.0f, &log),
                                    ProbeInstant::create("call", &log), nullptr));
    EXPECT_EQ(runFrames(node, 0.5f), 3);
    // The shorter parts sit in sequences with a delay, so they start when the spawn is first stepped.
    EXPECT_EQ(log, (EventLog{"b.start", "frame 1", "a.start", "a.update(0)", "b.update(0)", "call.run", "frame 2",
                             "a.update(1)", "a.stop", "b.update(0.5)", "frame 3", "b.update(1)", "b.stop"}));
}

TEST_F(SpawnTest, ListsArraysCopiesAndReverses)
{
    EXPECT_EQ(KTSpawn::create(static_cast<KTFiniteTimeAction*>(nullptr), nullptr), nullptr);
    EXPECT_EQ(KTSpawn::create(KTArray::create()), nullptr);
    KTSpawn* single = KTSpawn::create(KTArray::createWithObject(ProbeAction::create("a", 0.75f, &log)));
    EXPECT_FLOAT_EQ(single->getDuration(), 0.75f);

    KTSpawn* spawn = KTSpawn::create(KTArray::create(ProbeAction::create("a", 1.0f, &log),
                                                     ProbeAction::create("b", 3.0f, &log), nullptr));
    spawn->setTag(6);
    auto* copy = static_cast<KTSpawn*>(spawn->copy()->autorelease());
    EXPECT_EQ(copy->getTag(), 6);
    EXPECT_FLOAT_EQ(copy->getDuration(), 3.0f);
    EXPECT_FLOAT_EQ(spawn->reverse()->getDuration(), 3.0f);

    // The part lengthened by a delay reverses into that delay first.
    KTNode* node = runningNode();
    // a~ waits 3 - 1 = 2 seconds here, so nothing of it shows at 1.5.
    node->runAction(spawn->reverse());
    // Cleared after runAction, because b~ is started there and that entry is not part of the
    // comparison.
    log.clear();
    step(0.0f);
    step(1.5f);
    EXPECT_EQ(log, (EventLog{"b~.update(0)", "b~.update(0.5)"}));
    // The step from 1.5 to 3 passes the end of the delay at 2, so a~ starts and completes in one
    // frame. Both stops follow both updates, as they come when the spawn itself ends.
    step(1.5f);
    EXPECT_EQ(log, (EventLog{"b~.update(0)", "b~.update(0.5)", "a~.start", "a~.update(1)", "b~.update(1)", "a~.stop",
                             "b~.stop"}));
}

} // namespace
} // namespace test
} // namespace kite
