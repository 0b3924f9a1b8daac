/*
 * Carries out orders on a match held as plain values and plays back recorded turns. An order
 * enters through apply, which takes the giving side's view, asks OrderRules for a verdict and,
 * only when it is allowed, hands the order to the OrderKinds table, from where the effect methods
 * change the unit records, the accounts and the pot and append events to the outcome. The effects
 * share the grid's cell lists, so a unit's column, row and carrierId must change together with the
 * cell it is listed in. A replay starts from restoreStartOf and feeds each record to apply or to
 * the script methods. Between turns handOver moves the counters and startTurn refills the units.
 */
#include "game/model/RecordMatch.h"

#include <algorithm>
#include <map>

#include "game/model/CombatRules.h"
#include "game/model/HexRange.h"
#include "game/model/LevelData.h"
#include "game/model/MatchLimits.h"
#include "game/model/ModelLog.h"
#include "game/model/OrderKinds.h"
#include "game/model/OrderPrices.h"
#include "game/model/PathFinder.h"
#include "game/model/UnitData.h"
#include "game/model/UnitRules.h"

namespace ashvale {

namespace {

using Event = OrderOutcome::Event;

Event eventOf(Event::Kind kind, int unit, int other = -1, int value = 0)
{
    Event event;
    event.kind = kind;
    event.unit = unit;
    event.other = other;
    event.value = value;
    return event;
}

// What the match keeps of a unit gone: its id alone.
SerializableUnit placeholderOf(int id)
{
    // Health -1 is the mark isGone looks for. The id stays so that the unit's slot in the units
    // list still answers for it.
    SerializableUnit gone;
    gone.unitId = id;
    gone.health = -1;
    return gone;
}

// There are two sorts of cover: one taken by order (canCamouflage), which a walk gives up, and one
// the unit has by itself (autoCamouflage), which it keeps while moving.
bool hasCamouflage(const UnitData& type)
{
    return type.canCamouflage || type.autoCamouflage;
}

int clampToMaximum(int value, int maximum)
{
    // The inner max keeps the upper bound at 0 or more, because std::clamp is undefined when its
    // bounds cross. With a maximum of 6, a value of -1 gives 0 and 9 gives 6; with a maximum of -1
    // the result is 0.
    return std::clamp(value, 0, std::max(0, maximum));
}

GoldDrop goldDropOf(RecordUnit* unit)
{
    const UnitData& type = unit->getUnitData();
    return GoldDrop{type.goldDropChance, type.goldDropMin, type.goldDropMax};
}

} // namespace

// Moves a unit between cells and keeps the cells' lists in step with its record. A carried unit
// stands in no cell's list, so for one only the coordinates change. A caller that puts cargo down
// must therefore clear carrierId first.
void RecordMatch::setCell(RecordUnit* moved, int column, int row)
{
    SerializableUnit& state = moved->record();
    // The old cell is looked up from the record, so this has to come before the coordinates are
    // overwritten; otherwise the unit would stay listed in the cell it left.
    if (HexCell* old = grid.getCell(state.column, state.row); old != nullptr && state.carrierId == -1) {
        old->removeUnit(moved);
    }
    state.column = column;
    state.row = row;
    if (HexCell* cell = grid.getCell(column, row); cell != nullptr && state.carrierId == -1) {
        cell->addUnit(moved);
    }
}

bool RecordMatch::isNextTo(RecordUnit* unit, RecordUnit* other)
{
    // A unit beside another: the other is the first unit of a cell within one step, its own
    // included.
    bool beside = false;
    // Only the first unit of each cell is compared, so a unit listed behind another in the same
    // cell does not count as beside.
    HexRange::forEachTileInRange(unit->getMapColumn(), unit->getMapRow(), 1, [&](int x, int y) {
        const HexCell* cell = grid.getCell(x, y);
        beside = beside || (cell != nullptr && cell->getFirstUnit() == other);
    });
    return beside;
}

// The mirror of isNextTo: it asks for a side and not for one unit. Units without a player match no
// side, and again only the first unit of a cell counts.
bool RecordMatch::firstUnitOfSideBeside(RecordUnit* unit, int sideIndex)
{
    bool found = false;
    HexRange::forEachTileInRange(unit->getMapColumn(), unit->getMapRow(), 1, [&](int x, int y) {
        const HexCell* cell = grid.getCell(x, y);
        IMapUnit* first = cell != nullptr ? cell->getFirstUnit() : nullptr;
        found = found || (first != nullptr && first->getPlayer() != nullptr &&
                          first->getPlayer()->getPlayerIndex() == sideIndex);
    });
    return found;
}

void RecordMatch::spot(RecordUnit* hidden, int spotter)
{
    // A camouflaged unit of another side (or of none) beside a unit of the spotting side loses its
    // cover; one that hides by itself is spotted for good by that side and hides from it no more.
    SerializableUnit& state = hidden->record();
    // A unit that hides by itself can be under cover again after it was spotted. The spottedBy
    // list is what remembers the sighting, and the check against it also keeps a side from being
    // entered twice.
    const bool automatic = hidden->getUnitData().autoCamouflage;
    const bool spottedBefore =
        automatic && std::find(state.spottedBy.begin(), state.spottedBy.end(), spotter) != state.spottedBy.end();
    // The cheap checks on the record come first and the walk over the neighbouring cells last, as
    // this runs for many units after each step of a walk.
    if (!state.isCamouflaged || state.playerIndex == spotter || spottedBefore ||
        !firstUnitOfSideBeside(hidden, spotter)) {
        return;
    }
    if (automatic) {
        state.spottedBy.push_back(spotter);
    }
    state.isCamouflaged = false;
}

// Called after a unit has arrived somewhere: by a step, an unloading, a purchase or a script. The
// mover must already be listed in its cell, since spot looks for the spotting side's units through
// the cells. Only hidden units beside the mover are tried, which spares the rest.
void RecordMatch::spotAround(RecordUnit* mover, int spotter)
{
    for (const auto& other : units) {
        if (other != nullptr && !other->isGone() && hasCamouflage(other->getUnitData()) &&
            other->getCarrier() == nullptr && isNextTo(mover, other.get())) {
            spot(other.get(), spotter);
        }
    }
}

// The same as spotAround without a mover: each hidden unit on the map is tried against all units
// of the spotting side. Cargo is left out because it stands in no cell.
void RecordMatch::spotAs(int spotter)
{
    for (const auto& other : units) {
        if (other != nullptr && !other->isGone() && hasCamouflage(other->getUnitData()) &&
            other->getCarrier() == nullptr) {
            spot(other.get(), spotter);
        }
    }
}

// With 30 match gold and 500 in the purse, an amount of -50 first gives -20 match gold; the purse
// then falls to 480, the match gold returns to 0 and spentGold grows by 50. The purse itself has
// no lower bound here, so whether a side can afford a price must be settled before.
void RecordMatch::addLocalGold(SideRecord& account, int amount)
{
    // As Player::addLocalGold: the match gold takes it, a debt below nothing comes out of the
    // purse, and what was taken counts as spent.
    account.localGold += amount;
    if (account.localGold < 0) {
        account.gold += account.localGold;
        account.localGold = 0;
    }
    if (amount < 0) {
        account.spentGold -= amount;
    }
}

void RecordMatch::pay(int sideIndex, Order::Kind kind, int price, OrderOutcome& outcome)
{
    // As Player::payFor: from the match gold first, a debt taken from the purse; the pot takes
    // its share.
    RecordSide* payer = side(sideIndex);
    // A price of 0 or a side that OrderPrices exempts leaves everything untouched: boughtUnits
    // does not count the purchase, the pot gets no share and the outcome's price stays as it was.
    if (payer == nullptr || price <= 0 || !OrderPrices::pays(payer, kind)) {
        return;
    }
    SideRecord& account = payer->record();
    addLocalGold(account, -price);
    if (kind == Order::kBuy) {
        ++account.boughtUnits;
    }
    record.prizePool += OrderPrices::potShare(kind, price);
    // Added rather than set, so the outcome holds the sum of what the order cost.
    outcome.price += price;
}

// Takes the unit off the map but keeps its RecordUnit object, so pointers to it stay valid. Its
// side, type and position are lost with the old record, so whatever needs them has to read them
// before this call.
void RecordMatch::removeUnit(RecordUnit* gone)
{
    if (HexCell* cell = grid.getCell(gone->getMapColumn(), gone->getMapRow());
        cell != nullptr && gone->getRecord().carrierId == -1) {
        cell->removeUnit(gone);
    }
    // The cell was found through the old record above, which is why the record is replaced last.
    gone->record() = placeholderOf(gone->getID());
}

// Cargo events come before the carrier's and name the carrier as the other unit, while the
// carrier's own event names none. The carrier's record must last until the cargo has been
// gathered.
void RecordMatch::destroy(RecordUnit* dead, OrderOutcome& outcome)
{
    // The cargo goes with its carrier.
    for (IMapUnit* carried : dead->getCargo()) {
        auto* cargo = static_cast<RecordUnit*>(carried);
        outcome.events.push_back(eventOf(Event::kDestroyed, cargo->getID(), dead->getID()));
        removeUnit(cargo);
    }
    outcome.events.push_back(eventOf(Event::kDestroyed, dead->getID()));
    removeUnit(dead);
}

void RecordMatch::walk(RecordUnit* mover, const Order& order, int spotter, OrderOutcome& outcome)
{
    // A path of 5 cells with a stop after 3 gives three kEnteredCell events and then
    // kStoppedOnSighting with the unit sighted. A recorded order skips the stop rule and walks its
    // path as it stands.
    const std::vector<Coordinate>& path = order.path;
    // Where a walk given now stops on sighting follows from the match before it starts.
    size_t steps = path.size();
    int sighted = -1;
    if (!order.recorded) {
        const OrderRules::WalkStop stop = OrderRules::walkStop(*this, spotter, mover->getID(), path);
        steps = stop.steps;
        sighted = stop.sighted;
    }
    SerializableUnit& state = mover->record();
    if (state.isFortified) {
        state.isFortified = false;
        outcome.events.push_back(eventOf(Event::kLeftFortification, mover->getID()));
    }
    // A unit that hides by itself keeps its cover on the move.
    if (state.isCamouflaged && !mover->getUnitData().autoCamouflage) {
        state.isCamouflaged = false;
        outcome.events.push_back(eventOf(Event::kLeftCamouflage, mover->getID()));
    }
    const HexCell* start = grid.getCell(state.column, state.row);
    // The aircraft takes off before the first step, so it counts as in the air for the whole walk.
    // The landing check after the loop puts it down again if the last cell is a friendly airfield.
    if (mover->getAirplaneComp() != nullptr && start != nullptr && start->isAirfield() && mover->isLanded()) {
        mover->setLanded(false);
    }
    for (size_t at = 0; at < steps; ++at) {
        const Coordinate& step = path[at];
        const HexCell* cell = grid.getCell(step.x, step.y);
        // A step to a cell the grid does not have is passed over: the unit keeps its place, its
        // moves and its fuel, and no event is made.
        if (cell == nullptr) {
            continue;
        }
        setCell(mover, step.x, step.y);
        // The cost is worked out from the moves and fuel the previous step left, so they are
        // written back each time and the costs add up along the path.
        const WalkStep after = UnitRules::step(mover, cell);
        state.actionPoints = after.actionPoints;
        state.fuel = after.fuel;
        Event entered = eventOf(Event::kEnteredCell, mover->getID());
        entered.column = step.x;
        entered.row = step.y;
        outcome.events.push_back(entered);
        // Done at each step and not only at the end, so a hidden unit that the walker merely
        // passes is uncovered too.
        spotAround(mover, spotter);
    }
    if (steps < path.size()) {
        outcome.events.push_back(eventOf(Event::kStoppedOnSighting, mover->getID(), sighted));
    }
    const HexCell* end = grid.getCell(state.column, state.row);
    if (mover->getAirplaneComp() != nullptr && !mover->isLanded() && isFriendlyAirfield(end, mover, true)) {
        mover->setLanded(true);
    }
}

// Applies one blow that CombatRules has already worked out; nothing is drawn here. It serves the
// attack and the answer alike, so a defender that answers also spends a round and a shot.
void RecordMatch::strike(RecordUnit* striker, RecordUnit* target, const Strike& blow, OrderOutcome& outcome)
{
    SerializableUnit& weapon = striker->record();
    IMatchPlayer* owner = striker->getPlayer();
    // A side with the computer's allowances ends each blow with full ammunition. For the others a
    // round goes, and a unit with 0 rounds stays at 0 rather than falling to -1.
    weapon.ammunition = owner != nullptr && owner->hasComputerAllowances()
                            ? striker->getMaxAmmunition()
                            : clampToMaximum(weapon.ammunition - 1, striker->getMaxAmmunition());
    weapon.numAttacks -= 1;
    // Health may fall below 0 here. The killed step in attack then sets it to 0, and the dead unit
    // is only removed when the combat ends.
    target->record().health -= blow.damage.amount;
    outcome.events.push_back(eventOf(Event::kStruck, target->getID(), striker->getID(), blow.damage.amount));
}

void RecordMatch::attack(RecordUnit* attacker, RecordUnit* defender, MatchGenerator& generator, bool settling,
                         OrderOutcome& outcome)
{
    // A kill drops gold into the killer's match gold, the pot taking a share of the victim's price.
    // A replay draws the gold again but pays it only when it settles the turn's accounts.
    auto killed = [&](RecordUnit* killer, RecordUnit* victim, int gold) {
        // The blow can leave exactly -1, as when 3 health takes 4 damage, and -1 means a unit
        // already gone. Setting 0 keeps the victim a dead unit that is still present until destroy
        // takes it away.
        victim->record().health = 0;
        killer->record().killedUnits += 1;
        // No gold ends the matter early: besides the event, the experience and the pot's share are
        // skipped as well.
        if (gold == 0) {
            return;
        }
        outcome.events.push_back(eventOf(Event::kGoldDropped, victim->getID(), killer->getID(), gold));
        if (!settling) {
            return;
        }
        if (RecordSide* gainer = side(killer->getRecord().playerIndex)) {
            SideRecord& account = gainer->record();
            account.localGold += gold;
            if (account.localGold < 0) {
                account.gold += account.localGold;
                account.localGold = 0;
            }
        }
        RecordSide* loser = side(victim->getRecord().playerIndex);
        if (loser != nullptr && loser->getIsAI()) {
            // The fraction is cut off at each kill. From 10 xp, a drop of 120 gold adds 2.4 and
            // leaves 12, while a drop of 40 adds 0.8 and leaves 10.
            record.xp = static_cast<int>(static_cast<float>(gold) * 0.02f + static_cast<float>(record.xp));
        }
        // The pot takes 3/16 of the victim's cost: 75 for a unit that costs 400. It depends on the
        // price and not on the gold dropped.
        record.prizePool += static_cast<float>(victim->getUnitData().cost) * 0.1875f;
    };
    // The whole combat is computed before anything changes, both blows and both gold drops. All
    // random numbers of an attack are drawn inside this call, so a replay from the same generator
    // state gets the same result only while their order stays the same.
    const CombatResult fought = CombatRules::fight(attacker, defender, goldDropOf(attacker), goldDropOf(defender),
                                                   [&generator](int low, int high) { return generator.inRange(low, high); });
    strike(attacker, defender, fought.attack, outcome);
    // The answer is struck only when the defender lives through the attack.
    if (fought.attack.kills) {
        killed(attacker, defender, fought.attack.gold);
    } else if (fought.answered) {
        strike(defender, attacker, fought.answer, outcome);
        if (fought.answer.kills) {
            killed(defender, attacker, fought.answer.gold);
        }
    }
    // The end of the combat: the dead go, the defender first; an attacker that survives it shows
    // itself.
    if (defender->getCurrentHealth() <= 0) {
        destroy(defender, outcome);
    }
    if (attacker->getCurrentHealth() <= 0) {
        destroy(attacker, outcome);
    } else if (attacker->getRecord().isCamouflaged) {
        attacker->record().isCamouflaged = false;
        outcome.events.push_back(eventOf(Event::kLeftCamouflage, attacker->getID()));
    }
}

// Health is taken over for every unit; the other stores only where the type has them, so a unit
// without fuel, weapon or supply store keeps its record's values there. The supplier's own load is
// not touched here, since a bought supply has no supplier.
void RecordMatch::applySupply(RecordUnit* unit, const SupplyPackage& after)
{
    SerializableUnit& state = unit->record();
    state.health = after.health;
    if (unit->getUnitData().consumesFuel) {
        state.fuel = after.fuel;
    }
    if (unit->getCombatComp() != nullptr) {
        state.ammunition = after.ammunition;
    }
    if (unit->hasSupplyStore()) {
        state.supplyLoad = after.targetLoad;
    }
    if (after.fillsFlight) {
        state.turnsLeft = unit->getMaxTurns();
    }
}

void RecordMatch::supply(RecordUnit* supplier, RecordUnit* target, OrderOutcome& outcome)
{
    // The package is worked out from both units as they stand, so it must be complete before
    // either record changes.
    const SupplyPackage after = UnitRules::supplyPackage(supplier, target);
    applySupply(target, after);
    supplier->record().supplyLoad = after.supplierLoad;
    outcome.events.push_back(eventOf(Event::kSupplied, target->getID(), supplier->getID()));
}

void RecordMatch::board(RecordUnit* cargo, RecordUnit* carrier, OrderOutcome& outcome)
{
    SerializableUnit& state = cargo->record();
    if (carrier->getUnitData().isOccupiable) {
        // A garrison makes the building its side's, and the building strikes with the garrison's
        // shots.
        carrier->record().playerIndex = state.playerIndex;
        if (carrier->getCombatComp() != nullptr) {
            // A garrison without a weapon leaves the building 0 shots. The shots are copied once,
            // on entering, and count separately afterwards.
            carrier->record().numAttacks = cargo->getCombatComp() != nullptr ? state.numAttacks : 0;
        }
    }
    // The cargo leaves its cell while its coordinates are still known. setCell would not do here,
    // as the unit goes to no cell at all.
    if (HexCell* cell = grid.getCell(state.column, state.row)) {
        cell->removeUnit(cargo);
    }
    state.column = -1;
    state.row = -1;
    state.carrierId = carrier->getID();
    state.isFortified = false;
    state.isCamouflaged = false;
    outcome.events.push_back(eventOf(Event::kBoarded, cargo->getID(), carrier->getID()));
}

void RecordMatch::unload(RecordUnit* carrier, RecordUnit* cargo, int column, int row, int spotter,
                         OrderOutcome& outcome)
{
    // An occupiable building belongs to its garrison's side only while it is occupied, so leaving
    // makes it nobody's.
    if (carrier->getUnitData().isOccupiable) {
        carrier->record().playerIndex = -1;
    }
    SerializableUnit& state = cargo->record();
    // carrierId goes first, because setCell lists only units that are not carried. The coordinates
    // are already -1 from boarding and name no cell the unit would have to leave.
    state.carrierId = -1;
    state.column = -1;
    state.row = -1;
    setCell(cargo, column, row);
    // A unit set down can neither move nor shoot for the rest of the turn; startTurn gives both
    // back. numTransports counts upwards, and startTurn sets it to 0.
    state.actionPoints = 0;
    if (cargo->getCombatComp() != nullptr) {
        state.numAttacks = 0;
    }
    state.numTransports += 1;
    Event set = eventOf(Event::kUnloaded, cargo->getID(), carrier->getID());
    set.column = column;
    set.row = row;
    outcome.events.push_back(set);
    spotAround(cargo, spotter);
}

void RecordMatch::buySupply(RecordUnit* unit, bool fill, bool settling, OrderOutcome& outcome)
{
    // Priced before the refill, which changes what a filling would cost.
    const Order::Kind kind = fill ? Order::kSupplyFill : Order::kSupplyPackage;
    const int price = OrderPrices::price(kind, unit, -1);
    if (settling) {
        pay(unit->getRecord().playerIndex, kind, price, outcome);
    }
    // The refill happens whether or not the side pays, so a turn shown again ends with the same
    // stores as the first time.
    applySupply(unit, UnitRules::boughtSupply(unit, fill));
    outcome.events.push_back(eventOf(Event::kRefilled, unit->getID(), -1, fill ? 1 : 0));
}

// The id is also the index into units, so it must not be negative. A unit already held under that
// id is replaced and its pointer becomes invalid; other units' pointers survive the growth of the
// list, since it holds them by unique_ptr.
RecordUnit* RecordMatch::makeUnit(int id, int type, int sideIndex, int column, int row, int squadId, int aiState)
{
    // A unit as the unit factory makes it: whole, its fuel, rounds, shots, store and moves full.
    SerializableUnit made;
    made.unitId = id;
    made.templateId = type;
    made.playerIndex = sideIndex;
    made.carrierId = -1;
    made.column = column;
    made.row = row;
    made.missionId = -1;
    made.squadId = squadId;
    made.aiState = aiState;
    // Making id 12 in a list of 10 grows it to 13 and leaves slots 10 and 11 null. That is why
    // loops over units test for null.
    if (units.size() <= static_cast<size_t>(id)) {
        units.resize(static_cast<size_t>(id) + 1);
    }
    units[static_cast<size_t>(id)] = std::make_unique<RecordUnit>(*this, made);
    RecordUnit* unit = units[static_cast<size_t>(id)].get();
    const UnitData& data = unit->getUnitData();
    SerializableUnit& state = unit->record();
    state.health = data.maxHealth;
    state.fuel = data.maxFuel;
    state.actionPoints = data.maxActionPoints;
    // A type without ammunition counts as unarmed and keeps the record's default rounds and shots.
    if (data.combat.maxAmmunition != 0) {
        state.ammunition = data.combat.maxAmmunition;
        state.numAttacks = data.combat.maxAttacks;
    }
    state.supplyLoad = data.maxSupplyLoad;
    if (unit->getAirplaneComp() != nullptr) {
        // Flying time starts at the type's maxFuel. An aircraft made on an airfield cell starts on
        // the ground, whoever holds the airfield.
        state.turnsLeft = data.maxFuel;
        const HexCell* cell = grid.getCell(column, row);
        unit->setLanded(cell != nullptr && cell->isAirfield());
    }
    if (HexCell* cell = grid.getCell(column, row)) {
        cell->addUnit(unit);
    }
    // The counter follows the highest id used and never falls, so a script that makes units out of
    // order cannot lower it.
    record.unitCounter = std::max(record.unitCounter, id);
    return unit;
}

void RecordMatch::buy(const Order& order, bool settling, int spotter, OrderOutcome& outcome)
{
    RecordUnit* made = makeUnit(order.unitId, order.unitType, order.side, order.column, order.row, 0, 0);
    outcome.events.push_back(eventOf(Event::kBought, made->getID(), -1, order.unitType));
    // The new unit is already in its cell, so it uncovers hidden neighbours at once, as if it had
    // walked there.
    spotAround(made, spotter);
    if (settling) {
        pay(order.side, Order::kBuy, OrderPrices::price(Order::kBuy, nullptr, order.unitType), outcome);
    }
}

void RecordMatch::capture(RecordUnit* captor, RecordUnit* building, OrderOutcome& outcome)
{
    // A captor whose moves ran below nothing stays where it is, the building as it was.
    if (captor->getCurrentActionPoints() >= 0) {
        captor->record().actionPoints = 0;
        building->record().playerIndex = captor->getRecord().playerIndex;
        outcome.events.push_back(eventOf(Event::kCaptured, building->getID(), captor->getID()));
    }
}

void RecordMatch::fortify(RecordUnit* unit, Order::Kind kind, int sideIndex, bool settling, OrderOutcome& outcome)
{
    if (settling) {
        pay(sideIndex, kind, OrderPrices::price(kind, unit, -1), outcome);
    }
    // One function serves both orders: any kind other than kFortify is taken as hiding.
    const bool digIn = kind == Order::kFortify;
    (digIn ? unit->record().isFortified : unit->record().isCamouflaged) = true;
    outcome.events.push_back(eventOf(digIn ? Event::kFortified : Event::kCamouflaged, unit->getID()));
}

void RecordMatch::leave(RecordUnit* unit, Order::Kind kind, OrderOutcome& outcome)
{
    // Leaving costs nothing. A unit that is not dug in or hidden is left as it is, without an
    // event.
    if (kind == Order::kLeaveFortification) {
        if (unit->getUnitData().canFortify && unit->getRecord().isFortified) {
            unit->record().isFortified = false;
            outcome.events.push_back(eventOf(Event::kLeftFortification, unit->getID()));
        }
    } else if (hasCamouflage(unit->getUnitData()) && unit->getRecord().isCamouflaged) {
        unit->record().isCamouflaged = false;
        outcome.events.push_back(eventOf(Event::kLeftCamouflage, unit->getID()));
    }
}

void RecordMatch::surrender(int sideIndex, OrderOutcome& outcome)
{
    // The side must exist. The flag sits on the RecordSide and not in its SideRecord, and the
    // side's units and gold stay as they are. The event names no unit and carries the side as its
    // value.
    side(sideIndex)->setSurrendered(true);
    outcome.events.push_back(eventOf(Event::kSurrendered, -1, -1, sideIndex));
}

OrderOutcome RecordMatch::apply(int sideIndex, const Order& order, MatchGenerator& generator, bool settling)
{
    OrderOutcome outcome;
    // The view is set before the check because the rules judge by what the giving side can see. It
    // stays set afterwards, so a caller that needs another view has to choose it again.
    seeAs(sideIndex);
    // A turn shown again finds the purse of its side as the turn left it: its purchases were
    // paid already, and the rules do not price them against what is left.
    showingAgain = !settling;
    outcome.verdict = OrderRules::check(*this, sideIndex, order);
    showingAgain = false;
    if (outcome.allowed()) {
        // A refused order gets past this point with no effect on units, gold or generator state
        // through the effects. The actor or target is null when the order names none.
        OrderApplying applying{sideIndex, unit(order.unitId), unit(order.targetId), generator, settling, outcome};
        OrderKinds::of(order.kind).apply(*this, order, applying);
    }
    return outcome;
}

// With units 1, 2 and 3 in the match and snapshots of 1 and 2, unit 3 becomes a placeholder. A
// snapshot whose id the match does not hold is added at the end. The sides' accounts are not
// turned back, so replaying with settling charges them again.
void RecordMatch::restoreStartOf(const RecordedTurn& turn)
{
    // The snapshots name every unit of the turn's start; a unit made in the turn is none of them.
    std::map<int, SerializableUnit> start;
    for (const SerializableUnit& snapshot : turn.snapshots) {
        start[snapshot.unitId] = snapshot;
    }
    std::vector<SerializableUnit> now;
    for (const auto& entry : units) {
        if (entry == nullptr) {
            continue;
        }
        const auto at = start.find(entry->getID());
        now.push_back(at != start.end() ? at->second : placeholderOf(entry->getID()));
        // Used snapshots are erased so that what remains in the map is just the units the match
        // did not know.
        if (at != start.end()) {
            start.erase(at);
        }
    }
    for (const auto& remaining : start) {
        now.push_back(remaining.second);
    }
    std::sort(now.begin(), now.end(),
              [](const SerializableUnit& a, const SerializableUnit& b) { return a.unitId < b.unitId; });
    record.units = now;
    record.randomSeed = static_cast<int64_t>(turn.randomState);
    // The order matters: units are placed from the restored records, then aircraft are judged by
    // the cells they stand on, and hidden units are spotted last, since that reads the cells'
    // units.
    placeUnits();
    landAircraft(true);
    // The replay shows each hidden unit again as the replayed side saw it.
    spotAs(turn.playerIndex);
}

// Gathers the run of records about one unit first and changes the unit only if the whole run is
// sound, so a bad record leaves no half-applied state. The answer is the number of records used,
// which the replay adds to its position.
size_t RecordMatch::applyScriptState(const std::vector<RecordActionData>& actions, size_t at)
{
    const int32_t id = actions[at].activeId;
    const std::vector<const SerializableUnit::Field*>& fields = SerializableUnit::scriptFields();
    std::map<int, std::vector<int32_t>> values;
    size_t count = at;
    bool sound = true;
    while (count < actions.size() && actions[count].type == RecordActionData::kScriptState &&
           actions[count].activeId == id) {
        const RecordActionData& change = actions[count++];
        // passiveId picks the field, y is the length of its list (0 to 256) and x the place that
        // player's value goes to. Two records with y 2, one with x 0 and value 5 and one with x 1
        // and value 7, give {5, 7}. A negative x writes nothing, so y 0 with x -1 makes an empty
        // list. Places no record names are 0.
        sound = sound && change.passiveId >= 0 && change.passiveId < static_cast<int>(fields.size()) &&
                change.y >= 0 && change.y <= 256 && change.x < change.y;
        if (sound) {
            std::vector<int32_t>& list = values[change.passiveId];
            list.resize(static_cast<size_t>(change.y));
            if (change.x >= 0) {
                list[static_cast<size_t>(change.x)] = change.player;
            }
        }
    }
    RecordUnit* changed = unit(id);
    if (changed == nullptr || changed->isGone() || !sound) {
        ModelLog::write("Error: RecordMatch: a script state record of unit %d cannot be applied", id);
        return 0;
    }
    SerializableUnit state = changed->getRecord();
    for (const auto& field : values) {
        state.setValues(*fields[static_cast<size_t>(field.first)], field.second);
    }
    // The unit leaves its cell by its old values and enters one by its new values, so the cell
    // lists stay right even if the change moved it or altered its carrier.
    if (HexCell* cell = grid.getCell(changed->getMapColumn(), changed->getMapRow());
        cell != nullptr && changed->getRecord().carrierId == -1) {
        cell->removeUnit(changed);
    }
    changed->record() = state;
    if (HexCell* cell = grid.getCell(state.column, state.row); cell != nullptr && state.carrierId == -1) {
        cell->addUnit(changed);
    }
    return count - at;
}

// For gold, x is the amount and player the side. For a unit, passiveId is its type, x and y its
// cell, and player its side or -1 for none.
bool RecordMatch::applyScriptDeed(const RecordActionData& deed, bool settling)
{
    if (deed.type == RecordActionData::kScriptGold) {
        RecordSide* given = side(deed.player);
        if (given == nullptr) {
            return false;
        }
        // Given as the turn gave it; a turn shown again finds the purse as the turn left it.
        if (settling) {
            addLocalGold(given->record(), deed.x);
        }
        return true;
    }
    // A unit the script made stands where it was made, as it was made, on a free id of the match.
    const int id = deed.activeId;
    // With a unitCounter of 40 and a unitsMade limit of 10, ids 1 to 50 pass. The bound keeps a
    // record from making the units list, which is indexed by id, arbitrarily long.
    const bool known = id >= 1 && id <= record.unitCounter + MatchLimits(*level).unitsMade &&
                       unitWithId(id) == nullptr;
    if (!known || deed.passiveId < 0 || deed.passiveId >= sUnitDataSize ||
        (deed.player != -1 && side(deed.player) == nullptr) || grid.getCell(deed.x, deed.y) == nullptr) {
        return false;
    }
    RecordUnit* made = makeUnit(id, deed.passiveId, deed.player, deed.x, deed.y, deed.squadId, deed.aiState);
    spotAround(made, deed.player);
    return true;
}

size_t RecordMatch::replay(const RecordedTurn& turn, MatchGenerator& generator, bool settling, std::string* refusal,
                           const Progress& progress)
{
    const std::vector<RecordActionData>& actions = turn.actions;
    const bool scripted = runsScript();
    RecordSide* turnSide = side(turn.playerIndex);
    size_t nextReport = 0;
    // The order played last: a counter-fire follows its target's combat.
    Order previous;
    for (size_t at = 0; at < actions.size();) {
        // An order can take several records, so a report comes at the first position at or past
        // the mark. If an order spans records 510 to 514, the report comes at 515 and the next one
        // is due at 1027.
        if (progress && at >= nextReport) {
            progress(at, actions.size());
            nextReport = at + kProgressStride;
        }
        const RecordActionData& front = actions[at];
        auto refuse = [&](const std::string& why) {
            if (refusal != nullptr) {
                *refusal = "record " + std::to_string(at) + " (type " + std::to_string(front.type) + ", unit " +
                           std::to_string(front.activeId) + ") " + why;
            }
            if (progress) {
                progress(actions.size(), actions.size());
            }
            // A refusal at record 7 of 10 answers 3. What was played before it stays applied.
            return actions.size() - at;
        };
        if (front.type == RecordActionData::kScriptState) {
            // Without a script only the computer's squads change outside the orders.
            RecordUnit* about = unit(front.activeId);
            const bool squad = about != nullptr && !about->isGone() && about->getPlayer() != nullptr &&
                               about->getPlayer()->getIsAI() && SerializableUnit::isSquadField(front.passiveId);
            if (!scripted && !squad) {
                return refuse("is a change outside its orders on a level without a script");
            }
            const size_t used = applyScriptState(actions, at);
            if (used == 0) {
                return refuse("is a change outside its orders that cannot be applied");
            }
            at += used;
            continue;
        }
        if (front.type == RecordActionData::kScriptUnitCreated || front.type == RecordActionData::kScriptGold) {
            if (!scripted) {
                return refuse("is a script's deed on a level without a script");
            }
            if (!applyScriptDeed(front, settling)) {
                return refuse("is a script's deed that cannot be applied");
            }
            ++at;
            continue;
        }
        Order order;
        size_t used = 0;
        if (!Order::fromRecording(actions, at, order, used)) {
            return refuse("is no order");
        }
        const int turnPlayer = turnSide != nullptr ? turn.playerIndex : -1;
        // Tried first as an order of the turn's own side. When givenForItsSide says the order
        // belongs to the acting unit's side, it is applied once more for that unit's owner, and
        // that second outcome is the one that counts.
        OrderOutcome outcome = apply(turnPlayer, order, generator, settling);
        if (OrderKinds::givenForItsSide(*this, turnPlayer, scripted, outcome.verdict, previous, order)) {
            RecordUnit* actor = unit(order.unitId);
            const int owner = actor != nullptr ? actor->getRecord().playerIndex : -1;
            outcome = apply(owner, order, generator, settling);
        }
        if (!outcome.allowed()) {
            return refuse(std::string("is refused: ") + OrderRules::describe(outcome.verdict));
        }
        // Only orders are remembered; script records in between leave the previous order in place.
        previous = order;
        at += used;
    }
    if (progress) {
        progress(actions.size(), actions.size());
    }
    return 0;
}

int RecordMatch::aircraftOutOfFlyingTime(int side)
{
    for (const auto& entry : units) {
        // A unit at 0 health is not gone by its mark but is dead, so both tests are needed. Units
        // are searched in order of id, so the lowest id comes first.
        if (entry != nullptr && !entry->isGone() && entry->getCurrentHealth() > 0 &&
            entry->getRecord().playerIndex == side && UnitRules::outOfFlyingTime(entry.get())) {
            return entry->getID();
        }
    }
    return -1;
}

// The units are judged where they stand now, not where they stood when each record was made. The
// view of the side on turn stays set afterwards.
bool RecordMatch::seesAnyOf(const RecordedTurn& turn)
{
    const int watcher = getSideOnTurn();
    seeAs(watcher);
    auto seen = [this, watcher](RecordUnit* about) {
        if (about == nullptr || about->isGone()) {
            return false;
        }
        if (about->getRecord().playerIndex == watcher) {
            return true;
        }
        const HexCell* cell = grid.getCell(about->getMapColumn(), about->getMapRow());
        return cell != nullptr && !cell->getHasFogOfWar();
    };
    for (const RecordActionData& action : turn.actions) {
        if (action.type == RecordActionData::kSurrender) {
            return true;
        }
        if (action.type == RecordActionData::kScriptState) {
            continue;
        }
        if (seen(unit(action.activeId))) {
            return true;
        }
        const HexCell* cell = action.x != -1 ? grid.getCell(action.x, action.y) : nullptr;
        if (cell != nullptr && !cell->getHasFogOfWar()) {
            return true;
        }
        // In these records passiveId is a type or no unit at all, so it must not be looked up as a
        // unit's id.
        if (RecordActionData::makesUnit(action.type) || action.type == RecordActionData::kScriptGold) {
            continue;
        }
        // The test against -1 matters in a match without sides, where the watcher is -1 too and
        // would otherwise match records that name no side.
        if (seen(unit(action.passiveId)) || (action.player != -1 && action.player == watcher)) {
            return true;
        }
    }
    return false;
}

void RecordMatch::handOver()
{
    // The counters stop past the last round; the next side's turn starts.
    const int sideCount = static_cast<int>(sides.size());
    // With 2 sides and a last round of 10, turnCount would stop at 21. currentIndex keeps turning
    // even then, so the sides still alternate. Only counters move here; startTurn works for the
    // side on turn and so belongs after this call.
    record.turnCount = std::min(record.turnCount + 1, sideCount * (MatchLimits::kLastRound + 1) - 1);
    ++record.currentIndex;
    if (record.currentIndex >= sideCount) {
        record.currentIndex = 0;
        record.round = std::min(record.round + 1, MatchLimits::kLastRound);
    }
}

void RecordMatch::startTurn()
{
    // Every unit's moves, shots and transports come back (a landed aircraft without flying time
    // stays down); the aircraft of the side on turn spend a turn of flight in the air.
    const int onTurn = getSideOnTurn();
    for (const auto& entry : units) {
        if (entry == nullptr || entry->isGone()) {
            continue;
        }
        SerializableUnit& state = entry->record();
        // Judged before turnsLeft changes below: a landed aircraft with 0 turns left gets no moves
        // this turn, while one with 1 left gets all of them.
        const bool grounded = entry->getAirplaneComp() != nullptr && entry->isLanded() && state.turnsLeft <= 0;
        state.actionPoints = grounded ? 0 : entry->getUnitData().maxActionPoints;
        if (entry->getCombatComp() != nullptr) {
            state.numAttacks = entry->getUnitData().combat.maxAttacks;
        }
        state.numTransports = 0;
        if (entry->getAirplaneComp() != nullptr && state.playerIndex == onTurn && onTurn != -1) {
            RecordSide* owner = side(onTurn);
            if (owner != nullptr && owner->hasComputerAllowances()) {
                // Aircraft of a side with the computer's allowances have their flying time filled
                // at each of its turns, in the air or not. For others it falls only in the air, so
                // one with 1 turn left drops to 0.
                state.turnsLeft = entry->getMaxTurns();
            } else if (!entry->isLanded()) {
                state.turnsLeft -= 1;
            }
        }
    }
}

} // namespace ashvale
