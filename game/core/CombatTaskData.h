#ifndef ASHVALE_CORE_COMBATTASKDATA_H
#define ASHVALE_CORE_COMBATTASKDATA_H

#include "game/core/UnitInteractionTaskData.h"

namespace ashvale {

// A combat task: the active unit attacks, the passive unit defends. The constructors take the
// counter-attack flag before the splash flag.
class CombatTaskData : public UnitInteractionTaskData {
public:
    CombatTaskData(TaskIdentifier taskId, GameObjectPointer<Unit> attacker, GameObjectPointer<Unit> defender, bool isCounterAttack, bool isSplashAttack);
    CombatTaskData(TaskIdentifier taskId, GameObjectPointer<Unit> attacker, GameObjectPointer<Unit> defender, bool isCounterAttack, bool isSplashAttack,
                   int arg1, int arg2);

    bool getIsSplashAttack() const { return isSplashAttack; }
    bool getIsCounterAttack() const { return isCounterAttack; }

private:
    bool isSplashAttack;
    bool isCounterAttack;
};

} // namespace ashvale

#endif
