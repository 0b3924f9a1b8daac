#include <gtest/gtest.h>

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/hud/tests/HudSheetTest.h"

namespace ashvale {
namespace {

bool golden(const kite::testing::Pixel& p)
{
    return p.r > 170 && p.g > 120 && p.b < 100;
}

class InteractionIconArtTest : public test::HudSheetTest {
protected:
    // The golden pixels of the frame drawn alone at the middle of the screen.
    int goldenPixels(const char* name)
    {
        scene->removeChildByTag(1, true);
        kite::KTSprite* icon = kite::KTSprite::createWithSpriteFrameName(name);
        EXPECT_NE(nullptr, icon) << name;
        if (icon == nullptr) {
            return 0;
        }
        icon->setPosition(kite::KTPoint(240.0f, 160.0f));
        scene->addChild(icon, 1, 1);
        frame();
        const kite::KTSize size = icon->getContentSize();
        int count = 0;
        for (float x = -size.width / 2; x < size.width / 2; x += 0.5f) {
            for (float y = -size.height / 2; y < size.height / 2; y += 0.5f) {
                count += golden(at(240.0f + x, 160.0f + y)) ? 1 : 0;
            }
        }
        return count;
    }
};

// The buttons that buy supplies with gold carry a coin, which tells them from the supply
// truck's button and from a missing picture.
TEST_F(InteractionIconArtTest, BoughtSupplyIconsCarryACoin)
{
    for (const char* name : {"iconStockActive", "iconStockInactive", "iconSupplyActive", "iconSupplyInactive"}) {
        EXPECT_NE(nullptr, kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name)) << name;
    }
    EXPECT_GT(goldenPixels("iconStockInactive"), 20);
    EXPECT_EQ(goldenPixels("iconSupplyInactive"), 0);
}

} // namespace
} // namespace ashvale
