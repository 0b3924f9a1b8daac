/*
 * Checks that a tween hands interpolated values and their key to a target that implements the
 * delegate, and that other nodes are not disturbed. The actions run through the manager frame by
 * frame, and TweenedNode keeps what it receives as text for comparison.
 */
#include "engine/actions/KTActionTween.h"

#include <gtest/gtest.h>

#include "engine/actions/tests/ActionProbes.h"

namespace kite {
namespace test {
namespace {

// A node whose named values a tween drives; notes each value with its key.
class TweenedNode : public KTNode, public KTActionTweenDelegate {
public:
    static TweenedNode* create()
    {
        auto* node = new TweenedNode();
        node->init();
        node->autorelease();
        return node;
    }

    void applyTweenValue(float value, const char* key) override
    {
        values.push_back(std::string(key) + "=" + formatTime(value));
    }

    EventLog values;
};

using TweenTest = ActionTest;

TEST_F(TweenTest, DrivesTheNamedValueFromStartToEnd)
{
    TweenedNode* node = runningNode<TweenedNode>();
    KTActionTween* tween = KTActionTween::create(1.0f, "width", 0.0f, 100.0f);
    node->runAction(tween);
    // The first frame counts as time 0, so 1 s in steps of 0.25 s takes five frames and both end
    // values are reported.
    EXPECT_EQ(runFrames(node, 0.25f), 5);
    EXPECT_EQ(node->values, (EventLog{"width=0", "width=25", "width=50", "width=75", "width=100"}));

    node->values.clear();
    node->runAction(tween->reverse());
    runFrames(node, 0.5f);
    EXPECT_EQ(node->values, (EventLog{"width=100", "width=50", "width=0"}));

    node->values.clear();
    tween->setTag(2);
    // The copy is taken from a finished tween and must still start over from 0.
    auto* copy = static_cast<KTActionTween*>(tween->copy()->autorelease());
    EXPECT_EQ(copy->getTag(), 2);
    node->runAction(copy);
    runFrames(node, 1.0f);
    EXPECT_EQ(node->values, (EventLog{"width=0", "width=100"}));
}

TEST_F(TweenTest, NodesThatAreNoDelegateAreLeftAlone)
{
    KTNode* node = runningNode();
    node->runAction(KTActionTween::create(0.5f, "width", 1.0f, 2.0f));
    // The tween runs its full length, at 0, 0.25 and 0.5 s, without reporting a value.
    EXPECT_EQ(runFrames(node, 0.25f), 3);
}

} // namespace
} // namespace test
} // namespace kite
