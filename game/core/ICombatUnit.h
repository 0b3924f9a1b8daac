#ifndef ASHVALE_CORE_ICOMBATUNIT_H
#define ASHVALE_CORE_ICOMBATUNIT_H

#include "game/core/UnitCategory.h"

namespace ashvale {

class GameObject;
class IAirplaneState;
class IAttackStats;
class IMatchPlayer;

// What the combat and sight rules read of a unit. The unit game object implements it; its
// position, context and tasks are reached through getGameObject.
class ICombatUnit {
public:
    virtual ~ICombatUnit() = default;
    virtual GameObject* getGameObject() = 0;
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
