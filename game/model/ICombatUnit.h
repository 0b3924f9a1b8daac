#ifndef ASHVALE_MODEL_ICOMBATUNIT_H
#define ASHVALE_MODEL_ICOMBATUNIT_H

#include "game/model/UnitCategory.h"

namespace ashvale {

class HexGrid;
class IAirplaneState;
class IAttackStats;
class IMatchPlayer;

// What the combat and sight rules read of a unit. The unit game object implements it, and so does
// a unit of a match of values (a record on its level's grid).
class ICombatUnit {
public:
    virtual ~ICombatUnit() = default;
    // The grid of the unit's match, whose cells the rules read (ground, lines of fire); null for a
    // unit of no match.
    virtual HexGrid* getRulesGrid() = 0;
    // The unit's cell; -1, -1 while loaded.
    virtual int getMapColumn() const = 0;
    virtual int getMapRow() const = 0;
    virtual UnitCategory getCategory() = 0;
    // Null when the unit has no attack or aircraft component, or no player.
    virtual IAttackStats* getCombatComp() = 0;
    virtual IAirplaneState* getAirplaneComp() = 0;
    virtual IMatchPlayer* getPlayer() = 0;
    virtual bool getIsFortified() = 0;
    virtual bool getIsHidden() = 0;
    virtual bool IsAttackableByAI() = 0;
    virtual int getAttackMode() = 0;
    virtual float getHealthDamageRatio() = 0;
    virtual int getMaxHealth() = 0;
    virtual int getCurrentHealth() = 0;
};

} // namespace ashvale

#endif
