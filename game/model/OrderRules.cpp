#include "game/model/OrderRules.h"

#include <algorithm>

#include "game/model/CombatRules.h"
#include "game/model/IAirplaneState.h"
#include "game/model/IAttackStats.h"
#include "game/model/IMatchPlayer.h"
#include "game/model/UnitData.h"
#include "game/model/HexCell.h"
#include "game/model/HexGrid.h"
#include "game/model/IMapUnit.h"
#include "game/model/IOrderMatch.h"
#include "game/model/OrderPrices.h"
#include "game/model/PathFinder.h"

namespace ashvale {

namespace {

bool ownedBy(IMapUnit* unit, int side)
{
    IMatchPlayer* owner = unit->getPlayer();
    return owner != nullptr && owner->getPlayerIndex() == side;
}

bool onMap(IMapUnit* unit)
{
    return unit->getMapColumn() >= 0 && unit->getMapRow() >= 0;
}

bool beside(IMapUnit* a, IMapUnit* b)
{
    return onMap(a) && onMap(b) &&
           PathFinder::getDistance(a->getMapColumn(), a->getMapRow(), b->getMapColumn(), b->getMapRow()) <= 1;
}

// Whether a person's walk may enter the cell: a walk goes on past friends (it cannot stop on a
// cell it shares and steps on), never into an enemy unless aircraft pass over or under, and
// ends on an ownerless building (to take it) but does not pass one.
bool mayEnter(const HexCell* cell, IMapUnit* unit, bool last)
{
    const bool aircraft = unit->getAirplaneComp() != nullptr;
    for (IMapUnit* standing : cell->getUnits()) {
        if (standing == unit) {
            continue;
        }
        if (standing->getCategory() == UNIT_CATEGORY_BUILDING && standing->getPlayer() == nullptr) {
            if (!last && !aircraft) {
                return false;
            }
            continue;
        }
        if (standing->getPlayer() == unit->getPlayer()) {
            continue;
        }
        IAirplaneState* flying = standing->getAirplaneComp();
        if (!aircraft && (flying == nullptr || flying->isLanded())) {
            return false;
        }
    }
    return true;
}

bool isAircraftType(int unitType)
{
    return unitType >= 0 && unitType < sUnitDataSize && sUnitData[unitType].category == UNIT_CATEGORY_AIRPLANES;
}

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

const char* OrderRules::describe(Verdict verdict)
{
    switch (verdict) {
    case Verdict::kAllowed:
        return "allowed";
    case Verdict::kNoSuchUnit:
        return "no living unit has the id it names";
    case Verdict::kNotYours:
        return "the unit or the turn is not the side's";
    case Verdict::kCannotAct:
        return "the unit cannot do that now";
    case Verdict::kNotAPath:
        return "its cells are no path from the unit";
    case Verdict::kBlocked:
        return "a cell of its path cannot be entered";
    case Verdict::kTooFar:
        return "it goes farther than the unit's action points or fuel";
    case Verdict::kOutOfReach:
        return "the target is out of reach";
    case Verdict::kNotATarget:
        return "the unit it names is no target of the order";
    case Verdict::kNotForSale:
        return "the side may not buy that type here";
    case Verdict::kNoPlace:
        return "no base of the side places a unit there";
    case Verdict::kTooDear:
        return "the side's gold does not cover it";
    case Verdict::kNotAnOrder:
        return "it is no order a side can give";
    }
    return "?";
}

IMapUnit* OrderRules::ownLiving(IOrderMatch& match, int side, int unitId, Verdict& verdict)
{
    IMapUnit* unit = match.unitWithId(unitId);
    if (unit == nullptr || unit->getCurrentHealth() < 1) {
        verdict = Verdict::kNoSuchUnit;
        return nullptr;
    }
    if (!ownedBy(unit, side)) {
        verdict = Verdict::kNotYours;
        return nullptr;
    }
    verdict = Verdict::kAllowed;
    return unit;
}

OrderRules::Verdict OrderRules::check(IOrderMatch& match, int side, const Order& order)
{
    switch (order.kind) {
    case Order::kWalk:
        return walk(match, side, order.unitId, order.path);
    case Order::kAttack:
        return attack(match, side, order.unitId, order.targetId);
    case Order::kSupply:
        return supply(match, side, order.unitId, order.targetId);
    case Order::kCapture:
        return capture(match, side, order.unitId, order.targetId);
    case Order::kBoard:
        return board(match, side, order.unitId, order.targetId);
    case Order::kUnload:
        return unload(match, side, order.unitId, order.targetId, order.column, order.row);
    case Order::kFortify:
    case Order::kLeaveFortification:
    case Order::kCamouflage:
    case Order::kLeaveCamouflage:
    case Order::kSelfDestruction:
        return ownUnit(match, side, order.unitId);
    case Order::kSupplyPackage:
    case Order::kSupplyFill:
        return buySupply(match, side, order.unitId, order.kind == Order::kSupplyFill);
    case Order::kBuy:
        if (order.side != side) {
            return Verdict::kNotYours;
        }
        return buy(match, side, order.unitType, order.unitId, order.column, order.row);
    case Order::kSurrender:
        // A side gives up for itself only.
        return order.side == side && match.sideAt(side) != nullptr ? Verdict::kAllowed : Verdict::kNotYours;
    }
    return Verdict::kNotAnOrder;
}

OrderRules::Verdict OrderRules::walk(IOrderMatch& match, int side, int unitId, const std::vector<Coordinate>& path)
{
    Verdict verdict;
    IMapUnit* unit = ownLiving(match, side, unitId, verdict);
    if (unit == nullptr) {
        return verdict;
    }
    HexGrid* grid = match.getOrderGrid();
    const HexCell* from = grid != nullptr && onMap(unit) ? grid->getCell(unit->getMapColumn(), unit->getMapRow()) : nullptr;
    if (from == nullptr) {
        return Verdict::kCannotAct;
    }
    if (path.empty()) {
        return Verdict::kNotAPath;
    }
    const HexCell* last = grid->getCell(path.back().x, path.back().y);
    // A unit steps on while it has an action point left (the last step may cost more than are
    // left) and, when it burns fuel, a unit of fuel a step; the computer never runs dry.
    IMatchPlayer* owner = unit->getPlayer();
    const bool countsFuel = unit->consumesFuel() && !owner->hasComputerAllowances();
    // The computer moves by what it knows of the map and may walk on where a unit it never saw
    // stands: for its walks only the ground and the buildings count.
    const bool computer = owner->getIsAI();
    int pointsLeft = unit->getCurrentActionPoints();
    int fuelLeft = unit->getCurrentFuel();
    for (const Coordinate& step : path) {
        const HexCell* cell = grid->getCell(step.x, step.y);
        if (cell == nullptr || !cell->isNeighbourOf(from)) {
            return Verdict::kNotAPath;
        }
        const int stepCost = unit->getMovementCost(cell->getTileIndex());
        const bool enters = computer ? cell->isAccessibleByUnit(unit, false, true, last, nullptr) ||
                                           (cell == last && cell->isAccessibleByUnit(unit, false, true, nullptr, nullptr))
                                     : mayEnter(cell, unit, cell == last);
        if (stepCost < 0 || !enters) {
            return Verdict::kBlocked;
        }
        if (pointsLeft < 1 || (countsFuel && fuelLeft < 1)) {
            return Verdict::kTooFar;
        }
        pointsLeft -= stepCost;
        fuelLeft -= 1;
        from = cell;
    }
    return Verdict::kAllowed;
}

OrderRules::Verdict OrderRules::attack(IOrderMatch& match, int side, int unitId, int targetId)
{
    Verdict verdict;
    IMapUnit* unit = ownLiving(match, side, unitId, verdict);
    if (unit == nullptr) {
        return verdict;
    }
    IMapUnit* target = match.unitWithId(targetId);
    if (target == nullptr || target->getCurrentHealth() < 1) {
        return Verdict::kNoSuchUnit;
    }
    if (ownedBy(target, side) || !target->getIsAttackable()) {
        return Verdict::kNotATarget;
    }
    if (!onMap(unit) || unit->getCombatComp() == nullptr || !CombatRules::canTechnicallyAttack(unit, target)) {
        return Verdict::kCannotAct;
    }
    IAttackStats* weapon = unit->getCombatComp();
    if (weapon->getCurrentNumAttacks() < 1 || weapon->getCurrentAmmunition() < 1) {
        return Verdict::kCannotAct;
    }
    return CombatRules::canAttack(unit, target) ? Verdict::kAllowed : Verdict::kOutOfReach;
}

OrderRules::Verdict OrderRules::supply(IOrderMatch& match, int side, int unitId, int targetId)
{
    Verdict verdict;
    IMapUnit* unit = ownLiving(match, side, unitId, verdict);
    if (unit == nullptr) {
        return verdict;
    }
    IMapUnit* target = match.unitWithId(targetId);
    if (target == nullptr || target->getCurrentHealth() < 1) {
        return Verdict::kNoSuchUnit;
    }
    if (target == unit || !ownedBy(target, side)) {
        return Verdict::kNotATarget;
    }
    return beside(unit, target) ? Verdict::kAllowed : Verdict::kOutOfReach;
}

OrderRules::Verdict OrderRules::capture(IOrderMatch& match, int side, int unitId, int buildingId)
{
    Verdict verdict;
    IMapUnit* unit = ownLiving(match, side, unitId, verdict);
    if (unit == nullptr) {
        return verdict;
    }
    IMapUnit* building = match.unitWithId(buildingId);
    if (building == nullptr) {
        return Verdict::kNoSuchUnit;
    }
    if (ownedBy(building, side) || building->getCategory() != UNIT_CATEGORY_BUILDING) {
        return Verdict::kNotATarget;
    }
    return beside(unit, building) ? Verdict::kAllowed : Verdict::kOutOfReach;
}

OrderRules::Verdict OrderRules::board(IOrderMatch& match, int side, int unitId, int transporterId)
{
    Verdict verdict;
    IMapUnit* unit = ownLiving(match, side, unitId, verdict);
    if (unit == nullptr) {
        return verdict;
    }
    IMapUnit* transporter = ownLiving(match, side, transporterId, verdict);
    if (transporter == nullptr) {
        return verdict == Verdict::kNotYours ? Verdict::kNotATarget : verdict;
    }
    if (transporter == unit) {
        return Verdict::kNotATarget;
    }
    return beside(unit, transporter) ? Verdict::kAllowed : Verdict::kOutOfReach;
}

OrderRules::Verdict OrderRules::unload(IOrderMatch& match, int side, int transporterId, int carriedId, int column,
                                       int row)
{
    Verdict verdict;
    IMapUnit* transporter = ownLiving(match, side, transporterId, verdict);
    if (transporter == nullptr) {
        return verdict;
    }
    IMapUnit* carried = ownLiving(match, side, carriedId, verdict);
    if (carried == nullptr) {
        return verdict == Verdict::kNotYours ? Verdict::kNotATarget : verdict;
    }
    if (carried == transporter || onMap(carried)) {
        return Verdict::kNotATarget;
    }
    HexGrid* grid = match.getOrderGrid();
    const HexCell* cell = grid != nullptr ? grid->getCell(column, row) : nullptr;
    if (cell == nullptr || !onMap(transporter) ||
        PathFinder::getDistance(transporter->getMapColumn(), transporter->getMapRow(), column, row) != 1) {
        return Verdict::kOutOfReach;
    }
    if (carried->getMovementCost(cell->getTileIndex()) < 0 || cell->hasUnits()) {
        return Verdict::kBlocked;
    }
    return Verdict::kAllowed;
}

OrderRules::Verdict OrderRules::ownUnit(IOrderMatch& match, int side, int unitId)
{
    Verdict verdict;
    ownLiving(match, side, unitId, verdict);
    return verdict;
}

OrderRules::Verdict OrderRules::buySupply(IOrderMatch& match, int side, int unitId, bool fill)
{
    Verdict verdict;
    IMapUnit* unit = ownLiving(match, side, unitId, verdict);
    if (unit == nullptr) {
        return verdict;
    }
    if (!unit->canBuySupplyNow()) {
        return Verdict::kCannotAct;
    }
    IMatchPlayer* owner = unit->getPlayer();
    return owner->getCombinedGold() >= unit->supplyPrice(fill) ? Verdict::kAllowed : Verdict::kTooDear;
}

std::vector<int> OrderRules::purchasesAt(IOrderMatch& match, IMapUnit* base)
{
    std::vector<int> types;
    IMatchPlayer* owner = base != nullptr ? base->getPlayer() : nullptr;
    if (owner == nullptr || !base->isBase() || base->getCurrentHealth() < 1) {
        return types;
    }
    const bool hangar = base->getCanSupplyAirplanes();
    const std::vector<int>& removed = base->getRemovedReinforcements();
    for (int type : match.purchaseList(owner->getPlayerIndex())) {
        if (type >= 0 && type < sUnitDataSize && isAircraftType(type) == hangar && !contains(removed, type)) {
            types.push_back(type);
        }
    }
    return types;
}

std::vector<HexCell*> OrderRules::placesToBuy(HexGrid* grid, IMapUnit* base, int unitType)
{
    std::vector<HexCell*> cells;
    if (grid == nullptr || base == nullptr || !onMap(base)) {
        return cells;
    }
    if (base->getCanSupplyAirplanes()) {
        for (HexCell* cell : base->getLandingCells()) {
            if (cell != nullptr && !cell->hasUnits()) {
                cells.push_back(cell);
            }
        }
        return cells;
    }
    const int x = base->getMapColumn();
    const int y = base->getMapRow();
    PathFinder::forEachTileInRange(x, y, 1, [&](int column, int row) {
        HexCell* cell = grid->getCell(column, row);
        if ((column != x || row != y) && cell != nullptr && cell->getCost(unitType) >= 0 && !cell->hasUnits()) {
            cells.push_back(cell);
        }
    });
    return cells;
}

OrderRules::Verdict OrderRules::buy(IOrderMatch& match, int side, int unitType, int unitId, int column, int row)
{
    IMatchPlayer* buyer = match.sideAt(side);
    if (buyer == nullptr) {
        return Verdict::kNotYours;
    }
    // The new unit's id is no living unit's.
    if (unitId < 1 || match.unitWithId(unitId) != nullptr) {
        return Verdict::kNotAnOrder;
    }
    if (!contains(match.purchaseList(side), unitType)) {
        return Verdict::kNotForSale;
    }
    bool offered = false;
    for (IMapUnit* base : match.everyMapUnit()) {
        if (!ownedBy(base, side) || !contains(purchasesAt(match, base), unitType)) {
            continue;
        }
        offered = true;
        for (HexCell* cell : placesToBuy(match.getOrderGrid(), base, unitType)) {
            if (cell->getMapPositionX() == column && cell->getMapPositionY() == row) {
                return buyer->getCombinedGold() >= OrderPrices::purchase(unitType) ? Verdict::kAllowed
                                                                                   : Verdict::kTooDear;
            }
        }
    }
    return offered ? Verdict::kNoPlace : Verdict::kNotForSale;
}

} // namespace ashvale
