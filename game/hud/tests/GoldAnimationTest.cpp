/*
 * Sends gold tasks to a real unit and checks the label and coin that its gold component puts on
 * the map: how amounts add up, fade, rise and leave, what zero speed does, and what disposing the
 * unit does. The fixture registers the art and the speed before it creates the unit, then finds
 * the component among the unit's parts. Tests alternate hits with runs of frames, so their frame
 * counts depend on the animation's length. A last test covers the button tooltip and uses the unit
 * only through the shared fixture.
 */
#include "game/hud/GoldAnimation.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/KTActionManager.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTTextureCache.h"
#include "game/core/Float.h"
#include "game/core/TaskData.h"
#include "game/hud/InteractionButtonTooltip.h"
#include "game/profile/PlayerProfile.h"
#include "game/script/tests/SubtitleTestFrames.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/NumberLabel.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

using kite::testing::Pixel;

// One tank of the first side on the fixture map, with the coin frame and the outlined digits as
// white stand-ins.
class GoldAnimationTest : public test::UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        attachPlayersToMap();
        std::vector<Pixel> pixels(196 * 20, Pixel{255, 255, 255, 255});
        auto* image = new kite::KTImage();
        // The length is in bytes: 196 * 20 = 3920 pixels of four bytes make 15680.
        ASSERT_TRUE(image->initWithImageData(pixels.data(), static_cast<int>(pixels.size() * 4),
                                             kite::KTImage::kFmtRawData, 196, 20));
        kite::KTTextureCache::sharedTextureCache()->addUIImage(image, "gfx/numbersOutlined.PNG");
        image->release();
        kite::KTTexture2D* texture = kite::KTTextureCache::sharedTextureCache()->textureForKey("gfx/numbersOutlined.PNG");
        // The coin borrows the leftmost 20 by 20 pixels of the digit texture, so it needs no image
        // of its own.
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 20, 20)), "GoldAnimation");
        setSpeed(1.0f);
        tank = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(1, test::kTank, 0, 2, 2, 0, 0);
        ASSERT_NE(nullptr, tank);
        for (Component* component : tank->getComponents()) {
            if (auto* found = dynamic_cast<GoldAnimation*>(component)) {
                gold = found;
            }
        }
        // A fatal failure in SetUp keeps the test body from running, so the tests use the
        // component without a null check.
        ASSERT_NE(nullptr, gold) << "every unit of a side gets a gold animation";
    }

    void TearDown() override
    {
        // A unit holds the map it stands on: off the map it goes, as at the end of a match.
        tank->removeFromParentAndCleanup(true);
        tank->dispose();
        // The marker's idle animations would otherwise hold its nodes into the next test.
        director->getActionManager()->removeAllActions();
        SoundSystem::purgeInstance();
        UnitTest::TearDown();
        kite::KTTextureCache::sharedTextureCache()->removeAllTextures();
    }

    static void setSpeed(float speed)
    {
        Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(speed));
    }

    // Tests read the label straight after this call with no frame in between, so the task has to
    // take effect inside scheduleTask.
    void hit(float amount) { tank->scheduleTask(TaskData(kTaskShowGold, amount, 0.25f)); }

    static void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            frame();
        }
    }

    Unit* tank = nullptr;
    // Points into the tank's own components; the fixture never releases it.
    GoldAnimation* gold = nullptr;
};

TEST_F(GoldAnimationTest, TwoHitsASecondApartAddUpAndLeaveTogether)
{
    hit(10.0f);
    NumberLabel* label = gold->getLabel();
    kite::KTSprite* coin = gold->getCoin();
    EXPECT_EQ(10, label->getValue());
    EXPECT_EQ(map, label->getParent());
    EXPECT_EQ(map, coin->getParent());
    EXPECT_FLOAT_EQ(-10.0f, coin->getRotation());
    // A copy, because the label moves while the frames run.
    const kite::KTPoint start = label->getPosition();
    EXPECT_EQ(0, label->getOpacity());

    run(60);
    EXPECT_EQ(255, label->getOpacity());
    EXPECT_EQ(255, coin->getOpacity());
    EXPECT_GT(label->getPosition().y, start.y + 20.0f) << "the amount rises";
    EXPECT_LT(label->getPosition().x, start.x) << "tilted by ten degrees";

    // The fraction is dropped, not rounded: 10 + 15.9 shows 25, where rounding would show 26.
    hit(15.9f);
    EXPECT_EQ(25, label->getValue()) << "the running amount grows by the whole gold";
    EXPECT_EQ(25, gold->getAmount());
    // The second hit does not restart the clock. At sixty frames a second 1.9 s is 114 frames,
    // which falls between the 110 reached here and the 116 reached after the next run.
    run(50);
    EXPECT_EQ(map, label->getParent());
    run(6);
    EXPECT_EQ(nullptr, label->getParent()) << "1.9 s after the first hit";
    EXPECT_EQ(nullptr, coin->getParent());
    EXPECT_EQ(0, gold->getAmount());

    // The total was cleared when the label left, so this shows 5 and not 30.
    hit(5.0f);
    EXPECT_EQ(5, label->getValue()) << "a later hit starts again";
    EXPECT_EQ(map, label->getParent());
    run(120);
    EXPECT_EQ(nullptr, label->getParent());
}

TEST_F(GoldAnimationTest, WithoutAnimationSpeedNoGoldIsShownOrKept)
{
    setSpeed(0.0f);
    hit(10.0f);
    EXPECT_EQ(nullptr, gold->getLabel()->getParent());
    EXPECT_EQ(nullptr, gold->getCoin()->getParent());
    EXPECT_EQ(0, gold->getAmount());
    setSpeed(1.0f);
    // The ignored 10 must not surface later: 7 is expected, not 17. The new speed also counts for
    // a unit that already exists.
    hit(7.0f);
    EXPECT_EQ(7, gold->getLabel()->getValue());
}

TEST_F(GoldAnimationTest, ARemovedUnitTakesItsGoldOffTheMap)
{
    hit(10.0f);
    NumberLabel* label = gold->getLabel();
    // The test's own reference keeps the label readable after the unit has let go of it.
    label->retain();
    tank->dispose();
    EXPECT_EQ(nullptr, label->getParent());
    EXPECT_EQ(0u, label->numberOfRunningActions());
    label->release();
    // Runs past the animation's full length, so anything still scheduled for the disposed unit
    // would fire here.
    run(120);
}

TEST_F(GoldAnimationTest, ATooltipKnowsItsButtonAndUnit)
{
    auto* blank = new InteractionButtonTooltip();
    // Minus one stands for no command and no unit until create fills them in.
    EXPECT_EQ(-1, blank->getInteractionCommand());
    EXPECT_EQ(-1, blank->getUnitId());
    blank->release();

    EXPECT_EQ(nullptr, InteractionButtonTooltip::create("Attack", 4, 17)) << "no frame, no tooltip";
    test::SubtitleTestFrames frames;
    InteractionButtonTooltip* tooltip = InteractionButtonTooltip::create("Attack", 4, 17);
    ASSERT_NE(nullptr, tooltip);
    EXPECT_EQ(4, tooltip->getInteractionCommand());
    EXPECT_EQ(17, tooltip->getUnitId());
    EXPECT_EQ(3, tooltip->getType());
    EXPECT_EQ("Attack", tooltip->getString());
    PlayerProfile::purgeInstance();
}

} // namespace
} // namespace ashvale
