/*
 * Carries out a scripted attack as a task: it looks both units up, holds them, listens for the end
 * of combat and gives the attack order. The end is recognised by event and by units, and the
 * clean-up then refills the attacker as for a new turn.
 */
#include "game/script/ScriptAttackUnit.h"
#include "game/units/UnitOrders.h"

#include "game/core/GameEvent.h"
#include "game/core/Message.h"
#include "game/core/TaskIdentifier.h"
#include "game/units/Unit.h"

namespace ashvale {

ScriptAttackUnit::ScriptAttackUnit(kite::KTObject* owner, PairIdCallback callback, const std::string& name,
                                   int handle)
    : ScriptUnitTask(owner, callback, name, handle)
{
}

ScriptAttackUnit* ScriptAttackUnit::createWithUnitIds(int attackerId, int targetId, kite::KTObject* owner,
                                                      PairIdCallback callback, const std::string& name, int handle)
{
    auto* task = new ScriptAttackUnit(owner, callback, name, handle);
    return created(task, task->initWithUnitIds(attackerId, targetId));
}

bool ScriptAttackUnit::initWithUnitIds(int attackerId, int targetId)
{
    Unit* attacker = Unit::getUnitByID(attackerId);
    Unit* defender = Unit::getUnitByID(targetId);
    if (attacker == nullptr || defender == nullptr) {
        return false;
    }
    holdUnits(attacker, defender);
    // Listening starts before the order is given, so a combat that ends while give is still
    // running is not missed.
    listenFor(kGameEventCombatEnded);
    return UnitOrders::give(UnitOrders::of(Order::kAttack, attackerId, targetId), OrderGiving::script());
}

bool ScriptAttackUnit::isEndMessage(const Message& message) const
{
    // Another fight may end in the meantime, so the units have to match as well.
    return message.getEventID() == kGameEventCombatEnded && namesUnits(message);
}

void ScriptAttackUnit::cleanUp()
{
    actingUnit->refillForNewTurn();
}

} // namespace ashvale
