#ifndef ASHVALE_MODEL_COMBATUNITDATA_H
#define ASHVALE_MODEL_COMBATUNITDATA_H

#include <cstdint>
#include <string>
#include <vector>

namespace ashvale {

// The fighting part of a unit type, handed whole to the unit's attack component.
struct CombatUnitData {
    int32_t maxAmmunition = 0;
    int32_t maxAttacks = 0;
    int32_t ammoPerSupply = 0;
    int32_t damage = 0;
    int32_t damageRandomizationMax = 0;
    int32_t damageRandomizationMin = 0;
    // Factor on the damage dealt, indexed by the defender's UnitCategory.
    std::vector<float> strongAgainst;
    int32_t firingRange = 0;
    int32_t minFiringRange = 0;
    bool hasDirectFiring = false;
    bool hasAutoFire = false;
    bool hasSplashDamage = false;
    std::string attackAnimation;
    int32_t attackAnimationOffsetX = 0;
    int32_t attackAnimationOffsetY = 0;
    int32_t attackAnimationRotation = 0;
    bool attackAnimationBelowObject = false;
    float attackDurationMax = 0.0f;
    float attackDurationMin = 0.0f;
    int32_t impactExplosionCount = 0;

    // The factor against a category; 1 for a category the record has no factor for.
    float getStrongAgainst(int category) const;
};

} // namespace ashvale

#endif
