#ifndef ASHVALE_MAP_IMAPUNIT_H
#define ASHVALE_MAP_IMAPUNIT_H

#include "game/core/ICombatUnit.h"

namespace ashvale {

class HexCell;

// What the map's tiles and the path finder read of a unit, beyond the combat rules. The unit
// game object implements it.
class IMapUnit : public ICombatUnit {
public:
    // -1 for an impassable tile category.
    virtual int getMovementCost(int tileCategory) = 0;
    virtual bool isBase() = 0;
    virtual bool getIsHiddenByCamouflage() = 0;
    virtual bool getIsCamouflaged() = 0;
    virtual bool getIsMyTurn() = 0;
    virtual bool wasAlreadySpottedByPlayer() = 0;
    virtual void setIsHiddenByFogOfWar(bool hidden, float duration) = 0;
    virtual int getCurrentActionPoints() = 0;
    virtual int getMaxActionPoints() = 0;
    virtual bool consumesFuel() = 0;
    virtual int getCurrentFuel() = 0;
};

} // namespace ashvale

#endif
