#ifndef ASHVALE_UNITS_ABSTRACTATTACK_H
#define ASHVALE_UNITS_ABSTRACTATTACK_H

#include <cstdint>
#include <vector>

#include "game/core/Component.h"
#include "game/model/CombatRules.h"
#include "game/model/IAttackStats.h"

namespace ashvale {

class SerializableUnit;
class Unit;

// A unit's power to attack: its ammunition and the attacks left this turn, the enemies it may
// attack now, the combat preview on a first tap on a target and the attack on the second. An
// attack spends one round and one attack and, when its time is over, hands the combat to the
// defender's attackable component. The concrete attacks add their timing and animation.
class AbstractAttack : public Component, public IAttackStats {
public:
    AbstractAttack();
    ~AbstractAttack() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;

    virtual void initComponent() = 0;
    // Seconds from the start of an attack until its impact starts.
    virtual float calculateAttackDuration(Unit* attacker, Unit* defender, bool showAnimation) = 0;
    virtual void startAttackAnimation(Unit* attacker, Unit* defender, bool showAnimation) = 0;
    virtual void skipAnimation() = 0;

    // Values of the owner's unit type.
    int getMaxAmmunition() const override;
    int getMaxNumAttacks() const;
    int getAmmoPerSupply() const override;
    int getDamage() override;
    int getDamageRandomizationMax() override;
    int getDamageRandomizationMin() override;
    float getStrongAgainst(UnitCategory category) override;
    int getFiringRange() override;
    int getMinFiringRange() override;
    bool getHasDirectFiring() const override;
    bool getHasAutoFire() const;
    bool getHasSplashDamage() const;
    int getAttackAnimationOffsetX() const;
    int getAttackAnimationOffsetY() const;
    int getAttackAnimationRotation() const;
    bool getAttackAnimationBelowObject() const;
    float getAttackDurationMax() const;
    float getAttackDurationMin() const;
    int getImpactExplosionCount() const;

    int getCurrentAmmunition() override { return currentAmmunition; }
    // A computer player's units never run out of ammunition.
    void setCurrentAmmunition(int ammunition);
    void reduceAmmunition(int amount) { setCurrentAmmunition(currentAmmunition - amount); }
    void fillAmmunition() { setCurrentAmmunition(getMaxAmmunition()); }
    int getCurrentNumAttacks() override { return currentNumAttacks; }
    void setCurrentNumAttacks(int attacks) { currentNumAttacks = attacks; }
    void reduceNumAttacks(int amount) { currentNumAttacks -= amount; }
    void fillNumAttacks() { currentNumAttacks = getMaxNumAttacks(); }
    Unit* getTargetUnit() const { return targetUnit; }
    const std::vector<Unit*>& getAttackableUnits() const { return attackableUnits; }
    bool isAttacking() const { return attacker != nullptr && defender != nullptr; }

    void onSave(SerializableUnit* record);
    void onLoad(SerializableUnit* record);

    // Lists and marks the enemies the owner may attack now; attack mode takes buildings that
    // would otherwise be captured or occupied too.
    void calculateAttackableUnits(bool attackMode);
    void clearAttackTargets(bool silent);
    // An attack draws its whole exchange from the match's generator when it starts (a
    // counter-attack brings it as decided) and hands it to the defender's impact.
    void startAttack(Unit* attackingUnit, Unit* defendingUnit, bool counterAttack,
                     const CombatResult* decided = nullptr);
    void onAttackFinished();

protected:
    Unit* getOwner() const { return owner; }

private:
    void dropTarget();
    void onObjectTapped(const TaskData& task);
    void showPreview(Unit* target);
    void refreshAfterCombat();
    void skipAttack();

    Unit* owner;
    Unit* attacker;
    Unit* defender;
    bool isCounterAttack;
    // What the attack under way does, handed on to its impact.
    CombatResult decided;
    std::vector<Unit*> attackableUnits;
    Unit* targetUnit;
    int32_t currentAmmunition;
    int32_t currentNumAttacks;
};

} // namespace ashvale

#endif
