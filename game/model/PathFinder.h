#ifndef ASHVALE_MODEL_PATHFINDER_H
#define ASHVALE_MODEL_PATHFINDER_H

#include <set>
#include <utility>
#include <vector>

#include "game/model/HexRange.h"
#include "game/model/Coordinate.h"

namespace ashvale {

class HexCell;
class IAiKnownUnits;
class IMapUnit;

// Cells ordered by row, then column, so that walking a range is the same on every run.
struct CellOrder {
    bool operator()(const HexCell* a, const HexCell* b) const;
};
using CellSet = std::set<HexCell*, CellOrder>;

// Hex arithmetic in offset coordinates (odd rows shifted right by half a tile).
//
// Tile lists are int arrays: element 0 counts the ints used, itself included, followed by
// column, row pairs. Entries may lie outside the map.
class PathFinder {
public:
    static int getDistance(int x1, int y1, int x2, int y2);
    // A new tile list (delete[]): the centre first when range is above 0, then the centre row
    // from left to right, then for each distance k the rows y + k and y - k column by column.
    static int* getTilesInRange(int x, int y, int range);
    // The tiles at a distance d with minRange < d <= maxRange, in the same layout and order.
    static std::vector<int> getTilesInMinMaxRange(int x, int y, int maxRange, int minRange);
    static std::set<Coordinate> getTilesInRangeEx(int x, int y, int range);

    enum : int { kPathFound = 1, kPathNotFound = 2 };

    // Whether the cell exists on the current grid and the unit may enter it on the way to the
    // target (which may lie outside the grid).
    static bool isTileAccessible(int x, int y, IMapUnit* unit, int targetX, int targetY, bool useOwnerView,
                                 bool ignoreUnits, IAiKnownUnits* aiData);
    // The cheapest path on the current grid: `path` becomes a new array (delete[]) of column,
    // row pairs from the first step to the target, or null; `count` is the number of ints in it.
    // Result kPathFound or kPathNotFound; cost is written also when the path exceeds the limit.
    static void findPath(IMapUnit* unit, int startX, int startY, int targetX, int targetY, bool ignoreLimit,
                         int limit, bool useOwnerView, bool ignoreUnits, int*& path, int& count, int& result,
                         int& cost, IAiKnownUnits* aiData);
    // The cheapest path from the unit to any tile within one step of the target unit.
    static void getPathToTarget(IMapUnit* unit, IMapUnit* target, bool ignoreLimit, int limit, int*& path,
                                int& count, int& result, int& cost, IAiKnownUnits* aiData);
    // The cells the unit can reach with its action points (and fuel), its own cell included.
    static CellSet findTilesForMovementRange(IMapUnit* unit);

    // Calls visit(column, row) for each tile of getTilesInRange, in its order, without a list.
    template <typename Visit>
    static void forEachTileInRange(int x, int y, int range, Visit&& visit);
};

template <typename Visit>
void PathFinder::forEachTileInRange(int x, int y, int range, Visit&& visit)
{
    HexRange::forEachTileInRange(x, y, range, std::forward<Visit>(visit));
}

} // namespace ashvale

#endif
