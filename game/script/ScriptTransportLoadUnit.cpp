/*
 * Has one unit board another for a script and waits until the loading is finished. The order and
 * the callback keep the units as the script named them, while the end message is accepted with the
 * two in either role. The destruction of a unit and an instant finish are handled in
 * ScriptUnitTask.
 */
#include "game/script/ScriptTransportLoadUnit.h"
#include "game/units/UnitOrders.h"

#include "game/core/GameEvent.h"
#include "game/core/Message.h"
#include "game/core/TaskIdentifier.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/units/Unit.h"

namespace ashvale {

ScriptTransportLoadUnit::ScriptTransportLoadUnit(kite::KTObject* owner, PairIdCallback callback,
                                                 const std::string& name, int handle)
    : ScriptUnitTask(owner, callback, name, handle)
{
}

ScriptTransportLoadUnit* ScriptTransportLoadUnit::createWithUnitIds(int firstId, int secondId, kite::KTObject* owner,
    PairIdCallback callback, const std::string& name, int handle)
{
    auto* task = new ScriptTransportLoadUnit(owner, callback, name, handle);
    return created(task, task->initWithUnitIds(firstId, secondId));
}

bool ScriptTransportLoadUnit::initWithUnitIds(int firstId, int secondId)
{
    Unit* first = Unit::getUnitByID(firstId);
    Unit* second = Unit::getUnitByID(secondId);
    // One transportable unit is enough: if 12 is transportable and 7 is not, both (7, 12) and (12,
    // 7) pass.
    if (first == nullptr || second == nullptr || !(first->getIsTransportable() || second->getIsTransportable())) {
        return false;
    }
    // Held and registered first, so that a load finishing inside give is still noticed.
    holdUnits(first, second);
    listenFor(kGameEventLoadingFinished);
    return UnitOrders::give(UnitOrders::of(Order::kBoard, firstId, secondId), OrderGiving::script());
}

bool ScriptTransportLoadUnit::isEndMessage(const Message& message) const
{
    // The load ends whichever of the two units the event names as the active one.
    const auto* pair = dynamic_cast<const UnitInteractionMessage*>(&message);
    if (message.getEventID() != kGameEventLoadingFinished || pair == nullptr) {
        return false;
    }
    // namesUnits would accept just (first, second), so both orders are compared here; a message
    // about one of the units and a third does not match.
    return (pair->getActiveUnit() == actingUnit && pair->getPassiveUnit() == secondUnit) ||
           (pair->getActiveUnit() == secondUnit && pair->getPassiveUnit() == actingUnit);
}

} // namespace ashvale
