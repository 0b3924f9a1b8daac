/*
 * Walks a unit to a tile on behalf of a script. The path is found first, then the unit is held,
 * the listener is set up and the walk is ordered; the task ends when the movement message for this
 * very unit arrives.
 */
#include "game/script/ScriptMoveUnit.h"
#include "game/units/UnitOrders.h"

#include "game/core/Context.h"
#include "game/core/Message.h"
#include "game/core/TaskData.h"
#include "game/core/TaskIdentifier.h"
#include "game/core/UnitMessage.h"
#include "game/map/Path.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

const int kLargestFallbackRange = 5;

} // namespace

ScriptMoveUnit::ScriptMoveUnit(kite::KTObject* owner, SingleIdCallback callback, const std::string& name, int handle)
    : ScriptUnitTask(owner, callback, name, handle)
{
}

ScriptMoveUnit* ScriptMoveUnit::createWithUnitTarget(int unitId, int x, int y, kite::KTObject* owner,
                                                     SingleIdCallback callback, const std::string& name, int handle)
{
    auto* task = new ScriptMoveUnit(owner, callback, name, handle);
    return created(task, task->initWithUnitTarget(unitId, x, y));
}

// The exact target is tried first, then growing ranges with the first flag off. If the nearest
// reachable tile is 2 away, the search stops at range 2 and does not try 3 to 5.
Path* ScriptMoveUnit::findPath(Unit* unit, int x, int y)
{
    Path* path = Path::createPathToTargetTile(unit, x, y, true, true, false, 1);
    for (int range = 1; range <= kLargestFallbackRange && (path == nullptr || !path->getHasPath()); ++range) {
        path = Path::createPathToTargetTile(unit, x, y, false, true, false, range);
    }
    return path != nullptr && path->getHasPath() ? path : nullptr;
}

bool ScriptMoveUnit::initWithUnitTarget(int unitId, int x, int y)
{
    Unit* unit = Unit::getUnitByID(unitId);
    if (unit == nullptr) {
        return false;
    }
    Path* path = findPath(unit, x, y);
    if (path == nullptr) {
        return false;
    }
    // Nothing on the unit is changed before a path is known. Listener and flag come before the
    // order, so that even a walk that ends at once is noticed.
    holdUnits(unit, nullptr);
    listenFor(kGameEventMovementFinished);
    unit->setIsScriptMovement(true);
    return UnitOrders::give(UnitOrders::walk(unitId, *path), OrderGiving::script(path));
}

// Other units may finish moving meanwhile, so the message must also name the acting unit.
bool ScriptMoveUnit::isEndMessage(const Message& message) const
{
    const auto* moved = dynamic_cast<const UnitMessage*>(&message);
    return message.getEventID() == kGameEventMovementFinished && moved != nullptr && moved->getUnit() == actingUnit;
}

// The refill gives back what the walk used up, so the unit can still take its turn.
void ScriptMoveUnit::cleanUp()
{
    actingUnit->setIsScriptMovement(false);
    actingUnit->refillForNewTurn();
}

} // namespace ashvale
