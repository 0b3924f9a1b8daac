/*
 * Answers many path cost questions about one fixed tile from a single search that pauses and
 * resumes. A begin method checks the map through prepare and opens the first tiles; costFrom or
 * costTo then calls settle, which expands nodes just until the tile asked about is closed. Towards
 * a target the search runs backwards from the tiles around it, from a start it runs forwards. The
 * search space carries closed and queued nodes from one question to the next, so a new begin is
 * needed once the map or the units change.
 */
#include "game/model/PlanningCosts.h"

#include <algorithm>

#include "game/model/TileCategory.h"
#include "game/model/HexCell.h"
#include "game/model/HexGrid.h"
#include "game/model/IMapUnit.h"
#include "game/model/PathFinder.h"

namespace ashvale {

PlanningCosts::PlanningCosts()
    : mode(Mode::kNone), unit(nullptr), aiData(nullptr), grid(nullptr), origin{0, 0}, near{-1, -1}, cheapestStep(1)
{
}

// Ending the previous search first means that a refused begin leaves mode kNone, and every later
// cost question is then refused too.
bool PlanningCosts::prepare(IMapUnit* movingUnit, IAiKnownUnits* knownUnits)
{
    end();
    grid = HexGrid::currentGrid;
    if (grid == nullptr || movingUnit == nullptr) {
        return false;
    }
    // A free tile lets the distance estimate overrate what is left, and a search led astray by it
    // may settle on a dearer path than this search finds.
    std::vector<bool> free(static_cast<size_t>(std::max(sTileCategoriesSize, 0)), false);
    bool anyFree = false;
    cheapestStep = 0;
    for (int category = 0; category < sTileCategoriesSize; ++category) {
        const int cost = movingUnit->getMovementCost(category);
        free[static_cast<size_t>(category)] = cost == 0;
        anyFree = anyFree || cost == 0;
        // 0 stands for no cost found yet. Category costs 0, 3, 2 give 0, then 3, then 2; free
        // categories never lower it.
        cheapestStep = cost > 0 && (cheapestStep == 0 || cost < cheapestStep) ? cost : cheapestStep;
    }
    cheapestStep = std::max(cheapestStep, 1);
    // A free category matters just when a tile of the map has it, so the scan is skipped if the
    // unit has none.
    for (int y = 0; anyFree && y < grid->getHeight(); ++y) {
        for (int x = 0; x < grid->getWidth(); ++x) {
            const HexCell* cell = grid->getCell(x, y);
            const int category = cell != nullptr ? cell->getTileIndex() : -1;
            if (category >= 0 && category < sTileCategoriesSize && free[static_cast<size_t>(category)]) {
                return false;
            }
        }
    }
    unit = movingUnit;
    aiData = knownUnits;
    near = Coordinate{-1, -1};
    space.begin(grid->getWidth(), grid->getHeight());
    return true;
}

// With a cheapest step of 2 and a distance of 5 the estimate is 10. Without a near tile it is 0
// and the search orders by cost alone.
int PlanningCosts::estimate(int x, int y) const
{
    return near.x >= 0 ? cheapestStep * PathFinder::getDistance(x, y, near.x, near.y) : 0;
}

bool PlanningCosts::beginToTarget(IMapUnit* movingUnit, int targetX, int targetY, IAiKnownUnits* knownUnits,
                                  int nearX, int nearY)
{
    if (!prepare(movingUnit, knownUnits)) {
        return false;
    }
    mode = Mode::kToTarget;
    origin = Coordinate{targetX, targetY};
    // The distance is a measure of the map only between tiles on it.
    if (grid->getCell(nearX, nearY) != nullptr) {
        // Has to be set before the first tile is opened, since estimate reads it for the keys.
        near = Coordinate{nearX, nearY};
    }
    // Searched backwards: every tile around the target that a path may end on starts at 0.
    PathFinder::forEachTileInRange(targetX, targetY, 1, [this](int x, int y) {
        if (isAccessibleAsTarget(x, y)) {
            space.open(x, y, 0, estimate(x, y), -1, -1);
        }
    });
    return true;
}

// near stays at -1 here, so keys are plain costs; costTo relies on that when it passes its limit
// to settle.
bool PlanningCosts::beginFromStart(IMapUnit* movingUnit, int startX, int startY, IAiKnownUnits* knownUnits)
{
    if (!prepare(movingUnit, knownUnits) || grid->getCell(startX, startY) == nullptr) {
        end();
        return false;
    }
    mode = Mode::kFromStart;
    origin = Coordinate{startX, startY};
    space.open(startX, startY, 0, 0, -1, -1);
    return true;
}

void PlanningCosts::end()
{
    mode = Mode::kNone;
    unit = nullptr;
    aiData = nullptr;
}

bool PlanningCosts::isToTarget(IMapUnit* movingUnit, int targetX, int targetY, IAiKnownUnits* knownUnits) const
{
    // The grid is compared as well, so a search begun on another grid is not taken up again.
    return mode == Mode::kToTarget && unit == movingUnit && aiData == knownUnits && grid == HexGrid::currentGrid &&
           origin.x == targetX && origin.y == targetY;
}

bool PlanningCosts::isFromStart(IMapUnit* movingUnit, int startX, int startY, IAiKnownUnits* knownUnits) const
{
    return mode == Mode::kFromStart && unit == movingUnit && aiData == knownUnits && grid == HexGrid::currentGrid &&
           origin.x == startX && origin.y == startY;
}

// Callers pass tiles of the grid only, as the cell is used without a null test. The answer is kept
// for the rest of the search.
bool PlanningCosts::isAccessible(int x, int y)
{
    uint8_t& known = space.accessibility(x, y);
    if (known == 0) {
        const HexCell* cell = grid->getCell(x, y);
        known = cell->isAccessibleByUnit(unit, false, false, nullptr, aiData) ? 1 : 2;
    }
    return known == 1;
}

// Names the cell itself as the target, a different question from isAccessible, so the answer is
// not put into the shared per-tile memory.
bool PlanningCosts::isAccessibleAsTarget(int x, int y) const
{
    const HexCell* cell = grid->getCell(x, y);
    return cell != nullptr && cell->isAccessibleByUnit(unit, false, false, cell, aiData);
}

// A tile closed by an earlier question answers at once. Otherwise the loop goes on from the queue
// as the last question left it.
bool PlanningCosts::settle(int x, int y, int below)
{
    if (grid->getCell(x, y) == nullptr) {
        return false;
    }
    while (space.at(x, y).state != 1) {
        int key = 0;
        // The key is looked at before the pop, so a node beyond the bound stays queued for a later
        // question with a higher one.
        if (!space.peekLowestKey(key) || key >= below) {
            return false;
        }
        int cx = 0;
        int cy = 0;
        space.popLowest(cx, cy);
        AStarEntry& settled = space.at(cx, cy);
        settled.state = 1;
        const int g = settled.g;
        const bool backwards = mode == Mode::kToTarget;
        // Backwards, a tile's cost is paid on the way from each neighbour into it; only tiles a
        // path may pass lead on. Forwards, the start leads on and only enterable tiles are entered.
        if (backwards && !isAccessible(cx, cy)) {
            continue;
        }
        // A tile settled at 4 that costs 3 to enter offers each neighbour 7, the same for all of
        // them.
        const int entering = backwards ? g + grid->getCell(cx, cy)->getCost(unit) : 0;
        // Range 1 includes the tile itself, which is closed by now and so drops out at the state
        // test.
        PathFinder::forEachTileInRange(cx, cy, 1, [&](int nx, int ny) {
            HexCell* cell = grid->getCell(nx, ny);
            if (cell == nullptr || (!backwards && !isAccessible(nx, ny))) {
                return;
            }
            const AStarEntry& entry = space.at(nx, ny);
            if (entry.state == 1) {
                return;
            }
            const int cost = backwards ? entering : g + cell->getCost(unit);
            // Only a strictly lower cost reopens a node; on a tie the earlier parent stays.
            if (entry.state == 2 && cost >= entry.g) {
                return;
            }
            space.open(nx, ny, cost, estimate(nx, ny), cx, cy);
        });
    }
    return true;
}

bool PlanningCosts::costFrom(int x, int y, int& cost)
{
    if (mode != Mode::kToTarget) {
        return false;
    }
    bool aroundTarget = false;
    // A unit already within one step of the target pays nothing, even on a tile that a path could
    // not end on.
    PathFinder::forEachTileInRange(origin.x, origin.y, 1,
                                   [&](int cx, int cy) { aroundTarget = aroundTarget || (cx == x && cy == y); });
    if (aroundTarget) {
        cost = 0;
        return true;
    }
    if (!settle(x, y) || space.at(x, y).g >= kNoPathCost) {
        return false;
    }
    cost = space.at(x, y).g;
    return true;
}

bool PlanningCosts::costTo(int targetX, int targetY, int& cost, int below)
{
    if (mode != Mode::kFromStart) {
        return false;
    }
    // From a start the keys are the costs so far, so a bound on the key bounds the cost.
    const int limit = std::min(below, kNoPathCost);
    bool found = false;
    PathFinder::forEachTileInRange(targetX, targetY, 1, [&](int x, int y) {
        int pathCost = kNoPathCost;
        // The unit already stands on the start, so that tile is not asked whether it may be
        // entered.
        if (x == origin.x && y == origin.y) {
            pathCost = 0;
        } else if (isAccessibleAsTarget(x, y) && settle(x, y, limit)) {
            pathCost = space.at(x, y).g;
        }
        // The first hit must beat the limit, later ones the best so far. With a limit of 12 and
        // costs 9, 7 and 11, cost becomes 9, then 7. Without a hit, cost is left untouched.
        if (pathCost < (found ? cost : limit)) {
            cost = pathCost;
            found = true;
        }
    });
    return found;
}

} // namespace ashvale
