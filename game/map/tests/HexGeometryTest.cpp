/*
 * Tests the conversion between tiles and points on a map of hexagons, plus tile drawing order and
 * camera limits. Most cases share one geometry with radius 36 and frame width 64, sized before
 * use. Tile centres are checked first, because the random picking test then uses them to measure
 * whether each picked hexagon really holds its point. Hand-picked points cover the borders that
 * random ones rarely hit.
 */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "game/map/HexGeometry.h"

namespace ashvale {
namespace {

// The hexagon of a tile: points at the top and bottom, straight sides half a radius around the
// centre. Answers the signed distance inside (positive) or outside (negative) of the nearest edge.
float insideMargin(const HexGeometry& geometry, int column, int row, float px, float py)
{
    const kite::KTPoint centre = geometry.getPixelCoordinates(static_cast<float>(column), static_cast<float>(row));
    const float r = geometry.getTileRadius();
    const float half = geometry.getTileWidth() / 2.0f;
    // The hexagon is symmetric about both axes, so folding the point into one quadrant leaves one
    // straight and one slanted edge to test.
    const float dx = std::fabs(px - centre.x);
    const float dy = std::fabs(py - centre.y);
    const float side = half - dx;
    // The slanted edge from (half, r/2) to (0, r), as a line normalised to distances.
    const float nx = r / 2.0f;
    const float ny = half;
    const float length = std::sqrt(nx * nx + ny * ny);
    const float slant = (nx * half + ny * (r / 2.0f) - (nx * dx + ny * dy)) / length;
    // The smaller distance decides, since a point is inside only when it is within both edges. At
    // the centre of a 36 by 64 tile, side is 32 and slant about 31.4.
    return std::min(side, slant);
}

HexGeometry tileGeometry()
{
    HexGeometry geometry;
    geometry.calculateTileDimensions(36.0f, 64.0f);
    return geometry;
}

TEST(HexPickingTest, SizesFollowTheRadiusAndFrameWidth)
{
    const HexGeometry geometry = tileGeometry();
    EXPECT_EQ(geometry.getTileWidth(), 64.0f);
    EXPECT_EQ(geometry.getTileHeight(), 72.0f);
    EXPECT_EQ(geometry.getRowHeight(), 54.0f);
    EXPECT_EQ(geometry.getExtraTileHeight(), 18.0f);
    EXPECT_EQ(geometry.getThreeExtraHeights(), 54.0f);
    EXPECT_EQ(geometry.getRowPairHeight(), 108.0f);
    // Odd rows sit half a tile to the right: 2 * 64 + 32 = 160 in row 3, but 128 in row 4.
    EXPECT_EQ(geometry.getPixelCoordinates(2, 3).x, 160.0f);
    EXPECT_EQ(geometry.getPixelCoordinates(2, 3).y, 162.0f);
    EXPECT_EQ(geometry.getPixelCoordinates(2, 4).x, 128.0f);
}

TEST(HexPickingTest, PointsPickTheHexagonTheyLieIn)
{
    const HexGeometry geometry = tileGeometry();
    // The fixed seed repeats the same points from run to run, so a failure can be reproduced.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> xs(-31.0f, 640.0f);
    std::uniform_real_distribution<float> ys(-35.0f, 540.0f);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const float px = xs(random);
        const float py = ys(random);
        const kite::KTPoint tile = geometry.getTileCoordinates(px, py);
        const int column = static_cast<int>(tile.x);
        const int row = static_cast<int>(tile.y);
        // The cast to int would hide a fractional column, so the picked value must already be
        // whole.
        ASSERT_EQ(tile.x, static_cast<float>(column));
        const float margin = insideMargin(geometry, column, row, px, py);
        // Points within a hair of an edge may go either way.
        if (margin > -0.01f) {
            ++checked;
        }
        ASSERT_GT(margin, -0.01f) << px << "," << py << " picked " << column << "," << row;
    }
    EXPECT_EQ(checked, 20000);
}

TEST(HexPickingTest, EdgesOfAnEvenRowTile)
{
    const HexGeometry geometry = tileGeometry();
    struct Case {
        const char* name;
        float px, py;
        int column, row;
    };
    // Tile (2, 2) is centred at (128, 108): sides at x 96 and 160 from y 90 to 126, points at
    // y 72 and 144.
    const Case cases[] = {
        {"centre", 128.0f, 108.0f, 2, 2},
        {"on the left side", 96.0f, 100.0f, 2, 2},
        {"just left of the left side", 95.9f, 100.0f, 1, 2},
        {"on the right side", 159.9f, 120.0f, 2, 2},
        {"top point", 128.0f, 143.9f, 2, 2},
        {"just above the upper-left edge", 100.0f, 129.0f, 1, 3},
        {"just below the upper-left edge", 100.0f, 127.0f, 2, 2},
        {"just above the upper-right edge", 156.0f, 129.0f, 2, 3},
        {"just below the lower-left edge", 100.0f, 87.0f, 1, 1},
        {"just below the lower-right edge", 156.0f, 87.0f, 2, 1},
        {"odd row band", 60.0f, 60.0f, 0, 1},
        {"above the top row", 10.0f, 1000.0f, 0, 18},
        {"left of the map on an odd row", -20.0f, 54.0f, -1, 1},
        {"below the map", 10.0f, -60.0f, 0, -1},
    };
    // At x 100 or 156, 28 from the centre, the slanted edges lie 36 - 18 * 28 / 32 = 20.25 above
    // and below it, at y 128.25 and 87.75. Picking knows no map bounds, so negative tiles are
    // valid answers.
    for (const Case& c : cases) {
        const kite::KTPoint tile = geometry.getTileCoordinates(c.px, c.py);
        EXPECT_EQ(tile.x, static_cast<float>(c.column)) << c.name;
        EXPECT_EQ(tile.y, static_cast<float>(c.row)) << c.name;
    }
}

TEST(HexPickingTest, DrawingOrderAndCameraLimits)
{
    EXPECT_EQ(HexGeometry::calculateZOrderForTile(0, 0, 1, 10, 8), 80);
    // The last tile of layer 2 only comes level with the first tile of layer 1.
    EXPECT_EQ(HexGeometry::calculateZOrderForTile(9, 7, 2, 10, 8), 80);
    EXPECT_GT(HexGeometry::calculateZOrderForTile(3, 2, 5, 10, 8), HexGeometry::calculateZOrderForTile(3, 3, 5, 10, 8));

    HexGeometry geometry;
    geometry.calculateTileDimensions(36.0f, 100.0f);
    const kite::KTSize window(480.0f, 320.0f);
    // 20 tiles of 100 points: a map 2000 points wide; 2 tiles: 200 points.
    EXPECT_FLOAT_EQ(geometry.limitZoomScale(3.0f, window, 20), 1.5f);
    // The lower limit keeps the map 380 points wide, the window less 100: 380 / 2000 = 0.19.
    EXPECT_FLOAT_EQ(geometry.limitZoomScale(0.1f, window, 20), 0.19f);
    EXPECT_FLOAT_EQ(geometry.limitZoomScale(1.0f, window, 2), 1.9f);
    // For 2 tiles the lower limit, 1.9, exceeds the upper one, and a request above 1.5 still gets
    // 1.5.
    EXPECT_FLOAT_EQ(geometry.limitZoomScale(3.0f, window, 2), 1.5f);

    const HexGeometry tiles = tileGeometry();
    // At most 50 points left of the map and 50 above it, corrected for the rotation.
    const kite::KTPoint far =
        tiles.alignTargetPositionToMapBorder(kite::KTPoint(500.0f, 400.0f), 1.0f, window, 20, 10);
    // x is corrected with the requested y, 400, giving about 119.5; y is then corrected with that
    // limited x.
    EXPECT_FLOAT_EQ(far.x, 50.0f + 400.0f * 0.1736482f);
    EXPECT_FLOAT_EQ(far.y, 150.0f - far.x * 0.1736482f);
    const kite::KTPoint low =
        tiles.alignTargetPositionToMapBorder(kite::KTPoint(-5000.0f, -5000.0f), 1.0f, window, 20, 10);
    // The map measures 20 * 64 = 1280 by 10 * 54 = 540 points. Again the requested y, -5000,
    // shifts the x limit.
    EXPECT_FLOAT_EQ(low.x, 380.0f - 1280.0f - 5000.0f * 0.1736482f);
    EXPECT_FLOAT_EQ(low.y, 220.0f - 540.0f + 50.0f - low.x * 0.1736482f);
    const kite::KTPoint inside =
        tiles.alignTargetPositionToMapBorder(kite::KTPoint(-100.0f, -50.0f), 1.0f, window, 20, 10);
    EXPECT_FLOAT_EQ(inside.x, -100.0f);
    EXPECT_FLOAT_EQ(inside.y, -50.0f);
}

} // namespace
} // namespace ashvale
