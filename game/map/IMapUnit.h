#ifndef ASHVALE_MAP_IMAPUNIT_H
#define ASHVALE_MAP_IMAPUNIT_H

#include <vector>

#include "game/core/ICombatUnit.h"

namespace ashvale {

class HexCell;
class HexTile;

// What the map's tiles and the path finder read of a unit, beyond the combat rules. The unit
// game object implements it.
class IMapUnit : public ICombatUnit {
public:
    // Every unit of the match, in the order of their ids (the units keep the list).
    static std::vector<IMapUnit*> everyUnit();

    // The tile the unit stands on; null off the map.
    virtual HexTile* getTile() const = 0;
    // Whether the side on turn sees the unit (not hidden in a transporter, by fog or camouflage).
    virtual bool isSeenBySideOnTurn() = 0;
    // The tiles where aircraft land at this unit, a base with supplies; null for another unit.
    virtual const std::vector<HexTile*>* getLandingTiles() = 0;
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
