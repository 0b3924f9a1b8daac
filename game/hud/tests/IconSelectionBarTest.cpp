/*
 * Checks the bar that holds buttons by key and the scroll layer it builds from them. Buttons added
 * to a bar are laid out when updateScrollLayer runs, so the tests change the bar, update it and
 * then read the layer. The fling test leaves the bar out and drives a scroll layer directly,
 * because it has to set the speed by hand.
 */
#include "game/hud/IconSelectionBar.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/KTScene.h"
#include "game/hud/IconScrollLayer.h"
#include "game/ui/MenuButtonToggleSprite.h"
#include "game/ui/tests/SettingsTestSupport.h"

namespace ashvale {
namespace {

// Exposes the fling speed, which otherwise only a finger sets.
class FlungLayer : public IconScrollLayer {
public:
    // Puts the layer in the state a lifted finger leaves behind: still moving, no longer touched.
    // The speed is horizontal, and a negative one moves the content to the left.
    void fling(float speed)
    {
        velocity = kite::KTPoint(speed, 0.0f);
        touching = false;
    }
};

class IconSelectionBarTest : public test::SettingsSceneTest {
protected:
    void SetUp() override
    {
        SettingsSceneTest::SetUp();
        // The buttons look up their frames by name, so the frames are added before any button is
        // made.
        for (const char* name : {"ButtonMiddle", "ButtonMiddlePressed", "ButtonMiddleSelect", "WingArrow"}) {
            addFrame(name, 40, 40);
        }
        scene = kite::KTScene::create();
        director->replaceScene(scene);
        advance(0.05f);
    }

    static MenuButtonToggleSprite* button()
    {
        return MenuButtonSprite::createWithFrame<MenuButtonToggleSprite>("ButtonMiddle", "ButtonMiddlePressed",
                                                                        "ButtonMiddleSelect", nullptr, nullptr);
    }

    // Keys run from 0 to count - 1. The bar comes back dirty: the caller has to run
    // updateScrollLayer before reading its layer.
    IconSelectionBar* barWith(int count, float viewWidth)
    {
        IconSelectionBar* bar = IconSelectionBar::create(kite::KTSize(viewWidth, 64.0f), KTScrollDirectionHorizontal,
                                                         false, 6, kite::KTPoint(6.0f, -5.0f), kite::KTSize(0, 0));
        for (int key = 0; key < count; ++key) {
            EXPECT_TRUE(bar->addNode(key, button()));
        }
        scene->addChild(bar);
        return bar;
    }

    kite::KTScene* scene = nullptr;
};

TEST_F(IconSelectionBarTest, AKeyIsTakenOnceAndOnlyVisibleButtonsTakePlace)
{
    IconSelectionBar* bar = barWith(3, 300.0f);
    MenuButtonToggleSprite* first = bar->getNode(0);
    EXPECT_FALSE(bar->addNode(0, button()));
    EXPECT_EQ(bar->getNode(0), first);
    EXPECT_TRUE(bar->isDirty());
    // Hiding key 1 leaves 2 of the 3 buttons to lay out, yet the hidden button stays in the bar
    // under its key.
    bar->getNode(1)->setVisible(false);
    bar->updateScrollLayer(0.0f, false);
    ASSERT_NE(bar->getScrollLayer(), nullptr);
    EXPECT_EQ(bar->getScrollLayer()->getItemCount(), 2);
    EXPECT_NE(bar->getChildByTag(IconSelectionBar::kTouchBlockerTag), nullptr);
    EXPECT_FALSE(bar->isDirty());
    EXPECT_TRUE(bar->removeNode(2));
    EXPECT_FALSE(bar->removeNode(2));
    // With key 2 removed and the other two hidden, nothing is left to show, and the update drops
    // both the layer and the touch blocker.
    for (int key : {0, 1}) {
        bar->getNode(key)->setVisible(false);
    }
    bar->updateScrollLayer(0.0f, false);
    EXPECT_EQ(bar->getScrollLayer(), nullptr);
    EXPECT_EQ(bar->getChildByTag(IconSelectionBar::kTouchBlockerTag), nullptr);
}

TEST_F(IconSelectionBarTest, SixFortyPointItemsFitInThreeHundredPointsAndASeventhShowsTheArrows)
{
    struct Case {
        int count;
        int visible;
        bool arrows;
    };
    // Seven items of 40 points come to 280, less than the view's 300, so the item widths alone do
    // not explain the limit of six.
    for (const Case& c : {Case{6, 6, false}, Case{7, 6, true}, Case{12, 6, true}, Case{2, 2, false}}) {
        IconSelectionBar* bar = barWith(c.count, 300.0f);
        bar->updateScrollLayer(0.0f, false);
        ASSERT_NE(bar->getScrollLayer(), nullptr);
        EXPECT_EQ(bar->getScrollLayer()->getVisibleCount(), c.visible) << c.count;
        EXPECT_EQ(bar->getScrollLayer()->getShowArrows(), c.arrows) << c.count;
        frame();
        // At the start only the right end can hide items.
        EXPECT_FALSE(bar->getLeftArrow()->isVisible()) << c.count;
        EXPECT_EQ(bar->getRightArrow()->isVisible(), c.arrows) << c.count;
        scene->removeChild(bar, true);
    }
}

TEST_F(IconSelectionBarTest, OnlyAFlingFasterThanFourPointsAFrameSnapsOneItem)
{
    std::vector<kite::KTNode*> items;
    for (int i = 0; i < 10; ++i) {
        items.push_back(button());
    }
    auto* layer = new FlungLayer();
    // The items go in as a bare pointer, so the count of 10 must match the vector.
    ASSERT_TRUE(layer->initWithItems(kite::KTSize(300.0f, 64.0f), KTScrollDirectionHorizontal, false, 6, 10,
                                     items.data(), kite::KTPoint(6.0f, -5.0f), kite::KTSize(0, 0)));
    layer->autorelease();
    scene->addChild(layer);
    const float pitch = layer->getContentWidth() / 10.0f;
    layer->getContentNode()->setPositionX(-100.0f);

    // Below the limit the content only drifts: 3 * 0.5 = 1.5 points, from -100 to -98.5.
    layer->fling(3.0f);
    advance(0.5f);
    EXPECT_FLOAT_EQ(layer->getContentNode()->getPositionX(), -98.5f);

    // Above the limit the drift of -6 * 0.5 = -3 points is followed by one whole pitch. The speed
    // is then 0, so no second item follows.
    layer->fling(-6.0f);
    advance(0.5f);
    EXPECT_FLOAT_EQ(layer->getContentNode()->getPositionX(), -98.5f - 3.0f - pitch);
    EXPECT_FLOAT_EQ(layer->getVelocity().x, 0.0f);
}

} // namespace
} // namespace ashvale
