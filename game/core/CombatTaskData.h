#ifndef ASHVALE_CORE_COMBATTASKDATA_H
#define ASHVALE_CORE_COMBATTASKDATA_H

#include "game/core/UnitInteractionTaskData.h"
#include "game/model/CombatRules.h"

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

    // What the combat rules drew for this attack when it was given (a counter-attack: the answer,
    // drawn with the attack it answers, as a strike with no answer of its own); null for an attack
    // not yet drawn.
    const CombatResult* getDecided() const { return hasDecided ? &decided : nullptr; }
    void setDecided(const CombatResult& result)
    {
        decided = result;
        hasDecided = true;
    }

private:
    bool isSplashAttack;
    bool isCounterAttack;
    bool hasDecided = false;
    CombatResult decided;
};

} // namespace ashvale

#endif
