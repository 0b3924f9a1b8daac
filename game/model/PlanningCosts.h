#ifndef ASHVALE_MODEL_PLANNINGCOSTS_H
#define ASHVALE_MODEL_PLANNINGCOSTS_H

#include <vector>

#include "game/model/Coordinate.h"
#include "game/model/PathSearchSpace.h"

namespace ashvale {

class HexCell;
class HexGrid;
class IAiKnownUnits;
class IMapUnit;

// The costs of the computer's planning paths (its known units, not the owner's view, ending on
// any tile within one step of the target) between one tile and many others, from a single
// search instead of one search per pair. Each cost equals the cheapest of the path searches to
// the tiles around the target, as a path that ends next to a target takes it. That holds while
// every tile of the map that the unit can enter costs at least 1, so that the search's distance
// estimate never misleads it; on a map with a tile of cost 0 `begin...` refuses and the caller
// searches directly.
//
// The search runs only as far as a question needs and goes on from there for the next one, so
// the answers are valid only while neither the map, the units nor the strategic map change.
class PlanningCosts {
public:
    PlanningCosts();

    // Costs from any tile to (targetX, targetY); false when they cannot be served this way. The
    // search heads for (nearX, nearY) first, where the tiles to be asked about lie (off the map:
    // nowhere in particular); the costs are the same for any tile either way.
    bool beginToTarget(IMapUnit* unit, int targetX, int targetY, IAiKnownUnits* aiData, int nearX = -1,
                       int nearY = -1);
    // Costs from (startX, startY) to any target; false when they cannot be served this way.
    bool beginFromStart(IMapUnit* unit, int startX, int startY, IAiKnownUnits* aiData);
    void end();

    // Whether the running search is the one for this unit and target, or for this unit and start.
    bool isToTarget(IMapUnit* unit, int targetX, int targetY, IAiKnownUnits* aiData) const;
    bool isFromStart(IMapUnit* unit, int startX, int startY, IAiKnownUnits* aiData) const;
    // The cost from (x, y) to the target of beginToTarget; false when no path leads there.
    bool costFrom(int x, int y, int& cost);
    // The cost from the start of beginFromStart to (targetX, targetY); false without a path.
    // With `below`, false also when the path costs that much or more: the search stops there.
    bool costTo(int targetX, int targetY, int& cost, int below = kNoPathCost);

    // A path that costs this much or more counts as none, as for paths that end next to a target.
    static constexpr int kNoPathCost = 10000;

private:
    enum class Mode { kNone, kToTarget, kFromStart };

    bool prepare(IMapUnit* movingUnit, IAiKnownUnits* knownUnits);
    bool isAccessible(int x, int y);
    bool isAccessibleAsTarget(int x, int y) const;
    // The least the way from (x, y) to the tiles asked about can cost: never more than a step
    // to a neighbour costs plus the neighbour's estimate, so a tile is settled at its cheapest.
    int estimate(int x, int y) const;
    // Runs the search until (x, y) is settled, nothing is left or every tile left would cost
    // `below` or more (by its key); answers whether it is settled.
    bool settle(int x, int y, int below = kNoPathCost);

    Mode mode;
    IMapUnit* unit;
    IAiKnownUnits* aiData;
    HexGrid* grid;
    Coordinate origin;
    // Where the search heads (x -1: nowhere) and the cheapest step the unit can take.
    Coordinate near;
    int cheapestStep;
    PathSearchSpace space;
};

} // namespace ashvale

#endif
