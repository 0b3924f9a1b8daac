/*
 * Converts between tiles and points of the map's space, orders tiles for drawing and limits the
 * camera's position and zoom. calculateTileDimensions must run first, since the conversions and
 * limits read the sizes it stores. The drawing order and the triangle helpers are static and need
 * no sizes.
 */
#include "game/map/HexGeometry.h"

#include <algorithm>
#include <cmath>

namespace ashvale {

namespace {

// sin(10 degrees): the map node is turned by 10 degrees.
const float kRotationSine = 0.1736482f;

} // namespace

HexGeometry::HexGeometry()
    : tileRadius(0.0f), tileHeight(0.0f), rowHeight(0.0f), tileWidth(0.0f), halfTileWidth(0.0f),
      extraTileHeight(0.0f), threeExtraHeights(0.0f), rowPairHeight(0.0f)
{
}

void HexGeometry::calculateTileDimensions(float radius, float frameWidth)
{
    tileRadius = radius;
    tileHeight = 2.0f * radius;
    // Rows overlap by a quarter of the tile height. Radius 40 gives a height of 80, a row step of
    // 60, an overlap of 20 and a pair of rows 120 high.
    rowHeight = 1.5f * radius;
    // Half the frame width exactly: going through the hexagon's side length in single precision
    // can land a hair below a whole number and shrink the tiles by a point, opening seams.
    halfTileWidth = std::floor(frameWidth / 2.0f);
    tileWidth = 2.0f * halfTileWidth;
    extraTileHeight = tileHeight - rowHeight;
    threeExtraHeights = 3.0f * extraTileHeight;
    rowPairHeight = radius + tileHeight;
}

kite::KTPoint HexGeometry::getPixelCoordinates(float x, float y) const
{
    // Compared with 0 rather than 1, because row -1 leaves a remainder of -1 and is odd too.
    const bool odd = static_cast<int>(y) % 2 != 0;
    return kite::KTPoint(x * tileWidth + (odd ? tileWidth / 2.0f : 0.0f), y * rowHeight);
}

kite::KTPoint HexGeometry::getTileCoordinates(float px, float py) const
{
    const float r = tileRadius;
    const float w = tileWidth;
    const float halfW = halfTileWidth;
    const float pair = rowPairHeight;
    // Until the sizes are set both are 0; this keeps out a division by them, or by a period cut
    // down to 0.
    if (w <= 0.0f || pair < 1.0f) {
        return kite::KTPoint(0.0f, 0.0f);
    }
    // Floors rather than truncation, so that points left of or below the map pick tiles
    // outside it instead of the edge tiles; for points on the map both agree.
    const float s = py + r;
    // s counts from the lowest point of row 0, so k numbers the pairs of rows, and row 2k fills
    // the first two radii of its pair.
    const int k = static_cast<int>(std::floor(s / pair));
    const int whole = static_cast<int>(std::floor(s));
    const int period = static_cast<int>(pair);
    const int q = ((whole % period) + period) % period;
    // Above that lies just the straight-sided part of the odd row. With radius 40 and width 68,
    // the point (34, 60) has s = 100, more than 80, and gives tile (0, 1).
    if (static_cast<float>(q) > tileHeight) {
        return kite::KTPoint(std::floor(px / w), static_cast<float>(2 * k + 1));
    }
    const int c = static_cast<int>(std::floor((px + halfW) / w));
    // Measured from the lower left of the box around tile (c, 2k).
    const kite::KTPoint p(px - (static_cast<float>(c) * w - halfW), py + r - static_cast<float>(k) * pair);
    if (r <= p.y && p.y <= 1.5f * r) {
        return kite::KTPoint(static_cast<float>(c), static_cast<float>(2 * k));
    }
    kite::KTPoint a;
    kite::KTPoint b;
    kite::KTPoint d;
    int outsideColumn;
    int outsideRow;
    // In each quarter, a to b runs along the slanted edge with the hexagon on its left, and the
    // outside tile is the one beyond that edge. With the sizes above, (-30, -35) gives p = (4, 5),
    // below the edge from (0, 20) to (34, 0), so the answer is tile (-1, -1).
    if (p.x < halfW && p.y >= r) {
        a = kite::KTPoint(halfW, 2.0f * r);
        b = kite::KTPoint(0.0f, 1.5f * r);
        d = kite::KTPoint(halfW, 1.5f * r);
        outsideColumn = c - 1;
        outsideRow = 2 * k + 1;
    } else if (p.x < halfW) {
        a = kite::KTPoint(0.0f, 0.5f * r);
        b = kite::KTPoint(halfW, 0.0f);
        d = kite::KTPoint(halfW, 0.5f * r);
        outsideColumn = c - 1;
        outsideRow = 2 * k - 1;
    } else if (p.y >= r) {
        a = kite::KTPoint(w, 1.5f * r);
        b = kite::KTPoint(halfW, 2.0f * r);
        d = kite::KTPoint(halfW, 1.5f * r);
        outsideColumn = c;
        outsideRow = 2 * k + 1;
    } else {
        a = kite::KTPoint(halfW, 0.0f);
        b = kite::KTPoint(w, 0.5f * r);
        d = kite::KTPoint(halfW, 0.5f * r);
        outsideColumn = c;
        outsideRow = 2 * k - 1;
    }
    if (isPointInTriangle(p, a, b, d)) {
        return kite::KTPoint(static_cast<float>(c), static_cast<float>(2 * k));
    }
    return kite::KTPoint(static_cast<float>(outsideColumn), static_cast<float>(outsideRow));
}

float HexGeometry::getTriangleArea(const kite::KTPoint& e, const kite::KTPoint& f, const kite::KTPoint& g)
{
    // Signed: positive when e, f and g run counter-clockwise, which the side test relies on.
    return ((e.x - g.x) * (f.y - g.y) - (e.y - g.y) * (f.x - g.x)) / 2.0f;
}

bool HexGeometry::isPointInTriangle(const kite::KTPoint& p, const kite::KTPoint& a, const kite::KTPoint& b,
                                    const kite::KTPoint& d)
{
    // With ab taken backwards, the sum is the area of a, b, d less twice that of p, a, b; the test
    // therefore asks whether p, a, b is not negative.
    return getTriangleArea(p, b, a) + getTriangleArea(p, b, d) + getTriangleArea(p, d, a) <= getTriangleArea(a, b, d);
}

int HexGeometry::calculateZOrderForTile(int x, int y, int layer, int mapWidth, int mapHeight)
{
    // On a map of 10 by 8, layer 1 runs from 80 at (0, 0) down to 1 at (9, 7), and each further
    // layer adds 79.
    return (mapWidth * mapHeight - 1) * (layer - 1) + mapWidth * (mapHeight - y) - x;
}

kite::KTPoint HexGeometry::alignTargetPositionToMapBorder(kite::KTPoint position, float scale,
                                                          const kite::KTSize& window, int mapWidth,
                                                          int mapHeight) const
{
    const float ww = window.width;
    const float wh = window.height;
    const float innerWidth = static_cast<float>(static_cast<int>(ww - 100.0f));
    const float innerHeight = static_cast<float>(static_cast<int>(wh - 100.0f));
    const float maxX = (ww - innerWidth) - 50.0f + position.y * kRotationSine;
    const float minX = (innerWidth - static_cast<float>(static_cast<int>(tileWidth * mapWidth * scale))) +
                       position.y * kRotationSine;
    // The lower limit is applied last, so it wins where both cannot be met. The limits of y below
    // use this corrected x, because the turn ties the two axes together.
    position.x = std::max(std::min(position.x, maxX), minX);
    const float maxY = (wh - innerHeight) + 50.0f - position.x * kRotationSine;
    const float minY = (innerHeight - static_cast<float>(static_cast<int>(rowHeight * mapHeight * scale))) + 50.0f -
                       position.x * kRotationSine;
    position.y = std::max(std::min(position.y, maxY), minY);
    return position;
}

float HexGeometry::limitZoomScale(float scale, const kite::KTSize& window, int mapWidth) const
{
    const float mapPoints = tileWidth * static_cast<float>(mapWidth);
    // In a window 1000 wide, a map of 1360 points asked for scale 0.5 would span 680, less than
    // 900, and gets 900 / 1360, about 0.66. A request of 2 ends at 1.5.
    if ((window.width - 100.0f) / (mapPoints * scale) > 1.0f) {
        return (window.width - 100.0f) / mapPoints;
    }
    return std::min(scale, 1.5f);
}

} // namespace ashvale
