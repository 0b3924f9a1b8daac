#include "game/ui/EdgeShade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/scene/KTLayerGradient.h"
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

} // namespace
} // namespace ashvale
