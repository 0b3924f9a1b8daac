/*
 * Checks a sprite that flies under gravity, with or without turning along its path, and a smoke
 * spawner that sends out a fixed pool of such sprites again and again. A plain white texture
 * stands behind the puff frame, and time moves in frames of a quarter second so that speeds and
 * spawn times stay exact.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "game/ui/KTPhysicSprite.h"
#include "game/ui/SmokeSpawner.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

class PhysicSpriteTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        texture = new kite::KTTexture2D();
        std::vector<uint8_t> pixels(16 * 16 * 4, 255);
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 16, 16, kite::KTSize(16, 16));
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 16, 16)), SmokeSpawner::kPuffFrame);
    }

    void TearDown() override
    {
        // The cached frame is built on the texture, so the cache is emptied before the fixture
        // gives up its own reference.
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        texture->release();
        UiSceneTest::TearDown();
    }

    // Quarter seconds add up exactly, so the spawn countdown lands on zero.
    void advance(float seconds)
    {
        // The margin stops a rounding remainder from adding a frame. Times that are not multiples
        // of 0.25 are rounded up: 0.3 runs two frames.
        for (; seconds > 1e-4f; seconds -= 0.25f) {
            frame(0.25);
        }
    }

    kite::KTTexture2D* texture = nullptr;
};

TEST_F(PhysicSpriteTest, RotationFollowsTheDirectionOfFlight)
{
    struct Case {
        float dvx, dvy, rotation;
    };
    const Case cases[] = {
        {0.0f, -10.0f, 0.0f},      // falling straight down
        {0.0f, 10.0f, 180.0f},     // rising straight up
        {10.0f, -10.0f, 314.99f},  // right and down: atan(-1) k + 360
        {-10.0f, -10.0f, 45.0f},   // left and down
        {10.0f, 10.0f, 225.0f},    // right and up
        {10.0f, 0.0f, 0.0f},       // level flight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dvx << ", " << c.dvy);
        KTPhysicSprite* sprite = KTPhysicSprite::spriteWithSpriteFrameName(SmokeSpawner::kPuffFrame);
        ASSERT_NE(nullptr, sprite);
        // Gravity is 0, so the update leaves the direction as given and the angle can be compared
        // with the table.
        sprite->setStartMovment(c.dvx, c.dvy, 0.0f, true);
        sprite->update(0.1f);
        EXPECT_NEAR(c.rotation, sprite->getRotation(), 0.01f);
    }
    EXPECT_EQ(nullptr, KTPhysicSprite::spriteWithSpriteFrameName("NoSuchFrame"));
}

TEST_F(PhysicSpriteTest, JumpCentresTheAnchorAndFliesUnderGravity)
{
    KTPhysicSprite* sprite = KTPhysicSprite::spriteWithSpriteFrameName(SmokeSpawner::kPuffFrame);
    sprite->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    sprite->setPosition(kite::KTPoint(100.0f, 50.0f));
    sprite->setStartMovment(4.0f, 40.0f, 2.0f, false);
    scene->addChild(sprite);
    sprite->startJump();
    // Moving the anchor from the corner to the middle of a 16 x 16 sprite shifts the position by 8
    // each way, so the picture stays where it was.
    EXPECT_FLOAT_EQ(108.0f, sprite->getPosition().x);
    EXPECT_FLOAT_EQ(58.0f, sprite->getPosition().y);
    // Rises for 20 s, then falls.
    advance(19.75f);
    EXPECT_GT(sprite->getDvy(), 0.0f);
    advance(0.5f);
    EXPECT_LT(sprite->getDvy(), 0.0f);
    EXPECT_FLOAT_EQ(0.0f, sprite->getRotation());
}

TEST_F(PhysicSpriteTest, SmokeReusesItsPuffsAndStopsAfterFadeOut)
{
    SmokeSpawner* smoke = SmokeSpawner::create(10, 0.5f);
    scene->addChild(smoke);
    ASSERT_EQ(10u, smoke->getPuffs().size());
    KTPhysicSprite* first = smoke->getPuffs().front();

    frame(0.25);
    EXPECT_EQ(smoke, first->getParent());
    EXPECT_EQ(1u, smoke->getChildrenCount());
    EXPECT_FALSE(first->getRotateAlongPath());
    EXPECT_FLOAT_EQ(2.0f, first->getGravity());
    EXPECT_GE(first->getDvx(), 15.0f);
    EXPECT_LT(first->getDvx(), 20.0f);

    // Puffs leave every 0.5 s starting with the first frame, so the tenth goes out at 4.75 s and
    // the whole pool is in the air at 5 s.
    advance(4.75f);
    EXPECT_EQ(10u, smoke->getChildrenCount());
    EXPECT_GT(first->getPosition().y, 150.0f);
    EXPECT_LT(first->getDvy(), 35.0f);
    // Five seconds after it left, the first puff starts again from the spawner.
    frame(0.25);
    EXPECT_EQ(10u, smoke->getChildrenCount());
    EXPECT_LT(first->getPosition().y, 11.0f);
    EXPECT_GE(first->getDvy(), 39.0f);

    smoke->fadeOut(1.0f);
    const float before = first->getPosition().y;
    advance(1.25f);
    for (KTPhysicSprite* puff : smoke->getPuffs()) {
        EXPECT_EQ(0, puff->getOpacity());
    }
    // Still flying, and not sent off again.
    EXPECT_GT(first->getPosition().y, before + 30.0f);
    // By now 6.25 s have passed since the restart, more than the 5 s cycle. A puff sent off again
    // would be back near the spawner instead of 200 points higher.
    advance(5.0f);
    EXPECT_GT(first->getPosition().y, before + 200.0f);
}

} // namespace
} // namespace ashvale
