#ifndef ASHVALE_MAP_HEXGEOMETRY_H
#define ASHVALE_MAP_HEXGEOMETRY_H

#include "engine/base/KTGeometry.h"

namespace ashvale {

// Tile sizes of a map and the conversions between tiles, pixels of the map node's space and
// drawing order; also the camera limits. Tile (x, y) is centred at (x * tile width, plus half a
// tile on odd rows, y * row height), rows growing upwards; each hexagon has its points at the
// top and bottom and straight sides from half a radius below to half a radius above its centre.
class HexGeometry {
public:
    HexGeometry();

    // Sizes from the tile radius and the width of a tile frame.
    void calculateTileDimensions(float radius, float frameWidth);

    float getTileRadius() const { return tileRadius; }
    float getTileHeight() const { return tileHeight; }
    float getRowHeight() const { return rowHeight; }
    float getTileWidth() const { return tileWidth; }
    float getHalfTileWidth() const { return halfTileWidth; }
    float getExtraTileHeight() const { return extraTileHeight; }
    float getThreeExtraHeights() const { return threeExtraHeights; }
    float getRowPairHeight() const { return rowPairHeight; }

    kite::KTPoint getPixelCoordinates(float x, float y) const;
    // The tile under a point, as whole-number floats; may lie outside the map.
    kite::KTPoint getTileCoordinates(float px, float py) const;

    static float getTriangleArea(const kite::KTPoint& e, const kite::KTPoint& f, const kite::KTPoint& g);
    // True when p lies on or to the left of the directed line from a to b (d on the same side).
    static bool isPointInTriangle(const kite::KTPoint& p, const kite::KTPoint& a, const kite::KTPoint& b,
                                  const kite::KTPoint& d);

    // Lower rows in front of higher ones, each layer above the one below.
    static int calculateZOrderForTile(int x, int y, int layer, int mapWidth, int mapHeight);

    // The map position moved back so that the rotated, scaled map keeps the screen covered.
    kite::KTPoint alignTargetPositionToMapBorder(kite::KTPoint position, float scale, const kite::KTSize& window,
                                                 int mapWidth, int mapHeight) const;
    // The scale a zoom request ends at: never narrower than the window less 100 points, at most 1.5.
    float limitZoomScale(float scale, const kite::KTSize& window, int mapWidth) const;

private:
    float tileRadius;
    float tileHeight;
    float rowHeight;
    float tileWidth;
    float halfTileWidth;
    float extraTileHeight;
    float threeExtraHeights;
    float rowPairHeight;
};

} // namespace ashvale

#endif
