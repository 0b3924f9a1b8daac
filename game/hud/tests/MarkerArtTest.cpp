/*
 * Judges the marker's art by drawing it on black and reading the screen back. The wings are drawn
 * alone first and compared with their own mirror image; then the triangle is laid over them and
 * each side is searched for a wing pixel that still shows. The first half reads in pixels and the
 * second in points, hence the factor of 2 in the first.
 */
#include <gtest/gtest.h>

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/hud/tests/HudSheetTest.h"

namespace ashvale {
namespace {

bool lit(const kite::testing::Pixel& p)
{
    return p.r > 40 || p.g > 40 || p.b > 40;
}

using MarkerArtTest = test::HudSheetTest;

// The small wings sit behind the marker's triangle: a mirrored pair whose tips show on both sides
// of it, not one wing stretched across.
TEST_F(MarkerArtTest, SmallWingsAreAPairShowingOnBothSidesOfTheTriangle)
{
    const kite::KTPoint centre(240.0f, 160.0f);
    kite::KTSprite* wings = kite::KTSprite::createWithSpriteFrameName("smallWings");
    ASSERT_NE(nullptr, wings);
    wings->setPosition(centre + kite::KTPoint(0.0f, 0.3f));
    scene->addChild(wings);
    frame();
    const kite::KTSize size = wings->getContentSize();
    // Pixels mirrored about the centre line (two pixels a point).
    const int middle = static_cast<int>(centre.x * 2.0f);
    // Repeats the sprite's lift of 0.3 so that the rows start at its lower edge: a height of 20
    // would give (160.3 - 10) * 2 = 300.6, cut to 300.
    const int bottom = static_cast<int>((centre.y + 0.3f - size.height / 2) * 2.0f);
    int differing = 0;
    int litLeft = 0;
    for (int y = bottom; y < bottom + static_cast<int>(size.height * 2.0f); ++y) {
        // At two pixels a point, size.width pixels are half of the sprite, which is one wing.
        for (int x = 0; x < static_cast<int>(size.width); ++x) {
            const bool left = lit(readPixel(middle - 1 - x, y));
            const bool right = lit(readPixel(middle + x, y));
            differing += left != right ? 1 : 0;
            litLeft += left ? 1 : 0;
        }
    }
    // A blank sprite would mirror itself perfectly, so something has to be lit.
    EXPECT_GT(litLeft, 0);
    EXPECT_LE(differing, litLeft / 10) << "the two sides mirror each other: " << differing << " of " << litLeft;

    kite::KTSprite* triangle = kite::KTSprite::createWithSpriteFrameName("triangleGerman");
    ASSERT_NE(nullptr, triangle);
    triangle->setPosition(centre);
    scene->addChild(triangle);
    frame();
    const float beyond = triangle->getContentSize().width / 2 + 1.0f;
    for (int side = -1; side <= 1; side += 2) {
        SCOPED_TRACE(side);
        bool shows = false;
        // Wings no wider than the triangle give this loop no step at all, and the check below
        // fails.
        for (float x = beyond; x < size.width / 2 && !shows; x += 1.0f) {
            for (float y = -size.height / 2 + 0.5f; y < size.height / 2 && !shows; y += 1.0f) {
                shows = lit(at(centre.x + static_cast<float>(side) * x, centre.y + 0.3f + y));
            }
        }
        EXPECT_TRUE(shows) << "a wing tip shows beside the triangle";
    }
}

} // namespace
} // namespace ashvale
