#include "game/ui/EdgeShade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/render/KTSprite.h"
#include "engine/render/KTTexture2D.h"
#include "engine/scene/KTLayerGradient.h"
#include "game/ui/BackdropCache.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

using test::Pixel;

constexpr Pixel kField = {200, 160, 120, 255};

class EdgeShadeTest : public test::UiSceneTest {};

// Each edge is darkened by 70 %, the middle not at all, linearly in between and alike across the
// width; the surface's alpha is kept.
TEST_F(EdgeShadeTest, DarkensTowardsTheTopAndBottomEdgesLinearly)
{
    scene->addChild(solid(kField, 0.0f, 0.0f, 480.0f, 320.0f), 0);
    const EdgeShade shade = EdgeShade::add(scene, kite::KTSize(480.0f, 320.0f), 1);
    ASSERT_NE(nullptr, shade.top);
    ASSERT_NE(nullptr, shade.bottom);
    frame();

    const float edge = std::lround(255.0f * EdgeShade::kEdgeDarkening) / 255.0f;
    for (float x : {0.0f, 123.0f, 479.0f}) {
        for (float y : {0.0f, 10.0f, 40.0f, 80.0f, 120.0f, 159.0f, 160.0f, 200.0f, 240.0f, 300.0f, 319.0f}) {
            // The pixel `at` reads, by its centre in pixels of a surface 640 high.
            const float centre = std::floor(y * 2.0f + 1.0f) + 0.5f;
            const float keep = 1.0f - edge * std::fabs(centre - 320.0f) / 320.0f;
            const Pixel expected = {static_cast<GLubyte>(std::lround(kField.r * keep)),
                                    static_cast<GLubyte>(std::lround(kField.g * keep)),
                                    static_cast<GLubyte>(std::lround(kField.b * keep)), 255};
            const Pixel seen = at(x, y);
            EXPECT_TRUE(pixelNear(seen, expected, 2)) << "at (" << x << ", " << y << "): " << seen << " not " << expected;
        }
    }
}

TEST_F(EdgeShadeTest, NoParentAddsNothing)
{
    const EdgeShade shade = EdgeShade::add(nullptr, kite::KTSize(480.0f, 320.0f), 1);
    EXPECT_EQ(nullptr, shade.top);
    EXPECT_EQ(nullptr, shade.bottom);
}

// A still field in a backdrop, a tinted, half-transparent sprite across the middle over it and a
// sprite above the shade's depth: drawn into the backdrop and by the sprites themselves, the shade
// gives the picture the bands over the scene give.
TEST_F(EdgeShadeTest, UnderTheSpritesGivesThePictureOfTheBandsOverThem)
{
    const kite::KTSize size(480.0f, 320.0f);
    std::vector<Pixel> white(16, Pixel{255, 255, 255, 255});
    auto* texture = new kite::KTTexture2D();
    texture->initWithData(white.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 4, 4, kite::KTSize(4.0f, 4.0f));
    // Kept for both pictures; released at the end.
    auto sprite = [texture](float x, float y, float width, float height, const kite::ktColor3B& colour) {
        kite::KTSprite* sprite = kite::KTSprite::createWithTexture(texture);
        sprite->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        sprite->setPosition(kite::KTPoint(x, y));
        sprite->setScaleX(width / 4.0f);
        sprite->setScaleY(height / 4.0f);
        sprite->setColor(colour);
        return sprite;
    };

    std::vector<Pixel> pictures[2];
    for (int way = 0; way < 2; ++way) {
        scene->removeAllChildrenWithCleanup(true);
        BackdropCache* backdrop = BackdropCache::create(size);
        ASSERT_NE(nullptr, backdrop);
        scene->addChild(backdrop, 0);
        backdrop->addChild(solid(kField, 0.0f, 0.0f, 480.0f, 320.0f), 0);
        const EdgeShade shade =
            way == 0 ? EdgeShade::add(scene, size, 9) : EdgeShade::addUnderSprites(backdrop, scene, size, 0, 9);
        ASSERT_NE(nullptr, shade.top);
        kite::KTSprite* across = sprite(150.0f, 40.0f, 120.0f, 240.0f, {60, 200, 90});
        across->setOpacity(160);
        scene->addChild(across, 5);
        scene->addChild(sprite(330.0f, 10.0f, 40.0f, 300.0f, {250, 120, 30}), 9);
        frame();
        frame();
        for (float x : {10.0f, 160.0f, 210.0f, 260.0f, 350.0f, 470.0f}) {
            for (float y : {1.0f, 30.0f, 45.0f, 100.0f, 150.0f, 159.0f, 161.0f, 200.0f, 270.0f, 300.0f, 318.0f}) {
                pictures[way].push_back(at(x, y));
            }
        }
    }
    texture->release();
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        EXPECT_TRUE(pixelNear(pictures[1][i], pictures[0][i], 3))
            << "sample " << i << ": " << pictures[1][i] << " not " << pictures[0][i];
    }
}

} // namespace
} // namespace ashvale
