#ifndef ASHVALE_MODEL_IMAPUNIT_H
#define ASHVALE_MODEL_IMAPUNIT_H

#include <vector>

#include "game/core/ICombatUnit.h"

namespace ashvale {

// What the rules, the cells and the path finder read of a unit, beyond the combat rules. The unit
// game object implements it; the map's tiles read more of it (ITileUnit).
class IMapUnit : public ICombatUnit {
public:
    // The unit's place on the map; -1, -1 while loaded.
    virtual int getMapColumn() const = 0;
    virtual int getMapRow() const = 0;
    // Whether the side on turn sees the unit (not hidden in a transporter, by fog or camouflage).
    virtual bool isSeenBySideOnTurn() = 0;
    // -1 for an impassable tile category.
    virtual int getMovementCost(int tileCategory) = 0;
    virtual bool isBase() = 0;
    virtual bool getIsHiddenByCamouflage() = 0;
    virtual bool getIsCamouflaged() = 0;
    virtual bool getIsMyTurn() = 0;
    virtual bool wasAlreadySpottedByPlayer() = 0;
    virtual int getCurrentActionPoints() = 0;
    virtual int getMaxActionPoints() = 0;
    virtual bool consumesFuel() = 0;
    virtual int getCurrentFuel() = 0;
};

} // namespace ashvale

#endif
