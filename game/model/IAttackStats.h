#ifndef ASHVALE_MODEL_IATTACKSTATS_H
#define ASHVALE_MODEL_IATTACKSTATS_H

#include "game/model/UnitCategory.h"

namespace ashvale {

// What the combat rules read of a unit's attack component.
class IAttackStats {
public:
    virtual ~IAttackStats() = default;
    virtual float getStrongAgainst(UnitCategory category) = 0;
    virtual int getDamage() = 0;
    virtual int getFiringRange() = 0;
    virtual int getMinFiringRange() = 0;
    // Whether the weapon fires along lines that blocking ground stops (guns, not mortars).
    virtual bool getHasDirectFiring() const = 0;
    virtual int getDamageRandomizationMin() = 0;
    virtual int getDamageRandomizationMax() = 0;
    virtual int getCurrentNumAttacks() = 0;
    virtual int getCurrentAmmunition() = 0;
    virtual int getMaxAmmunition() const = 0;
    // The rounds one supply package brings.
    virtual int getAmmoPerSupply() const = 0;
};

} // namespace ashvale

#endif
