#include "tools/leveldata/ContentSet.h"
#include "tools/leveldata/LevelPicture.h"

#include "engine/base/KTAutoreleasePool.h"
#include "engine/render/KTImage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <filesystem>
#include <string>

using namespace ashvale;
using namespace ashvale::tools;

namespace fs = std::filesystem;

namespace {

const std::string PICTURE_CONTENT = std::string(ASHVALE_SOURCE_DIR) + "/content/leveldata";

std::string bundle()
{
    return (fs::read_symlink("/proc/self/exe").parent_path() / "resources").string();
}

const LevelSource& levelOf(const ContentSet& content, int id)
{
    for (const CampaignSource& campaign : content.campaigns) {
        for (const LevelSource& level : campaign.levels) {
            if (level.id == id) {
                return level;
            }
        }
    }
    throw std::runtime_error("no level " + std::to_string(id));
}

// The picture of the duel map: the game's tile layout, each start ringed in its side's colour,
// units drawn over their tiles, and a file that reads back at the same size.
TEST(LevelPictureTest, DrawsTheQuickClashMapAsTheGameLaysItOut)
{
    ContentSet content;
    ASSERT_TRUE(content.load(PICTURE_CONTENT));
    LevelPicture picture;
    ASSERT_TRUE(picture.loadSheets(bundle()));
    const LevelSource& level = levelOf(content, 17700);
    const std::string file = "/tmp/levelpicture-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(picture.draw(content, level, file));

    // 9 columns of 34 points and half a tile for the odd rows; 6 rows 30 points apart, 40 tall.
    EXPECT_EQ(picture.getWidth(), 9 * 34 + 17);
    EXPECT_EQ(picture.getHeight(), 5 * 30 + 40);
    const auto centre = [&](int x, int y) {
        return std::make_pair(x * 34 + (y & 1) * 17 + 17, (level.height - 1 - y) * 30 + 20);
    };
    // The German start (1, 2) wears a dark ring 17 points out, the Soviet one (7, 3) a red one;
    // the points looked at lie clear of the units around them.
    const auto [gx, gy] = centre(level.players[0].startX, level.players[0].startY);
    EXPECT_EQ(picture.pixel(gx, gy - 17), 0x282828u);
    const auto [sx, sy] = centre(level.players[1].startX, level.players[1].startY);
    EXPECT_EQ(picture.pixel(sx, sy + 17), 0xC81E1Eu);
    // A road tile and a forest tile far from any unit look different; no tile is left black.
    const auto [rx, ry] = centre(1, 4);
    const auto [fx, fy] = centre(7, 4);
    EXPECT_NE(picture.pixel(rx, ry), picture.pixel(fx, fy));
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            const auto [cx, cy] = centre(x, y);
            EXPECT_NE(picture.pixel(cx, cy + 12), 0u) << x << "," << y;
        }
    }

    kite::KTImage* image = new kite::KTImage();
    EXPECT_TRUE(image->initWithImageFileThreadSafe(file.c_str()));
    EXPECT_EQ(image->getWidth(), picture.getWidth());
    EXPECT_EQ(image->getHeight(), picture.getHeight());
    image->release();
    std::remove(file.c_str());
    kite::KTPoolManager::purgePoolManager();
}

TEST(LevelPictureTest, RefusesAFolderWithoutTheSheets)
{
    LevelPicture picture;
    EXPECT_FALSE(picture.loadSheets("/nonexistent"));
}

} // namespace
