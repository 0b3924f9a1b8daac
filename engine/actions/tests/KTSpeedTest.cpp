/*
 * Checks that a speed wrapper scales the time it passes to an inner interval action and hands on
 * start, stop and copy. One test plays whole actions through the fixture's scheduler and counts
 * frames; the other steps the wrapper by hand to look at the inner action's clock and target.
 */
#include "engine/actions/KTSpeed.h"

#include <gtest/gtest.h>

#include "engine/actions/KTActionInterval.h"
#include "engine/base/tests/DirectorFixture.h"

namespace kite {
namespace test {
namespace {

using SpeedTest = DirectorFixture;

// Frames of 0.125 s until the node's actions are all done; -1 when not within the limit.
int framesUntilDone(KTScheduler* scheduler, KTNode* node, int limit)
{
    for (int frame = 1; frame <= limit; ++frame) {
        scheduler->update(0.125f);
        if (node->numberOfRunningActions() == 0) {
            return frame;
        }
    }
    return -1;
}

TEST_F(SpeedTest, ScalesTheInnerActionsTime)
{
    // The first step only starts the clock, which costs one frame. At speed 2 a 0.125 s frame
    // counts as 0.25 s, so 1 s takes 1 + 4 = 5 frames; at 0.5 it takes 1 + 16 = 17. At speed 0
    // time stands still, hence -1.
    const struct {
        float speed;
        int frames;
    } cases[] = {{1.0f, 9}, {2.0f, 5}, {0.5f, 17}, {0.0f, -1}};
    for (const auto& c : cases) {
        KTNode* node = KTNode::create();
        node->onEnter();
        node->runAction(KTSpeed::create(KTActionInterval::create(1.0f), c.speed));
        EXPECT_EQ(framesUntilDone(scheduler, node, 40), c.frames) << "speed " << c.speed;
        node->cleanup();
    }
}

TEST_F(SpeedTest, StartsStopsAndCopiesTheInnerAction)
{
    KTNode* node = KTNode::create();
    KTActionInterval* inner = KTActionInterval::create(2.0f);
    KTSpeed* speed = KTSpeed::create(inner, 3.0f);
    speed->setTag(4);
    speed->startWithTarget(node);
    EXPECT_EQ(inner->getTarget(), node);
    speed->step(0.0f);
    // Adds 0.5 * 3 = 1.5 to the inner clock, still short of its 2 s.
    speed->step(0.5f);
    EXPECT_FLOAT_EQ(inner->getElapsed(), 1.5f);
    speed->stop();
    EXPECT_EQ(inner->getTarget(), nullptr);
    EXPECT_EQ(speed->getTarget(), nullptr);

    auto* copy = static_cast<KTSpeed*>(speed->copy());
    EXPECT_EQ(copy->getTag(), 4);
    EXPECT_FLOAT_EQ(copy->getSpeed(), 3.0f);
    ASSERT_NE(copy->getInnerAction(), nullptr);
    EXPECT_NE(copy->getInnerAction(), inner);
    EXPECT_FLOAT_EQ(copy->getInnerAction()->getDuration(), 2.0f);
    copy->release();

    // The plain interval action has no reverse, so neither has its speed.
    EXPECT_EQ(speed->reverse(), nullptr);

    KTActionInterval* replacement = KTActionInterval::create(1.0f);
    speed->setInnerAction(replacement);
    EXPECT_EQ(speed->getInnerAction(), replacement);
    // One reference from creation and one held by the speed action.
    EXPECT_EQ(replacement->retainCount(), 2u);
}

} // namespace
} // namespace test
} // namespace kite
