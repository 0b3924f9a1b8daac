#include "game/map/MapBorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "game/map/HexGeometry.h"

namespace ashvale {
namespace {

// The side borders frame every column whole (maps put headquarters in their outer columns), and no
// wider: each side touches a tile. The bottom and top strips cover the edge rows' points only.
TEST(MapBorderTest, TheFramedAreaHoldsEveryColumnWhole)
{
    HexGeometry geometry;
    geometry.calculateTileDimensions(36.0f, 64.0f);
    const float half = geometry.getTileWidth() / 2.0f;
    const float r = geometry.getTileRadius();
    for (const auto& [width, height] : {std::pair{9, 6}, std::pair{16, 12}, std::pair{5, 1}, std::pair{1, 2}}) {
        const kite::KTRect frame = MapBorder::framedArea(geometry, width, height);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const kite::KTPoint c =
                    geometry.getPixelCoordinates(static_cast<float>(column), static_cast<float>(row));
                minX = std::min(minX, c.x - half);
                maxX = std::max(maxX, c.x + half);
                minY = std::min(minY, c.y - r);
                maxY = std::max(maxY, c.y + r);
            }
        }
        EXPECT_FLOAT_EQ(frame.getMinX(), minX) << width << "x" << height;
        EXPECT_FLOAT_EQ(frame.getMaxX(), maxX) << width << "x" << height;
        EXPECT_GT(frame.getMinY(), minY) << width << "x" << height;
        EXPECT_LT(frame.getMinY(), minY + 2.0f * r) << width << "x" << height << ", the bottom row shows above the strip";
        EXPECT_LT(frame.getMaxY(), maxY) << width << "x" << height;
        EXPECT_GT(frame.getMaxY(), maxY - 2.0f * r) << width << "x" << height << ", the top row shows below the strip";
    }
}

} // namespace
} // namespace ashvale
