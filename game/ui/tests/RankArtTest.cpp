/*
 * Draws the shipped insignia of each of the seven ranks and checks that the stars laid over it fit
 * inside, do not overlap and cover only dark pixels. The star boxes come from a RankSprite built
 * from the profile, while the pixels come from the same insignia drawn without stars, so the two
 * must line up point for point.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/core/Utility.h"
#include "game/ui/RankSprite.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/ui/tests/SettingsTestSupport.h"

namespace ashvale {
namespace {

class RankArtTest : public test::SettingsSceneTest {
protected:
    void SetUp() override
    {
        SettingsSceneTest::SetUp();
        // The test reads real pixels, so it needs the bundled sheet. A fatal failure here keeps
        // googletest from running the test body.
        ASSERT_TRUE(test::loadBundleSheets({"hudGlobal"}));
        // A black ground over the whole window makes transparent parts of the insignia read as
        // dark.
        scene->addChild(solid(test::kBlack, 0.0f, 0.0f, 480.0f, 320.0f));
    }

    void TearDown() override
    {
        // Empties the shared cache, so that the bundled frames do not carry over into other tests.
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        SettingsSceneTest::TearDown();
    }
};

// With the shipped insignia, all five stars of a rank stand on the insignia side by side, over its
// plain plate and not over its own marks.
TEST_F(RankArtTest, FiveStarsStandApartOnThePlainBandOfEveryInsignia)
{
    const kite::KTPoint origin(100.0f, 100.0f);
    for (int rank = 0; rank < 7; ++rank) {
        SCOPED_TRACE(PLAYER_RANK_IDENTIFIERS[rank]);
        // One point short of the next rank gives the full five stars: rank 0 uses the threshold of
        // rank 1 minus 1. The top rank, 6, has no next threshold, so ten times its own is used.
        profile->setXp(rank < 6 ? Utility::getXpForRank(rank + 1) - 1 : Utility::getXpForRank(6) * 10);
        RankSprite* insignia = RankSprite::createWithProfileData();
        ASSERT_NE(nullptr, insignia);
        ASSERT_EQ(5u, insignia->getChildrenCount());
        // Held by the scene across the frame, not drawn: the bare insignia is.
        insignia->setVisible(false);
        scene->addChild(insignia);
        const kite::KTSize size = insignia->getContentSize();

        kite::KTSprite* bare = kite::KTSprite::createWithSpriteFrameName(PLAYER_RANK_IDENTIFIERS[rank]);
        // With the anchor in the lower left corner, a point (x, y) in a star's box lies at origin
        // + (x, y) on screen.
        bare->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        bare->setPosition(origin);
        scene->addChild(bare);
        frame();
        kite::KTRect previous;
        for (unsigned int i = 0; i < insignia->getChildrenCount(); ++i) {
            SCOPED_TRACE(i);
            const kite::KTRect box = static_cast<kite::KTSprite*>(insignia->getChildren()->objectAtIndex(i))->boundingBox();
            EXPECT_GE(box.getMinX(), 0.0f);
            EXPECT_LE(box.getMaxX(), size.width);
            EXPECT_GE(box.getMinY(), 0.0f);
            EXPECT_LE(box.getMaxY(), size.height);
            if (i > 0) {
                EXPECT_LE(previous.getMaxX(), box.getMinX()) << "stars stand apart";
            }
            previous = box;
            // Samples every half point, starting a quarter point inside the box: 0.25, 0.75 and so
            // on from its edge.
            for (float y = box.getMinY() + 0.25f; y < box.getMaxY(); y += 0.5f) {
                for (float x = box.getMinX() + 0.25f; x < box.getMaxX(); x += 0.5f) {
                    const kite::testing::Pixel p = at(origin.x + x, origin.y + y);
                    // The brightest channel decides, so a coloured mark fails just as a white one
                    // does.
                    ASSERT_LT(std::max({p.r, p.g, p.b}), 90) << "a mark of the insignia under a star at " << x << ","
                                                            << y;
                }
            }
        }
        bare->removeFromParentAndCleanup(true);
        insignia->removeFromParentAndCleanup(true);
    }
}

} // namespace
} // namespace ashvale
