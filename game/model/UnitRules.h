#ifndef ASHVALE_MODEL_UNITRULES_H
#define ASHVALE_MODEL_UNITRULES_H

namespace ashvale {

class IMapUnit;

// What follows from a unit's state and type, worked out once for the unit in play and a unit of a
// match of values alike: what it lacks, what a refill costs, whether it has room, whether it is
// surrounded.
class UnitRules {
public:
    // A base: a building with a store of supplies, which sells units and supplies aircraft.
    static bool isBase(IMapUnit* unit);
    // Whether the unit lacks anything a supply brings: health, rounds, fuel, flying time, and with
    // `withStore` the packages of its own store.
    static bool needsSupply(IMapUnit* unit, bool withStore);
    // The packages that fill the unit up: health by 100 a package, fuel and rounds by the type's
    // amounts, a missing turn of flight, the store's missing packages.
    static int supplyPackagesNeeded(IMapUnit* unit);
    // What one package (fill false) or filling it up costs.
    static int supplyPrice(IMapUnit* unit, bool fill);
    // Whether a transporter (or an occupiable building) has room for one more unit.
    static bool hasRoomAboard(IMapUnit* transporter);
    // Whether a unit of the same side (sameOwner) or of another stands on a cell beside it, flying
    // aircraft left out with `skipFlying`; for an ownerless unit, "the same side" is no side.
    static bool isSurrounded(IMapUnit* unit, bool sameOwner, bool skipFlying);
    // Whether an aircraft stands on the ground (not flying); false for any other unit.
    static bool isLandedAircraft(IMapUnit* unit);
    static bool isFlyingAircraft(IMapUnit* unit);
};

} // namespace ashvale

#endif
