/*
 * Works out supply, sight, walking and neighbourhood results from a unit's current state and its
 * type, without changing the unit. The supply methods share one rule: a package raises health,
 * fuel and rounds together, so needs are compared and not summed. supplyPrice builds on
 * supplyPackagesNeeded, while supplyPackage and boughtSupply return the resulting values for the
 * caller to apply. Weapon and airplane parts are optional, and a null one means the unit has no
 * such need.
 */
#include "game/model/UnitRules.h"

#include <algorithm>
#include <cmath>

#include "game/model/HexCell.h"
#include "game/model/HexGrid.h"
#include "game/model/HexRange.h"
#include "game/model/IAirplaneState.h"
#include "game/model/IAttackStats.h"
#include "game/model/IMapUnit.h"
#include "game/model/IMatchPlayer.h"
#include "game/model/OrderPrices.h"
#include "game/model/UnitData.h"

namespace ashvale {

namespace {

// A type without a package size for an item still takes one package to fill it.
int packages(int missing, int perPackage)
{
    if (missing <= 0) {
        return 0;
    }
    // Rounds up, so 150 missing at 100 a package takes 2.
    return perPackage > 0 ? static_cast<int>(std::ceil(static_cast<float>(missing) / static_cast<float>(perPackage)))
                          : 1;
}

} // namespace

int UnitRules::sightRange(IMapUnit* unit, const HexCell* from, bool inAir)
{
    int range = unit->getUnitData().sightRange;
    if (inAir) {
        // The fraction is dropped: a range of 5 becomes 12 in the air.
        range = static_cast<int>(static_cast<float>(range) * 2.5f);
    }
    // Added after the air factor, so the ground's bonus is not multiplied.
    if (from != nullptr && unit->getCategory() != UNIT_CATEGORY_AIRPLANES) {
        range += from->getSightRangeBonus();
    }
    return range;
}

bool UnitRules::isBase(IMapUnit* unit)
{
    return unit->hasSupplyStore() && unit->getCategory() == UNIT_CATEGORY_BUILDING;
}

// One lack is enough. Fuel counts only for a unit that consumes it.
bool UnitRules::needsSupply(IMapUnit* unit, bool withStore)
{
    const UnitData& type = unit->getUnitData();
    IAttackStats* weapon = unit->getCombatComp();
    IAirplaneState* airplane = unit->getAirplaneComp();
    return unit->getCurrentHealth() < unit->getMaxHealth() ||
           (weapon != nullptr && weapon->getCurrentAmmunition() < weapon->getMaxAmmunition()) ||
           (unit->consumesFuel() && unit->getCurrentFuel() < type.maxFuel) ||
           (withStore && unit->hasSupplyStore() && unit->getSupplyLoad() < type.maxSupplyLoad) ||
           (airplane != nullptr && airplane->getTurnsLeft() < airplane->getMaxTurns());
}

// Takes the largest need, since each package serves all of them at once: 150 health missing needs
// 2 packages, 30 fuel at 10 a package needs 3, so the answer is 3.
int UnitRules::supplyPackagesNeeded(IMapUnit* unit)
{
    const UnitData& type = unit->getUnitData();
    int needed = packages(unit->getMaxHealth() - unit->getCurrentHealth(), 100);
    if (unit->consumesFuel()) {
        needed = std::max(needed, packages(type.maxFuel - unit->getCurrentFuel(), type.fuelPerSupply));
    }
    if (IAttackStats* weapon = unit->getCombatComp()) {
        needed = std::max(needed, packages(weapon->getMaxAmmunition() - weapon->getCurrentAmmunition(),
                                           weapon->getAmmoPerSupply()));
    }
    IAirplaneState* airplane = unit->getAirplaneComp();
    // Any package fills the flying time whole, so it asks for one of its own only when health,
    // fuel and rounds need none.
    if (needed == 0 && airplane != nullptr && airplane->getTurnsLeft() < airplane->getMaxTurns()) {
        needed = 1;
    }
    if (unit->hasSupplyStore()) {
        // The store counts in packages already, so what is missing is the number needed.
        needed = std::max(needed, type.maxSupplyLoad - unit->getSupplyLoad());
    }
    return needed;
}

// The fill price is asked for 0 packages when the unit lacks nothing.
int UnitRules::supplyPrice(IMapUnit* unit, bool fill)
{
    const bool building = unit->getUnitData().category == UNIT_CATEGORY_BUILDING;
    return fill ? OrderPrices::supplyFill(supplyPackagesNeeded(unit), unit->hasSupplyStore(), building)
                : OrderPrices::supplyPackage(unit->hasSupplyStore(), building);
}

SupplyPackage UnitRules::supplyPackage(IMapUnit* supplier, IMapUnit* target)
{
    const UnitData& type = target->getUnitData();
    SupplyPackage after;
    after.supplierLoad = supplier->getSupplyLoad();
    after.targetLoad = target->getSupplyLoad();
    bool needed = target->getCurrentHealth() < target->getMaxHealth();
    // The upper bound is kept at 0 or more because std::clamp needs its bounds in order.
    after.health = std::clamp(target->getCurrentHealth() + 100, 0, std::max(0, target->getMaxHealth()));
    after.fuel = target->getCurrentFuel();
    if (target->consumesFuel()) {
        // The lack must be tested before the fuel is raised, or a package that fills the tank
        // would seem not needed.
        needed = needed || after.fuel < type.maxFuel;
        after.fuel = std::clamp(after.fuel + type.fuelPerSupply, 0, std::max(0, type.maxFuel));
    }
    if (IAttackStats* weapon = target->getCombatComp()) {
        after.ammunition = weapon->getCurrentAmmunition();
        needed = needed || after.ammunition < weapon->getMaxAmmunition();
        after.ammunition = std::clamp(after.ammunition + weapon->getAmmoPerSupply(), 0,
                                      std::max(0, weapon->getMaxAmmunition()));
    }
    if (IAirplaneState* airplane = target->getAirplaneComp()) {
        after.fillsFlight = true;
        needed = needed || airplane->getTurnsLeft() < airplane->getMaxTurns();
    }
    if (needed) {
        // One package goes however many things were lacking, and none for a unit that lacked
        // nothing.
        after.supplierLoad = std::clamp(after.supplierLoad - 1, 0, std::max(0, supplier->getUnitData().maxSupplyLoad));
    }
    if (isBase(supplier) && target->hasSupplyStore()) {
        // Runs after the package was taken, so only what is left can be moved. A base with 5
        // packages and a damaged target whose store lacks 10 goes to 4, then hands over 4 and ends
        // at 0. The outer max keeps a target above its maximum from giving packages back.
        const int amount = std::max(0, std::min(type.maxSupplyLoad - after.targetLoad, after.supplierLoad));
        after.targetLoad += amount;
        after.supplierLoad -= amount;
    }
    return after;
}

// The cell must not be null. Action points are not held at 0: a cost above what is left gives a
// negative number, while fuel stops at 0.
WalkStep UnitRules::step(IMapUnit* unit, const HexCell* into)
{
    WalkStep after;
    after.actionPoints = unit->getCurrentActionPoints() - unit->getMovementCost(into->getTileIndex());
    after.fuel = unit->getCurrentFuel();
    if (unit->consumesFuel()) {
        const int most = std::max(0, unit->getUnitData().maxFuel);
        IMatchPlayer* owner = unit->getPlayer();
        after.fuel = owner != nullptr && owner->hasComputerAllowances() ? most : std::clamp(after.fuel - 1, 0, most);
    }
    return after;
}

// Leaves supplierLoad at 0, and ammunition at 0 for a unit without a weapon.
SupplyPackage UnitRules::boughtSupply(IMapUnit* unit, bool fill)
{
    const UnitData& type = unit->getUnitData();
    auto refill = [fill](int current, int perPackage, int maximum) {
        // A fill goes straight to the maximum, so the package size does not matter there.
        return fill ? std::max(0, maximum) : std::clamp(current + perPackage, 0, std::max(0, maximum));
    };
    SupplyPackage after;
    after.health = refill(unit->getCurrentHealth(), 100, unit->getMaxHealth());
    after.fuel = unit->consumesFuel() ? refill(unit->getCurrentFuel(), type.fuelPerSupply, type.maxFuel)
                                      : unit->getCurrentFuel();
    if (IAttackStats* weapon = unit->getCombatComp()) {
        after.ammunition = refill(weapon->getCurrentAmmunition(), weapon->getAmmoPerSupply(), weapon->getMaxAmmunition());
    }
    after.fillsFlight = unit->getAirplaneComp() != nullptr;
    after.targetLoad = unit->hasSupplyStore() ? refill(unit->getSupplyLoad(), 1, type.maxSupplyLoad) : unit->getSupplyLoad();
    return after;
}

bool UnitRules::hasRoomAboard(IMapUnit* transporter)
{
    // The size is cast to int so that both sides compare as signed numbers.
    return static_cast<int>(transporter->getCargo().size()) < transporter->getUnitData().maxTransportLoad;
}

// One matching neighbour is enough; the unit need not be ringed. Only the first unit of each cell
// is looked at.
bool UnitRules::isSurrounded(IMapUnit* unit, bool sameOwner, bool skipFlying)
{
    HexGrid* grid = unit->getRulesGrid();
    if (grid == nullptr) {
        return false;
    }
    bool surrounded = false;
    HexRange::forEachTileInRange(unit->getMapColumn(), unit->getMapRow(), 1, [&](int x, int y) {
        const HexCell* cell = grid->getCell(x, y);
        IMapUnit* first = cell != nullptr ? cell->getFirstUnit() : nullptr;
        // The walk over the cells has no early end, so once a match is found the remaining cells
        // are skipped here.
        if (surrounded || first == nullptr || first == unit || (first->getPlayer() == unit->getPlayer()) != sameOwner) {
            return;
        }
        surrounded = !(skipFlying && isFlyingAircraft(first));
    });
    return surrounded;
}

// False also without an airplane part, so this is not the opposite of isFlyingAircraft.
bool UnitRules::isLandedAircraft(IMapUnit* unit)
{
    IAirplaneState* airplane = unit->getAirplaneComp();
    return airplane != nullptr && airplane->isLanded();
}

bool UnitRules::outOfFlyingTime(IMapUnit* unit)
{
    IAirplaneState* airplane = unit->getAirplaneComp();
    // With 0 turns left the aircraft still has its time; only below 0 has it run out.
    return airplane != nullptr && airplane->getTurnsLeft() < 0;
}

bool UnitRules::isFlyingAircraft(IMapUnit* unit)
{
    IAirplaneState* airplane = unit->getAirplaneComp();
    return airplane != nullptr && !airplane->isLanded();
}

} // namespace ashvale
