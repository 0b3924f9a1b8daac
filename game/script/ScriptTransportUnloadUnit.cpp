/*
 * Has a transporter set a carried unit down at x, y for a script, and restores that unit's turn
 * when the task ends. Creation checks and holds both units and registers for the end event before
 * it gives the order. ScriptUnitTask calls cleanUp from its end step, ahead of the owner's
 * callback, so the script continues with the unit already restored.
 */
#include "game/script/ScriptTransportUnloadUnit.h"
#include "game/units/UnitOrders.h"

#include "game/core/GameEvent.h"
#include "game/core/Message.h"
#include "game/core/TaskData.h"
#include "game/core/TaskIdentifier.h"
#include "game/units/AbstractAttack.h"
#include "game/units/Unit.h"

namespace ashvale {

ScriptTransportUnloadUnit::ScriptTransportUnloadUnit(kite::KTObject* owner, PairIdCallback callback,
                                                     const std::string& name, int handle)
    : ScriptUnitTask(owner, callback, name, handle)
{
}

ScriptTransportUnloadUnit* ScriptTransportUnloadUnit::createWithUnitIds(int transporterId, int unitId, int x, int y,
    kite::KTObject* owner, PairIdCallback callback, const std::string& name, int handle)
{
    auto* task = new ScriptTransportUnloadUnit(owner, callback, name, handle);
    return created(task, task->initWithUnitIds(transporterId, unitId, x, y));
}

bool ScriptTransportUnloadUnit::initWithUnitIds(int transporterId, int unitId, int x, int y)
{
    Unit* transporter = Unit::getUnitByID(transporterId);
    Unit* cargo = Unit::getUnitByID(unitId);
    if (transporter == nullptr || transporter->getTransportComp() == nullptr || cargo == nullptr ||
        cargo->getTransportingUnit() == nullptr) {
        return false;
    }
    holdUnits(transporter, cargo);
    listenFor(kGameEventUnloadingFinished);
    return UnitOrders::give(UnitOrders::of(Order::kUnload, transporterId, unitId, x, y), OrderGiving::script());
}

bool ScriptTransportUnloadUnit::isEndMessage(const Message& message) const
{
    return message.getEventID() == kGameEventUnloadingFinished && namesUnits(message);
}

void ScriptTransportUnloadUnit::cleanUp()
{
    // Runs on each path to the end, including an instant finish or a destroyed unit; secondUnit is
    // the cargo, non-null since initialisation and still held.
    secondUnit->setCurrentNumTransports(0);
    secondUnit->fillActionPoints();
    // A missing combat component, or one of another kind, gives null here and is skipped.
    if (auto* attack = dynamic_cast<AbstractAttack*>(secondUnit->getCombatComp())) {
        attack->fillNumAttacks();
    }
    // Scheduled last, with the refilled values already in place.
    secondUnit->scheduleTask(TaskData(kTaskRefresh));
}

} // namespace ashvale
