/*
 * Checks how a parallax node places its children from its own absolute position p, the sum of its
 * position and those of its ancestors. On visit a child goes to -p + p * ratio + offset, which
 * cancels the node's movement and puts back only the child's share. The work is skipped while p is
 * unchanged, so the tests move the node and then call visit before they look at a child. A list of
 * entries holding child, ratio and offset runs beside the child list, and the two must stay in
 * step.
 */
#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTNode.h"
#include "engine/render/KTParallaxNode.h"
#include "engine/render/KTPointObject.h"

namespace kite {
namespace {

// Gives each test its own autorelease pool, so nodes made in a test must not be used after
// TearDown.
class ParallaxNodeTest : public ::testing::Test {
protected:
    void SetUp() override { KTPoolManager::sharedPoolManager()->push(); }
    void TearDown() override { KTPoolManager::sharedPoolManager()->pop(); }

    // Compares the position relative to the parent, not the place on screen.
    static void expectAt(KTNode* node, float x, float y)
    {
        EXPECT_FLOAT_EQ(x, node->getPositionX());
        EXPECT_FLOAT_EQ(y, node->getPositionY());
    }
};

TEST_F(ParallaxNodeTest, ChildMovesByItsRatioOfTheAbsoluteMovement)
{
    KTParallaxNode* parallax = KTParallaxNode::create();
    KTNode* child = KTNode::create();
    parallax->addChild(child, 0, KTPoint(0.5f, 1.0f), KTPoint(0.0f, 0.0f));
    parallax->visit();
    expectAt(child, 0.0f, 0.0f);

    parallax->setPosition(KTPoint(-100.0f, 0.0f));
    parallax->visit();
    // Half as far on screen: the node at -100 plus the child at 50.
    expectAt(child, 50.0f, 0.0f);
    EXPECT_FLOAT_EQ(-50.0f, child->convertToWorldSpace(KTPoint(0.0f, 0.0f)).x);
}

TEST_F(ParallaxNodeTest, AddingPlacesTheChildAtRatioAndOffset)
{
    KTParallaxNode* parallax = KTParallaxNode::create();
    parallax->setPosition(KTPoint(30.0f, 40.0f));
    KTNode* child = KTNode::create();
    child->setTag(7);
    parallax->addChild(child, 3, KTPoint(2.0f, 0.5f), KTPoint(10.0f, 20.0f));

    // Adding uses ratio * position + offset without the -p term: 30 * 2 + 10 = 70 and 40 * 0.5 +
    // 20 = 40. The -p term comes in with visit.
    expectAt(child, 70.0f, 40.0f);
    EXPECT_EQ(parallax, child->getParent());
    EXPECT_EQ(3, child->getZOrder());
    EXPECT_EQ(child, parallax->getChildByTag(7));
    ASSERT_EQ(1u, parallax->getParallaxArray()->count);
    auto* entry = static_cast<KTPointObject*>(parallax->getParallaxArray()->items[0]);
    EXPECT_EQ(child, entry->getChild());
    EXPECT_FLOAT_EQ(2.0f, entry->getRatio().x);
    EXPECT_FLOAT_EQ(20.0f, entry->getOffset().y);
}

TEST_F(ParallaxNodeTest, AncestorsCountTowardsTheAbsolutePosition)
{
    KTNode* root = KTNode::create();
    root->setPosition(KTPoint(-60.0f, 10.0f));
    KTParallaxNode* parallax = KTParallaxNode::create();
    parallax->setPosition(KTPoint(-40.0f, 10.0f));
    root->addChild(parallax);
    KTNode* child = KTNode::create();
    parallax->addChild(child, 0, KTPoint(0.25f, 0.0f), KTPoint(5.0f, 0.0f));

    parallax->visit();
    // p = (-100, 20): (100 - 25 + 5, -20 + 0 + 0).
    expectAt(child, 80.0f, -20.0f);
}

TEST_F(ParallaxNodeTest, NothingMovesUntilTheAbsolutePositionChanges)
{
    KTParallaxNode* parallax = KTParallaxNode::create();
    parallax->setPosition(KTPoint(-100.0f, -100.0f));
    KTNode* child = KTNode::create();
    parallax->addChild(child, 0, KTPoint(0.5f, 0.5f), KTPoint(0.0f, 0.0f));
    // A position set by hand serves as a marker: any recalculation would overwrite (1, 2).
    child->setPosition(KTPoint(1.0f, 2.0f));

    parallax->visit();
    expectAt(child, 1.0f, 2.0f);

    parallax->setPosition(KTPoint(-100.0f, -50.0f));
    parallax->visit();
    // p is now (-100, -50), giving 100 - 50 = 50 and 50 - 25 = 25.
    expectAt(child, 50.0f, 25.0f);
    child->setPosition(KTPoint(1.0f, 2.0f));
    parallax->visit();
    expectAt(child, 1.0f, 2.0f);
}

TEST_F(ParallaxNodeTest, ChildrenNeedARatioAndAnOffset)
{
    KTParallaxNode* parallax = KTParallaxNode::create();
    // The overloads without ratio and offset add neither a child nor an entry.
    parallax->addChild(KTNode::create());
    parallax->addChild(KTNode::create(), 1);
    parallax->addChild(KTNode::create(), 1, 5);
    EXPECT_EQ(0u, parallax->getChildrenCount());
    EXPECT_EQ(0u, parallax->getParallaxArray()->count);
}

TEST_F(ParallaxNodeTest, RemovingDropsTheEntryWithTheChild)
{
    KTParallaxNode* parallax = KTParallaxNode::create();
    KTNode* first = KTNode::create();
    KTNode* second = KTNode::create();
    parallax->addChild(first, 0, KTPoint(1.0f, 1.0f), KTPoint(0.0f, 0.0f));
    parallax->addChild(second, 0, KTPoint(2.0f, 2.0f), KTPoint(0.0f, 0.0f));

    // The entry has to go along with the child, or the next visit would still write to it. The
    // test reads first after its removal and counts on the pool to keep it alive.
    parallax->removeChild(first, true);
    EXPECT_EQ(1u, parallax->getChildrenCount());
    ASSERT_EQ(1u, parallax->getParallaxArray()->count);
    EXPECT_EQ(second, static_cast<KTPointObject*>(parallax->getParallaxArray()->items[0])->getChild());

    // A moved node must not reach the removed child.
    first->setPosition(KTPoint(9.0f, 9.0f));
    parallax->setPosition(KTPoint(10.0f, 0.0f));
    parallax->visit();
    expectAt(first, 9.0f, 9.0f);
    // With ratio 2 and p = 10 the result is -10 + 20 = 10.
    expectAt(second, 10.0f, 0.0f);

    parallax->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(0u, parallax->getChildrenCount());
    EXPECT_EQ(0u, parallax->getParallaxArray()->count);
}

} // namespace
} // namespace kite
