/*
 * Checks that a touch given in view coordinates lands at the right place in a node's own space,
 * and that converting the result back gives the starting point.
 */
#include <gtest/gtest.h>

#include "engine/base/KTNode.h"
#include "engine/base/KTTouch.h"
#include "engine/base/tests/SceneFixture.h"

namespace kite {
namespace {

class NodeTouchConversionTest : public test::SceneFixture {};

// Touches arrive in view coordinates (y down); nodes convert them through the GL space.
TEST_F(NodeTouchConversionTest, TouchesAndWindowPointsMapThroughTheNode)
{
    KTNode* node = KTNode::create();
    node->setContentSize(KTSize(20.0f, 20.0f));
    node->setAnchorPoint(KTPoint(0.5f, 0.5f));
    node->setPosition(KTPoint(100.0f, 50.0f));

    KTTouch* touch = new KTTouch();
    const KTSize size = director->getWinSize();
    touch->setTouchInfo(1, 110.0f, size.height - 60.0f);

    // With y flipped the touch lies at (110, 60). The node's lower left corner is at (100 - 20 *
    // 0.5, 50 - 20 * 0.5) = (90, 40), which leaves (20, 20). The AR variant measures from the
    // anchor at (10, 10) and gives (10, 10).
    const KTPoint local = node->convertTouchToNodeSpace(touch);
    EXPECT_FLOAT_EQ(20.0f, local.x);
    EXPECT_FLOAT_EQ(20.0f, local.y);
    const KTPoint centred = node->convertTouchToNodeSpaceAR(touch);
    EXPECT_FLOAT_EQ(10.0f, centred.x);
    EXPECT_FLOAT_EQ(10.0f, centred.y);

    const KTPoint window = node->convertToWindowSpace(local);
    EXPECT_FLOAT_EQ(110.0f, window.x);
    EXPECT_FLOAT_EQ(size.height - 60.0f, window.y);
    touch->release();
}

} // namespace
} // namespace kite
