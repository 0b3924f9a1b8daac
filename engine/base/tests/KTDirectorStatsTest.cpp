/*
 * Checks the director's on-screen statistics in two steps: the built-in glyph image must decode to
 * the expected size, and the numbers must appear and vanish with setDisplayStats(). Drawing is
 * judged by counting bright pixels in the corner of the frame.
 */
#include <gtest/gtest.h>

#include "engine/base/KTDirector.h"
#include "engine/scene/KTScene.h"
#include "engine/base/tests/SceneFixture.h"
#include "engine/render/KTImage.h"

namespace kite {
namespace {

class DirectorStatsTest : public test::SceneFixture {
protected:
    // Bright pixels in the bottom-left corner, where the statistics stand.
    static int brightPixelsInCorner()
    {
        int bright = 0;
        for (const auto& pixel : readPixels(0, 0, 160, 140)) {
            // All three channels must exceed 200, so a strongly coloured pixel does not count.
            if (pixel.r > 200 && pixel.g > 200 && pixel.b > 200) {
                ++bright;
            }
        }
        return bright;
    }
};

TEST_F(DirectorStatsTest, TheGlyphImageDecodesIntoTwelveCells)
{
    const unsigned char* data = nullptr;
    unsigned int length = 0;
    KTDirector::getFPSImageData(&data, &length);
    ASSERT_NE(nullptr, data);
    KTImage* image = new KTImage();
    ASSERT_TRUE(image->initWithImageData(const_cast<unsigned char*>(data), static_cast<int>(length)));
    // Twelve cells across 144 pixels makes each 12 pixels wide.
    EXPECT_EQ(144, image->getWidth());
    EXPECT_EQ(32, image->getHeight());
    image->release();
}

TEST_F(DirectorStatsTest, StatisticsDrawInTheCornerAndResetTheDrawCounter)
{
    director->runWithScene(KTScene::create());
    frame();
    glFinish();
    // The empty scene gives a baseline of zero, so bright pixels found later come from the
    // statistics.
    EXPECT_EQ(0, brightPixelsInCorner());

    director->setDisplayStats(true);
    for (int i = 0; i < 40; ++i) {
        frame();
    }
    glFinish();
    EXPECT_GT(brightPixelsInCorner(), 50);
    // With statistics shown, the draw counter is back at zero once a frame has ended.
    EXPECT_EQ(0u, g_uNumberOfDraws);

    director->setDisplayStats(false);
    frame();
    glFinish();
    EXPECT_EQ(0, brightPixelsInCorner());
}

} // namespace
} // namespace kite
