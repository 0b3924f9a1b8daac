/*
 * Lets a layer follow a child node and compares the layer's position after each step with the
 * position worked out from the window size. The layer moves against the followed node, so that the
 * node stays in the middle of the window unless a boundary limits the movement. The layer and its
 * child are entered by hand instead of through a scene, because the follow action depends on nodes
 * being running.
 */
#include "engine/actions/KTFollow.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/base/tests/DirectorFixture.h"

namespace kite {
namespace test {
namespace {

class FollowTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        win = director->getWinSize();
        layer = KTNode::create();
        hero = KTNode::create();
        layer->addChild(hero);
        // Entering the layer also enters the hero added above, and a follow action ends as soon as
        // its node is not running.
        layer->onEnter();
    }

    void TearDown() override
    {
        layer->onExit();
        // Done before the base class tears down, while the director that the layer's actions
        // depend on is still there.
        layer->cleanup();
        DirectorFixture::TearDown();
    }

    KTSize win;
    KTNode* layer = nullptr;
    KTNode* hero = nullptr;
};

TEST_F(FollowTest, WithoutBoundaryKeepsTheFollowedNodeInTheMiddle)
{
    KTFollow* follow = KTFollow::create(hero);
    EXPECT_FALSE(follow->isBoundarySet());
    layer->runAction(follow);
    hero->setPosition(KTPoint(300, -40));
    step(0.1f);
    // Moving the hero right moves the layer left by the same amount. Its y of -40 turns into +40
    // in the next check.
    EXPECT_FLOAT_EQ(layer->getPositionX(), win.width / 2 - 300);
    EXPECT_FLOAT_EQ(layer->getPositionY(), win.height / 2 + 40);
}

TEST_F(FollowTest, BoundaryOfTheScreensSizeNeverMoves)
{
    layer->setPosition(KTPoint(1, 2));
    // A boundary as large as the window leaves no room to scroll on either axis. The layer keeps
    // its own position, and the rectangle's origin (7, 9) plays no part.
    KTFollow* follow = KTFollow::create(hero, KTRect(7, 9, win.width, win.height));
    EXPECT_TRUE(follow->isBoundarySet());
    layer->runAction(follow);
    hero->setPosition(KTPoint(500, 500));
    step(0.1f, 3);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 1);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 2);
}

TEST_F(FollowTest, NarrowBoundaryStaysCentredAndTallBoundaryClamps)
{
    // 40 points narrower than the screen, 100 points taller.
    const KTRect rect(10, 0, win.width - 40, win.height + 100);
    layer->runAction(KTFollow::create(hero, rect));
    // The layer's y may range from -100, the extra height, to 0. A hero at y = 0 asks for half the
    // window height and is held at 0, one at 1000 is held at -100, and the last one asks for -30,
    // which lies inside the range and is taken as it is.
    const KTPoint heroPositions[] = {{-1000, 0}, {1000, 1000}, {0, -1000}, {5, win.height / 2 + 30}};
    for (const KTPoint& position : heroPositions) {
        hero->setPosition(position);
        step(0.1f);
        // The rectangle's horizontal centre sits at the screen's; vertically the layer
        // follows until an edge of the rectangle would come into view.
        EXPECT_FLOAT_EQ(static_cast<float>(rect.getMidX()) + layer->getPositionX(), win.width / 2);
        const float wanted = win.height / 2 - position.y;
        EXPECT_FLOAT_EQ(layer->getPositionY(), std::min(0.0f, std::max(-100.0f, wanted)));
    }
}

TEST_F(FollowTest, DoneWhenTheFollowedNodeLeavesTheRunningScene)
{
    // The action runs on a node outside the layer, so taking the hero away cannot stop it by way
    // of the layer's own clean-up.
    KTNode* camera = KTNode::create();
    camera->onEnter();
    camera->runAction(KTFollow::create(hero));
    step(0.1f);
    EXPECT_EQ(camera->numberOfRunningActions(), 1u);
    // Keeps the pointer valid after the layer has let go of its child.
    hero->retain();
    layer->removeChild(hero, false);
    step(0.1f);
    EXPECT_EQ(camera->numberOfRunningActions(), 0u);
    hero->release();
    camera->onExit();
}

TEST_F(FollowTest, CopyFollowsTheSameNodeWithTheSameBoundary)
{
    KTFollow* follow = KTFollow::create(hero, KTRect(7, 9, win.width, win.height));
    follow->setTag(2);
    auto* copy = static_cast<KTFollow*>(follow->copy());
    EXPECT_EQ(copy->getTag(), 2);
    EXPECT_TRUE(copy->isBoundarySet());
    layer->setPosition(KTPoint(3, 4));
    layer->runAction(copy);
    // The running action is held by the action manager, so the pointer can still be used below.
    copy->release();
    hero->setPosition(KTPoint(100, 100));
    step(0.1f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 3);
    // The flag is read on each step, so the running action starts to follow at once: half the
    // width minus the hero's 100.
    copy->setBoudarySet(false);
    step(0.1f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), win.width / 2 - 100);
}

} // namespace
} // namespace test
} // namespace kite
