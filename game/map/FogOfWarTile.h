#ifndef ASHVALE_MAP_FOGOFWARTILE_H
#define ASHVALE_MAP_FOGOFWARTILE_H

#include <utility>
#include <vector>

#include "engine/base/KTGeometry.h"

namespace ashvale {

class FogOfWarLayer;
class FogVertex;

// The 13 fog points of a tile, clockwise from the lower left corner, then the centre.
enum FogVertices : int {
    FOG_VERTEX_LOWER_LEFT = 0,
    FOG_VERTEX_LEFT = 1,
    FOG_VERTEX_UPPER_LEFT = 2,
    FOG_VERTEX_UPPER_LEFT_EDGE = 3,
    FOG_VERTEX_TOP = 4,
    FOG_VERTEX_UPPER_RIGHT_EDGE = 5,
    FOG_VERTEX_UPPER_RIGHT = 6,
    FOG_VERTEX_RIGHT = 7,
    FOG_VERTEX_LOWER_RIGHT = 8,
    FOG_VERTEX_LOWER_RIGHT_EDGE = 9,
    FOG_VERTEX_BOTTOM = 10,
    FOG_VERTEX_LOWER_LEFT_EDGE = 11,
    FOG_VERTEX_CENTRE = 12,
    FOG_VERTEX_COUNT = 13,
};

// The fog points of one map cell; it holds each of its vertices by a reference.
class FogOfWarTile {
public:
    using Pair = std::pair<FogOfWarTile*, FogVertices>;

    FogOfWarTile();
    virtual ~FogOfWarTile();
    FogOfWarTile(const FogOfWarTile&) = delete;
    FogOfWarTile& operator=(const FogOfWarTile&) = delete;

    // The same point as seen from this tile and from each neighbour that shares it.
    static std::vector<Pair> getSuroundingTiles(int column, int row, FogVertices position, FogOfWarLayer* layer);
    static void addPairForTileDirectionToMap(std::vector<Pair>& pairs, int column, int row, int direction,
                                             FogVertices position, FogOfWarLayer* layer);
    static FogOfWarTile* getNeighbour(int column, int row, int direction, FogOfWarLayer* layer);

    void setFogVertex(FogVertices position, FogVertex* vertex);
    FogVertex* getFogVertex(FogVertices position) const { return vertices[position]; }
    void setCoordinates(const kite::KTPoint& point) { coordinates = point; }
    const kite::KTPoint& getCoordinates() const { return coordinates; }

private:
    FogVertex* vertices[FOG_VERTEX_COUNT];
    kite::KTPoint coordinates;
};

} // namespace ashvale

#endif
