#ifndef ASHVALE_MODEL_IMAPUNIT_H
#define ASHVALE_MODEL_IMAPUNIT_H

#include <vector>

#include "game/model/ICombatUnit.h"

namespace ashvale {

class HexCell;
struct UnitData;

// What the rules, the cells and the path finder read of a unit, beyond the combat rules. The unit
// game object implements it; the map's tiles read more of it (ITileUnit).
class IMapUnit : public ICombatUnit {
public:
    virtual int getID() const = 0;
    virtual int getTemplateID() const = 0;
    // The values of the unit's type (what it can do: capture, fortify, carry, supply, ...).
    virtual const UnitData& getUnitData() const = 0;
    // The unit that carries this one; null on the map.
    virtual IMapUnit* getCarrier() = 0;
    // The units this one carries, in the order of their ids.
    virtual std::vector<IMapUnit*> getCargo() = 0;
    // The supply packages it holds for other units; 0 for a unit without a store.
    virtual int getSupplyLoad() = 0;
    // Whether the unit has a store of supplies (a base, a truck).
    virtual bool hasSupplyStore() = 0;
    // Transports it took this turn: a unit boards once a turn.
    virtual int getCurrentNumTransports() const = 0;
    // Whether any side may attack it (a script may make a unit untouchable).
    virtual bool getIsAttackable() const = 0;
    // The types a script took off this base's purchase list.
    virtual const std::vector<int>& getRemovedReinforcements() const = 0;
    // Whether this base supplies aircraft, and the cells where they land at it.
    virtual bool getCanSupplyAirplanes() = 0;
    virtual std::vector<HexCell*> getLandingCells() = 0;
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
