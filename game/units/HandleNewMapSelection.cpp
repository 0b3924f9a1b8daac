/*
 * Leads a tap on a tile to a shown path, a walk order or a refusal. onTileTapped compares the tap
 * with targetX and targetY, the tile chosen earlier: a match orders the walk along the path kept
 * in the context under "unit.path", while another tile asks for that path to be cleared and looks
 * for a new one. A target of (-1, -1) means none is chosen. Chosen targets, cleared paths and
 * refused moves are announced through GameEventDispatcher.
 */
#include "game/units/HandleNewMapSelection.h"
#include "game/units/UnitOrders.h"

#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/TapTaskData.h"
#include "game/core/TaskData.h"
#include "game/model/UnitCategory.h"
#include "game/core/UnitMessage.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/model/PathFinder.h"
#include "game/units/Player.h"
#include "game/units/Unit.h"

namespace ashvale {

HandleNewMapSelection::HandleNewMapSelection() : unit(nullptr), targetX(-1), targetY(-1), map(nullptr) {}

HandleNewMapSelection::~HandleNewMapSelection()
{
    removeComponent();
}

bool HandleNewMapSelection::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    unit = dynamic_cast<Unit*>(object);
    if (unit == nullptr) {
        return false;
    }
    for (TaskIdentifier task : {kTaskTileTapped, kTaskMovementStarted, kTaskUnselected, kTaskSelected,
                                kTaskClearSelectionTargets}) {
        unit->addTaskHandler(task, this);
    }
    return true;
}

void HandleNewMapSelection::removeComponent()
{
    if (map != nullptr) {
        map->release();
        map = nullptr;
    }
}

void HandleNewMapSelection::clearTarget()
{
    // Sent before the reset because the message carries the old coordinates, and left out when
    // there is no target to clear.
    if (hasTarget()) {
        GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventPathCleared, targetX, targetY));
    }
    targetX = -1;
    targetY = -1;
}

void HandleNewMapSelection::handleTask(const TaskData& task)
{
    Context* context = unit->getContext();
    if (context == nullptr) {
        return;
    }
    switch (task.getTaskId()) {
    case kTaskSelected:
        // Starts the selection without a target, so its first tap is not mistaken for a confirming
        // one.
        targetX = -1;
        targetY = -1;
        saveLastTile(unit->getMapPositionX(), unit->getMapPositionY());
        break;
    case kTaskUnselected:
        if (map != nullptr) {
            map->resetMarkers(false, true);
        }
        clearTarget();
        break;
    case kTaskClearSelectionTargets: {
        auto* path = dynamic_cast<Path*>(context->get("unit.path"));
        if (path == nullptr) {
            break;
        }
        path->unmarkPath();
        context->set("unit.path", nullptr);
        clearTarget();
        break;
    }
    case kTaskMovementStarted:
        // The marks disappear but the path stays in the context, unlike in the case above.
        if (auto* path = dynamic_cast<Path*>(context->get("unit.path"))) {
            path->unmarkPath();
        }
        clearTarget();
        break;
    case kTaskTileTapped:
        if (const auto* tap = dynamic_cast<const TapTaskData*>(&task)) {
            onTileTapped(*tap);
        }
        break;
    default:
        break;
    }
}

void HandleNewMapSelection::onTileTapped(const TapTaskData& tap)
{
    // When another side is on turn, the tap is passed on as a plain kTaskTap and is not taken.
    if (unit->getContext()->get("active.player") != unit->getPlayer()) {
        unit->scheduleTask(TaskData(kTaskTap));
        return;
    }
    const int x = tap.getArg1();
    const int y = tap.getArg2();
    // Comes before the check for a taken tap, so a tile used by an earlier component is remembered
    // too.
    saveLastTile(x, y);
    if (tap.isTaken()) {
        return;
    }
    if (x == targetX && y == targetY) {
        OrderGiving giving;
        giving.path = dynamic_cast<Path*>(unit->getContext()->get("unit.path"));
        // The null check has to come first, as walk needs a path to dereference. A missing path or
        // a rejected order clears the selection targets, and the next tap can start over.
        if (giving.path == nullptr || !UnitOrders::give(UnitOrders::walk(unit->getID(), *giving.path), giving)) {
            unit->scheduleTask(TaskData(kTaskClearSelectionTargets));
        }
    } else {
        unit->scheduleTask(TaskData(kTaskClearSelectionTargets));
        HexTile* tile = map != nullptr ? map->getTile(x, y) : nullptr;
        Path* besideBuilding = nullptr;
        if (tile != nullptr && tile->getIsWithinCurrentPathArea()) {
            const kite::KTPoint start = map->getTileCoordinates(unit->getPositionX(), unit->getPositionY());
            prepareNewPath(static_cast<int>(start.x), static_cast<int>(start.y), x, y);
            choosePathTarget(x, y);
        } else if ((besideBuilding = pathBesideBuilding(tile)) != nullptr) {
            showPath(besideBuilding);
            // The target is the building's own tile, not the end of the path beside it, so that a
            // second tap on the building matches and orders the move.
            choosePathTarget(x, y);
        } else if (tile != nullptr && unit->getCategory() != UNIT_CATEGORY_BUILDING) {
            refuseMove(tile);
        } else {
            // Reached when there is no tile at the coordinates or when the selected unit is itself
            // a building.
            unit->scheduleTask(TaskData(kTaskTap));
        }
    }
    // A refused move takes the tap as well; just the early returns above leave it to others.
    tap.take();
}

// Finds the reason by searching for a way again, without the limits of the marked path area.
// Action points are checked before fuel: a way of 7 for a unit with 5 points reports the points
// with a need of 7, even if fuel is short too. If no check applies, the move counts as out of
// reach with a need of 0.
void HandleNewMapSelection::refuseMove(HexTile* tile)
{
    const int startX = unit->getMapPositionX();
    const int startY = unit->getMapPositionY();
    const auto cost = [&](bool ignoreUnits) {
        int* path = nullptr;
        int count = 0;
        int result = PathFinder::kPathNotFound;
        int pathCost = 0;
        PathFinder::findPath(unit, startX, startY, tile->getMapPositionX(), tile->getMapPositionY(), true, 0, true,
                             ignoreUnits, path, count, result, pathCost, nullptr);
        // Just the cost is wanted, so the array from the search is freed at once; deleting null is
        // harmless if none was made.
        delete[] path;
        return result == PathFinder::kPathFound ? pathCost : -1;
    };
    MoveRefusal reason = kMoveOutOfReach;
    int need = 0;
    const int way = cost(false);
    if (way > unit->getCurrentActionPoints()) {
        reason = kMoveShortOfActionPoints;
        need = way;
    } else if (way >= 0 && unit->consumesFuel() && way > unit->getCurrentFuel()) {
        reason = kMoveShortOfFuel;
        need = way;
    } else if (tile->hasVisibleUnits() || (way < 0 && cost(true) >= 0)) {
        // Units stand on the tile, or there is no way until the search ignores units, which shows
        // that they are what blocks it. That second search runs just when the first found nothing.
        reason = kMoveBlocked;
    }
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventMoveRefused, reason, need, unit));
}

void HandleNewMapSelection::choosePathTarget(int x, int y)
{
    targetX = x;
    targetY = y;
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventPathTargetChosen, x, y));
}

void HandleNewMapSelection::prepareNewPath(int fromX, int fromY, int toX, int toY)
{
    if (map == nullptr) {
        return;
    }
    map->resetMarkers(false, true);
    // The start coordinates serve this mark alone; the path below is created from the unit itself.
    if (HexTile* start = map->getTile(fromX, fromY)) {
        start->select(HexTile::kSelectPathStart);
    }
    if (Path* path = Path::createPathToTargetTile(unit, toX, toY, true, true, false, 1)) {
        path->markPath();
        unit->getContext()->set("unit.path", path);
    }
}

void HandleNewMapSelection::showPath(Path* path)
{
    // The map needs no null check: the path comes from pathBesideBuilding, which requires a tile,
    // and the caller gets a tile just from an existing map.
    map->resetMarkers(false, true);
    const kite::KTPoint start = map->getTileCoordinates(unit->getPositionX(), unit->getPositionY());
    if (HexTile* tile = map->getTile(static_cast<int>(start.x), static_cast<int>(start.y))) {
        tile->select(HexTile::kSelectPathStart);
    }
    path->markPath();
    unit->getContext()->set("unit.path", path);
}

// A building stands on its own tile, so nobody enters it; a player who taps another side's building
// means to go there, which is the reachable tile beside it.
Path* HandleNewMapSelection::pathBesideBuilding(HexTile* tile)
{
    if (tile == nullptr || unit->getCategory() == UNIT_CATEGORY_BUILDING) {
        return nullptr;
    }
    auto* building = dynamic_cast<Unit*>(tile->getFirstUnit());
    // Own and hidden buildings get no such path, nor does one the unit already stands next to. The
    // caller then refuses the move as for another unreachable tile.
    if (building == nullptr || building->getCategory() != UNIT_CATEGORY_BUILDING ||
        building->getPlayer() == unit->getPlayer() || building->getIsHidden() || building->nextTo(unit)) {
        return nullptr;
    }
    Path* path = Path::createPathToTargetTile(unit, tile->getMapPositionX(), tile->getMapPositionY(), false, true,
                                              false, 1);
    // The caller tries this when the tile is not in the marked path area, so reach has to be
    // tested by cost here. With 5 action points a path of 5 passes and one of 6 does not.
    if (path == nullptr || !path->getHasPath() || path->getPathSize() < 1 ||
        path->getPathCost() > unit->getCurrentActionPoints()) {
        return nullptr;
    }
    return path;
}

void HandleNewMapSelection::saveLastTile(int x, int y)
{
    Player* player = unit != nullptr ? unit->getPlayer() : nullptr;
    if (player == nullptr || player->getContext() == nullptr) {
        return;
    }
    Context* context = player->getContext();
    // Done ahead of the (0, 0) check, so the cursor mark goes even when the remembered tile stays.
    if (auto* last = dynamic_cast<HexTile*>(context->get("game.last.tile"))) {
        last->deselect(HexTile::kSelectControllerCursor);
    }
    if (x == 0 && y == 0) {
        return;
    }
    context->set("game.last.tile", map != nullptr ? map->getTile(x, y) : nullptr);
}

} // namespace ashvale
