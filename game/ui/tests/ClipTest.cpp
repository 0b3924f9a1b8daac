/*
 * Reads pixels back from drawn frames to check that scissor nodes, a clip node and a scroll layer
 * confine their children to a rectangle, at content scales 1 and 2. A test places the nodes, fills
 * them with colours that reach beyond the expected edges, draws a frame and samples points on both
 * sides of those edges. Fills are positioned relative to their parent, so the parent has to be in
 * place before an offset is worked out. Positions and samples are in points, which lets the same
 * numbers serve both scales.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/ui/ClipNode.h"
#include "game/ui/KTScrollLayer.h"
#include "game/ui/ScissorNode.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

using kite::testing::Pixel;
using test::kBlack;
using test::kGreenPixel;
using test::kRedPixel;

constexpr Pixel kBluePixel = {0, 0, 255, 255};

class ClipTest : public test::UiSceneTest, public ::testing::WithParamInterface<float>
{
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        director->setContentScaleFactor(GetParam());
    }

    // A red layer over the whole screen, whatever the parent's position.
    static kite::KTLayerColor* redEverywhere(kite::KTNode* parent)
    {
        // The layer's offset undoes the parent's origin: with the parent at (100, 100) the layer
        // goes to (-100, -100) and covers 0..480 by 0..320. It is fixed at the moment of the call,
        // so a parent that moves afterwards needs a new layer.
        const kite::KTPoint origin = parent->convertToWorldSpace(kite::KTPoint(0.0f, 0.0f));
        return solid(kRedPixel, -origin.x, -origin.y, 480.0f, 320.0f);
    }

    void expectPixel(float x, float y, const Pixel& expected)
    {
        // A failure is reported at this line whichever sample caused it, so the message has to
        // name the point.
        EXPECT_TRUE(pixelNear(at(x, y), expected, 3)) << "at point (" << x << ", " << y << ")";
    }
};

TEST_P(ClipTest, NestedScissorsDrawInTheOverlapAndRestoreTheOuterRectangle)
{
    // Outer covers x 100..300, y 100..200. Inner starts at 100 + 150 = 250 and 100 + 50 = 150, so
    // it covers x 250..350, y 150..250, and the overlap is x 250..300, y 150..200.
    ostrevia::ScissorNode* outer = ostrevia::ScissorNode::create(kite::KTSize(200.0f, 100.0f));
    outer->setPosition(kite::KTPoint(100.0f, 100.0f));
    ostrevia::ScissorNode* inner = ostrevia::ScissorNode::create(kite::KTSize(100.0f, 100.0f));
    inner->setPosition(kite::KTPoint(150.0f, 50.0f));
    scene->addChild(outer);
    outer->addChild(inner, 0);
    inner->addChild(solid(kRedPixel, -250.0f, -150.0f, 480.0f, 320.0f));
    // Drawn after the inner node: the outer rectangle must be in force again.
    outer->addChild(solid(kGreenPixel, -100.0f, -100.0f, 250.0f, 320.0f), 1);
    // Drawn after the outer node: no scissor at all.
    scene->addChild(solid(kBluePixel, 400.0f, 280.0f, 40.0f, 20.0f), 1);
    frame();

    // (320, 175) is in inner but right of outer, and (275, 230) is in inner but above outer. (275,
    // 120) is in outer but below inner, and the green ends at x = 250, so it stays black.
    expectPixel(275.0f, 175.0f, kRedPixel);
    expectPixel(320.0f, 175.0f, kBlack);
    expectPixel(275.0f, 120.0f, kBlack);
    expectPixel(275.0f, 230.0f, kBlack);
    expectPixel(200.0f, 150.0f, kGreenPixel);
    expectPixel(101.0f, 101.0f, kGreenPixel);
    expectPixel(99.0f, 150.0f, kBlack);
    expectPixel(200.0f, 205.0f, kBlack);
    expectPixel(420.0f, 290.0f, kBluePixel);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(ostrevia::ScissorNode::scissorStack.empty());
}

TEST_P(ClipTest, ScissorWithoutOverlapDrawsNothingAndTheOuterGoesOn)
{
    // Inner begins at x = 100 + 250 = 350, past outer's right edge at 300. The red fills the whole
    // screen, so it would show at (375, 125) if an empty overlap were taken to mean no clipping.
    ostrevia::ScissorNode* outer = ostrevia::ScissorNode::create(kite::KTSize(200.0f, 100.0f));
    outer->setPosition(kite::KTPoint(100.0f, 100.0f));
    ostrevia::ScissorNode* inner = ostrevia::ScissorNode::create(kite::KTSize(50.0f, 50.0f));
    inner->setPosition(kite::KTPoint(250.0f, 0.0f));
    scene->addChild(outer);
    outer->addChild(inner, 0);
    inner->addChild(solid(kRedPixel, -350.0f, -100.0f, 480.0f, 320.0f));
    outer->addChild(solid(kGreenPixel, -100.0f, -100.0f, 480.0f, 320.0f), 1);
    frame();

    expectPixel(375.0f, 125.0f, kBlack);
    expectPixel(150.0f, 150.0f, kGreenPixel);
    expectPixel(320.0f, 150.0f, kBlack);
}

TEST_P(ClipTest, ScissorExtendedLeftAndRightClipsOnlyVertically)
{
    ostrevia::ScissorNode* node = ostrevia::ScissorNode::create(kite::KTSize(200.0f, 100.0f));
    node->setPosition(kite::KTPoint(100.0f, 100.0f));
    node->setScissorException(ostrevia::ScissorNode::ExtendLeft | ostrevia::ScissorNode::ExtendRight);
    scene->addChild(node);
    node->addChild(redEverywhere(node));
    frame();

    // Both points lie outside the node's own x 100..300 but inside its y 100..200.
    expectPixel(5.0f, 150.0f, kRedPixel);
    expectPixel(470.0f, 150.0f, kRedPixel);
    expectPixel(5.0f, 250.0f, kBlack);
    expectPixel(200.0f, 50.0f, kBlack);
}

TEST_P(ClipTest, ClipNodeClipsAtItsRectangleAndTheScreenEdge)
{
    struct Case {
        float x;
        Pixel inside;
        Pixel right;
    };
    ClipNode* clip = ClipNode::createWithSize(kite::KTSize(200.0f, 100.0f));
    scene->addChild(clip);
    clip->setPosition(kite::KTPoint(100.0f, 100.0f));
    clip->addChild(redEverywhere(clip));
    frame();
    expectPixel(105.0f, 105.0f, kRedPixel);
    expectPixel(295.0f, 195.0f, kRedPixel);
    expectPixel(305.0f, 150.0f, kBlack);
    expectPixel(150.0f, 205.0f, kBlack);
    expectPixel(95.0f, 150.0f, kBlack);

    // Partly left of the screen: clipped at x = 0, narrowed by the part off screen.
    clip->setPosition(kite::KTPoint(-50.0f, 100.0f));
    // The old layer was offset for a parent at (100, 100), so it is replaced. The rectangle now
    // runs from -50 to 150; starting at 0 with the full width of 200 it would reach 200, which the
    // sample at 155 rules out.
    clip->removeAllChildrenWithCleanup(true);
    clip->addChild(redEverywhere(clip));
    frame();
    expectPixel(1.0f, 150.0f, kRedPixel);
    expectPixel(145.0f, 150.0f, kRedPixel);
    expectPixel(155.0f, 150.0f, kBlack);

    // Wholly off screen: nothing drawn, children included.
    clip->setPosition(kite::KTPoint(-300.0f, 100.0f));
    clip->removeAllChildrenWithCleanup(true);
    clip->addChild(redEverywhere(clip));
    frame();
    expectPixel(10.0f, 150.0f, kBlack);
    expectPixel(240.0f, 160.0f, kBlack);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_P(ClipTest, ClippedScrollLayerDrawsOnlyInItsView)
{
    kite::KTNode* item = solid(kRedPixel, 0.0f, 0.0f, 400.0f, 100.0f);
    item->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    kite::KTNode* items[] = {item};
    KTScrollLayer* layer = KTScrollLayer::createWithItems(kite::KTSize(200.0f, 100.0f), KTScrollDirectionHorizontal,
                                                          true, 0, 1, items, kite::KTPoint(0.0f, 0.0f),
                                                          kite::KTSize(0.0f, 0.0f));
    layer->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    layer->setPosition(kite::KTPoint(140.0f, 50.0f));
    scene->addChild(layer);
    frame();
    // The view covers x 140..340, while the item of width 400 runs on to 540, so (345, 100) tells
    // the two apart.
    expectPixel(145.0f, 55.0f, kRedPixel);
    expectPixel(335.0f, 145.0f, kRedPixel);
    expectPixel(345.0f, 100.0f, kBlack);

    // The view starts at 500, beyond the 480 point wide screen, while the content offset brings
    // the item back to 500 - 400 = 100. Unclipped, it would cover (240, 100).
    layer->setPosition(kite::KTPoint(500.0f, 50.0f));
    layer->setContentNodePosition(-400.0f, 0.0f);
    frame();
    expectPixel(240.0f, 100.0f, kBlack);
}

INSTANTIATE_TEST_SUITE_P(ContentScales, ClipTest, ::testing::Values(1.0f, 2.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             // Test names may hold only letters, digits and underscores, so 2.0
                             // becomes "Scale2" without its decimal point. Scales that differ only
                             // in the fraction would get the same name.
                             return "Scale" + std::to_string(int(info.param));
                         });

} // namespace
} // namespace ashvale
