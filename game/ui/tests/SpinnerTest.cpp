/*
 * Checks the spinner's two rotations at chosen moments, and the action that switches touch
 * dispatch off and on. Time passes only through frame(), a sixtieth of a second each, so angles
 * and delays can be worked out from the number of calls. Sprite frames are registered by the test
 * that needs them and dropped after every test.
 */
#include "game/ui/Spinner.h"

#include <gtest/gtest.h>

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "game/ui/KTEnableTouches.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

class SpinnerTest : public test::UiSceneTest
{
protected:
    void TearDown() override
    {
        // The cache is process-wide; frames left in it would let create() succeed in the test that
        // expects no spinner.
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        UiSceneTest::TearDown();
    }

    static void addFrame(const char* name, int size)
    {
        const std::vector<unsigned char> rgba(size_t(size) * size * 4, 255);
        auto* texture = new kite::KTTexture2D();
        texture->initWithData(rgba.data(), kite::kKTTexture2DPixelFormat_RGBA8888, size, size,
                              kite::KTSize(float(size), float(size)));
        // Gives up the reference taken by new, leaving the texture to the sprite frame made from
        // it below.
        texture->autorelease();
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0.0f, 0.0f, float(size), float(size))), name);
    }
};

TEST_F(SpinnerTest, AfterTwoSecondsTheRingTurnedTwiceAndTheInnerPartTwoQuartersBack)
{
    addFrame("SpinnerInner", 24);
    addFrame("SpinnerOuter", 40);
    Spinner* spinner = Spinner::create();
    ASSERT_NE(nullptr, spinner);
    EXPECT_FLOAT_EQ(40.0f, spinner->getContentSize().width);
    // The inner part is centred in the ring: 40 / 2 = 20.
    EXPECT_FLOAT_EQ(20.0f, spinner->getInner()->getPositionX());
    scene->addChild(spinner);
    // The actions start with the first frame; two seconds follow.
    frame();
    for (int i = 0; i < 120; ++i) {
        frame();
    }
    // The ring turns 360 degrees a second, so 120 frames give 720. The inner part goes back 90
    // degrees in each second.
    EXPECT_NEAR(720.0f, spinner->getOuter()->getRotation(), 0.5f);
    EXPECT_NEAR(-180.0f, spinner->getInner()->getRotation(), 0.5f);
    // Half-way through the next second the inner part has finished its quarter turn.
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    // The inner part makes its quarter turn in the first half of a second and then rests, so it is
    // already at -270 after 2.5 seconds, while the steady ring is at 2.5 x 360 = 900.
    EXPECT_NEAR(-270.0f, spinner->getInner()->getRotation(), 0.5f);
    EXPECT_NEAR(900.0f, spinner->getOuter()->getRotation(), 0.5f);
}

TEST_F(SpinnerTest, WithoutItsFramesThereIsNoSpinner)
{
    EXPECT_EQ(nullptr, Spinner::create());
}

TEST_F(SpinnerTest, TouchSwitchTurnsDispatchOffAndItsReverseOnAgain)
{
    KTEnableTouches* off = KTEnableTouches::action(false);
    auto* on = static_cast<KTEnableTouches*>(off->reverse());
    EXPECT_FALSE(off->isEnabling());
    EXPECT_TRUE(on->isEnabling());
    EXPECT_FALSE(static_cast<KTEnableTouches*>(on->reverse())->isEnabling());
    // copy() hands its caller a reference, which autorelease() gives up again.
    EXPECT_FALSE(static_cast<KTEnableTouches*>(off->copy()->autorelease())->isEnabling());

    // Touches are blocked while the animation between the two switches runs.
    kite::KTNode* node = kite::KTNode::create();
    scene->addChild(node);
    node->runAction(kite::KTSequence::create(off, kite::KTDelayTime::create(0.5f), on, nullptr));
    kite::KTTouchDispatcher* dispatcher = director->getTouchDispatcher();
    frame();
    EXPECT_FALSE(dispatcher->isDispatchEvents());
    // 40 frames are about 0.67 seconds, enough for the delay of 0.5 and the switch after it.
    for (int i = 0; i < 40; ++i) {
        frame();
    }
    EXPECT_TRUE(dispatcher->isDispatchEvents());
}

} // namespace
} // namespace ashvale
