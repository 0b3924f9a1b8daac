#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/scene/KTLayerColor.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

class StretchedButtonArtTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        ASSERT_TRUE(test::loadBundleSheets({"hudMenu"}));
    }

    void TearDown() override
    {
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        UiSceneTest::TearDown();
    }
};

// A long button is its edge, its stretched body and the mirrored edge: drawn on a paper-coloured
// popup, a row across it below the label shows one even face, with no background showing through
// the joins and no dark band at them.
TEST_F(StretchedButtonArtTest, EdgesAndBodyJoinWithoutSeams)
{
    const char* const sizes[][6] = {
        {"ButtonLongEdge", "ButtonLongBody", "ButtonLongEdgeSelect", "ButtonLongBodySelect", "ButtonLongEdgePressed",
         "ButtonLongBodyPressed"},
        {"ButtonLongEdgeSmall", "ButtonLongBodySmall", "ButtonLongEdgeSmallSelect", "ButtonLongBodySmallSelect",
         "ButtonLongEdgeSmallPressed", "ButtonLongBodySmallPressed"},
        {"ButtonGreenLongEdge", "ButtonGreenLongBody", "ButtonGreenLongEdgeSelect", "ButtonGreenLongBodySelect",
         "ButtonGreenLongEdgePressed", "ButtonGreenLongBodyPressed"},
    };
    for (const auto& frames : sizes) {
        SCOPED_TRACE(frames[0]);
        kite::KTLayerColor* paper = kite::KTLayerColor::create(kite::ktColor4B{237, 227, 199, 255});
        scene->addChild(paper);
        kite::KTLabelTTF* label = kite::KTLabelTTF::create("Menu", "", 12);
        MenuButtonSpriteWithLabel* button = MenuButtonSpriteWithLabel::createWithFrameAndLabel(
            frames[0], frames[1], frames[2], frames[3], frames[4], frames[5], label, nullptr, nullptr,
            kite::KTSize(158.0f, 0.0f));
        button->setPosition(kite::KTPoint(240, 160));
        scene->addChild(button);
        frame();
        const kite::KTSize& size = button->getContentSize();
        const kite::KTPoint low = button->convertToWorldSpace(kite::KTPoint(0, size.height * 0.2f));
        // Two pixels a point; the outermost two points are the rounded ends.
        const int from = int(low.x * 2) + 4;
        const int to = int((low.x + size.width) * 2) - 4;
        const std::vector<test::Pixel> row = readPixels(from, int(low.y * 2), to - from, 1);
        std::vector<int> light;
        for (const test::Pixel& p : row) {
            light.push_back((30 * p.r + 59 * p.g + 11 * p.b) / 100);
        }
        const auto [darkest, lightest] = std::minmax_element(light.begin(), light.end());
        EXPECT_LE(*lightest - *darkest, 8) << "darkest " << *darkest << " at " << (darkest - light.begin())
                                            << ", lightest " << *lightest << " at " << (lightest - light.begin());
        button->removeFromParentAndCleanup(true);
        paper->removeFromParentAndCleanup(true);
    }
}

} // namespace
} // namespace ashvale
