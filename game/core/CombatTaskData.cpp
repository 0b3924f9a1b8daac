/*
 * Passes attacker and defender to the base class as the two interacting units, and the shorter
 * constructor hands 0 for both extra arguments to the longer one. Neither sets a decided result,
 * so getDecided() stays null until setDecided().
 */
#include "game/core/CombatTaskData.h"

namespace ashvale {

CombatTaskData::CombatTaskData(TaskIdentifier taskId, GameObjectPointer<Unit> attacker, GameObjectPointer<Unit> defender, bool isCounterAttack,
                               bool isSplashAttack)
    : CombatTaskData(taskId, attacker, defender, isCounterAttack, isSplashAttack, 0, 0)
{
}

CombatTaskData::CombatTaskData(TaskIdentifier taskId, GameObjectPointer<Unit> attacker, GameObjectPointer<Unit> defender, bool isCounterAttack,
                               bool isSplashAttack, int arg1, int arg2)
    : UnitInteractionTaskData(taskId, attacker, defender, arg1, arg2),
      isSplashAttack(isSplashAttack),
      isCounterAttack(isCounterAttack)
{
}

} // namespace ashvale
