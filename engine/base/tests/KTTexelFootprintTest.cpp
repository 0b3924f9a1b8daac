/*
 * Checks the grid of blocks computed from a texture's pixels, and the registry that keeps such
 * grids by texture number. Each block carries two answers: whether something in or next to it is
 * shown, and whether it and its surroundings have full alpha. The tests change one texel in a
 * uniform image and compare the whole grid with the expected blocks. A block is 8 texels wide and
 * high, so the 40 by 24 image gives 5 columns and 3 rows.
 */
#include "engine/base/KTTexelFootprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace kite {
namespace {

// A block is marked by a texel in it that is not zero in every channel, or by one next to it
// (linear filtering reaches a texel's neighbours); nothing else marks it.
TEST(KTTexelFootprintTest, MarksTheBlocksAShownTexelOrItsNeighbourLiesIn)
{
    constexpr unsigned kWidth = 40;
    constexpr unsigned kHeight = 24;
    struct Case {
        const char* what;
        unsigned x, y;
        int channel;
        std::vector<std::pair<int, int>> marked;
    };
    // Dividing a texel's position and its neighbours' by 8 gives the blocks. Texel (15, 12) has a
    // neighbour at x = 16, so columns 1 and 2 are marked in row 1. Texel (39, 23) lies in block
    // (4, 2), and its neighbours beyond the edge are dropped, not wrapped round to column 0.
    const std::vector<Case> cases = {
        {"inside a block", 12, 12, 3, {{1, 1}}},
        {"only colour, no alpha (an additive sprite's glow)", 12, 12, 0, {{1, 1}}},
        {"on a block's right edge: its neighbour is in the next", 15, 12, 3, {{1, 1}, {2, 1}}},
        {"on a block's corner", 16, 16, 1, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        {"at the texture's last texel", 39, 23, 2, {{4, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> pixels(kWidth * kHeight * 4, 0);
        // The smallest non-zero value in a single channel is enough to mark. For (12, 12) and
        // channel 3 the byte is (12 * 40 + 12) * 4 + 3 = 1971.
        pixels[(c.y * kWidth + c.x) * 4 + static_cast<unsigned>(c.channel)] = 1;
        const auto footprint = KTTexelFootprint::fromPixels(pixels.data(), kWidth, kHeight, 4);
        ASSERT_NE(nullptr, footprint);
        EXPECT_EQ(5, footprint->getColumns());
        EXPECT_EQ(3, footprint->getRows());
        for (int r = 0; r < footprint->getRows(); ++r) {
            for (int col = 0; col < footprint->getColumns(); ++col) {
                const bool expected =
                    std::find(c.marked.begin(), c.marked.end(), std::make_pair(col, r)) != c.marked.end();
                EXPECT_EQ(expected, footprint->isMarked(col, r)) << col << ", " << r;
            }
        }
        // Blocks off the grid answer false, so a caller may ask beyond the edges.
        EXPECT_FALSE(footprint->isMarked(-1, 0));
        EXPECT_FALSE(footprint->isMarked(5, 0));
    }

    // An image with nothing shown still gives a footprint, just one without marks; null is kept
    // for input that can't be read, such as 3 channels or no pixels.
    const std::vector<unsigned char> empty(kWidth * kHeight, 0);
    const auto none = KTTexelFootprint::fromPixels(empty.data(), kWidth, kHeight, 1);
    ASSERT_NE(nullptr, none);
    EXPECT_FALSE(none->isMarked(0, 0));
    EXPECT_EQ(nullptr, KTTexelFootprint::fromPixels(empty.data(), kWidth, kHeight, 3)) << "an unknown layout";
    EXPECT_EQ(nullptr, KTTexelFootprint::fromPixels(nullptr, kWidth, kHeight, 4));
}

// A block is opaque while every texel in it and next to it has full alpha: one texel of less
// clears its own block and those its neighbours lie in; one channel says nothing of alpha.
TEST(KTTexelFootprintTest, ABlockIsOpaqueOnlyWhereItAndTheTexelsNextToItHaveFullAlpha)
{
    constexpr unsigned kWidth = 40;
    constexpr unsigned kHeight = 24;
    struct Case {
        const char* what;
        unsigned x, y;
        unsigned char alpha;
        std::vector<std::pair<int, int>> cleared;
    };
    // Texel (23, 15) has neighbours at x = 24 and y = 16, so it clears columns 2 and 3 in rows 1
    // and 2. An alpha of 254 clears as surely as 0 does.
    const std::vector<Case> cases = {
        {"all opaque", 0, 0, 255, {}},
        {"inside a block", 12, 12, 254, {{1, 1}}},
        {"transparent, on a block's left edge", 16, 12, 0, {{1, 1}, {2, 1}}},
        {"on a block's corner", 23, 15, 100, {{2, 1}, {3, 1}, {2, 2}, {3, 2}}},
        {"at the texture's first texel", 0, 0, 0, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> pixels(kWidth * kHeight * 4, 255);
        pixels[(c.y * kWidth + c.x) * 4 + 3] = c.alpha;
        const auto footprint = KTTexelFootprint::fromPixels(pixels.data(), kWidth, kHeight, 4);
        ASSERT_NE(nullptr, footprint);
        // At most 4 of the 15 blocks are cleared in these cases, so some opaque block is left.
        EXPECT_TRUE(footprint->hasOpaque());
        for (int r = 0; r < footprint->getRows(); ++r) {
            for (int col = 0; col < footprint->getColumns(); ++col) {
                const bool cleared =
                    std::find(c.cleared.begin(), c.cleared.end(), std::make_pair(col, r)) != c.cleared.end();
                EXPECT_EQ(!cleared, footprint->isOpaque(col, r)) << col << ", " << r;
            }
        }
        EXPECT_FALSE(footprint->isOpaque(5, 0));
    }

    std::vector<unsigned char> veil(kWidth * kHeight * 4, 255);
    // Starts at the first alpha byte and steps 7 texels. Any run of 8 texels in a row then holds a
    // lowered one, so no block stays opaque.
    for (size_t i = 3; i < veil.size(); i += 4 * 7) {
        veil[i] = 200;
    }
    EXPECT_FALSE(KTTexelFootprint::fromPixels(veil.data(), kWidth, kHeight, 4)->hasOpaque())
        << "a texel of less alpha in every block";
    const std::vector<unsigned char> single(kWidth * kHeight, 255);
    EXPECT_FALSE(KTTexelFootprint::fromPixels(single.data(), kWidth, kHeight, 1)->hasOpaque());
}

TEST(KTTexelFootprintTest, TheRegistryHoldsAFootprintByTextureUntilItIsForgotten)
{
    const std::vector<unsigned char> pixels(8 * 8 * 4, 255);
    const auto footprint = KTTexelFootprint::fromPixels(pixels.data(), 8, 8, 4);
    KTTexelFootprint::set(90001, footprint);
    EXPECT_EQ(footprint, KTTexelFootprint::of(90001));
    EXPECT_EQ(nullptr, KTTexelFootprint::of(90002));
    // The registry is reached through static functions and outlives the test, so the entry has to
    // be taken out again.
    KTTexelFootprint::forget(90001);
    EXPECT_EQ(nullptr, KTTexelFootprint::of(90001));
    KTTexelFootprint::set(0, footprint);
    EXPECT_EQ(nullptr, KTTexelFootprint::of(0)) << "no texture is named 0";
}

} // namespace
} // namespace kite
