/*
 * Checks how the pieces of a window move when the window changes size. One test builds a small
 * tree of nodes, has it follow a change from 300 x 200 to 450 x 100, and compares positions and
 * sizes. The other checks the underlying rule for a single axis: a coordinate in the first third
 * of the old side stays, one in the middle third moves by half the change, and one in the last
 * third by the whole change.
 */
#include "game/match/WindowAnchors.h"

#include <gtest/gtest.h>

#include "engine/base/KTNode.h"
#include "engine/render/tests/DrawingFixture.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/scene/KTScene.h"

namespace ashvale {
namespace {

class WindowAnchorsTest : public kite::test::DrawingTest {
protected:
    kite::KTNode* place(kite::KTNode* parent, float x, float y, float width, float height)
    {
        kite::KTNode* node = kite::KTNode::create();
        node->setContentSize(kite::KTSize(width, height));
        // With the anchor in the middle, the position is the centre of the piece, so the distances
        // in the tests are measured from centres.
        node->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        node->setPosition(kite::KTPoint(x, y));
        parent->addChild(node);
        return node;
    }
};

// What a 300 x 200 window holds, carried over to 450 x 100: each piece keeps its distance from
// the edge or the middle it was nearest, a bar across the window grows with it, and a layer of the
// whole window takes the new one with its own pieces.
TEST_F(WindowAnchorsTest, EachPieceKeepsItsDistanceFromItsEdgeOrTheMiddle)
{
    const kite::KTSize from(300.0f, 200.0f);
    const kite::KTSize to(450.0f, 100.0f);
    kite::KTNode* root = kite::KTNode::create();
    root->setContentSize(from);
    kite::KTScene::create()->addChild(root);
    kite::KTNode* topLeft = place(root, 20.0f, 180.0f, 30.0f, 30.0f);
    kite::KTNode* topRight = place(root, 280.0f, 180.0f, 30.0f, 30.0f);
    kite::KTNode* middle = place(root, 150.0f, 100.0f, 60.0f, 20.0f);
    // The centre lies 30 past the right edge and must stay 30 past the new one, at 480.
    kite::KTNode* beyondRight = place(root, 330.0f, 20.0f, 30.0f, 30.0f);
    kite::KTLayerColor* bar = kite::KTLayerColor::create(kite::ktColor4B{0, 0, 0, 255}, 300.0f, 40.0f);
    root->addChild(bar);
    kite::KTLayerColor* whole = kite::KTLayerColor::create(kite::ktColor4B{0, 0, 0, 128}, 300.0f, 200.0f);
    root->addChild(whole);
    // Its position is relative to the layer, which itself grows to the new size: 30 from the right
    // edge of 300 becomes 420 of 450.
    kite::KTNode* inWhole = place(whole, 270.0f, 30.0f, 20.0f, 20.0f);
    // Listed as an exception below, so it stays at 280, where the rule would have moved it to 430.
    kite::KTNode* skipped = place(root, 280.0f, 20.0f, 10.0f, 10.0f);

    WindowAnchors::follow(root, from, to, {skipped});

    struct Case {
        const char* name;
        kite::KTNode* node;
        float x;
        float y;
    };
    const Case cases[] = {
        {"top left", topLeft, 20.0f, 80.0f},       {"top right", topRight, 430.0f, 80.0f},
        {"middle", middle, 225.0f, 50.0f},         {"beyond the right edge", beyondRight, 480.0f, 20.0f},
        {"in the whole layer", inWhole, 420.0f, 30.0f}, {"skipped", skipped, 280.0f, 20.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.node->getPositionX(), c.x) << c.name;
        EXPECT_FLOAT_EQ(c.node->getPositionY(), c.y) << c.name;
    }
    EXPECT_FLOAT_EQ(bar->getContentSize().width, 450.0f) << "a bar across the window grows with it";
    EXPECT_FLOAT_EQ(bar->getContentSize().height, 40.0f);
    EXPECT_TRUE(whole->getContentSize().equals(to));
}

TEST(WindowAnchorsShiftTest, ByTheThirdOfTheOldSide)
{
    EXPECT_FLOAT_EQ(WindowAnchors::shift(10.0f, 300.0f, 450.0f), 0.0f);
    // The side grows by 150, and the middle moves by half of that.
    EXPECT_FLOAT_EQ(WindowAnchors::shift(150.0f, 300.0f, 450.0f), 75.0f);
    EXPECT_FLOAT_EQ(WindowAnchors::shift(290.0f, 300.0f, 450.0f), 150.0f);
    // A coordinate before the near edge counts as the first third.
    EXPECT_FLOAT_EQ(WindowAnchors::shift(-40.0f, 300.0f, 450.0f), 0.0f);
    // A shrinking side gives a negative shift: 240 - 300 = -60, which keeps the piece 10 from the
    // far edge.
    EXPECT_FLOAT_EQ(WindowAnchors::shift(290.0f, 300.0f, 240.0f), -60.0f);
}

} // namespace
} // namespace ashvale
