/*
 * Checks scrolling lists and the self-scrolling text: their layout, dragging, momentum, bounds,
 * removal of items and staggered actions. Most tests build a row or a column at a known place,
 * send touches in scene coordinates, step frames and compare the content node's position. A row
 * moves between x = 0 and the view's width less the content's, here 200 - 540 = -340. A column
 * starts at 150 - 410 = -260 with its first item at the top, and moves up to y = 0.
 */
#include "game/ui/KTScrollLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/KTDelayTime.h"
#include "engine/base/KTArray.h"
#include "engine/menus/KTMenu.h"
#include "engine/menus/KTMenuItem.h"
#include "game/ui/AutoScrollNode.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

using test::Phase;

// Notes the taps of a menu item.
class TapRecorder : public kite::KTObject
{
public:
    void tapped(kite::KTObject*) { ++taps; }
    int taps = 0;
};

// Gives the test the layer's velocity.
class InspectableScrollLayer : public KTScrollLayer
{
public:
    using KTScrollLayer::velocity;
};

std::vector<kite::KTNode*> boxes(int count, float width, float height)
{
    std::vector<kite::KTNode*> items;
    for (int i = 0; i < count; ++i) {
        kite::KTNode* item = kite::KTNode::create();
        item->setContentSize(kite::KTSize(width, height));
        items.push_back(item);
    }
    return items;
}

class ScrollLayerTest : public test::UiSceneTest
{
protected:
    // Five 100 x 100 items, 10 apart, in a 200 x 100 view at (140, 50): content 540 wide.
    KTScrollLayer* row()
    {
        // The count given to the layer must match the vector, since only a raw pointer to its
        // elements is passed along.
        std::vector<kite::KTNode*> items = boxes(5, 100.0f, 100.0f);
        KTScrollLayer* layer = KTScrollLayer::createWithItems(kite::KTSize(200.0f, 100.0f), KTScrollDirectionHorizontal,
                                                              false, 10, 5, items.data(), kite::KTPoint(0.0f, 0.0f),
                                                              kite::KTSize(0.0f, 0.0f));
        // With the anchor in the corner the position is the view's lower left, so the row covers x
        // from 140 to 340 and y from 50 to 150.
        layer->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        layer->setPosition(kite::KTPoint(140.0f, 50.0f));
        scene->addChild(layer);
        return layer;
    }

    // Six 100 x 60 items, 10 apart, in a 200 x 150 view at (140, 50): content 410 high.
    KTScrollLayer* column()
    {
        std::vector<kite::KTNode*> items = boxes(6, 100.0f, 60.0f);
        KTScrollLayer* layer = KTScrollLayer::createWithItems(kite::KTSize(200.0f, 150.0f), KTScrollDirectionVertical,
                                                              false, 10, 6, items.data(), kite::KTPoint(0.0f, 0.0f),
                                                              kite::KTSize(0.0f, 0.0f));
        layer->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        layer->setPosition(kite::KTPoint(140.0f, 50.0f));
        scene->addChild(layer);
        return layer;
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
};

TEST_F(ScrollLayerTest, LaysOutARowAndAColumn)
{
    KTScrollLayer* horizontal = row();
    // Five items of 100 and four gaps of 10 make 540; the third item starts after two items and
    // two gaps, at 220.
    EXPECT_FLOAT_EQ(540.0f, horizontal->getContentWidth());
    EXPECT_FLOAT_EQ(100.0f, horizontal->getContentHeight());
    auto* third = static_cast<kite::KTNode*>(horizontal->getItems()->objectAtIndex(2));
    EXPECT_FLOAT_EQ(220.0f, third->getPositionX());

    KTScrollLayer* vertical = column();
    // Six items of 60 and five gaps of 10 make 410, and the first item's lower edge is 410 - 60 =
    // 350 above the content's bottom.
    EXPECT_FLOAT_EQ(410.0f, vertical->getContentHeight());
    // The first item at the top of the content, the content's top at the top of the view.
    auto* first = static_cast<kite::KTNode*>(vertical->getItems()->objectAtIndex(0));
    EXPECT_FLOAT_EQ(350.0f, first->getPositionY());
    EXPECT_FLOAT_EQ(150.0f - 410.0f, vertical->getContentNode()->getPositionY());
    EXPECT_EQ(6, vertical->getNumberOfItems());
}

TEST_F(ScrollLayerTest, ThirtyPointsStartADragAndTakeTheTouchFromTheButtonBeneath)
{
    struct Case {
        float distance;
        bool drags;
    };
    // The cases sit on either side of the threshold, which itself counts as a drag. The end points
    // differ by a single point, 231 and 230, so the lost tap comes from the drag and not from the
    // finger leaving the button.
    for (const Case& c : {Case{29.0f, false}, Case{30.0f, true}}) {
        SCOPED_TRACE("moved " + std::to_string(c.distance) + " points");
        scene->removeAllChildrenWithCleanup(true);
        KTScrollLayer* layer = row();
        TapRecorder recorder;
        kite::KTMenuItem* button =
            kite::KTMenuItem::create(&recorder, static_cast<kite::SEL_MenuHandler>(&TapRecorder::tapped));
        button->setContentSize(kite::KTSize(100.0f, 40.0f));
        button->setPosition(kite::KTPoint(240.0f, 100.0f));
        kite::KTMenu* menu = kite::KTMenu::create(button, nullptr);
        menu->setPosition(kite::KTPoint(0.0f, 0.0f));
        scene->addChild(menu);
        frame();

        touch(Phase::Began, 0, 260.0f, 100.0f);
        touch(Phase::Moved, 0, 260.0f - c.distance, 100.0f);
        EXPECT_EQ(c.drags ? 1 : 0, layer->getDragging());
        EXPECT_EQ(!c.drags, button->isSelected());
        // The finger rests before it lifts, so hardly any speed is left and the content stays
        // where it was dragged during the next 60 frames.
        frames(10);
        touch(Phase::Ended, 0, 260.0f - c.distance, 100.0f);
        frames(60);
        EXPECT_EQ(c.drags ? 0 : 1, recorder.taps);
        if (c.drags) {
            // The content has moved by the whole distance, not just by the part beyond the
            // threshold.
            EXPECT_NEAR(-c.distance, layer->getContentNode()->getPositionX(), 1.0f);
        } else {
            EXPECT_FLOAT_EQ(0.0f, layer->getContentNode()->getPositionX());
        }
    }
}

TEST_F(ScrollLayerTest, ReleasedAtTwentyPointsAFrameStopsAtTheFortyEighthFrame)
{
    std::vector<kite::KTNode*> items = boxes(20, 100.0f, 100.0f);
    // Created by hand because createWithItems returns a plain KTScrollLayer. It is never added to
    // the scene, so the update calls below are the ones that move it.
    auto* layer = new InspectableScrollLayer();
    layer->initWithItems(kite::KTSize(200.0f, 100.0f), KTScrollDirectionHorizontal, false, 0, 20, items.data(),
                         kite::KTPoint(0.0f, 0.0f), kite::KTSize(0.0f, 0.0f));
    layer->autorelease();
    // The content is 2000 wide and may move between 0 and -1800. Even 48 frames at the full 20
    // points would only bring it from -1000 to -40, so neither bound can be what stops it.
    layer->setContentNodePosition(-1000.0f, 0.0f);
    layer->velocity = kite::KTPoint(20.0f, 0.0f);
    for (int i = 1; i <= 47; ++i) {
        layer->update(1.0f / 60.0f);
    }
    // The limit is about 1.905 points a frame. The layer is still moving after 47 frames, and the
    // next update must set the speed to exactly zero rather than let it fade further.
    EXPECT_GT(layer->velocity.x, 2.0f * 1000.0f / 1050.0f);
    layer->update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(0.0f, layer->velocity.x);
    const float stopped = layer->getContentNode()->getPositionX();
    EXPECT_GT(stopped, -1000.0f + 150.0f);
    layer->update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(stopped, layer->getContentNode()->getPositionX());
}

TEST_F(ScrollLayerTest, AColumnStopsExactlyAtItsBounds)
{
    KTScrollLayer* layer = column();
    const float top = 150.0f - 410.0f;
    // Pulling the first item further down is stopped at once.
    touch(Phase::Began, 0, 240.0f, 100.0f);
    // The content already rests at -260, its lowest position, so these 60 points downwards must
    // have no lasting effect.
    touch(Phase::Moved, 0, 240.0f, 40.0f);
    frames(5);
    touch(Phase::Ended, 0, 240.0f, 40.0f);
    frames(120);
    EXPECT_FLOAT_EQ(top, layer->getContentNode()->getPositionY());

    // A long fling up ends exactly at the last item.
    touch(Phase::Began, 0, 240.0f, 60.0f);
    // The finger travels 180 points, which takes the content from -260 to about -80; the momentum
    // after the release has to cover the rest and stop at 0 without overshooting.
    for (int i = 1; i <= 6; ++i) {
        touch(Phase::Moved, 0, 240.0f, 60.0f + 30.0f * float(i));
    }
    touch(Phase::Ended, 0, 240.0f, 240.0f);
    frames(200);
    EXPECT_FLOAT_EQ(0.0f, layer->getContentNode()->getPositionY());
    EXPECT_FLOAT_EQ(0.0f, layer->getVelocity().y);
}

TEST_F(ScrollLayerTest, ContentSmallerThanTheViewNeverMoves)
{
    // Two items of 50 and a gap of 10 make 110, less than the view's 200. The finger moves 100
    // points, far beyond the 30 that start a drag elsewhere, and still no drag may begin.
    std::vector<kite::KTNode*> items = boxes(2, 50.0f, 100.0f);
    KTScrollLayer* layer = KTScrollLayer::createWithItems(kite::KTSize(200.0f, 100.0f), KTScrollDirectionHorizontal,
                                                          false, 10, 2, items.data(), kite::KTPoint(0.0f, 0.0f),
                                                          kite::KTSize(0.0f, 0.0f));
    layer->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    layer->setPosition(kite::KTPoint(140.0f, 50.0f));
    scene->addChild(layer);
    touch(Phase::Began, 0, 300.0f, 100.0f);
    touch(Phase::Moved, 0, 200.0f, 100.0f);
    touch(Phase::Ended, 0, 150.0f, 100.0f);
    frames(30);
    EXPECT_EQ(0, layer->getDragging());
    EXPECT_FLOAT_EQ(0.0f, layer->getContentNode()->getPositionX());
}

TEST_F(ScrollLayerTest, ACancelledTouchEndsTheTouchLikeALiftedFinger)
{
    KTScrollLayer* layer = row();
    touch(Phase::Began, 0, 300.0f, 100.0f);
    // 50 points, enough to make this a drag before it is cancelled.
    touch(Phase::Moved, 0, 250.0f, 100.0f);
    ASSERT_EQ(1, layer->getDragging());
    EXPECT_TRUE(layer->isTouching());
    touch(Phase::Cancelled, 0, 250.0f, 100.0f);
    EXPECT_FALSE(layer->isTouching());
    frames(120);
    EXPECT_FLOAT_EQ(0.0f, layer->getVelocity().x);
}

TEST_F(ScrollLayerTest, TouchesOutsideTheClickAreaOrOnAHiddenLayerAreRefused)
{
    KTScrollLayer* layer = row();
    // Ten points left of the view's edge at 140. Widening the click area by 20 moves that edge to
    // 120, so the same point is accepted afterwards.
    touch(Phase::Began, 0, 130.0f, 100.0f);
    EXPECT_FALSE(layer->isTouching());
    touch(Phase::Ended, 0, 130.0f, 100.0f);
    layer->setAdditionalClickArea(20, 0, 0, 0);
    touch(Phase::Began, 1, 130.0f, 100.0f);
    EXPECT_TRUE(layer->isTouching());
    touch(Phase::Ended, 1, 130.0f, 100.0f);
    layer->setVisible(false);
    // This point lies well inside the view, so only the hidden state can be the reason for
    // refusing it.
    touch(Phase::Began, 2, 200.0f, 100.0f);
    EXPECT_FALSE(layer->isTouching());
}

TEST_F(ScrollLayerTest, RelativePositionOfContentAsLargeAsTheLayerIsItsStart)
{
    // Content as large as the view leaves no distance to scroll, so a plain division by that
    // distance has no answer. A row then reports 0 and a column 1, the value for its first item
    // being at the top.
    for (KTScrollDirection direction : {KTScrollDirectionHorizontal, KTScrollDirectionVertical}) {
        std::vector<kite::KTNode*> items = boxes(1, 200.0f, 100.0f);
        KTScrollLayer* layer = KTScrollLayer::createWithItems(kite::KTSize(200.0f, 100.0f), direction, false, 0, 1,
                                                              items.data(), kite::KTPoint(0.0f, 0.0f),
                                                              kite::KTSize(0.0f, 0.0f));
        EXPECT_FLOAT_EQ(direction == KTScrollDirectionHorizontal ? 0.0f : 1.0f, layer->getRelativeContentPosition());
    }
    KTScrollLayer* layer = row();
    // Half of the row's 340 points of travel.
    layer->setContentNodePosition(-170.0f, 0.0f);
    EXPECT_FLOAT_EQ(0.5f, layer->getRelativeContentPosition());
}

TEST_F(ScrollLayerTest, RemovingAllItemsForgetsTheContentExtent)
{
    KTScrollLayer* layer = row();
    // Scrolled away from the start first, so the check for 0 below proves that removal also resets
    // the position.
    layer->setContentNodePosition(-200.0f, 0.0f);
    layer->removeAllItems();
    EXPECT_EQ(0, layer->getNumberOfItems());
    EXPECT_EQ(nullptr, layer->getItems());
    EXPECT_FLOAT_EQ(0.0f, layer->getContentNode()->getPositionX());
    EXPECT_FLOAT_EQ(0.0f, layer->getContentWidth());
    // The emptied layer no longer scrolls over the old extent.
    touch(Phase::Began, 0, 300.0f, 100.0f);
    touch(Phase::Moved, 0, 200.0f, 100.0f);
    touch(Phase::Ended, 0, 200.0f, 100.0f);
    frames(30);
    EXPECT_FLOAT_EQ(0.0f, layer->getContentNode()->getPositionX());
}

TEST_F(ScrollLayerTest, RemovedItemClosesTheGapInAColumn)
{
    KTScrollLayer* layer = column();
    auto* first = static_cast<kite::KTNode*>(layer->getItems()->objectAtIndex(0));
    const float before = first->getPositionY();
    layer->removeItem(2);
    EXPECT_EQ(5, layer->getNumberOfItems());
    // One item of 60 and one gap of 10 are gone: 410 - 70 = 340.
    EXPECT_FLOAT_EQ(340.0f, layer->getContentHeight());
    frames(70);
    // The items above the gap came down by one item and spacing (the last step may overshoot).
    EXPECT_NEAR(before - 70.0f, first->getPositionY(), 70.0f / 60.0f + 0.01f);
}

TEST_F(ScrollLayerTest, DelayedActionsStartFromTheLastItemWhenReversed)
{
    KTScrollLayer* layer = row();
    layer->makeItemsPerformActionWithDelay(0.1f, true, kite::KTDelayTime::create(1.0f));
    kite::KTArray* items = layer->getItems();
    // The last item starts at once and is done after 1 s, the first waits 0.4 s.
    frames(72);
    EXPECT_EQ(0u, static_cast<kite::KTNode*>(items->objectAtIndex(4))->numberOfRunningActions());
    EXPECT_EQ(1u, static_cast<kite::KTNode*>(items->objectAtIndex(0))->numberOfRunningActions());
    frames(30);
    EXPECT_EQ(0u, static_cast<kite::KTNode*>(items->objectAtIndex(0))->numberOfRunningActions());
}

TEST_F(ScrollLayerTest, AutoScrollTextWaitsSlidesAndWraps)
{
    kite::KTNode* shortText = kite::KTNode::create();
    shortText->setContentSize(kite::KTSize(100.0f, 20.0f));
    AutoScrollNode* still = AutoScrollNode::createWithItem(kite::KTSize(200.0f, 20.0f), true, shortText,
                                                           kite::KTPoint(0.0f, 0.0f), kite::KTSize(0.0f, 0.0f));
    kite::KTNode* longText = kite::KTNode::create();
    longText->setContentSize(kite::KTSize(400.0f, 20.0f));
    AutoScrollNode* ticker = AutoScrollNode::createWithItem(kite::KTSize(200.0f, 20.0f), true, longText,
                                                            kite::KTPoint(0.0f, 0.0f), kite::KTSize(0.0f, 0.0f));
    scene->addChild(still);
    scene->addChild(ticker);
    // The short text keeps this position throughout, while the long one starts at 200, just beyond
    // the right edge of its view.
    EXPECT_FLOAT_EQ(100.0f, still->getContentNode()->getPositionX());
    EXPECT_FLOAT_EQ(200.0f, ticker->getContentNode()->getPositionX());

    // The text has not moved after 149 frames. Even if all of the next 11 moved it by half a
    // point, it would only reach 194.5, hence the limit of 193.
    frames(149);
    EXPECT_FLOAT_EQ(200.0f, ticker->getContentNode()->getPositionX());
    frames(11);
    EXPECT_LT(ticker->getContentNode()->getPositionX(), 200.0f);
    EXPECT_GT(ticker->getContentNode()->getPositionX(), 193.0f);
    EXPECT_FLOAT_EQ(100.0f, still->getContentNode()->getPositionX());

    // From 200 to below -205 takes 811 half-point steps; then it jumps ahead by 405.
    float lowest = 200.0f;
    // With the steps already taken, 900 frames are enough to pass the wrap once. The lowest value
    // seen stays at or above -205 because the step below it and the jump ahead happen within the
    // same frame.
    for (int i = 0; i < 900; ++i) {
        frame();
        lowest = std::min(lowest, ticker->getContentNode()->getPositionX());
    }
    EXPECT_GE(lowest, -205.0f);
    EXPECT_LT(lowest, -204.0f);
    EXPECT_FALSE(ticker->isTouchEnabled());
}

} // namespace
} // namespace ashvale
