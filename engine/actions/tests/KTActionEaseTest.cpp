/*
 * Checks the easing wrappers, which bend the time they are given and pass the result to an inner
 * action. Curve values are read from a ProbeAction inside the ease, updated by hand; whole moves
 * are run through the action manager and judged by the node's position. The remaining tests cover
 * what an ease derives from its inner action: its duration, its reverse and its copy, where the
 * probe's name suffix ("~" or "'") shows that the inner action was reversed or copied too.
 */
#include "engine/actions/KTActionEase.h"

#include <functional>
#include <typeinfo>

#include <gtest/gtest.h>

#include "engine/actions/KTMoveBy.h"
#include "engine/actions/tests/ActionProbes.h"

namespace kite {
namespace test {
namespace {

using EaseTest = ActionTest;
using EaseFactory = std::function<KTActionEase*(KTActionInterval*)>;

// Runs one table of curves through the same steps: wrap a probe, start, update once, then compare
// the time that reached the probe. Endpoints have rows of their own where a curve treats 0 or 1
// specially or misses it.
TEST_F(EaseTest, EveryCurveHandsTheSpecifiedTime)
{
    // For the power curves, "in 2" squares the time (0.5 gives 0.25) and "out 2" takes the root
    // (0.25 gives 0.5). "in-out 2" does half of each: 0.25 is doubled to 0.5, squared and halved
    // to 0.125, while 0.75 gives the mirror value 1 - 0.125 = 0.875. The plain ease and the bare
    // rate action pass the time on unchanged.
    const struct {
        // The exponential rows fix the curves' ends exactly. "In" is 2^(10(t - 1)) - 0.001, so 0.5
        // gives 0.03125 - 0.001 = 0.03025 and 1 gives 0.999, but 0 is passed on as 0. "Out" is 1 -
        // 2^(-10t), with 1 passed on as 1. "In-out" has no such exceptions: it starts at 2^-10 / 2
        // = 0.00048828125 and ends the same amount below 1.
        const char* name;
        // Elastic and back curves leave the range 0 to 1 on purpose, so an inner action must cope
        // with times outside it. With the period 0.3, elastic out at 0.1 gives 1 + 0.5 * sin(30
        // degrees) = 1.25, and elastic in at 0.9 gives its mirror, -0.25. Back in at 0.5 pulls
        // back to -0.0876975, and back out is 1 minus that.
        EaseFactory make;
        // Bounce out is made of parabolic arcs: 0.2 lies in the first, 7.5625 * 0.04 = 0.3025, and
        // 0.5454545 is the lowest point of the second, at 0.75. Bounce in is 1 minus bounce out at
        // the mirrored time, so 0.5 gives 1 - 0.765625 = 0.234375; the in-out rows squeeze these
        // values into half the range, such as 0.234375 / 2 = 0.1171875.
        float t;
        float expected;
    } cases[] = {
        {"plain", [](KTActionInterval* a) { return KTActionEase::create(a); }, 0.3f, 0.3f},
        {"rate", [](KTActionInterval* a) { return KTEaseRateAction::create(a, 3.0f); }, 0.3f, 0.3f},
        {"in 2", [](KTActionInterval* a) { return KTEaseIn::create(a, 2.0f); }, 0.5f, 0.25f},
        {"out 2", [](KTActionInterval* a) { return KTEaseOut::create(a, 2.0f); }, 0.25f, 0.5f},
        {"in-out 2 early", [](KTActionInterval* a) { return KTEaseInOut::create(a, 2.0f); }, 0.25f, 0.125f},
        {"in-out 2 late", [](KTActionInterval* a) { return KTEaseInOut::create(a, 2.0f); }, 0.75f, 0.875f},
        {"exponential in at 0", [](KTActionInterval* a) { return KTEaseExponentialIn::create(a); }, 0.0f, 0.0f},
        {"exponential in", [](KTActionInterval* a) { return KTEaseExponentialIn::create(a); }, 0.5f, 0.03025f},
        {"exponential in at 1", [](KTActionInterval* a) { return KTEaseExponentialIn::create(a); }, 1.0f, 0.999f},
        {"exponential out at 0", [](KTActionInterval* a) { return KTEaseExponentialOut::create(a); }, 0.0f, 0.0f},
        {"exponential out", [](KTActionInterval* a) { return KTEaseExponentialOut::create(a); }, 0.5f, 0.96875f},
        {"exponential out at 1", [](KTActionInterval* a) { return KTEaseExponentialOut::create(a); }, 1.0f, 1.0f},
        {"exponential in-out at 0", [](KTActionInterval* a) { return KTEaseExponentialInOut::create(a); }, 0.0f,
         0.00048828125f},
        {"exponential in-out", [](KTActionInterval* a) { return KTEaseExponentialInOut::create(a); }, 0.5f, 0.5f},
        {"exponential in-out at 1", [](KTActionInterval* a) { return KTEaseExponentialInOut::create(a); }, 1.0f,
         0.99951171875f},
        {"sine in", [](KTActionInterval* a) { return KTEaseSineIn::create(a); }, 0.5f, 0.29289322f},
        {"sine in at 1", [](KTActionInterval* a) { return KTEaseSineIn::create(a); }, 1.0f, 1.0f},
        {"sine out", [](KTActionInterval* a) { return KTEaseSineOut::create(a); }, 0.5f, 0.70710678f},
        {"sine in-out", [](KTActionInterval* a) { return KTEaseSineInOut::create(a); }, 0.5f, 0.5f},
        {"sine in-out at 1", [](KTActionInterval* a) { return KTEaseSineInOut::create(a); }, 1.0f, 1.0f},
        {"elastic", [](KTActionInterval* a) { return KTEaseElastic::create(a); }, 0.3f, 0.3f},
        {"elastic in at 0", [](KTActionInterval* a) { return KTEaseElasticIn::create(a); }, 0.0f, 0.0f},
        {"elastic in", [](KTActionInterval* a) { return KTEaseElasticIn::create(a); }, 0.9f, -0.25f},
        {"elastic in at 1", [](KTActionInterval* a) { return KTEaseElasticIn::create(a); }, 1.0f, 1.0f},
        {"elastic out overshoots", [](KTActionInterval* a) { return KTEaseElasticOut::create(a); }, 0.1f, 1.25f},
        {"elastic out at 1", [](KTActionInterval* a) { return KTEaseElasticOut::create(a); }, 1.0f, 1.0f},
        {"elastic in-out at 0", [](KTActionInterval* a) { return KTEaseElasticInOut::create(a); }, 0.0f, 0.0f},
        {"elastic in-out", [](KTActionInterval* a) { return KTEaseElasticInOut::create(a); }, 0.75f, 1.0078125f},
        {"elastic in-out at 1", [](KTActionInterval* a) { return KTEaseElasticInOut::create(a); }, 1.0f, 1.0f},
        {"bounce", [](KTActionInterval* a) { return KTEaseBounce::create(a); }, 0.3f, 0.3f},
        {"bounce out first arc", [](KTActionInterval* a) { return KTEaseBounceOut::create(a); }, 0.2f, 0.3025f},
        {"bounce out", [](KTActionInterval* a) { return KTEaseBounceOut::create(a); }, 0.5454545f, 0.75f},
        {"bounce out at 1", [](KTActionInterval* a) { return KTEaseBounceOut::create(a); }, 1.0f, 1.0f},
        {"bounce in at 0", [](KTActionInterval* a) { return KTEaseBounceIn::create(a); }, 0.0f, 0.0f},
        {"bounce in", [](KTActionInterval* a) { return KTEaseBounceIn::create(a); }, 0.5f, 0.234375f},
        {"bounce in-out early", [](KTActionInterval* a) { return KTEaseBounceInOut::create(a); }, 0.25f,
         0.1171875f},
        {"bounce in-out late", [](KTActionInterval* a) { return KTEaseBounceInOut::create(a); }, 0.75f, 0.8828125f},
        {"back in", [](KTActionInterval* a) { return KTEaseBackIn::create(a); }, 0.5f, -0.0876975f},
        {"back in at 1", [](KTActionInterval* a) { return KTEaseBackIn::create(a); }, 1.0f, 1.0f},
        {"back out at 0", [](KTActionInterval* a) { return KTEaseBackOut::create(a); }, 0.0f, 0.0f},
        {"back out", [](KTActionInterval* a) { return KTEaseBackOut::create(a); }, 0.5f, 1.0876975f},
        {"back in-out early", [](KTActionInterval* a) { return KTEaseBackInOut::create(a); }, 0.25f, -0.09968184f},
        {"back in-out late", [](KTActionInterval* a) { return KTEaseBackInOut::create(a); }, 0.75f, 1.0996818f},
        {"back in-out at 1", [](KTActionInterval* a) { return KTEaseBackInOut::create(a); }, 1.0f, 1.0f},
    };
    KTNode* node = KTNode::create();
    for (const auto& c : cases) {
        ProbeAction* inner = ProbeAction::create("inner", 2.0f, &log);
        KTActionEase* ease = c.make(inner);
        // The ease takes its duration from the inner action; none is passed to the creators.
        EXPECT_FLOAT_EQ(ease->getDuration(), 2.0f) << c.name;
        EXPECT_EQ(ease->getInnerAction(), inner) << c.name;
        ease->startWithTarget(node);
        // The time goes straight to the curve, without the clock of step(), so each row tests
        // exactly its own t.
        ease->update(c.t);
        // The curves are computed in float, so the tolerance allows for a few units of rounding
        // near 1.
        EXPECT_NEAR(inner->lastTime, c.expected, 2e-6f) << c.name;
    }
}

TEST_F(EaseTest, ExponentialInLeavesAMoveOneThousandthShort)
{
    KTNode* node = runningNode();
    node->runAction(KTEaseExponentialIn::create(KTMoveBy::create(1.0f, KTPoint(1000.0f, 0.0f))));
    // The first frame counts no time, so a duration of 1 in steps of 0.25 takes five frames: 0,
    // 0.25, 0.5, 0.75 and 1.
    EXPECT_EQ(runFrames(node, 0.25f), 5);
    // The final step hands on 0.999 instead of 1, and nothing corrects the move afterwards: 0.999
    // * 1000 = 999.
    EXPECT_NEAR(node->getPositionX(), 999.0f, 1e-3f);
}

TEST_F(EaseTest, SineEasedMoveFollowsTheCurveFrameByFrame)
{
    KTNode* node = runningNode();
    node->runAction(KTEaseSineInOut::create(KTMoveBy::create(2.0f, KTPoint(100.0f, 0.0f))));
    // Times 0, 0.25, 0.5, 0.75 and 1 on the curve (1 - cos(pi * t)) / 2, times 100; at 0.25 that
    // is (1 - 0.7071) / 2 = 0.14645.
    const float expectedX[] = {0.0f, 14.644661f, 50.0f, 85.355339f, 100.0f};
    for (float x : expectedX) {
        step(0.5f);
        EXPECT_NEAR(node->getPositionX(), x, 1e-3f);
    }
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(EaseTest, ElasticInOutTakesPeriodPointFourFiveForZero)
{
    KTEaseElasticInOut* ease = KTEaseElasticInOut::create(ProbeAction::create("p", 1.0f, &log), 0.0f);
    ease->startWithTarget(KTNode::create());
    // The end time is passed on without using the period, so the zero is still there afterwards.
    // The first update between the ends replaces it for good, which is why the order of these two
    // updates matters.
    ease->update(1.0f);
    EXPECT_FLOAT_EQ(ease->getPeriod(), 0.0f);
    ease->update(0.5f);
    EXPECT_FLOAT_EQ(ease->getPeriod(), 0.45f);
    // An elastic ease created without a period gets 0.3, not the 0.45 that stands in for an
    // explicit zero.
    EXPECT_FLOAT_EQ(KTEaseElasticOut::create(KTActionInterval::create(1.0f))->getPeriod(), 0.3f);
}

// In and out curves swap types when reversed, while in-out curves keep theirs. The inner action is
// reversed as well, so the mirrored curve drives the way back.
TEST_F(EaseTest, ReversesPickTheMirrorCurveOfTheInnerReverse)
{
    const struct {
        const char* name;
        EaseFactory make;
        // A reference, since type_info cannot be copied; the objects typeid names last until the
        // program ends.
        const std::type_info& reverseType;
        // The rate or period expected on the reverse. The single-sided rate curves take the
        // reciprocal (3 becomes 1/3), in-out keeps its 2, and the elastic curves keep their
        // period. For curves with neither, the 0 is not looked at.
        float parameter;
    } cases[] = {
        {"plain", [](KTActionInterval* a) { return KTActionEase::create(a); }, typeid(KTActionEase), 0.0f},
        {"rate", [](KTActionInterval* a) { return KTEaseRateAction::create(a, 4.0f); }, typeid(KTEaseRateAction),
         0.25f},
        {"in", [](KTActionInterval* a) { return KTEaseIn::create(a, 3.0f); }, typeid(KTEaseIn), 1.0f / 3.0f},
        {"out", [](KTActionInterval* a) { return KTEaseOut::create(a, 2.0f); }, typeid(KTEaseOut), 0.5f},
        {"in-out", [](KTActionInterval* a) { return KTEaseInOut::create(a, 2.0f); }, typeid(KTEaseInOut), 2.0f},
        {"exponential in", [](KTActionInterval* a) { return KTEaseExponentialIn::create(a); },
         typeid(KTEaseExponentialOut), 0.0f},
        {"exponential out", [](KTActionInterval* a) { return KTEaseExponentialOut::create(a); },
         typeid(KTEaseExponentialIn), 0.0f},
        {"exponential in-out", [](KTActionInterval* a) { return KTEaseExponentialInOut::create(a); },
         typeid(KTEaseExponentialInOut), 0.0f},
        {"sine in", [](KTActionInterval* a) { return KTEaseSineIn::create(a); }, typeid(KTEaseSineOut), 0.0f},
        {"sine out", [](KTActionInterval* a) { return KTEaseSineOut::create(a); }, typeid(KTEaseSineIn), 0.0f},
        {"sine in-out", [](KTActionInterval* a) { return KTEaseSineInOut::create(a); }, typeid(KTEaseSineInOut),
         0.0f},
        {"elastic in", [](KTActionInterval* a) { return KTEaseElasticIn::create(a, 0.4f); }, typeid(KTEaseElasticOut),
         0.4f},
        {"elastic out", [](KTActionInterval* a) { return KTEaseElasticOut::create(a, 0.4f); },
         typeid(KTEaseElasticIn), 0.4f},
        {"elastic in-out", [](KTActionInterval* a) { return KTEaseElasticInOut::create(a, 0.4f); },
         typeid(KTEaseElasticInOut), 0.4f},
        {"bounce", [](KTActionInterval* a) { return KTEaseBounce::create(a); }, typeid(KTEaseBounce), 0.0f},
        {"bounce in", [](KTActionInterval* a) { return KTEaseBounceIn::create(a); }, typeid(KTEaseBounceOut), 0.0f},
        {"bounce out", [](KTActionInterval* a) { return KTEaseBounceOut::create(a); }, typeid(KTEaseBounceIn), 0.0f},
        {"bounce in-out", [](KTActionInterval* a) { return KTEaseBounceInOut::create(a); },
         typeid(KTEaseBounceInOut), 0.0f},
        {"back in", [](KTActionInterval* a) { return KTEaseBackIn::create(a); }, typeid(KTEaseBackOut), 0.0f},
        {"back out", [](KTActionInterval* a) { return KTEaseBackOut::create(a); }, typeid(KTEaseBackIn), 0.0f},
        {"back in-out", [](KTActionInterval* a) { return KTEaseBackInOut::create(a); }, typeid(KTEaseBackInOut),
         0.0f},
    };
    for (const auto& c : cases) {
        KTActionInterval* reverse = c.make(ProbeAction::create("p", 1.5f, &log))->reverse();
        // Fatal, because typeid on a null pointer's target would throw and the lines after it
        // would dereference the pointer.
        ASSERT_NE(reverse, nullptr) << c.name;
        EXPECT_EQ(typeid(*reverse), c.reverseType) << c.name;
        auto* ease = static_cast<KTActionEase*>(reverse);
        // The "~" proves that the probe's own reverse() was called rather than the forward probe
        // wrapped again.
        EXPECT_EQ(static_cast<ProbeAction*>(ease->getInnerAction())->name, "p~") << c.name;
        EXPECT_FLOAT_EQ(ease->getDuration(), 1.5f) << c.name;
        // The cast gives null for a curve without a rate, which skips the check; the period below
        // is handled the same way.
        if (auto* rate = dynamic_cast<KTEaseRateAction*>(reverse)) {
            EXPECT_FLOAT_EQ(rate->getRate(), c.parameter) << c.name;
        }
        if (auto* elastic = dynamic_cast<KTEaseElastic*>(reverse)) {
            EXPECT_FLOAT_EQ(elastic->getPeriod(), c.parameter) << c.name;
        }
    }
    // The elastic base has no mirror curve and answers null, so it cannot be a row of the table,
    // whose loop demands a reverse.
    EXPECT_EQ(KTEaseElastic::create(ProbeAction::create("p", 1.0f, &log))->reverse(), nullptr);
}

// A caller that finds actions by tag must set the tag again on a copied curve. Rate, period,
// duration and a copied inner action do carry over.
TEST_F(EaseTest, CopiesOfCurvesDropTheTagWhileThePlainEaseKeepsIt)
{
    KTActionEase* plain = KTActionEase::create(ProbeAction::create("p", 1.0f, &log));
    plain->setTag(5);
    // copy() returns a reference that the caller owns, so it is handed to the pool.
    auto* plainCopy = static_cast<KTActionEase*>(plain->copy()->autorelease());
    EXPECT_EQ(plainCopy->getTag(), 5);
    EXPECT_EQ(static_cast<ProbeAction*>(plainCopy->getInnerAction())->name, "p'");

    KTEaseSineOut* sine = KTEaseSineOut::create(ProbeAction::create("q", 2.0f, &log));
    sine->setTag(5);
    auto* sineCopy = static_cast<KTActionEase*>(sine->copy()->autorelease());
    // The copy has to be of the same curve type, not a plain ease around the copied probe.
    EXPECT_EQ(typeid(*sineCopy), typeid(KTEaseSineOut));
    EXPECT_EQ(sineCopy->getTag(), kKTActionTagInvalid);
    EXPECT_FLOAT_EQ(sineCopy->getDuration(), 2.0f);
    EXPECT_EQ(static_cast<ProbeAction*>(sineCopy->getInnerAction())->name, "q'");

    auto* rateCopy = static_cast<KTEaseInOut*>(KTEaseInOut::create(ProbeAction::create("r", 1.0f, &log), 3.0f)->copy()->autorelease());
    EXPECT_FLOAT_EQ(rateCopy->getRate(), 3.0f);
    auto* elasticCopy =
        static_cast<KTEaseElasticIn*>(KTEaseElasticIn::create(ProbeAction::create("e", 1.0f, &log), 0.7f)->copy()->autorelease());
    EXPECT_FLOAT_EQ(elasticCopy->getPeriod(), 0.7f);
}

TEST_F(EaseTest, StartsAndStopsTheInnerActionWithItself)
{
    KTNode* node = runningNode();
    node->runAction(KTEaseBounceOut::create(ProbeAction::create("p", 0.5f, &log)));
    // Elapsed times 0, 0.25 and 0.5: the untimed first frame makes it three.
    EXPECT_EQ(runFrames(node, 0.25f), 3);
    // The start is logged before "frame 1", so runAction() starts the inner action at once instead
    // of waiting for a step.
    EXPECT_EQ(log.front(), "p.start");
    EXPECT_EQ(log.back(), "p.stop");
}

} // namespace
} // namespace test
} // namespace kite
