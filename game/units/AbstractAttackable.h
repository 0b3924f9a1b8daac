#ifndef ASHVALE_UNITS_ABSTRACTATTACKABLE_H
#define ASHVALE_UNITS_ABSTRACTATTACKABLE_H

#include "game/core/Component.h"
#include "game/model/CombatRules.h"

namespace ashvale {

class Unit;

// The side of combat that is hit. When an attack's time is over it shows the strike the attack drew
// when it was given (`CombatRules::fight`, as the match of values draws it): it applies the damage,
// handles the unit's destruction (kills, the killed and dying tasks, the gold drop), shows the
// impact and, when the impact time is over, has the drawn answer struck (a counter-attack carrying
// it) or ends the combat for both units.
class AbstractAttackable : public Component {
public:
    AbstractAttackable();
    ~AbstractAttackable() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;

    virtual void initComponent() = 0;
    virtual float calculateImpactDuration(Unit* attacker, Unit* defender, bool showAnimation,
                                          bool counterAttackPending, bool defenderAlive) = 0;
    virtual void startImpactAnimation(Unit* attacker, Unit* defender, bool defenderAlive) = 0;
    virtual void onImpactAnimationFinished() {}
    virtual void skipAnimation() = 0;

    // decided is what the attack drew when it was given.
    void startImpact(Unit* attackingUnit, Unit* defendingUnit, bool counterAttack, const CombatResult& decided);
    void scheduleCounterAttack();
    void scheduleEndOfCombat();

    bool isImpactRunning() const { return attacker != nullptr && defender != nullptr; }

protected:
    Unit* getOwner() const { return owner; }
    // The roll of the last impact's damage, in percent: the impact picture shows where it hit.
    int getImpactRoll() const { return impactRoll; }

private:
    void releaseUnits();
    void skipImpact();
    void payGoldDrop(Unit* attackingUnit, Unit* defendingUnit, int gold);

    Unit* owner;
    Unit* attacker;
    Unit* defender;
    bool isCounterAttack;
    bool counterAttackPending;
    // The answer the attack drew, struck by the counter-attack.
    Strike answer;
    int impactRoll = 100;
};

} // namespace ashvale

#endif
