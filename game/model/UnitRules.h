#ifndef ASHVALE_MODEL_UNITRULES_H
#define ASHVALE_MODEL_UNITRULES_H

namespace ashvale {

class HexCell;
class IMapUnit;

// What one supply package leaves: the supplied unit's health, fuel and rounds, whether its flying
// time is filled, and the packages of both stores.
struct SupplyPackage {
    int health = 0;
    int fuel = 0;
    int ammunition = 0;
    bool fillsFlight = false;
    int supplierLoad = 0;
    int targetLoad = 0;
};

// What a unit has left after entering a cell on a walk.
struct WalkStep {
    int actionPoints = 0;
    int fuel = 0;
};

// What follows from a unit's state and type, worked out once for the unit in play and a unit of a
// match of values alike: what it lacks, what a refill costs, whether it has room, whether it is
// surrounded.
class UnitRules {
public:
    // A base: a building with a store of supplies, which sells units and supplies aircraft.
    static bool isBase(IMapUnit* unit);
    // How far the unit sees from the cell: further in the air, further from ground that gives a
    // view (not for aircraft).
    static int sightRange(IMapUnit* unit, const HexCell* from, bool inAir);
    // Whether the unit lacks anything a supply brings: health, rounds, fuel, flying time, and with
    // `withStore` the packages of its own store.
    static bool needsSupply(IMapUnit* unit, bool withStore);
    // The packages that fill the unit up: health by 100 a package, fuel and rounds by the type's
    // amounts, a missing turn of flight, the store's missing packages.
    static int supplyPackagesNeeded(IMapUnit* unit);
    // What one package (fill false) or filling it up costs.
    static int supplyPrice(IMapUnit* unit, bool fill);
    // One package from the supplier's store: health by 100, fuel and rounds by the type's amounts,
    // an aircraft's flying time whole; the store gives a package only for what was missing, and a
    // base tops up the target's own store. Asking changes neither unit: the unit in play and a
    // unit of a match of values each apply what it returns.
    static SupplyPackage supplyPackage(IMapUnit* supplier, IMapUnit* target);
    // Supply the unit buys with its side's gold: one package (fill false: health by 100, fuel and
    // rounds by the type's amounts, a package more in its store) or all it lacks; an aircraft's
    // flying time whole either way. `targetLoad` is the unit's own store; no supplier gives any.
    static SupplyPackage boughtSupply(IMapUnit* unit, bool fill);
    // A step of the unit's walk into the cell: the cell's cost comes off its moves and a unit
    // that uses fuel spends one (never below nothing; the computer's allowances keep a side's tanks
    // full). The unit in play and a unit of a match of values each apply what it returns.
    static WalkStep step(IMapUnit* unit, const HexCell* into);
    // Whether a transporter (or an occupiable building) has room for one more unit.
    static bool hasRoomAboard(IMapUnit* transporter);
    // Whether a unit of the same side (sameOwner) or of another stands on a cell beside it, flying
    // aircraft left out with `skipFlying`; for an ownerless unit, "the same side" is no side.
    static bool isSurrounded(IMapUnit* unit, bool sameOwner, bool skipFlying);
    // Whether an aircraft stands on the ground (not flying); false for any other unit.
    static bool isLandedAircraft(IMapUnit* unit);
    static bool isFlyingAircraft(IMapUnit* unit);
    // Whether the unit is an aircraft whose flying time ran out at its side's turn start: it comes
    // down (destroys itself) before its side does anything else, and may do nothing but that.
    static bool outOfFlyingTime(IMapUnit* unit);
};

} // namespace ashvale

#endif
