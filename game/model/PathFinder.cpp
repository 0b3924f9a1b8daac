/*
 * Searches a hex grid for low-cost paths and for the cells a unit can reach, and lists the tiles
 * within a range. Both searches loop over openNeighbours and popLowest: the path search steers by
 * the distance to the target, the reach search passes an estimate of zero and so spreads by cost
 * alone. They share the search space held by the grid and restart it with begin(), so one search
 * has to finish before the next starts on that grid. Raw arrays handed out here belong to the
 * caller, who frees them with delete[].
 */
#include "game/model/PathFinder.h"

#include <cstdlib>

#include "game/model/HexCell.h"
#include "game/model/HexGrid.h"
#include "game/model/OrderRules.h"
#include "game/model/IMapUnit.h"

namespace ashvale {

namespace {

// One expansion step of the search from (x, y): every neighbour that is accessible (asked once per
// search), not closed and not already open at a lower cost is opened with the estimate `estimate`
// gives; `opened` hears each tile so opened and its cost.
template <typename Accessible, typename Estimate, typename Opened>
void openNeighbours(HexGrid* grid, PathSearchSpace& space, IMapUnit* unit, int x, int y, Accessible&& accessible,
                    Estimate&& estimate, Opened&& opened)
{
    const int g = space.at(x, y).g;
    PathFinder::forEachTileInRange(x, y, 1, [&](int nx, int ny) {
        HexCell* cell = grid->getCell(nx, ny);
        if (cell == nullptr) {
            return;
        }
        // 0 means not asked yet, 1 enterable, 2 refused. The answer is kept because a tile is met
        // again from several neighbours.
        uint8_t& access = space.accessibility(nx, ny);
        if (access == 0) {
            access = accessible(cell) ? 1 : 2;
        }
        if (access != 1) {
            return;
        }
        const AStarEntry& entry = space.at(nx, ny);
        // A closed tile, state 1, is final, which also drops the centre tile itself. Its cost is
        // the lowest only while the estimate never falls by more than a step costs.
        if (entry.state == 1) {
            return;
        }
        const int newG = g + cell->getCost(unit);
        // An equal cost keeps the earlier parent: a tile open at 5 ignores another route of 5 and
        // is reopened by one of 4.
        if (entry.state == 2 && newG >= entry.g) {
            return;
        }
        space.open(nx, ny, newG, estimate(nx, ny), x, y);
        opened(cell, newG);
    });
}

}  // namespace

int PathFinder::getDistance(int x1, int y1, int x2, int y2)
{
    return HexRange::getDistance(x1, y1, x2, y2);
}

int* PathFinder::getTilesInRange(int x, int y, int range)
{
    // Range 1 gives 7 tiles, so 15 ints: the length, itself included, then column and row pairs.
    // The buffer has no slack, so this formula must match what forEachTileInRange visits. Tiles
    // off the map are not filtered out.
    const int tiles = range > 0 ? 3 * range * (range + 1) + 1 : 0;
    int* list = new int[2 * tiles + 1];
    list[0] = 2 * tiles + 1;
    int used = 1;
    forEachTileInRange(x, y, range, [&](int c, int r) {
        list[used++] = c;
        list[used++] = r;
    });
    return list;
}

// The minimum is exclusive: maximum 2 with minimum 1 gives just the 12 tiles at distance 2. Note
// that the maximum comes first in the parameters. Element 0 holds the length, itself included,
// except after the early return, where the vector has no elements at all.
std::vector<int> PathFinder::getTilesInMinMaxRange(int x, int y, int maxRange, int minRange)
{
    std::vector<int> list;
    if (maxRange < 0 && minRange < maxRange) {
        return list;
    }
    list.push_back(0);
    auto add = [&list](int c, int r) {
        list.push_back(c);
        list.push_back(r);
    };
    if (maxRange > 0 && minRange < 1) {
        add(x, y);
    }
    for (int c = x - maxRange; c <= x + maxRange; ++c) {
        if (c != x && (c < x - minRange || c > x + minRange)) {
            add(c, y);
        }
    }
    int left = x - maxRange;
    int right = x + maxRange;
    int innerLeft = x - minRange;
    int innerRight = x + minRange;
    // Rows y + k and y - k have the same parity and so share one span, which loses a tile on
    // alternating sides. From (5, 4) with maximum 2, rows 3 and 5 span columns 3 to 6, rows 2 and
    // 6 columns 4 to 6.
    for (int k = 1; k <= maxRange; ++k) {
        if ((y + k) % 2 == 1) {
            --right;
            --innerRight;
        } else {
            ++left;
            ++innerLeft;
        }
        for (int c = left; c <= right; ++c) {
            // Rows beyond the minimum are taken whole; nearer ones only outside the inner span.
            if (k > minRange || c < innerLeft || c > innerRight) {
                add(c, y + k);
                add(c, y - k);
            }
        }
    }
    // The count is what was written, so a minimum above the maximum gives an empty list.
    list[0] = static_cast<int>(list.size());
    return list;
}

std::set<Coordinate> PathFinder::getTilesInRangeEx(int x, int y, int range)
{
    std::set<Coordinate> tiles;
    forEachTileInRange(x, y, range, [&tiles](int c, int r) { tiles.insert(Coordinate{c, r}); });
    return tiles;
}

// Sorts by row, then column, so (5, 2) precedes (0, 3). Ordering by position rather than by
// pointer keeps iteration the same from run to run.
bool CellOrder::operator()(const HexCell* a, const HexCell* b) const
{
    if (a->getMapPositionY() != b->getMapPositionY()) {
        return a->getMapPositionY() < b->getMapPositionY();
    }
    return a->getMapPositionX() < b->getMapPositionX();
}

bool PathFinder::isTileAccessible(int x, int y, IMapUnit* unit, int targetX, int targetY, bool useOwnerView,
                                  bool ignoreUnits, IAiKnownUnits* aiData)
{
    HexGrid* grid = HexGrid::currentGrid;
    const HexCell* cell = grid != nullptr ? grid->getCell(x, y) : nullptr;
    return cell != nullptr &&
           cell->isAccessibleByUnit(unit, useOwnerView, ignoreUnits, grid->getCell(targetX, targetY), aiData);
}

// On success `path` holds column and row pairs from the first step to the target, without the
// start, and `count` is the number of ints, not of tiles.
void PathFinder::findPath(IMapUnit* unit, int startX, int startY, int targetX, int targetY, bool ignoreLimit,
                          int limit, bool useOwnerView, bool ignoreUnits, int*& path, int& count, int& result,
                          int& cost, IAiKnownUnits* aiData)
{
    path = nullptr;
    count = 0;
    // Standing on the target counts as found with a null path, before any grid or access check.
    if (startX == targetX && startY == targetY) {
        cost = 0;
        result = kPathFound;
        return;
    }
    // This may be null: isTileAccessible then returns false, and the || stops before the grid is
    // used.
    HexGrid* grid = HexGrid::currentGrid;
    // A start off the grid has no node to begin from; it finds nothing rather than overrunning.
    if (!isTileAccessible(targetX, targetY, unit, targetX, targetY, useOwnerView, ignoreUnits, aiData) ||
        grid->getCell(startX, startY) == nullptr) {
        cost = 0;
        result = kPathNotFound;
        return;
    }

    const HexCell* target = grid->getCell(targetX, targetY);
    PathSearchSpace& space = grid->getSearchSpace();
    space.begin(grid->getWidth(), grid->getHeight());
    AStarEntry& start = space.at(startX, startY);
    start.state = 1;
    start.g = 0;
    start.h = getDistance(startX, startY, targetX, targetY);
    int x = startX;
    int y = startY;
    for (;;) {
        openNeighbours(
            grid, space, unit, x, y,
            [&](const HexCell* cell) {
                return cell->isAccessibleByUnit(unit, useOwnerView, ignoreUnits, target, aiData);
            },
            [&](int nx, int ny) { return getDistance(nx, ny, targetX, targetY); }, [](HexCell*, int) {});
        if (!space.popLowest(x, y)) {
            result = kPathNotFound;
            return;
        }
        AStarEntry& chosen = space.at(x, y);
        chosen.state = 1;
        // The target is accepted when popped, not when first opened, since a cheaper route to it
        // could still turn up until then.
        if (x == targetX && y == targetY) {
            break;
        }
    }

    cost = space.at(targetX, targetY).g;
    // A cost equal to the limit passes. Beyond it, `cost` still reports what the path would take.
    if (!ignoreLimit && cost > limit) {
        result = kPathNotFound;
        return;
    }
    int steps = 0;
    for (int cx = targetX, cy = targetY; cx >= 0;) {
        const AStarEntry& entry = space.at(cx, cy);
        // The start has no parent, which ends the walk back.
        if (entry.parentX < 0) {
            break;
        }
        ++steps;
        cx = entry.parentX;
        cy = entry.parentY;
    }
    path = new int[2 * steps];
    count = 2 * steps;
    // Parents lead backwards, so the array is filled from its end: with three steps the target
    // lands at indices 4 and 5, the first step at 0 and 1.
    int i = count;
    for (int cx = targetX, cy = targetY; i > 0;) {
        const AStarEntry& entry = space.at(cx, cy);
        path[--i] = cy;
        path[--i] = cx;
        cx = entry.parentX;
        cy = entry.parentY;
    }
    result = kPathFound;
}

void PathFinder::getPathToTarget(IMapUnit* unit, IMapUnit* target, bool ignoreLimit, int limit, int*& path,
                                 int& count, int& result, int& cost, IAiKnownUnits* aiData)
{
    path = nullptr;
    count = 0;
    result = kPathNotFound;
    // Doubles as a ceiling: a path costing 10000 or more is not taken, and this value remains when
    // nothing is found.
    cost = 10000;
    forEachTileInRange(target->getMapColumn(), target->getMapRow(), 1, [&](int x, int y) {
        int* found = nullptr;
        int foundCount = 0;
        int foundResult = kPathNotFound;
        int foundCost = 0;
        findPath(unit, unit->getMapColumn(), unit->getMapRow(), x, y, ignoreLimit, limit, true, false,
                 found, foundCount, foundResult, foundCost, aiData);
        // On a tie the tile tried first wins. The losing array is freed in either branch, so one
        // at most reaches the caller.
        if (foundResult == kPathFound && foundCost < cost) {
            delete[] path;
            path = found;
            count = foundCount;
            cost = foundCost;
            result = kPathFound;
        } else {
            delete[] found;
        }
    });
}

CellSet PathFinder::findTilesForMovementRange(IMapUnit* unit)
{
    CellSet reachable;
    HexGrid* grid = HexGrid::currentGrid;
    const int startX = unit->getMapColumn();
    const int startY = unit->getMapRow();
    HexCell* own = grid != nullptr ? grid->getCell(startX, startY) : nullptr;
    if (own == nullptr) {
        return reachable;
    }
    reachable.insert(own);
    const int actionPoints = unit->getCurrentActionPoints();
    const bool usesFuel = unit->consumesFuel();
    // The 0 for a unit without fuel use is no empty tank; `usesFuel` keeps it out of the
    // comparison.
    const int fuel = usesFuel ? unit->getCurrentFuel() : 0;

    PathSearchSpace& space = grid->getSearchSpace();
    space.begin(grid->getWidth(), grid->getHeight());
    AStarEntry& start = space.at(startX, startY);
    start.state = 1;
    int x = startX;
    int y = startY;
    for (;;) {
        openNeighbours(
            grid, space, unit, x, y,
            [&](const HexCell* cell) { return OrderRules::mayPass(cell, unit, true); },
            [](int, int) { return 0; },
            [&](HexCell* cell, int cost) {
                // A cell with visible units stays open to the search, so cells behind it can be
                // reached, but is no place to stop. With 4 action points and 2 fuel, a cell at
                // cost 3 is left out. A cell first opened too dear can still join when reopened at
                // a lower cost.
                if (cost <= actionPoints && (!usesFuel || cost <= fuel) && !cell->hasVisibleUnits()) {
                    reachable.insert(cell);
                }
            });
        // Costs are never negative (a negative cost makes a tile inaccessible), so once the
        // cheapest open node is beyond the action points no later node can join the result.
        if (!space.popLowest(x, y) || space.at(x, y).g > actionPoints) {
            return reachable;
        }
        space.at(x, y).state = 1;
    }
}

} // namespace ashvale
