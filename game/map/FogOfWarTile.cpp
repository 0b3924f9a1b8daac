/*
 * Keeps the counted references to one map cell's fog points and finds the other cells that meet at
 * the same point. getSuroundingTiles starts with the cell itself, then walks the table of shared
 * points and asks the layer for the neighbour in each listed direction. These lookups are static:
 * they read the table and the layer, not the vertices held by a tile.
 */
#include "game/map/FogOfWarTile.h"

#include "game/map/FogOfWarLayer.h"
#include "game/map/FogVertex.h"

namespace ashvale {

namespace {

// For each position: up to two (direction, position there) of the neighbours that share it.
struct Shared {
    // Entries from this index on are filler and are not read.
    int count;
    int direction[2];
    FogVertices position[2];
};

// Indexed by FogVertices, so the rows must stay in the enum's order. The lower left corner, for
// example, is the lower right of the neighbour in direction 0 and the top of the one in direction
// 5.
const Shared kShared[FOG_VERTEX_COUNT] = {
    {2, {0, 5}, {FOG_VERTEX_LOWER_RIGHT, FOG_VERTEX_TOP}},
    {1, {0, 0}, {FOG_VERTEX_RIGHT, FOG_VERTEX_RIGHT}},
    {2, {1, 0}, {FOG_VERTEX_BOTTOM, FOG_VERTEX_UPPER_RIGHT}},
    {1, {1, 1}, {FOG_VERTEX_LOWER_RIGHT_EDGE, FOG_VERTEX_LOWER_RIGHT_EDGE}},
    {2, {2, 1}, {FOG_VERTEX_LOWER_LEFT, FOG_VERTEX_LOWER_RIGHT}},
    {1, {2, 2}, {FOG_VERTEX_LOWER_LEFT_EDGE, FOG_VERTEX_LOWER_LEFT_EDGE}},
    {2, {3, 2}, {FOG_VERTEX_UPPER_LEFT, FOG_VERTEX_BOTTOM}},
    {1, {3, 3}, {FOG_VERTEX_LEFT, FOG_VERTEX_LEFT}},
    {2, {4, 3}, {FOG_VERTEX_TOP, FOG_VERTEX_LOWER_LEFT}},
    {1, {4, 4}, {FOG_VERTEX_UPPER_LEFT_EDGE, FOG_VERTEX_UPPER_LEFT_EDGE}},
    {2, {5, 4}, {FOG_VERTEX_UPPER_RIGHT, FOG_VERTEX_UPPER_LEFT}},
    {1, {5, 5}, {FOG_VERTEX_UPPER_RIGHT_EDGE, FOG_VERTEX_UPPER_RIGHT_EDGE}},
    {0, {0, 0}, {FOG_VERTEX_CENTRE, FOG_VERTEX_CENTRE}},
};

} // namespace

FogOfWarTile::FogOfWarTile() : vertices{}, coordinates(0.0f, 0.0f) {}

FogOfWarTile::~FogOfWarTile()
{
    for (FogVertex*& vertex : vertices) {
        if (vertex != nullptr) {
            vertex->release();
            vertex = nullptr;
        }
    }
}

void FogOfWarTile::setFogVertex(FogVertices position, FogVertex* vertex)
{
    if (vertex != nullptr) {
        vertex->retain();
    }
    // The new vertex is retained before this release, so setting the one already held cannot free
    // it. A null vertex just empties the slot.
    if (vertices[position] != nullptr) {
        vertices[position]->release();
    }
    vertices[position] = vertex;
}

FogOfWarTile* FogOfWarTile::getNeighbour(int column, int row, int direction, FogOfWarLayer* layer)
{
    // Gives 0 or 1 for negative rows too: -1 becomes 1. Odd rows lie half a tile to the right, so
    // direction 1 leads to column - 1 from an even row but keeps the column from an odd one.
    const int p = ((row % 2) + 2) % 2;
    static const int dx[2][6] = {{-1, -1, 0, 1, 0, -1}, {-1, 0, 1, 1, 1, 0}};
    static const int dy[6] = {0, 1, 1, 0, -1, -1};
    const int d = ((direction % 6) + 6) % 6;
    return layer->getFogTile(column + dx[p][d] + FogOfWarLayer::FOG_LAYER_TILE_BORDER_OFFSET_WIDTH,
                             row + dy[d] + FogOfWarLayer::FOG_LAYER_TILE_BORDER_OFFSET_HEIGHT);
}

void FogOfWarTile::addPairForTileDirectionToMap(std::vector<Pair>& pairs, int column, int row, int direction,
                                                FogVertices position, FogOfWarLayer* layer)
{
    // A cell the layer does not have adds no pair, so lists at the rim are shorter.
    if (FogOfWarTile* neighbour = getNeighbour(column, row, direction, layer)) {
        pairs.emplace_back(neighbour, position);
    }
}

std::vector<FogOfWarTile::Pair> FogOfWarTile::getSuroundingTiles(int column, int row, FogVertices position,
                                                                  FogOfWarLayer* layer)
{
    std::vector<Pair> pairs;
    if (FogOfWarTile* own = layer->getFogTile(column, row)) {
        pairs.emplace_back(own, position);
    }
    const Shared& shared = kShared[position];
    for (int i = 0; i < shared.count; ++i) {
        addPairForTileDirectionToMap(pairs, column, row, shared.direction[i], shared.position[i], layer);
    }
    return pairs;
}

} // namespace ashvale
