#ifndef ASHVALE_HUD_TESTS_HUDSHEETTEST_H
#define ASHVALE_HUD_TESTS_HUDSHEETTEST_H

#include <gtest/gtest.h>

#include "engine/render/KTSpriteFrameCache.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace test {

// The match display's sheet as the game ships it, drawn over a black screen, so that a frame's
// own pixels can be told from the ground.
class HudSheetTest : public UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        ASSERT_TRUE(loadBundleSheets({"hudGame"}));
        scene->addChild(solid(kBlack, 0.0f, 0.0f, 480.0f, 320.0f));
    }

    void TearDown() override
    {
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        UiSceneTest::TearDown();
    }
};

} // namespace test
} // namespace ashvale

#endif
