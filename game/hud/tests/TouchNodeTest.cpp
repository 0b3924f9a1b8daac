/*
 * Checks which touches a TouchNode claims and when it calls back. The node lies in front of a
 * layer that claims whatever reaches it, so every touch shows up in one of two counters: a
 * callback in the recorder, or a touch begun behind. Both counters add up over a test.
 */
#include "game/hud/TouchNode.h"

#include <gtest/gtest.h>

#include "engine/scene/KTLayer.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

using test::Phase;

// Notes the node's callbacks.
class Recorder : public kite::KTObject
{
public:
    void touched(TouchNode*) { ++calls; }
    int calls = 0;
};

// A claiming, swallowing layer behind the node that notes the touches it gets.
class Behind : public kite::KTLayer
{
public:
    // Claims each touch, so one that the node lets through is counted here once.
    bool ktTouchBegan(kite::KTTouch*, kite::KTEvent*) override
    {
        ++began;
        return true;
    }
    int began = 0;
};

class TouchNodeTest : public test::UiSceneTest
{
protected:
    // A 100 x 50 area at (100, 100), priority 0, in front of a layer of priority 10.
    TouchNode* area(bool atEnd)
    {
        behind = new Behind();
        behind->init();
        behind->autorelease();
        behind->setTouchMode(kite::kKTTouchesOneByOne);
        // The lower number is asked first, so the node with 0 comes before this layer.
        behind->setTouchPriority(10);
        behind->setTouchEnabled(true);
        scene->addChild(behind);
        TouchNode* node =
            TouchNode::create(100.0f, 50.0f, &recorder, static_cast<SEL_TouchNodeHandler>(&Recorder::touched));
        node->setCallAtTouchEnd(atEnd);
        node->setPosition(kite::KTPoint(100.0f, 100.0f));
        scene->addChild(node);
        return node;
    }

    Recorder recorder;
    Behind* behind = nullptr;
};

TEST_F(TouchNodeTest, TakesTouchesInsideAndCallsBackAtTheBeginning)
{
    area(false);
    // Half a point inside the corner; the area spans 100 to 200 across and 100 to 150 up.
    touch(Phase::Began, 0, 100.5f, 100.5f);
    EXPECT_EQ(1, recorder.calls);
    EXPECT_EQ(0, behind->began);
    touch(Phase::Ended, 0, 100.5f, 100.5f);
    // One point past the right edge, so the layer behind gets it.
    touch(Phase::Began, 1, 201.0f, 120.0f);
    EXPECT_EQ(1, recorder.calls);
    EXPECT_EQ(1, behind->began);
}

TEST_F(TouchNodeTest, EndCallbackOnlyWhenTheTouchEndsInside)
{
    area(true);
    touch(Phase::Began, 0, 150.0f, 120.0f);
    EXPECT_EQ(0, recorder.calls);
    touch(Phase::Moved, 0, 300.0f, 120.0f);
    touch(Phase::Ended, 0, 300.0f, 120.0f);
    EXPECT_EQ(0, recorder.calls);
    touch(Phase::Began, 0, 150.0f, 120.0f);
    // The end need not be where the touch began, only inside the area.
    touch(Phase::Ended, 0, 160.0f, 130.0f);
    EXPECT_EQ(1, recorder.calls);
    // A claimed touch stays with the node even after it has moved outside.
    EXPECT_EQ(0, behind->began);
}

TEST_F(TouchNodeTest, InvisibleOrRemovedAreaClaimsNothing)
{
    TouchNode* node = area(false);
    node->setVisible(false);
    touch(Phase::Began, 0, 150.0f, 120.0f);
    touch(Phase::Ended, 0, 150.0f, 120.0f);
    EXPECT_EQ(0, recorder.calls);
    EXPECT_EQ(1, behind->began);

    // Shown again first, so that only the removal can explain the missing callback.
    node->setVisible(true);
    node->removeFromParentAndCleanup(true);
    frame();
    touch(Phase::Began, 1, 150.0f, 120.0f);
    EXPECT_EQ(0, recorder.calls);
    // One touch from each half of the test.
    EXPECT_EQ(2, behind->began);
}

} // namespace
} // namespace ashvale
