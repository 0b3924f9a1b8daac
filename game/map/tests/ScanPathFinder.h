/*
 * Searches a hex grid for paths, planning costs and movement ranges, finding the next node by a
 * plain scan. scanFindPath runs A* from start to target, and scanPlanningCost calls it for the
 * tiles around a target; scanMovementRange runs the same loop without an estimate, so it spreads
 * by cost alone. Both loops alternate two steps: open or improve the neighbours of the current
 * tile, then close the cheapest opened tile and make it current. Nodes live in a local array, so
 * the searches share nothing but the grid and unit passed in.
 */
#ifndef ASHVALE_MAP_TESTS_SCANPATHFINDER_H
#define ASHVALE_MAP_TESTS_SCANPATHFINDER_H

#include <algorithm>
#include <set>
#include <vector>

#include "game/model/HexCell.h"
#include "game/model/HexGrid.h"
#include "game/model/PathFinder.h"
#include "game/map/tests/MapTestSupport.h"

namespace ashvale {
namespace test {

// The plain form of the searches: one array of five ints per tile, and the next node found by
// scanning the rectangle of opened nodes column by column, row by row.
struct Found {
    std::vector<int> path;
    // scanFindPath sets 1 for a path and 2 for none, so -7 marks a search that has not answered.
    // The cost stays at -7 when the opened tiles run out before the target is reached.
    int result = -7;
    int cost = -7;
    bool operator==(const Found& other) const
    {
        return path == other.path && result == other.result && cost == other.cost;
    }
};

// A missing cell counts as inaccessible. The search asks this before it indexes its node array, so
// coordinates without a cell never reach the array.
inline bool accessible(HexGrid& grid, IMapUnit* unit, int x, int y, int tx, int ty, bool ownerView, bool ignoreUnits,
                       IAiKnownUnits* aiData)
{
    HexCell* cell = grid.getCell(x, y);
    return cell != nullptr && cell->isAccessibleByUnit(unit, ownerView, ignoreUnits, grid.getCell(tx, ty), aiData);
}

inline Found scanFindPath(HexGrid& grid, IMapUnit* unit, int sx, int sy, int tx, int ty, bool ignoreLimit, int limit,
                          bool ownerView, bool ignoreUnits, IAiKnownUnits* aiData = nullptr)
{
    Found found;
    if (sx == tx && sy == ty) {
        found.result = 1;
        found.cost = 0;
        return found;
    }
    if (!accessible(grid, unit, tx, ty, tx, ty, ownerView, ignoreUnits, aiData)) {
        found.result = 2;
        found.cost = 0;
        return found;
    }
    const int w = grid.getWidth();
    const int h = grid.getHeight();
    // Fields of a tile: 0 state (0 untouched, 1 closed, 2 open), 1 cost from the start, 2 distance
    // to the target, 3 and 4 the tile it was reached from. On a grid 10 wide, tile (3,2) begins at
    // 5 * (2 * 10 + 3) = 115.
    std::vector<int> nodes(static_cast<size_t>(5 * w * h), 0);
    auto at = [&](int x, int y, int field) -> int& { return nodes[static_cast<size_t>(5 * (y * w + x) + field)]; };
    at(sx, sy, 0) = 1;
    at(sx, sy, 2) = PathFinder::getDistance(sx, sy, tx, ty);
    at(sx, sy, 3) = -1;
    at(sx, sy, 4) = -1;
    // An inverted rectangle is empty: with no neighbour opened the scan runs zero times and the
    // search ends without a path.
    int minX = w, maxX = -1, minY = h, maxY = -1;
    int cx = sx, cy = sy;
    for (;;) {
        int* around = PathFinder::getTilesInRange(cx, cy, 1);
        // around[0] counts the ints that follow it. With 12 there, i runs from 0 to 10 and the
        // last pair is read at 11 and 12.
        for (int i = 0; i + 1 < around[0]; i += 2) {
            const int x = around[i + 1];
            const int y = around[i + 2];
            if (!accessible(grid, unit, x, y, tx, ty, ownerView, ignoreUnits, aiData) || at(x, y, 0) == 1) {
                continue;
            }
            const int g = at(cx, cy, 1) + grid.getTileCost(x, y, unit);
            // An equal cost keeps the earlier parent, which decides between paths of the same
            // cost.
            if (at(x, y, 0) == 2 && g >= at(x, y, 1)) {
                continue;
            }
            at(x, y, 0) = 2;
            at(x, y, 1) = g;
            at(x, y, 2) = PathFinder::getDistance(x, y, tx, ty);
            at(x, y, 3) = cx;
            at(x, y, 4) = cy;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        delete[] around;
        int bestX = -1, bestY = -1, best = 0;
        for (int x = minX; x <= maxX; ++x) {
            for (int y = minY; y <= maxY; ++y) {
                // The strict comparison lets the first tile in scan order win a tie.
                if (at(x, y, 0) == 2 && (bestX < 0 || at(x, y, 1) + at(x, y, 2) < best)) {
                    bestX = x;
                    bestY = y;
                    best = at(x, y, 1) + at(x, y, 2);
                }
            }
        }
        if (bestX < 0) {
            found.result = 2;
            return found;
        }
        at(bestX, bestY, 0) = 1;
        if (bestX == tx && bestY == ty) {
            found.cost = at(tx, ty, 1);
            // A path over the limit reports its real cost but leaves the path empty.
            if (!ignoreLimit && found.cost > limit) {
                found.result = 2;
                return found;
            }
            // Follows the parents back to the start, whose parent is -1, so the path ends with the
            // target and leaves the start out.
            for (int x = tx, y = ty; at(x, y, 3) >= 0;) {
                found.path.insert(found.path.begin(), {x, y});
                const int px = at(x, y, 3);
                y = at(x, y, 4);
                x = px;
            }
            found.result = 1;
            return found;
        }
        cx = bestX;
        cy = bestY;
    }
}

// The computer's planning cost the plain way: the cheapest of the scanning searches to each tile
// within one step of the target, a later one only when strictly cheaper; -1 without a path.
inline int scanPlanningCost(HexGrid& grid, IMapUnit* unit, int sx, int sy, int tx, int ty, IAiKnownUnits* aiData)
{
    int best = -1;
    PathFinder::forEachTileInRange(tx, ty, 1, [&](int x, int y) {
        const Found found = scanFindPath(grid, unit, sx, sy, x, y, true, 0, false, false, aiData);
        // A first path must cost less than 10000 to count. Costs of 7, 5 and 5 in turn leave best
        // at 5, set by the second search.
        if (found.result == 1 && found.cost < (best < 0 ? 10000 : best)) {
            best = found.cost;
        }
    });
    return best;
}

inline std::set<Coordinate> scanMovementRange(HexGrid& grid, TestUnit* unit)
{
    const int w = grid.getWidth();
    const int h = grid.getHeight();
    std::vector<AStarEntry> nodes(static_cast<size_t>(w * h), AStarEntry{0, 0, 0, -1, -1});
    auto at = [&](int x, int y) -> AStarEntry& { return nodes[static_cast<size_t>(y * w + x)]; };
    std::set<Coordinate> result = {{unit->getMapPositionX(), unit->getMapPositionY()}};
    int cx = unit->getMapPositionX(), cy = unit->getMapPositionY();
    at(cx, cy).state = 1;
    int minX = w, maxX = -1, minY = h, maxY = -1;
    for (;;) {
        for (const Coordinate& c : PathFinder::getTilesInRangeEx(cx, cy, 1)) {
            HexCell* cell = grid.getCell(c.x, c.y);
            if (cell == nullptr || !cell->isAccessibleByUnit(unit, true, false, nullptr, nullptr) ||
                at(c.x, c.y).state == 1) {
                continue;
            }
            const int g = at(cx, cy).g + cell->getCost(unit);
            if (at(c.x, c.y).state == 2 && g >= at(c.x, c.y).g) {
                continue;
            }
            at(c.x, c.y) = AStarEntry{2, g, 0, cx, cy};
            // A tile that is too dear or holds visible units stays out of the result but is still
            // opened, so the search can pass through it. With 5 action points, a tile first
            // reached at 6 is added if a later route reaches it at 4.
            if (g <= unit->actionPoints && (!unit->usesFuel || g <= unit->fuel) && !cell->hasVisibleUnits()) {
                result.insert(c);
            }
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
        int bestX = -1, bestY = -1;
        for (int x = minX; x <= maxX; ++x) {
            for (int y = minY; y <= maxY; ++y) {
                if (at(x, y).state == 2 && (bestX < 0 || at(x, y).g < at(bestX, bestY).g)) {
                    bestX = x;
                    bestY = y;
                }
            }
        }
        if (bestX < 0) {
            return result;
        }
        at(bestX, bestY).state = 1;
        cx = bestX;
        cy = bestY;
    }
}

} // namespace test
} // namespace ashvale

#endif
