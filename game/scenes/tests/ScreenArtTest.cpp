#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/script/MissionLog.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

// The shipped art as the end screens and the menu backdrop draw it.
class ScreenArtTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        ASSERT_TRUE(test::loadBundleSheets({"hudGame", "artwork", "missions"}));
    }

    void TearDown() override
    {
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        UiSceneTest::TearDown();
    }

    static int difference(const test::Pixel& a, const test::Pixel& b)
    {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
};

// An objective plate is three pieces stacked under its text; where they meet, the plate's face
// goes on in one colour instead of a line running through the text.
TEST_F(ScreenArtTest, ObjectivePlatesShowNoLineWhereTheirPiecesMeet)
{
    for (bool primary : {true, false}) {
        SCOPED_TRACE(primary ? "gold" : "silver");
        scene->removeAllChildrenWithCleanup(true);
        scene->addChild(solid(test::kBlack, 0, 0, 480, 320));
        // Two lines of text stretch the middle piece; one line leaves it squeezed to nothing.
        for (const char* text : {"Hold", "Hold the bridge until the\nrelief column arrives."}) {
            MissionLog* plate = MissionLog::createSingleMissionBox(text, primary, false, {});
            ASSERT_NE(nullptr, plate);
            plate->setPosition(kite::KTPoint(100.0f, 100.0f));
            scene->addChild(plate);
            frame();
            const float height = plate->getContentSize().height;
            // A column left of the centred text, clear of the rounded corners and the outer outline.
            const float x = 100.0f + 8.0f;
            const test::Pixel face = at(x, 100.0f + height / 2.0f);
            for (float y = 100.0f + 3.5f; y <= 100.0f + height - 3.5f; y += 0.5f) {
                EXPECT_LT(difference(face, at(x, y)), 30) << text << " at " << y - 100.0f << " of " << height;
            }
            scene->removeChild(plate, true);
        }
    }
}

// The mountains of the menu backdrop carry a haze on their peaks only: the sky between and above
// them shows through unchanged, with no pale band across the screen.
TEST_F(ScreenArtTest, MountainHazeStaysOnThePeaks)
{
    const test::Pixel sky = {40, 90, 160, 255};
    scene->addChild(solid(sky, 0, 0, 480, 320));
    kite::KTSprite* mountains = kite::KTSprite::createWithSpriteFrameName("artworkMountains");
    ASSERT_NE(nullptr, mountains);
    mountains->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    scene->addChild(mountains);
    frame();
    const float top = mountains->getContentSize().height;
    // Above the highest peak the sprite is all sky.
    for (float x = 1.0f; x < mountains->getContentSize().width; x += 3.0f) {
        EXPECT_LT(difference(sky, at(x, top - 3.0f)), 6) << "at " << x;
    }
}

// Clouds and fog banks are laid side by side across the backdrop: their puffs fade out before
// the sprite's side edges, so no straight seam shows where two sprites meet.
TEST_F(ScreenArtTest, CloudsAndFogFadeOutBeforeTheirSideEdges)
{
    const test::Pixel sky = {40, 90, 160, 255};
    for (const char* name : {"artworkClouds", "artworkFog"}) {
        SCOPED_TRACE(name);
        scene->removeAllChildrenWithCleanup(true);
        scene->addChild(solid(sky, 0, 0, 480, 320));
        kite::KTSprite* puffs = kite::KTSprite::createWithSpriteFrameName(name);
        ASSERT_NE(nullptr, puffs);
        puffs->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        scene->addChild(puffs);
        frame();
        const kite::KTSize size = puffs->getContentSize();
        for (float y = 0.5f; y < size.height; y += 1.0f) {
            EXPECT_LT(difference(sky, at(0.5f, y)), 12) << "left edge at " << y;
            EXPECT_LT(difference(sky, at(size.width - 1.0f, y)), 12) << "right edge at " << y;
        }
    }
}

// The campaign plate of the level selection and the panels of the result screens hide the menu
// backdrop behind them: its tank stands right behind their middle and would show through as a
// faint shape.
TEST_F(ScreenArtTest, PlatesOverTheBackdropHideIt)
{
    for (const char* name :
         {"LSmenuPlate", "menuBackgroundMiddleUpper", "menuBackgroundMiddleLower", "menuBackgroundright"}) {
        SCOPED_TRACE(name);
        test::Pixel faces[2];
        for (int i = 0; i < 2; ++i) {
            scene->removeAllChildrenWithCleanup(true);
            scene->addChild(solid(i == 0 ? test::kBlack : test::Pixel{255, 255, 255, 255}, 0, 0, 480, 320));
            kite::KTSprite* plate = kite::KTSprite::createWithSpriteFrameName(name);
            ASSERT_NE(nullptr, plate);
            plate->setPosition(kite::KTPoint(240.0f, 160.0f));
            scene->addChild(plate);
            frame();
            faces[i] = at(240.0f, 160.0f);
        }
        EXPECT_LT(difference(faces[0], faces[1]), 6);
    }
}

} // namespace
} // namespace ashvale
