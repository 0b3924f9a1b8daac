/*
 * Checks the overlay built with the menu's background: that it covers the window and fades as a
 * whole, that its title plate keeps size and place, and that it reports touches in order. The
 * fixture supplies the menu's frames and a callback target that notes one letter per call. Each
 * test builds its overlay through menuOverlay, after the frames exist.
 */
#include "game/ui/FullsceenOverlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/actions/KTFadeTo.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/tests/MainMenuTestFrames.h"

namespace ashvale {
namespace {

class Calls : public kite::KTObject {
public:
    void onClicked() { order.push_back('c'); }
    void onFocusGained() { order.push_back('g'); }
    void onFocusLost() { order.push_back('l'); }
    std::vector<char> order;
};

class FullsceenOverlayTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        frames = std::make_unique<test::MenuFrames>();
    }
    void TearDown() override
    {
        // The overlay goes before the frames it was built from. Purging the profile keeps the ads
        // flag set in one test from reaching the next.
        scene->removeAllChildrenWithCleanup(true);
        frames.reset();
        PlayerProfile::purgeInstance();
        UiSceneTest::TearDown();
    }

    FullsceenOverlay* menuOverlay()
    {
        // The casts turn pointers to members of Calls into the base class's callback type, a
        // conversion that is not implicit. They hold only as long as the target passed along
        // really is a Calls.
        return FullsceenOverlay::overlayWithMenuBackground(
            &calls, static_cast<kite::SEL_CallFunc>(&Calls::onClicked),
            static_cast<kite::SEL_CallFunc>(&Calls::onFocusGained), static_cast<kite::SEL_CallFunc>(&Calls::onFocusLost));
    }

    std::unique_ptr<test::MenuFrames> frames;
    Calls calls;
};

// The player-switch screen shows the menu's battlefield over the whole window, never the match.
TEST_F(FullsceenOverlayTest, TheMenuBackgroundOverlayCoversTheWindowWithTheMenusBattlefield)
{
    // Red lies under the overlay, so a gap in the cover would show as red, and after the fade the
    // same red proves that nothing of the overlay is left.
    scene->addChild(solid(test::kRedPixel, 0.0f, 0.0f, 480.0f, 320.0f));
    FullsceenOverlay* overlay = menuOverlay();
    ASSERT_NE(overlay, nullptr);
    scene->addChild(overlay, 10);
    frame();
    EXPECT_EQ(overlay->getContentSize().width, 480.0f);
    EXPECT_EQ(overlay->getContentSize().height, 320.0f);
    EXPECT_GT(overlay->getChildrenCount(), 6u) << "the backdrop's layers";
    EXPECT_TRUE(pixelNear(at(20.0f, 5.0f), test::kForeground, 8)) << at(20.0f, 5.0f);

    // Faded out with its children, it shows what lies under it.
    overlay->setOpacity(0);
    frame();
    EXPECT_TRUE(pixelNear(at(20.0f, 5.0f), test::kRedPixel, 8)) << at(20.0f, 5.0f);
    EXPECT_TRUE(pixelNear(at(100.0f, 270.0f), test::kRedPixel, 8)) << at(100.0f, 270.0f) << ", the sky faded too";
}

// The hand-over screen shows the title plate as the main menu does, whole: with or without a banner
// it is never enlarged past its own size and never cut by the window.
TEST_F(FullsceenOverlayTest, TheTitlePlateKeepsTheMainMenusSizeInsideTheWindow)
{
    kite::KTSpriteFrame* logoFrame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("Logo");
    ASSERT_NE(logoFrame, nullptr);
    for (bool ads : {true, false}) {
        PlayerProfile::sharedInstance()->setHasAds(ads);
        // The overlay is never added to the scene, so the values measured below come from its
        // creation alone. That is why the ads flag is set first.
        FullsceenOverlay* overlay = menuOverlay();
        ASSERT_NE(overlay, nullptr);
        kite::KTSprite* logo = nullptr;
        for (kite::KTObject* child : *overlay->getChildren()) {
            auto* sprite = dynamic_cast<kite::KTSprite*>(child);
            // The plate is found by the frame it displays, so the test depends on neither a tag
            // nor the order of the children.
            if (sprite != nullptr && sprite->isFrameDisplayed(logoFrame)) {
                logo = sprite;
            }
        }
        ASSERT_NE(logo, nullptr) << "ads " << ads;
        EXPECT_FLOAT_EQ(logo->getScale(), 1.0f) << "ads " << ads;
        const kite::KTRect box = logo->boundingBox();
        EXPECT_GE(box.getMinX(), 0.0f) << "ads " << ads;
        EXPECT_LE(box.getMaxX(), 480.0f) << "ads " << ads;
        EXPECT_LE(box.getMaxY(), 320.0f) << "ads " << ads;
        // 0.73 of 320 is 233.6 and the tolerance is 6.4, so heights from 227.2 to 240 pass.
        EXPECT_NEAR(logo->getPositionY(), 0.73f * 320.0f, 0.02f * 320.0f) << "ads " << ads << ", where the menu has it";
    }
}

TEST_F(FullsceenOverlayTest, TheMenuBackgroundOverlaySwallowsTouchesAndReportsThemInOrder)
{
    FullsceenOverlay* overlay = menuOverlay();
    ASSERT_NE(overlay, nullptr);
    scene->addChild(overlay);
    touch(test::Phase::Began, 1, 200.0f, 100.0f);
    touch(test::Phase::Ended, 1, 200.0f, 100.0f);
    // The click is reported before the focus is lost.
    EXPECT_EQ(calls.order, (std::vector<char>{'g', 'c', 'l'}));
    // A tap that ends during a fade does not count.
    calls.order.clear();
    overlay->runAction(kite::KTFadeTo::create(1.0f, 0));
    touch(test::Phase::Began, 1, 200.0f, 100.0f);
    touch(test::Phase::Ended, 1, 200.0f, 100.0f);
    // Neither the click nor the loss of focus is reported here, only the gain from the start of
    // the touch.
    EXPECT_EQ(calls.order, (std::vector<char>{'g'}));
}

} // namespace
} // namespace ashvale
