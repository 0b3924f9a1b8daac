/*
 * Judges whether a side may give an order as the match stands, and answers with a verdict instead
 * of changing the match. check() sends an order through the table of order kinds to its rule. The
 * rules for a unit's orders begin with ownLiving, then look at the unit, its target and the reach,
 * and ask for the gold last, so the verdict names the first thing that fails. Supply, capture and
 * boarding are split in two: a target rule that leaves distance out, and the full rule that adds
 * it. walkStop stands apart: it works out where a walk is cut short.
 */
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
#include "game/model/OrderKinds.h"
#include "game/model/OrderPrices.h"
#include "game/model/PathFinder.h"
#include "game/model/SightLines.h"
#include "game/model/UnitRules.h"

namespace ashvale {

namespace {

// A unit without an owner belongs to no side, so a rule that refuses a side's own units with this
// lets ownerless ones through to its next test. The unit must not be null.
bool ownedBy(IMapUnit* unit, int side)
{
    IMatchPlayer* owner = unit->getPlayer();
    return owner != nullptr && owner->getPlayerIndex() == side;
}

// A carried unit is not on the map, whatever coordinates it has.
bool onMap(IMapUnit* unit)
{
    return unit->getCarrier() == nullptr && unit->getMapColumn() >= 0 && unit->getMapRow() >= 0;
}

int distanceOf(IMapUnit* a, IMapUnit* b)
{
    return PathFinder::getDistance(a->getMapColumn(), a->getMapRow(), b->getMapColumn(), b->getMapRow());
}

// Distance 0 counts as beside as well, so a unit is beside itself; the rules that use this rule
// that case out before they ask.
bool beside(IMapUnit* a, IMapUnit* b)
{
    return onMap(a) && onMap(b) && distanceOf(a, b) <= 1;
}

// Null when there is no grid or the unit is carried, so one null check in a caller covers both.
const HexCell* cellOf(IOrderMatch& match, IMapUnit* unit)
{
    HexGrid* grid = match.getOrderGrid();
    return grid != nullptr && onMap(unit) ? grid->getCell(unit->getMapColumn(), unit->getMapRow()) : nullptr;
}

// A type outside the unit table is no aircraft, which makes it look like a ground type; callers
// that sort types by this need their own range check.
bool isAircraftType(int unitType)
{
    return unitType >= 0 && unitType < sUnitDataSize && sUnitData[unitType].category == UNIT_CATEGORY_AIRPLANES;
}

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Whether the side's gold covers a paid order: a side that pays for its orders needs it, and
// only where the match's purses follow the orders (not in a turn shown again, whose purses hold
// its end already). The order is priced for `unit` (supply) or `unitType` (a purchase).
bool affords(IOrderMatch& match, IMatchPlayer* side, Order::Kind kind, IMapUnit* unit, int unitType = -1)
{
    // A null side does not pay, so the side is not touched in that case. Gold equal to the price
    // is enough: 100 covers a fortification, 99 does not.
    return !OrderPrices::pays(side, kind) || !match.pursesFollowOrders() ||
           side->getCombinedGold() >= OrderPrices::price(kind, unit, unitType);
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
    case Verdict::kSurrendered:
        return "the side gave up";
    }
    // Reached by a value outside the enum. The switch has no default, so a compiler can warn when
    // a new verdict is given no text.
    return "?";
}

// Sets the verdict on every path, so callers pass one without a value and return it when the
// result is null. The order of the tests matters: ownership comes before the flying time, so
// another side's unit gives kNotYours whatever its state, and OrderKinds::givenForItsSide builds
// on exactly that verdict.
IMapUnit* OrderRules::ownLiving(IOrderMatch& match, int side, int unitId, Verdict& verdict, bool comingDown)
{
    IMatchPlayer* player = match.sideAt(side);
    if (player != nullptr && player->hasSurrendered()) {
        verdict = Verdict::kSurrendered;
        return nullptr;
    }
    IMapUnit* unit = match.unitWithId(unitId);
    if (unit == nullptr || unit->getCurrentHealth() < 1) {
        verdict = Verdict::kNoSuchUnit;
        return nullptr;
    }
    if (!ownedBy(unit, side)) {
        verdict = Verdict::kNotYours;
        return nullptr;
    }
    // An aircraft whose flying time ran out may only come down, and nothing else may.
    if (UnitRules::outOfFlyingTime(unit) != comingDown) {
        // Both mismatches end here: an aircraft out of time asked for an ordinary order, and a
        // unit with no such trouble asked to come down.
        verdict = Verdict::kCannotAct;
        return nullptr;
    }
    verdict = Verdict::kAllowed;
    return unit;
}

OrderRules::Verdict OrderRules::check(IOrderMatch& match, int side, const Order& order)
{
    // The kind becomes an index into the table of kinds, so one outside the enum has to stop here.
    // A kind added after kSurrender would be refused until this bound moves with it.
    if (order.kind < Order::kWalk || order.kind > Order::kSurrender) {
        return Verdict::kNotAnOrder;
    }
    return OrderKinds::of(order.kind).check(match, side, order);
}

bool OrderRules::mayPass(const HexCell* cell, IMapUnit* unit, bool sideView)
{
    return cell->isAccessibleByUnit(unit, sideView, false, nullptr, nullptr);
}

// `last` is the walk's final cell and counts only for a computer side. There the final cell is
// tried as a destination first and, if refused, as a cell merely passed, so a walk passes when
// either holds.
bool OrderRules::mayEnter(const HexCell* cell, IMapUnit* unit, const HexCell* last)
{
    IMatchPlayer* owner = unit->getPlayer();
    if (owner != nullptr && owner->getIsAI()) {
        // The computer moves by what it knows of the map and walks where a unit it never saw
        // stands, and its own units never stand in its way: on its walks only the ground and the
        // buildings count.
        return cell->isAccessibleByUnit(unit, false, true, last, nullptr) ||
               (cell == last && cell->isAccessibleByUnit(unit, false, true, nullptr, nullptr));
    }
    // A walk stopped by an enemy it sighted ends on the cell it reached: it may end where it may
    // pass.
    return mayPass(cell, unit, false);
}

// Follows the path cell by cell with copies of the unit's points and fuel and returns the reason
// of the first step that fails. Sightings are left out: where an allowed walk is cut short is
// walkStop's matter.
OrderRules::Verdict OrderRules::walk(IOrderMatch& match, int side, int unitId, const std::vector<Coordinate>& path)
{
    Verdict verdict;
    IMapUnit* unit = ownLiving(match, side, unitId, verdict);
    if (unit == nullptr) {
        return verdict;
    }
    // The grid may be null here. cellOf gives null without one, so the test of `from` below also
    // guards each later use of the grid.
    HexGrid* grid = match.getOrderGrid();
    const HexCell* from = cellOf(match, unit);
    if (from == nullptr) {
        return Verdict::kCannotAct;
    }
    if (path.empty()) {
        return Verdict::kNotAPath;
    }
    // Null when the path ends off the grid; the loop then refuses the path at that step, if not
    // sooner.
    const HexCell* last = grid->getCell(path.back().x, path.back().y);
    // A unit steps on while it has an action point left (the last step may cost more than are
    // left) and, when it burns fuel, a unit of fuel a step; the computer never runs dry.
    IMatchPlayer* owner = unit->getPlayer();
    // The owner cannot be null here: ownLiving returned the unit because it belongs to a player
    // with this side's index.
    const bool countsFuel = unit->consumesFuel() && !owner->hasComputerAllowances();
    int pointsLeft = unit->getCurrentActionPoints();
    int fuelLeft = unit->getCurrentFuel();
    for (const Coordinate& step : path) {
        const HexCell* cell = grid->getCell(step.x, step.y);
        // The first step is measured from the unit's own cell and each later one from the step
        // before, so the path must not begin with a gap.
        if (cell == nullptr || !cell->isNeighbourOf(from)) {
            return Verdict::kNotAPath;
        }
        // A negative cost means the unit cannot enter that ground at all. It has to be caught
        // here, since subtracting it below would give the unit points.
        if (unit->getMovementCost(cell->getTileIndex()) < 0 || !mayEnter(cell, unit, last)) {
            return Verdict::kBlocked;
        }
        // With 3 points and cells costing 2 each, the first step leaves 1, the second is still
        // allowed and leaves -1, and the third is too far.
        if (pointsLeft < 1 || (countsFuel && fuelLeft < 1)) {
            return Verdict::kTooFar;
        }
        pointsLeft -= unit->getMovementCost(cell->getTileIndex());
        fuelLeft -= 1;
        from = cell;
    }
    return Verdict::kAllowed;
}

// Plays the walk through without moving the unit. For each cell but the last it works out what the
// walker sees there, compares that with what its side knew one step earlier, and cuts the walk at
// the first free cell from the point where a new enemy shows. `steps` is the number of cells
// walked, the whole path when nothing stops it. Whether the path itself is allowed is not asked
// here.
OrderRules::WalkStop OrderRules::walkStop(IOrderMatch& match, int side, int unitId, const std::vector<Coordinate>& path)
{
    WalkStop stop;
    stop.steps = path.size();
    IMapUnit* walker = match.unitWithId(unitId);
    HexGrid* grid = match.getOrderGrid();
    if (walker == nullptr || grid == nullptr || path.empty()) {
        return stop;
    }
    const int width = grid->getWidth();
    const int height = grid->getHeight();
    auto indexOf = [width, height](int x, int y) {
        // On a grid 10 wide, cell (3, 2) is 2 * 10 + 3 = 23. Cells off the grid give -1; without
        // that, (10, 0) would pass for (0, 1).
        return x < 0 || y < 0 || x >= width || y >= height ? -1 : y * width + x;
    };
    auto rangeFrom = [&](IMapUnit* seer, int x, int y, bool inAir) {
        return UnitRules::sightRange(seer, grid->getCell(x, y), inAir);
    };
    // The cells a unit sees from a cell: its own and those its lines of sight reach.
    auto see = [&](IMapUnit* seer, int x, int y, bool inAir) {
        std::vector<int> cells;
        if (grid->getCell(x, y) == nullptr) {
            return cells;
        }
        const int range = rangeFrom(seer, x, y, inAir);
        cells.push_back(indexOf(x, y));
        // This array and the one from SightLines::cast are freed below, so a return added between
        // here and there would leak them.
        int* candidates = PathFinder::getTilesInRange(x, y, range);
        int* reached = SightLines::cast(grid, seer->getCategory() == UNIT_CATEGORY_AIRPLANES, range, x, y, candidates,
                                        false, false);
        // The first element is the length of the array, itself included, and pairs of x and y
        // follow. A length of 7 gives the pairs at 1, 3 and 5.
        for (int i = 1; i + 1 < reached[0]; i += 2) {
            if (const int at = indexOf(reached[i], reached[i + 1]); at >= 0) {
                cells.push_back(at);
            }
        }
        delete[] reached;
        delete[] candidates;
        return cells;
    };
    auto holds = [](const std::vector<int>& cells, int at) {
        return std::find(cells.begin(), cells.end(), at) != cells.end();
    };
    const std::vector<IMapUnit*> everyUnit = match.everyMapUnit();
    // What the rest of the side sees does not change while one unit walks: it is asked only of
    // the cells of enemies the walker comes to see, and only of the units within sight of them.
    std::vector<IMapUnit*> others;
    for (IMapUnit* seer : everyUnit) {
        if (seer != walker && seer->getPlayer() != nullptr && seer->getPlayer()->getPlayerIndex() == side &&
            seer->getCarrier() == nullptr && seer->getCurrentHealth() > 0) {
            others.push_back(seer);
        }
    }
    std::vector<std::vector<int>> othersSight(others.size());
    // Marks whose sight has been worked out. An empty list in othersSight could not tell that,
    // since a unit may see nothing.
    std::vector<char> othersCast(others.size(), 0);
    auto seenByOthers = [&](int x, int y) {
        const int at = indexOf(x, y);
        for (size_t i = 0; i < others.size(); ++i) {
            IMapUnit* seer = others[i];
            const int sx = seer->getMapColumn();
            const int sy = seer->getMapRow();
            // The distance is a cheap first test: lines of sight are cast just for units near
            // enough, and once for each of them, as they stand still during the walk.
            if (PathFinder::getDistance(sx, sy, x, y) > rangeFrom(seer, sx, sy, UnitRules::isFlyingAircraft(seer))) {
                continue;
            }
            if (othersCast[i] == 0) {
                othersSight[i] = see(seer, sx, sy, UnitRules::isFlyingAircraft(seer));
                othersCast[i] = 1;
            }
            if (holds(othersSight[i], at)) {
                return true;
            }
        }
        return false;
    };
    // An enemy shows unless it is in cover; one the walk comes beside loses its cover.
    std::vector<int> uncovered;
    // Takes the list as an argument so that the same question can be asked for before and after a
    // step.
    auto shows = [](IMapUnit* enemy, const std::vector<int>& uncoveredSoFar) {
        return !enemy->getIsHiddenByCamouflage() ||
               std::find(uncoveredSoFar.begin(), uncoveredSoFar.end(), enemy->getID()) != uncoveredSoFar.end();
    };
    const bool aircraft = walker->getCategory() == UNIT_CATEGORY_AIRPLANES;
    // The enemies standing on the map. The walker's lines of sight are cast only from cells within
    // sight of one of them (in cover or not): a walk far from them sees nothing new.
    std::vector<IMapUnit*> enemies;
    for (IMapUnit* other : everyUnit) {
        // Units without an owner are no enemies here and stop no walk.
        if (other != walker && other->getPlayer() != nullptr && other->getPlayer()->getPlayerIndex() != side &&
            other->getCarrier() == nullptr && other->getCurrentHealth() > 0) {
            enemies.push_back(other);
        }
    }
    auto sightFrom = [&](int x, int y, bool inAir) {
        const int range = rangeFrom(walker, x, y, inAir);
        for (IMapUnit* enemy : enemies) {
            if (PathFinder::getDistance(x, y, enemy->getMapColumn(), enemy->getMapRow()) <= range) {
                return see(walker, x, y, inAir);
            }
        }
        // Empty means that no enemy stands within range, not that the walker sees nothing. That is
        // enough, because the result is searched for enemies' cells and nothing else.
        return std::vector<int>();
    };
    // What the walker sees before its first step, so that an enemy already in view at the start
    // does not stop it. Here an aircraft's present state counts, while on the walk it is taken as
    // flying.
    std::vector<int> lastSight = sightFrom(walker->getMapColumn(), walker->getMapRow(), UnitRules::isFlyingAircraft(walker));
    bool stopping = false;
    // A sighting from the last cell stops nothing.
    for (size_t step = 0; step + 1 < path.size(); ++step) {
        const int x = path[step].x;
        const int y = path[step].y;
        // Copied before this step uncovers anyone. An enemy in cover that the walker comes beside
        // was therefore not known, even when its cell was in view all along, and can stop the
        // walk.
        const std::vector<int> uncoveredBefore = uncovered;
        for (IMapUnit* other : enemies) {
            if (other->getIsHiddenByCamouflage() &&
                PathFinder::getDistance(x, y, other->getMapColumn(), other->getMapRow()) <= 1) {
                // Later steps may add the same id again. The list is just searched, so that does
                // no harm, and an enemy once uncovered stays so for the rest of the walk.
                uncovered.push_back(other->getID());
            }
        }
        // An aircraft flies the whole walk.
        const std::vector<int> sight = sightFrom(x, y, walker->getAirplaneComp() != nullptr);
        for (IMapUnit* other : enemies) {
            const int at = indexOf(other->getMapColumn(), other->getMapRow());
            // Once a sighting stops the walk no further enemy is looked at, so `sighted` keeps the
            // first one in the order of the match's units.
            if (stopping || at < 0 || !shows(other, uncovered) || !holds(sight, at)) {
                continue;
            }
            // Seen before this step: shown then, on a cell the walker or the rest of its side saw.
            const bool known = shows(other, uncoveredBefore) &&
                               (holds(lastSight, at) || seenByOthers(other->getMapColumn(), other->getMapRow()));
            const UnitCategory category = other->getCategory();
            // An aircraft flies on past enemies that are neither aircraft nor anti-aircraft units;
            // other walkers stop for any category.
            if (known || (aircraft && category != UNIT_CATEGORY_AIRPLANES && category != UNIT_CATEGORY_ANTI_AIRPLANES)) {
                continue;
            }
            stopping = true;
            stop.sighted = other->getID();
        }
        // Kept even when the walk goes on because the cell is shared, so each step is compared
        // with the one just before it.
        lastSight = sight;
        // A unit cannot stop on a cell it shares; it stops on the next one.
        const HexCell* cell = grid->getCell(x, y);
        if (stopping && cell != nullptr && !cell->hasUnits()) {
            // `step` counts from 0 and `steps` is a number of cells: stopping on path[2] gives 3.
            stop.steps = step + 1;
            return stop;
        }
    }
    // `sighted` may be set here although the walk runs its whole length, when no cell before the
    // last was free after the sighting.
    return stop;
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
    // Ownerless targets are not the side's own, so for them getIsAttackable alone decides here.
    if (ownedBy(target, side) || !target->getIsAttackable()) {
        return Verdict::kNotATarget;
    }
    // A carried unit cannot fire. The combat part is tested for null before CombatRules is asked
    // and before the weapon below is read.
    if (!onMap(unit) || unit->getCombatComp() == nullptr || !CombatRules::canTechnicallyAttack(unit, target)) {
        return Verdict::kCannotAct;
    }
    IAttackStats* weapon = unit->getCombatComp();
    // An attack left this turn and a round of ammunition are both needed; having one without the
    // other gives the same verdict.
    if (weapon->getCurrentNumAttacks() < 1 || weapon->getCurrentAmmunition() < 1) {
        return Verdict::kCannotAct;
    }
    return CombatRules::canAttack(unit, target) ? Verdict::kAllowed : Verdict::kOutOfReach;
}

// `side` is the side on turn, whose unit is being shot at, and `unitId` belongs to someone else.
// kNotYours therefore comes out when the firing unit is the side's own or has no owner, or when
// the target is not the side's.
OrderRules::Verdict OrderRules::counterFire(IOrderMatch& match, int side, int unitId, int targetId)
{
    IMapUnit* unit = match.unitWithId(unitId);
    IMapUnit* target = match.unitWithId(targetId);
    if (unit == nullptr || target == nullptr) {
        return Verdict::kNoSuchUnit;
    }
    IMatchPlayer* owner = unit->getPlayer();
    if (owner == nullptr || ownedBy(unit, side) || !ownedBy(target, side)) {
        return Verdict::kNotYours;
    }
    if (!unit->getUnitData().combat.hasAutoFire) {
        return Verdict::kCannotAct;
    }
    // The shot is judged as the owner's own attack, so attacks left, ammunition and range count as
    // in its own turn, and a side that gave up does not fire back.
    return attack(match, owner->getPlayerIndex(), unitId, targetId);
}

bool OrderRules::firesBack(IOrderMatch& match, int side, const Order& previous, const Order& order)
{
    // Unit 3 attacks unit 8, then 8 fires at 3: the target of the new order is the previous
    // attacker. If unit 9 fires at 3 next, the previous order is the shot of 8 at 3, and the
    // shared target lets it count too. A default Order is a walk, so nothing fires back after one.
    const bool fought = previous.kind == Order::kAttack &&
                        (previous.unitId == order.targetId || previous.targetId == order.targetId);
    return order.kind == Order::kAttack && fought &&
           counterFire(match, side, order.unitId, order.targetId) == Verdict::kAllowed;
}

// Says whom the unit could supply wherever the two stand; supply() adds the distance. The supplier
// is tested before the target's kind, so an empty store gives kCannotAct even for a target that
// would not do.
OrderRules::Verdict OrderRules::supplyTarget(IOrderMatch& match, int side, int unitId, int targetId)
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
    if (!unit->hasSupplyStore() || unit->getSupplyLoad() < 1) {
        return Verdict::kCannotAct;
    }
    // Supplies go to the side's own units that lack something, aircraft on the ground; a base
    // refills the stores of others as well. A store supplies the ground units (no base) where its
    // type does so, and a base that supplies aircraft the aircraft.
    const bool base = UnitRules::isBase(unit);
    const UnitData& type = unit->getUnitData();
    const bool aircraft = target->getAirplaneComp() != nullptr;
    // This is about types, not distance. A type that supplies ground units serves all but bases,
    // aircraft on the ground included; the second half adds aircraft for a base that has just the
    // aircraft flag.
    const bool reachable = (type.canSupplyGroundUnits && !UnitRules::isBase(target)) ||
                           (base && type.canSupplyAirplanes && aircraft);
    if (target == unit || !ownedBy(target, side) || UnitRules::isFlyingAircraft(target) || !reachable ||
        !UnitRules::needsSupply(target, base)) {
        return Verdict::kNotATarget;
    }
    return Verdict::kAllowed;
}

OrderRules::Verdict OrderRules::supply(IOrderMatch& match, int side, int unitId, int targetId)
{
    const Verdict verdict = supplyTarget(match, side, unitId, targetId);
    if (verdict != Verdict::kAllowed) {
        return verdict;
    }
    // supplyTarget found both units, so these lookups are used without a null check.
    IMapUnit* unit = match.unitWithId(unitId);
    IMapUnit* target = match.unitWithId(targetId);
    const UnitData& type = unit->getUnitData();
    // The first of two ways to be in reach. Failing it is not final: an aircraft that is not
    // beside the base may still stand on one of its landing cells, which the next test looks for.
    if (type.canSupplyGroundUnits && !UnitRules::isBase(target) && beside(unit, target)) {
        return Verdict::kAllowed;
    }
    // A base that supplies aircraft reaches those standing on its landing cells.
    if (type.canSupplyAirplanes && UnitRules::isBase(unit) && target->getAirplaneComp() != nullptr) {
        const HexCell* standing = cellOf(match, target);
        for (HexCell* landing : unit->getLandingCells()) {
            if (landing == standing) {
                return Verdict::kAllowed;
            }
        }
    }
    return Verdict::kOutOfReach;
}

// Leaves distance to capture(). Buildings without an owner can qualify as well, since just the
// side's own are refused by ownership.
OrderRules::Verdict OrderRules::captureTarget(IOrderMatch& match, int side, int unitId, int buildingId)
{
    Verdict verdict;
    IMapUnit* unit = ownLiving(match, side, unitId, verdict);
    if (unit == nullptr) {
        return verdict;
    }
    IMapUnit* building = match.unitWithId(buildingId);
    if (building == nullptr || building->getCurrentHealth() < 1) {
        return Verdict::kNoSuchUnit;
    }
    if (!unit->getUnitData().canCapture) {
        return Verdict::kCannotAct;
    }
    // A building of a capturable type, not the side's, that its own side's units do not guard.
    if (ownedBy(building, side) || building->getCategory() != UNIT_CATEGORY_BUILDING ||
        !building->getUnitData().isCapturable || !building->getIsAttackable() ||
        UnitRules::isSurrounded(building, true, true)) {
        return Verdict::kNotATarget;
    }
    return Verdict::kAllowed;
}

OrderRules::Verdict OrderRules::capture(IOrderMatch& match, int side, int unitId, int buildingId)
{
    const Verdict verdict = captureTarget(match, side, unitId, buildingId);
    if (verdict != Verdict::kAllowed) {
        return verdict;
    }
    return beside(match.unitWithId(unitId), match.unitWithId(buildingId)) ? Verdict::kAllowed : Verdict::kOutOfReach;
}

// Splits by the transporter's owner: an ownerless one is occupied as a garrison, one of the side's
// own is boarded, and another side's is no target. The limit of boarding once a turn sits in the
// branch for the side's own, so it does not hold for a garrison. Distance is left to board().
OrderRules::Verdict OrderRules::boardTarget(IOrderMatch& match, int side, int unitId, int transporterId)
{
    Verdict verdict;
    IMapUnit* unit = ownLiving(match, side, unitId, verdict);
    if (unit == nullptr) {
        return verdict;
    }
    IMapUnit* transporter = match.unitWithId(transporterId);
    if (transporter == nullptr || transporter->getCurrentHealth() < 1) {
        return Verdict::kNoSuchUnit;
    }
    if (!onMap(unit)) {
        return Verdict::kCannotAct;
    }
    // A load of at least one is asked of garrison buildings too, before their own flags are read.
    if (transporter == unit || transporter->getUnitData().maxTransportLoad < 1) {
        return Verdict::kNotATarget;
    }
    const UnitData& type = unit->getUnitData();
    const UnitData& carrier = transporter->getUnitData();
    if (transporter->getPlayer() == nullptr) {
        // An ownerless building that takes a garrison: the unit occupies it.
        if (!type.canOccupy || !carrier.isOccupiable) {
            return Verdict::kNotATarget;
        }
    } else if (!ownedBy(transporter, side) || !type.isTransportable) {
        return Verdict::kNotATarget;
    } else if (unit->getCurrentNumTransports() != 0) {
        // A unit boards once a turn.
        return Verdict::kCannotAct;
    }
    // A full transporter gives kBlocked, not kNotATarget: the choice is right but there is no room
    // now.
    return UnitRules::hasRoomAboard(transporter) ? Verdict::kAllowed : Verdict::kBlocked;
}

OrderRules::Verdict OrderRules::board(IOrderMatch& match, int side, int unitId, int transporterId)
{
    const Verdict verdict = boardTarget(match, side, unitId, transporterId);
    if (verdict != Verdict::kAllowed) {
        return verdict;
    }
    return beside(match.unitWithId(unitId), match.unitWithId(transporterId)) ? Verdict::kAllowed
                                                                             : Verdict::kOutOfReach;
}

OrderRules::Verdict OrderRules::unload(IOrderMatch& match, int side, int transporterId, int carriedId, int column,
                                       int row)
{
    Verdict verdict;
    IMapUnit* transporter = ownLiving(match, side, transporterId, verdict);
    if (transporter == nullptr) {
        return verdict;
    }
    IMapUnit* carried = match.unitWithId(carriedId);
    if (carried == nullptr || carried->getCurrentHealth() < 1) {
        return Verdict::kNoSuchUnit;
    }
    // Only the transporter that carries the unit sets it down.
    if (carried->getCarrier() != transporter || !ownedBy(carried, side)) {
        return Verdict::kNotATarget;
    }
    HexGrid* grid = match.getOrderGrid();
    const HexCell* cell = grid != nullptr ? grid->getCell(column, row) : nullptr;
    // The distance must be exactly 1, so the transporter's own cell is refused as well as those
    // farther off.
    if (cell == nullptr || !onMap(transporter) ||
        PathFinder::getDistance(transporter->getMapColumn(), transporter->getMapRow(), column, row) != 1) {
        return Verdict::kOutOfReach;
    }
    // The ground is judged for the carried unit, not the transporter, and the cell must be empty.
    // Action points are not asked of either.
    if (carried->getMovementCost(cell->getTileIndex()) < 0 || cell->hasUnits()) {
        return Verdict::kBlocked;
    }
    return Verdict::kAllowed;
}

OrderRules::Verdict OrderRules::fortify(IOrderMatch& match, int side, int unitId)
{
    Verdict verdict;
    IMapUnit* unit = ownLiving(match, side, unitId, verdict);
    if (unit == nullptr) {
        return verdict;
    }
    const HexCell* cell = cellOf(match, unit);
    // A carried unit has no cell and is refused here. A unit already fortified is too, so that it
    // does not pay a second time.
    if (!unit->getUnitData().canFortify || cell == nullptr || !cell->canBeFortifiedOn() || unit->getIsFortified()) {
        return Verdict::kCannotAct;
    }
    return affords(match, unit->getPlayer(), Order::kFortify, unit) ? Verdict::kAllowed : Verdict::kTooDear;
}

OrderRules::Verdict OrderRules::camouflage(IOrderMatch& match, int side, int unitId)
{
    Verdict verdict;
    IMapUnit* unit = ownLiving(match, side, unitId, verdict);
    if (unit == nullptr) {
        return verdict;
    }
    // A type that hides by itself does so where it stands, wherever an enemy is.
    const UnitData& type = unit->getUnitData();
    const HexCell* cell = cellOf(match, unit);
    // A type that can hide but does not do so by itself is refused beside an enemy; one with
    // autoCamouflage skips that test but still needs suitable ground and must not be hidden
    // already.
    if (!(type.canCamouflage || type.autoCamouflage) || cell == nullptr || !cell->canBeCamouflagedOn() ||
        unit->getIsCamouflaged() || (!type.autoCamouflage && UnitRules::isSurrounded(unit, false, false))) {
        return Verdict::kCannotAct;
    }
    return affords(match, unit->getPlayer(), Order::kCamouflage, unit) ? Verdict::kAllowed : Verdict::kTooDear;
}

OrderRules::Verdict OrderRules::leave(IOrderMatch& match, int side, int unitId)
{
    // Leaving a hole or a cover the unit is not in changes nothing.
    Verdict verdict;
    // The returned unit is not needed: ownLiving sets the verdict on each path, and that is the
    // whole answer.
    ownLiving(match, side, unitId, verdict);
    return verdict;
}

OrderRules::Verdict OrderRules::destroySelf(IOrderMatch& match, int side, int unitId)
{
    // An aircraft that ran out of flying time comes down; nothing else destroys itself.
    Verdict verdict;
    // The last argument turns the test of flying time round, so a unit that has not run out gets
    // kCannotAct.
    ownLiving(match, side, unitId, verdict, true);
    return verdict;
}

OrderRules::Verdict OrderRules::surrender(IOrderMatch& match, int side, int surrendering)
{
    // A side gives up for itself only, and once.
    IMatchPlayer* player = match.sideAt(side);
    if (surrendering != side || player == nullptr) {
        return Verdict::kNotYours;
    }
    // A second surrender gives kSurrendered, the same verdict the side's other orders get once it
    // has given up.
    return player->hasSurrendered() ? Verdict::kSurrendered : Verdict::kAllowed;
}

OrderRules::Verdict OrderRules::buySupply(IOrderMatch& match, int side, int unitId, bool fill)
{
    Verdict verdict;
    IMapUnit* unit = ownLiving(match, side, unitId, verdict);
    if (unit == nullptr) {
        return verdict;
    }
    // The unit needs no supplier near it, but must be on the map. The flag `true` asks about its
    // supply store as well, as supplyTarget does when a base supplies.
    if (!onMap(unit) || !UnitRules::needsSupply(unit, true)) {
        return Verdict::kCannotAct;
    }
    // The kind decides the price. With three packages missing at 150 each and 200 gold, one
    // package is allowed while the fill, at 450, is too dear.
    const Order::Kind kind = fill ? Order::kSupplyFill : Order::kSupplyPackage;
    return affords(match, unit->getPlayer(), kind, unit) ? Verdict::kAllowed : Verdict::kTooDear;
}

// Lists the types one base sells: a base that supplies aircraft sells aircraft alone, another base
// everything else, less the types taken off its own list. A null, ownerless, destroyed or non-base
// unit gives an empty list, so buy() may ask it of any unit.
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
        // The range test has to stay. isAircraftType answers false for a type outside the table,
        // so a base without a hangar would otherwise offer it.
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
    // A hangar places units on its free landing cells, wherever those lie, and the cost of the
    // ground is not asked there.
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
        // Other bases place units on the cells around them. The base's own cell, cells off the
        // grid, ground the type cannot enter (a negative cost) and occupied cells are left out.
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
    if (buyer->hasSurrendered()) {
        return Verdict::kSurrendered;
    }
    // The new unit's id is no living unit's.
    if (unitId < 1 || match.unitWithId(unitId) != nullptr) {
        return Verdict::kNotAnOrder;
    }
    // Refuses a type the side may not buy anywhere before the bases are gone through.
    if (!contains(match.purchaseList(side), unitType)) {
        return Verdict::kNotForSale;
    }
    // Tells the two failures at the end apart: kNoPlace when some base sells the type but cannot
    // place it on that cell, kNotForSale when none sells it.
    bool offered = false;
    for (IMapUnit* base : match.everyMapUnit()) {
        if (!ownedBy(base, side) || !contains(purchasesAt(match, base), unitType)) {
            continue;
        }
        offered = true;
        for (HexCell* cell : placesToBuy(match.getOrderGrid(), base, unitType)) {
            if (cell->getMapPositionX() == column && cell->getMapPositionY() == row) {
                // The first base that can place the unit there settles the answer. The price
                // depends on the type and not on the base, so a second base beside the same cell
                // would give the same verdict.
                return affords(match, buyer, Order::kBuy, nullptr, unitType) ? Verdict::kAllowed : Verdict::kTooDear;
            }
        }
    }
    return offered ? Verdict::kNoPlace : Verdict::kNotForSale;
}

} // namespace ashvale
