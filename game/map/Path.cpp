/*
 * Holds a unit's route as a list of map tiles, found by PathFinder or put together by hand, and
 * draws it on the map. Tiles used up at the front stay in the list and are skipped through
 * frontIndex, so the accessors count from there. The path retains the map it was made on, because
 * it stores bare tile pointers. Markers and aircraft warnings live on the tiles, not in the path,
 * which is why marking has to be undone with the same tiles and the same marker kinds.
 */
#include "game/map/Path.h"

#include "game/core/GameObject.h"
#include "game/map/IAirplaneComponent.h"
#include "game/model/IMatchPlayer.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/model/IMapUnit.h"
#include "game/model/PathFinder.h"

namespace ashvale {

namespace {

// The cost to beat near a target before a path is found; one costing 10000 or more counts as out
// of reach.
const int kNoPathCost = 10000;

} // namespace

Path::Path()
    : unit(nullptr), cost(0), hasPath(false), marked(false), endsNextToTarget(false), frontIndex(0), map(nullptr)
{
}

Path::~Path()
{
    // The tiles belong to the map, so the markers have to go before the map is released.
    unmarkPath();
    if (map != nullptr) {
        map->release();
    }
}

Path* Path::createPathToTargetTile(IMapUnit* unit, int x, int y, bool singleTarget, bool useOwnerView,
                                   bool ignoreUnits, int range)
{
    auto* path = new Path();
    path->initPathToTargetTile(unit, unit->getMapColumn(), unit->getMapRow(), x, y, singleTarget,
                               useOwnerView, ignoreUnits, nullptr, range);
    path->autorelease();
    return path;
}

Path* Path::createPathToTargetUnit(IMapUnit* unit, IMapUnit* target)
{
    // Searches the tiles within range 1 of the target instead of the target's own, so the unit
    // ends up beside it.
    auto* path = new Path();
    path->initPathToTargetTile(unit, unit->getMapColumn(), unit->getMapRow(), target->getMapColumn(),
                               target->getMapRow(), false, true, false, nullptr, 1);
    path->autorelease();
    return path;
}

Path* Path::createPathWithStartTileToTargetTile(IMapUnit* unit, int startX, int startY, int x, int y,
                                                bool singleTarget, IAiKnownUnits* aiData, bool useOwnerView)
{
    auto* path = new Path();
    path->initPathToTargetTile(unit, startX, startY, x, y, singleTarget, useOwnerView, false, aiData, 1);
    path->autorelease();
    return path;
}

Path* Path::createEmptyPath(IMapUnit* unit)
{
    auto* path = new Path();
    path->initEmptyPath(unit);
    path->autorelease();
    return path;
}

bool Path::initEmptyPath(IMapUnit* owner)
{
    // Tiles added later come from the map, so an empty path holds it too.
    attachToCurrentMap();
    unit = owner;
    return true;
}

void Path::attachToCurrentMap()
{
    // The map is taken once and retained once, to match the single release in the destructor.
    if (map == nullptr && HexMap::currentMap != nullptr) {
        map = HexMap::currentMap;
        map->retain();
    }
}

bool Path::takeTiles(const int* pairs, int count)
{
    tiles.clear();
    // count is the number of integers, not of tiles: 3,4,5,4 has a count of 4 and gives the tiles
    // 3,4 and 5,4.
    for (int i = 0; i + 1 < count; i += 2) {
        HexTile* tile = map != nullptr ? map->getTile(pairs[i], pairs[i + 1]) : nullptr;
        if (tile == nullptr) {
            // A path through a missing tile is dropped whole, never kept in part.
            tiles.clear();
            cost = 0;
            hasPath = false;
            return false;
        }
        tiles.push_back(tile);
    }
    hasPath = true;
    return true;
}

bool Path::initPathToTargetTile(IMapUnit* owner, int startX, int startY, int x, int y, bool singleTarget,
                                bool useOwnerView, bool ignoreUnits, IAiKnownUnits* aiData, int range)
{
    attachToCurrentMap();
    unit = owner;
    int* best = nullptr;
    int bestCount = 0;
    int bestCost = 0;
    bool found = false;
    // Runs one search and keeps its result if it is better. The array from PathFinder belongs to
    // this code, so either the old best or the new path is deleted each time. Costs of 7, 5 and 5
    // keep the second path, as an equal one does not replace it.
    auto search = [&](int cx, int cy, IAiKnownUnits* knownUnits) {
        int* path = nullptr;
        int count = 0;
        int result = PathFinder::kPathNotFound;
        int pathCost = 0;
        PathFinder::findPath(owner, startX, startY, cx, cy, true, 0, useOwnerView, ignoreUnits, path, count, result,
                             pathCost, knownUnits);
        // Near a target only a strictly cheaper path replaces the best, which starts out of reach.
        if (result == PathFinder::kPathFound && (singleTarget || pathCost < (found ? bestCost : kNoPathCost))) {
            delete[] best;
            best = path;
            bestCount = count;
            bestCost = pathCost;
            found = true;
        } else {
            delete[] path;
        }
    };
    if (singleTarget) {
        search(x, y, nullptr);
    } else {
        PathFinder::forEachTileInRange(x, y, range, [&](int cx, int cy) { search(cx, cy, aiData); });
    }
    if (found) {
        // Set before takeTiles, which resets the cost to zero when a tile is missing; the other
        // order would leave a cost on an empty path.
        cost = bestCost;
        endsNextToTarget = !singleTarget;
        if (takeTiles(best, bestCount) && singleTarget) {
            // Clears the warnings earlier paths left on these tiles, before the check below sets a
            // new one.
            for (HexTile* tile : tiles) {
                tile->setWarnPlane(false);
            }
        }
    }
    delete[] best;
    if (singleTarget) {
        warnWhereAirfieldGetsOutOfReach();
    }
    // True also when no path was found; hasPath tells the two apart.
    return true;
}

// Marks the point on an aircraft's route beyond which it could no longer get back to an airfield.
// Computer players get no warning, and units without an airplane component are left alone.
void Path::warnWhereAirfieldGetsOutOfReach()
{
    auto* airplane = dynamic_cast<IAirplaneComponent*>(unit->getAirplaneComp());
    IMatchPlayer* player = unit->getPlayer();
    if (airplane == nullptr || (player != nullptr && player->getIsAI())) {
        return;
    }
    const int size = static_cast<int>(tiles.size());
    for (int i = frontIndex; i < size; ++i) {
        const HexTile* airfield = airplane->recalculateNearestFriendlyAirfield();
        if (airfield == nullptr) {
            continue;
        }
        const HexTile* tile = tiles[static_cast<size_t>(i)];
        // Points left after moving onto tile i, at one point per tile, with the remaining turns
        // counted in full. With 3 points now, one turn left of 5 and i = 2, that is 3 + 5 - 2 - 1
        // = 5, so an airfield 5 tiles away already brings the warning.
        const int reach =
            unit->getCurrentActionPoints() + airplane->getTurnsLeft() * unit->getMaxActionPoints() - i - 1;
        if (PathFinder::getDistance(airfield->getMapPositionX(), airfield->getMapPositionY(), tile->getMapPositionX(),
                                    tile->getMapPositionY()) < reach) {
            continue;
        }
        // The warning goes where the aircraft could still stop: the nearest tile without units.
        int warned = i;
        // Stops at the first tile even if units stand there.
        while (warned > 0 && tiles[static_cast<size_t>(warned)]->hasUnits()) {
            --warned;
        }
        tiles[static_cast<size_t>(warned)]->setWarnPlane(true);
        return;
    }
}

// Counts the tiles still ahead: five tiles with two popped give 3.
int Path::getPathSize() const
{
    const int remaining = static_cast<int>(tiles.size()) - frontIndex;
    return remaining > 0 ? remaining : 0;
}

HexTile* const* Path::getPathData() const
{
    // Points into the vector, so it holds only until tiles are added or removed.
    return getPathSize() > 0 ? tiles.data() + frontIndex : nullptr;
}

HexTile* Path::front() const
{
    return getPathSize() > 0 ? tiles[static_cast<size_t>(frontIndex)] : nullptr;
}

HexTile* Path::getTileAt(int index) const
{
    return index >= 0 && index < getPathSize() ? tiles[static_cast<size_t>(frontIndex + index)] : nullptr;
}

HexTile* Path::getTargetTile() const
{
    // The path must have at least one tile; back() on an empty vector is undefined.
    return tiles.back();
}

bool Path::getHasUnitAtTarget() const
{
    return !tiles.empty() && tiles.back()->hasUnits();
}

// Appends without checking that the tile adjoins the last one. A position off the map is ignored
// and leaves the path as it was.
void Path::addTile(int x, int y)
{
    HexTile* tile = map != nullptr ? map->getTile(x, y) : nullptr;
    if (tile == nullptr) {
        return;
    }
    tiles.push_back(tile);
    endsNextToTarget = tile->hasUnits();
    cost += tile->getCost(unit);
    hasPath = true;
}

void Path::popFront()
{
    if (getPathSize() == 0) {
        return;
    }
    // The marker has to go before the index moves on, because unmarkPath starts at frontIndex and
    // would miss this tile. The cost is not reduced.
    if (marked) {
        unmarkTile(tiles[static_cast<size_t>(frontIndex)], frontIndex == static_cast<int>(tiles.size()) - 1);
    }
    ++frontIndex;
}

void Path::popBack()
{
    if (tiles.empty() || tiles.back() == nullptr) {
        return;
    }
    // Takes off what addTile put on for this tile, so the total fits the tiles that remain.
    cost -= tiles.back()->getCost(unit);
    tiles.pop_back();
    endsNextToTarget = false;
    for (HexTile* tile : tiles) {
        endsNextToTarget = endsNextToTarget || tile->hasUnits();
    }
    hasPath = !tiles.empty();
}

// Selecting and deselecting both ask here, and they match only if endsNextToTarget has the same
// value both times. The goal marker is for a last tile the unit will stand on.
int Path::markerKindFor(bool isLast) const
{
    return isLast && !endsNextToTarget ? HexTile::kSelectPathGoal : HexTile::kSelectPathStepMarked;
}

void Path::markPath()
{
    if (!marked) {
        const int last = static_cast<int>(tiles.size()) - 1;
        for (int i = frontIndex; i <= last; ++i) {
            HexTile* tile = tiles[static_cast<size_t>(i)];
            // The cost is shown on the goal tile alone; a path that ends next to a target has no
            // goal marker to carry it.
            if (i == last && !endsNextToTarget) {
                tile->setPathCost(cost);
            }
            tile->select(markerKindFor(i == last));
        }
    }
    marked = true;
}

void Path::unmarkPath()
{
    if (!marked) {
        return;
    }
    const int last = static_cast<int>(tiles.size()) - 1;
    for (int i = frontIndex; i <= last; ++i) {
        tiles[static_cast<size_t>(i)]->deselect(markerKindFor(i == last));
    }
    marked = false;
}

void Path::unmarkTile(HexTile* tile, bool isLast)
{
    if (tile != nullptr) {
        tile->deselect(markerKindFor(isLast));
    }
}

} // namespace ashvale
