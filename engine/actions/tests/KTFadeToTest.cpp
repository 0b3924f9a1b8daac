/*
 * Checks the actions that change a node's opacity, colour or visibility, by stepping them directly
 * or by running frames on a node. Opacity and colour are read together as one value, so a test
 * also notices when an action touches a channel it should leave alone. Starting, stepping and
 * reading follow one another on the same node, and some later checks build on values that earlier
 * ones left behind.
 */
#include "engine/actions/KTFadeTo.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTBlink.h"
#include "engine/actions/KTTintTo.h"
#include "engine/actions/tests/ActionProbes.h"
#include "engine/base/KTNodeRGBA.h"

namespace kite {
namespace test {
namespace {

using ColourActionTest = ActionTest;

// Opacity and colour of a node as one value to compare.
struct Rgba {
    int r;
    int g;
    int b;
    int a;

    bool operator==(const Rgba& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
};

// GoogleTest finds this operator through the type's namespace and uses it to print both values
// when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Rgba& value)
{
    return out << "(" << value.r << ", " << value.g << ", " << value.b << ", " << value.a << ")";
}

Rgba rgbaOf(KTNodeRGBA* node)
{
    const ktColor3B& color = node->getColor();
    // The channels widen to int, so they are compared and printed as numbers.
    return {color.r, color.g, color.b, node->getOpacity()};
}

TEST_F(ColourActionTest, EachActionReachesItsValuesFrameByFrame)
{
    // The first entry of each list is the state at time zero, the second at half time, the third
    // at the end. Fractions are cut off: half of 255 is 127.5 and is expected as 127. Fade to 10
    // from 100 passes 100 - 45 = 55, and the fades in and out begin at 0 and 255 whatever the node
    // had before.
    const struct {
        const char* name;
        std::function<KTActionInterval*()> make;
        std::vector<Rgba> afterEachStep;
    } cases[] = {
        {"fade in", [] { return KTFadeIn::create(1.0f); }, {{200, 100, 0, 0}, {200, 100, 0, 127}, {200, 100, 0, 255}}},
        {"fade out", [] { return KTFadeOut::create(1.0f); }, {{200, 100, 0, 255}, {200, 100, 0, 127}, {200, 100, 0, 0}}},
        {"fade to", [] { return KTFadeTo::create(1.0f, 10); }, {{200, 100, 0, 100}, {200, 100, 0, 55}, {200, 100, 0, 10}}},
        {"tint to", [] { return KTTintTo::create(1.0f, 0, 200, 255); },
         {{200, 100, 0, 100}, {100, 150, 127, 100}, {0, 200, 255, 100}}},
        {"tint by", [] { return KTTintBy::create(1.0f, -100, 50, 30); },
         {{200, 100, 0, 100}, {150, 125, 15, 100}, {100, 150, 30, 100}}},
        // Channels pushed past the ends stay at 0 and 255.
        {"tint by past the ends", [] { return KTTintBy::create(1.0f, 300, -300, 0); },
         {{200, 100, 0, 100}, {255, 0, 0, 100}, {255, 0, 0, 100}}},
    };
    for (const auto& c : cases) {
        KTActionInterval* action = c.make();
        // Copied before the original has run, so both go through the same steps from a fresh
        // start.
        auto* copy = static_cast<KTActionInterval*>(action->copy()->autorelease());
        for (KTActionInterval* run : {action, copy}) {
            KTNodeRGBA* node = KTNodeRGBA::create();
            node->setColor({200, 100, 0});
            node->setOpacity(100);
            run->startWithTarget(node);
            for (size_t i = 0; i < c.afterEachStep.size(); ++i) {
                // The first step only starts the clock, whatever time it is given. Three steps of
                // 0.5 therefore bring a one-second action exactly to its end.
                run->step(0.5f);
                EXPECT_EQ(rgbaOf(node), c.afterEachStep[i]) << c.name << " step " << i + 1;
            }
            EXPECT_TRUE(run->isDone()) << c.name;
        }
    }
}

TEST_F(ColourActionTest, OvershootingEasesClampInsteadOfWrapping)
{
    KTNodeRGBA* node = KTNodeRGBA::create();
    KTFadeIn* fade = KTFadeIn::create(1.0f);
    fade->startWithTarget(node);
    // 255 * 1.1 is about 280, which would come out as 24 if it wrapped round in a byte.
    fade->update(1.1f);
    EXPECT_EQ(node->getOpacity(), 255);

    KTActionInterval* backIn = KTEaseBackIn::create(KTFadeIn::create(1.0f));
    backIn->startWithTarget(node);
    // This ease first pulls back below zero, so halfway the wanted opacity is negative and must be
    // held at 0. The node keeps that 0, which is why the last comparison expects it as well.
    backIn->update(0.5f);
    EXPECT_EQ(node->getOpacity(), 0);

    node->setColor({250, 5, 128});
    KTActionInterval* elastic = KTEaseElasticOut::create(KTTintTo::create(1.0f, 255, 0, 128));
    elastic->startWithTarget(node);
    // Early on the elastic ease has already shot past 1. Red, going from 250 to 255, would pass
    // 255, and green, going from 5 to 0, would drop below 0; blue does not change.
    elastic->update(0.1f);
    EXPECT_EQ(rgbaOf(node), (Rgba{255, 0, 128, 0}));
}

TEST_F(ColourActionTest, NodesWithoutColourAreLeftAloneForTheWholeDuration)
{
    KTNode* node = runningNode();
    node->runAction(KTFadeTo::create(1.0f, 0));
    node->runAction(KTTintBy::create(0.5f, 10, 10, 10));
    // The longer action sets the count: one frame at time zero plus four steps of 0.25. An action
    // that gave up on such a node would end sooner and let a sequence move on too early.
    EXPECT_EQ(runFrames(node, 0.25f), 5);
}

TEST_F(ColourActionTest, ReversesOfTheRelativeForms)
{
    KTNodeRGBA* node = runningNode<KTNodeRGBA>();
    node->setColor({10, 20, 30});
    // Chosen so that no channel leaves its range: the colour reaches (110, 0, 35). Had one been
    // cut off on the way, the reverse could not bring back the start.
    KTTintBy* tint = KTTintBy::create(0.5f, 100, -20, 5);
    node->runAction(tint);
    runFrames(node, 0.25f);
    node->runAction(tint->reverse());
    runFrames(node, 0.25f);
    EXPECT_EQ(rgbaOf(node), (Rgba{10, 20, 30, 255}));

    KTActionInterval* fadeOut = KTFadeIn::create(1.0f)->reverse();
    ASSERT_NE(dynamic_cast<KTFadeOut*>(fadeOut), nullptr);
    EXPECT_NE(dynamic_cast<KTFadeIn*>(fadeOut->reverse()), nullptr);
    // The absolute forms know just their end value, so there is nothing to go back to. Callers
    // have to expect null here.
    EXPECT_EQ(KTFadeTo::create(1.0f, 3)->reverse(), nullptr);
    EXPECT_EQ(KTTintTo::create(1.0f, 3, 3, 3)->reverse(), nullptr);
}

TEST_F(ColourActionTest, BlinkShowsTheEndOfEachSliceAndRestoresVisibility)
{
    const struct {
        float t;
        bool visible;
    } cases[] = {{0.1f, false}, {0.3f, true}, {0.6f, false}, {0.8f, true}};
    // Two blinks in one pass make slices of half the duration. The node is hidden in the first
    // half of each slice and shown in the second, so 0.3 lies past the first slice's middle at
    // 0.25.
    KTNode* node = KTNode::create();
    KTBlink* blink = KTBlink::create(1.0f, 2);
    blink->startWithTarget(node);
    for (const auto& c : cases) {
        blink->update(c.t);
        EXPECT_EQ(node->isVisible(), c.visible) << "t " << c.t;
    }

    // A node that was hidden before must be hidden again afterwards, even though each slice ends
    // with it shown.
    for (bool visible : {true, false}) {
        KTNode* running = runningNode();
        running->setVisible(visible);
        running->runAction(KTBlink::create(1.0f, 3)->reverse());
        EXPECT_EQ(runFrames(running, 0.1f), 11);
        EXPECT_EQ(running->isVisible(), visible);
    }

    // Without blinks the node keeps its visibility.
    KTBlink* none = KTBlink::create(1.0f, 0);
    none->startWithTarget(node);
    node->setVisible(true);
    none->update(0.3f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_NE(dynamic_cast<KTBlink*>(none->copy()->autorelease()), nullptr);
}

} // namespace
} // namespace test
} // namespace kite
