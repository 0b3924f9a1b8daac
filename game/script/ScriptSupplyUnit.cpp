/*
 * Turns a script's supply command into a unit order and recognises the message that ends it.
 * Creation looks up both units, holds them, registers for the end event and then gives the order.
 * From there ScriptUnitTask receives the messages and asks isEndMessage about them.
 */
#include "game/script/ScriptSupplyUnit.h"
#include "game/units/UnitOrders.h"

#include "game/core/GameEvent.h"
#include "game/core/Message.h"
#include "game/core/TaskIdentifier.h"
#include "game/units/Unit.h"

namespace ashvale {

ScriptSupplyUnit::ScriptSupplyUnit(kite::KTObject* owner, PairIdCallback callback, const std::string& name,
                                   int handle)
    : ScriptUnitTask(owner, callback, name, handle)
{
}

ScriptSupplyUnit* ScriptSupplyUnit::createWithUnitIds(int supplierId, int targetId, kite::KTObject* owner,
                                                      PairIdCallback callback, const std::string& name, int handle)
{
    auto* task = new ScriptSupplyUnit(owner, callback, name, handle);
    return created(task, task->initWithUnitIds(supplierId, targetId));
}

bool ScriptSupplyUnit::initWithUnitIds(int supplierId, int targetId)
{
    Unit* supplier = Unit::getUnitByID(supplierId);
    Unit* supplied = Unit::getUnitByID(targetId);
    if (supplier == nullptr || supplier->getSupplyComp() == nullptr || supplied == nullptr) {
        return false;
    }
    // Holding and listening come before the order, so an end event sent while the order is being
    // given is not missed.
    holdUnits(supplier, supplied);
    listenFor(kGameEventSupplyEnded);
    return UnitOrders::give(UnitOrders::of(Order::kSupply, supplierId, targetId), OrderGiving::script());
}

bool ScriptSupplyUnit::isEndMessage(const Message& message) const
{
    // The supplier must be the active unit and the target the passive one; another pair's event is
    // ignored.
    return message.getEventID() == kGameEventSupplyEnded && namesUnits(message);
}

} // namespace ashvale
