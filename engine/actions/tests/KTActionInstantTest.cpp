/*
 * Checks the actions that take no time: each must finish in the first frame it is stepped, change
 * its node once, and offer a usable reverse and copy. Most tests put the action on a running node
 * and step real frames, so the action manager's handling is tested as well. Removing a node from
 * inside its own action is covered with and without cleanup. The sprite flips need a current GL
 * surface and have a fixture for it.
 */
#include "engine/actions/KTActionInstant.h"

#include <functional>

#include <gtest/gtest.h>

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/tests/ActionProbes.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTConfiguration.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/testing/KTGLTestFixture.h"

namespace kite {
namespace test {
namespace {

using InstantTest = ActionTest;

TEST_F(InstantTest, EachKindChangesItsNodeOnceAndReverses)
{
    // Each row is judged twice on the same node, after the action and then after its reverse, so
    // the second check starts from the state the first one left.
    const struct {
        const char* name;
        std::function<KTActionInstant*()> make;
        std::function<void(KTNode*)> check;
        // For a place action the reverse goes to the same point, as it does not remember where the
        // node was before.
        std::function<void(KTNode*)> checkReverse;
    } cases[] = {
        {"show", [] { return KTShow::create(); }, [](KTNode* n) { EXPECT_TRUE(n->isVisible()); },
         [](KTNode* n) { EXPECT_FALSE(n->isVisible()); }},
        {"hide", [] { return KTHide::create(); }, [](KTNode* n) { EXPECT_FALSE(n->isVisible()); },
         [](KTNode* n) { EXPECT_TRUE(n->isVisible()); }},
        // Toggled twice by action and reverse, the node ends as it began (invisible here).
        {"toggle", [] { return KTToggleVisibility::create(); }, [](KTNode* n) { EXPECT_TRUE(n->isVisible()); },
         [](KTNode* n) { EXPECT_FALSE(n->isVisible()); }},
        {"place", [] { return KTPlace::create(KTPoint(7.0f, -3.0f)); },
         [](KTNode* n) { EXPECT_FLOAT_EQ(n->getPositionX(), 7.0f); EXPECT_FLOAT_EQ(n->getPositionY(), -3.0f); },
         [](KTNode* n) { EXPECT_FLOAT_EQ(n->getPositionX(), 7.0f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KTNode* node = runningNode();
        // Starting hidden makes a working show or toggle visible in the result.
        node->setVisible(false);
        KTActionInstant* action = c.make();
        action->setTag(8);
        node->runAction(action);
        // The untimed first step is enough for an instant action, so one frame of any length
        // completes it.
        EXPECT_EQ(runFrames(node, 0.1f), 1);
        c.check(node);
        node->runAction(action->reverse());
        EXPECT_EQ(runFrames(node, 0.1f), 1);
        c.checkReverse(node);

        auto* copy = static_cast<KTActionInstant*>(action->copy()->autorelease());
        EXPECT_EQ(copy->getTag(), 8);
        EXPECT_FLOAT_EQ(copy->getDuration(), 0.0f);
        // The copy has never been started, yet counts as done: an instant action is finished by
        // nature, not by elapsed time.
        EXPECT_TRUE(copy->isDone());
    }
}

TEST_F(InstantTest, CopiesKeepTheirKind)
{
    EXPECT_NE(dynamic_cast<KTShow*>(KTShow::create()->copy()->autorelease()), nullptr);
    EXPECT_NE(dynamic_cast<KTHide*>(KTHide::create()->copy()->autorelease()), nullptr);
    EXPECT_NE(dynamic_cast<KTToggleVisibility*>(KTToggleVisibility::create()->copy()->autorelease()), nullptr);
    // These two reverse to their own kind; there is no opposite action that adds a node back or
    // restores its old place.
    EXPECT_NE(dynamic_cast<KTRemoveSelf*>(KTRemoveSelf::create(false)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<KTPlace*>(KTPlace::create(KTPointZero)->reverse()), nullptr);
}

TEST_F(InstantTest, RemoveSelfWithCleanupStopsTheSequenceThatRemovedIt)
{
    KTNode* parent = runningNode();
    KTNode* child = KTNode::create();
    parent->addChild(child);
    // Both instants run in the same step, so "after" shows whether the sequence goes on once its
    // node is gone.
    child->runAction(KTSequence::create(KTRemoveSelf::create(true), ProbeInstant::create("after", &log), nullptr));
    child->runAction(ProbeAction::create("other", 1.0f, &log));
    step(0.1f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // The sequence finishes its step; the node's other action was removed before its turn.
    EXPECT_EQ(log, (EventLog{"other.start", "after.run"}));
    // Asked of the manager, with the child as a mere key, because the parent has let go of the
    // child and it should not be called any more.
    EXPECT_EQ(actionManager->numberOfRunningActionsInTarget(child), 0u);
}

TEST_F(InstantTest, RemoveSelfWithoutCleanupKeepsTheNodesActions)
{
    KTNode* parent = runningNode();
    KTNode* child = KTNode::create();
    // Removal drops the parent's reference, and the test still calls the child afterwards.
    child->retain();
    parent->addChild(child);
    child->runAction(KTRemoveSelf::create(false));
    child->runAction(ProbeAction::create("other", 1.0f, &log));
    step(0.1f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // The finished remove action is gone; the one left is "other", which removal without cleanup
    // does not touch.
    EXPECT_EQ(child->numberOfRunningActions(), 1u);
    // Nothing else takes the remaining action off the manager, so this is done before the
    // reference is given up.
    child->stopAllActions();
    child->release();
}

// Sprites need the GL surface for their shader and the white texture.
class FlipTest : public InstantTest {
protected:
    void SetUp() override
    {
        InstantTest::SetUp();
        // Fatal, since the view is used next; a fatal failure in SetUp also keeps the test body
        // from running.
        ASSERT_NE(nullptr, testing::GLTestEnvironment::view());
        // GL queries need a current context, so this comes before the GPU information is gathered.
        testing::GLTestEnvironment::view()->makeCurrent();
        KTConfiguration::sharedConfiguration()->gatherGPUInfo();
    }

    void TearDown() override
    {
        InstantTest::TearDown();
        // The caches are shared across tests; emptying them keeps GL objects of one test from
        // turning up in the next.
        KTTextureCache::purgeSharedTextureCache();
        KTShaderCache::purgeSharedShaderCache();
    }
};

TEST_F(FlipTest, FlipsMirrorSpritesAndReverseToTheOtherSide)
{
    const struct {
        const char* name;
        std::function<KTActionInstant*(bool)> make;
        std::function<bool(KTSprite*)> flipped;
    } cases[] = {
        {"x", [](bool flip) { return KTFlipX::create(flip); }, [](KTSprite* s) { return s->isFlipX(); }},
        {"y", [](bool flip) { return KTFlipY::create(flip); }, [](KTSprite* s) { return s->isFlipY(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KTSprite* sprite = runningNode<KTSprite>();
        sprite->setTextureRect(KTRect(0.0f, 0.0f, 2.0f, 2.0f));
        // Taken before any flip, to show later that the reverse restores the quad's texture
        // coordinates and not just the flag.
        const float left = sprite->getQuad().bl.texCoords.u;
        KTActionInstant* action = c.make(true);
        sprite->runAction(action);
        EXPECT_EQ(runFrames(sprite, 0.1f), 1);
        EXPECT_TRUE(c.flipped(sprite));
        // Holds if the action left the other axis alone.
        EXPECT_FALSE(sprite->isFlipX() && sprite->isFlipY());

        auto* copy = static_cast<KTActionInstant*>(action->copy()->autorelease());
        // Reversing the copy, not the original, shows that the copy kept its flip direction.
        sprite->runAction(copy->reverse());
        EXPECT_EQ(runFrames(sprite, 0.1f), 1);
        EXPECT_FALSE(c.flipped(sprite));
        EXPECT_FLOAT_EQ(left, sprite->getQuad().bl.texCoords.u);

        sprite->runAction(copy);
        EXPECT_EQ(runFrames(sprite, 0.1f), 1);
        EXPECT_TRUE(c.flipped(sprite));
        // Pairs with the onEnter() that runningNode() called by hand, as no scene will do it.
        sprite->onExit();
    }
    // A node that is not a sprite has nothing to flip.
    KTNode* node = runningNode();
    // The action still completes in its single frame, so a target of the wrong type is passed over
    // rather than treated as an error.
    node->runAction(KTFlipX::create(true));
    EXPECT_EQ(runFrames(node, 0.1f), 1);
}

} // namespace
} // namespace test
} // namespace kite
