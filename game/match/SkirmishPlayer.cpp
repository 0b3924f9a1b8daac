/*
 * Plays a side's turn by fixed rules: take buildings, buy, resupply and bring captors forward.
 * playTurn runs the steps in order and passes them the list of buildings still to take, which most
 * steps use to find the nearest goal. Orders go through UnitOrders or the tasks of a base, and
 * OrderRules is asked first where an order may be refused. No plan is kept between turns; what is
 * needed is read again from the units on the map.
 */
#include "game/match/SkirmishPlayer.h"
#include "game/units/UnitOrders.h"

#include <algorithm>
#include <climits>

#include "engine/base/KTLog.h"
#include "game/core/GameEvent.h"
#include "game/core/TapTaskData.h"
#include "game/core/TaskData.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/match/AiPlayer.h"
#include "game/match/AiState.h"
#include "game/match/MissionPlayer.h"
#include "game/match/ReinforcementChoice.h"
#include "game/model/IAttackStats.h"
#include "game/model/OrderRules.h"
#include "game/model/PathFinder.h"
#include "game/model/UnitData.h"
#include "game/model/UnitRules.h"
#include "game/model/UnitUtils.h"
#include "game/units/BuyComponent.h"
#include "game/units/SupplyComponent.h"
#include "game/units/TransportComponent.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// A captor farther than this from every building to take rides a truck when one is in its reach;
// a truck this near one sets its cargo down.
const int kRideFrom = 3;
const int kUnloadWithin = 3;

int tilesApart(HexTile* a, HexTile* b)
{
    return PathFinder::getDistance(a->getMapPositionX(), a->getMapPositionY(), b->getMapPositionX(),
                                   b->getMapPositionY());
}

// The range test comes first because unitType indexes sUnitData. A type counts as a fighter when
// its damage is above 0.
bool isFighter(int unitType)
{
    return unitType >= 0 && unitType < sUnitDataSize && sUnitData[unitType].combat.damage > 0;
}

// Takes all three: the truck category, room for at least one unit and the ability to supply ground
// units. Both isTruckType and isTruck rest on this test, so bought and existing trucks are counted
// alike.
bool isTruckData(const UnitData& type)
{
    return type.category == UNIT_CATEGORY_TRUCK && type.maxTransportLoad >= 1 && type.canSupplyGroundUnits;
}

bool isTruckType(int unitType)
{
    return unitType >= 0 && unitType < sUnitDataSize && isTruckData(sUnitData[unitType]);
}

bool isCaptorType(int unitType)
{
    return unitType >= 0 && unitType < sUnitDataSize && sUnitData[unitType].canCapture;
}

} // namespace

// The order of steps matters. Unloading first lets cargo capture this turn, buying comes before
// supplying, and boarding comes before marching so that a truck leaves with its passenger.
void SkirmishPlayer::playTurn(AiPlayer* player)
{
    // A side that can neither fight, move, buy nor supply any more gives up, as a person would.
    if (player->isStuck()) {
        kite::KTLog("SkirmishPlayer: side %d can do nothing more and surrenders", side);
        UnitOrders::give(UnitOrders::surrender(player->getPlayerIndex()), OrderGiving::computer());
        // It gives no order after that: the computer's squads stand still.
        for (Unit* unit : MissionPlayer::unitsOnMap(player)) {
            if (unit->getAiState() != AiState::kPassive) {
                // A new state is made only for units not passive yet.
                unit->setAiStateComp(AiState::createStateWithId(AiState::kPassive, unit, 0));
            }
        }
        return;
    }
    std::vector<Unit*> targets = buildingsToTake(player);
    unloadNear(player, targets);
    MissionPlayer::captureBases(player, targets);
    // The captures just made have changed owners, so the old list would send units to buildings
    // the side now holds.
    targets = buildingsToTake(player);
    buy(player, targets);
    supply(player);
    buySupply(player);
    board(player, targets);
    march(player, targets);
    // A second try for captors that the march has just brought to a building.
    MissionPlayer::captureBases(player, targets);
}

// Ownerless buildings are included, since their null player differs from `player`. Dead, hidden
// and tileless ones are left out, so users of the list can rely on getTile() when it is built.
std::vector<Unit*> SkirmishPlayer::buildingsToTake(Player* player)
{
    std::vector<Unit*> found;
    for (const auto& entry : Unit::getUnitList()) {
        Unit* unit = entry.second;
        // A building beside another of its owner's (two ownerless ones included) is guarded.
        if (unit != nullptr && !unit->isDead() && unit->getIsCapturable() && unit->getPlayer() != player &&
            unit->getTile() != nullptr && !unit->getIsHidden() && !unit->getIsSurrounded(true, true)) {
            found.push_back(unit);
        }
    }
    return found;
}

// The comparison is strict, so the first of equals wins: distances 5, 3, 3 give the second unit.
// An empty list gives null, which callers must test.
Unit* SkirmishPlayer::nearestTo(HexTile* tile, const std::vector<Unit*>& units)
{
    Unit* best = nullptr;
    for (Unit* unit : units) {
        if (unit->getTile() != nullptr &&
            (best == nullptr || tilesApart(tile, unit->getTile()) < tilesApart(tile, best->getTile()))) {
            best = unit;
        }
    }
    return best;
}

bool SkirmishPlayer::isTruck(Unit* unit)
{
    return !unit->isBase() && unit->getAirplaneComp() == nullptr && isTruckData(unit->getUnitData());
}

// Returned by value, so unloadNear can walk the list while its orders empty the hold.
std::vector<Unit*> SkirmishPlayer::cargoOf(Unit* truck)
{
    auto* hold = dynamic_cast<TransportComponent*>(truck->getTransportComp());
    return hold != nullptr ? hold->getLoadedUnits() : std::vector<Unit*>();
}

// Returns an index into the player's whole reinforcement list, not a unit type, because
// chooseReinforcement expects that index. -1 means there is nothing to buy here.
int SkirmishPlayer::choosePurchase(Player* player, Unit* base)
{
    HexMap* map = base->getMap();
    if (map == nullptr || base->getPlayer() != player) {
        return -1;
    }
    int trucks = 0;
    int captors = 0;
    // Counted afresh on each call, so a truck or captor just bought changes what is wanted next.
    for (Unit* unit : player->getActiveUnits()) {
        if (unit->isDead()) {
            continue;
        }
        trucks += isTruck(unit) ? 1 : 0;
        captors += unit->getCanCapture() ? 1 : 0;
    }
    const std::vector<int> list = ReinforcementChoice::getReinforcementData(player, map->getLevelId());
    const std::vector<int> sold = OrderRules::purchasesAt(*base->getOrderMatch(), base);
    // These are the same three conditions chooseReinforcement checks, so a choice made here should
    // not be refused there.
    auto buyable = [&](int type) {
        return std::find(sold.begin(), sold.end(), type) != sold.end() && ReinforcementChoice::canAfford(base, type) &&
               ReinforcementChoice::hasRoomFor(base, type);
    };
    // The cheapest of a kind the side lacks, else the dearest that fights.
    auto pick = [&](bool (*wanted)(int), bool cheapest) {
        int choice = -1;
        for (size_t index = 0; index < list.size(); ++index) {
            const int type = list[index];
            if (!wanted(type) || !buyable(type)) {
                continue;
            }
            const int price = UnitUtils::getPrice(type);
            const int chosen = choice < 0 ? 0 : UnitUtils::getPrice(list[static_cast<size_t>(choice)]);
            // Equal prices keep the earlier entry. For prices 300, 200, 300 the cheapest is index
            // 1 and the dearest index 0.
            if (choice < 0 || (cheapest ? price < chosen : price > chosen)) {
                choice = static_cast<int>(index);
            }
        }
        return choice;
    };
    // When no truck can be bought the choice falls through to captors and then fighters, so a
    // missing kind does not block the base.
    if (trucks == 0) {
        const int truck = pick(isTruckType, true);
        if (truck >= 0) {
            return truck;
        }
    }
    if (captors < kCaptors) {
        const int captor = pick(isCaptorType, true);
        if (captor >= 0) {
            return captor;
        }
    }
    return pick(isFighter, false);
}

// Each purchase takes two tasks: chooseReinforcement starts it at the base, then a tap on a tile
// places the unit.
void SkirmishPlayer::buy(Player* player, const std::vector<Unit*>& targets)
{
    for (Unit* base : MissionPlayer::unitsOnMap(player)) {
        if (!base->isBase()) {
            continue;
        }
        // Must be the unfiltered list, as choosePurchase counts its index in it.
        const std::vector<int> list =
            ReinforcementChoice::getReinforcementData(player, base->getMap()->getLevelId());
        // Chosen again after every purchase, because gold, free tiles and the counts of trucks and
        // captors have moved on.
        for (int choice = choosePurchase(player, base); choice >= 0; choice = choosePurchase(player, base)) {
            const int type = list[static_cast<size_t>(choice)];
            std::vector<HexTile*> tiles = BuyComponent::findPlacementTiles(base, type);
            if (tiles.empty() || !ReinforcementChoice::chooseReinforcement(base, choice)) {
                break;
            }
            // Placed on the free tile nearest the building to take.
            if (Unit* aim = nearestTo(base->getTile(), targets)) {
                // Tiles equally near keep the order findPlacementTiles gave them. With no target
                // left the tiles are not sorted at all.
                std::stable_sort(tiles.begin(), tiles.end(), [aim](HexTile* a, HexTile* b) {
                    return tilesApart(a, aim->getTile()) < tilesApart(b, aim->getTile());
                });
            }
            // The tap buys at once; a tap that bought nothing (the gold as it was) ends the buying
            // here rather than asking again for ever.
            const int gold = player->getCombinedGold();
            base->scheduleTask(TapTaskData(kTaskTileTapped, tiles.front()->getMapPositionX(),
                                           tiles.front()->getMapPositionY()));
            if (player->getCombinedGold() == gold) {
                break;
            }
        }
    }
}

// Offers each supplier's load to the side's units in list order and leaves it to OrderRules to say
// which may take it. Units without a SupplyComponent are passed over.
void SkirmishPlayer::supply(Player* player)
{
    const int index = player->getPlayerIndex();
    for (Unit* supplier : MissionPlayer::unitsOnMap(player)) {
        auto* store = dynamic_cast<SupplyComponent*>(supplier->getSupplyComp());
        if (store == nullptr) {
            continue;
        }
        for (Unit* target : MissionPlayer::unitsOnMap(player)) {
            // Asked before every target, since the orders given in this loop draw on the same
            // load.
            if (store->getCurrentSupplyLoad() < 1) {
                break;
            }
            const OrderRules::Verdict verdict = OrderRules::supply(*supplier->getOrderMatch(), index,
                                                                   supplier->getID(), target->getID());
            if (verdict != OrderRules::Verdict::kAllowed) {
                continue;
            }
            UnitOrders::give(UnitOrders::of(Order::kSupply, supplier->getID(), target->getID()), OrderGiving::computer());
        }
    }
}

void SkirmishPlayer::buySupply(Player* player)
{
    const int index = player->getPlayerIndex();
    for (Unit* unit : MissionPlayer::unitsOnMap(player)) {
        IAttackStats* weapon = unit->getCombatComp();
        // A unit without a weapon is not unarmed in this sense, and one that burns no fuel is
        // never stranded. Gold is spent only at zero, so a unit with 1 round and 1 fuel waits.
        const bool unarmed = weapon != nullptr && weapon->getCurrentAmmunition() < 1;
        const bool stranded = unit->consumesFuel() && unit->getCurrentFuel() < 1;
        if (unit->isBase() || (!unarmed && !stranded)) {
            continue;
        }
        // The full refill when the gold covers it, else one package.
        for (bool fill : {true, false}) {
            if (OrderRules::buySupply(*unit->getOrderMatch(), index, unit->getID(), fill) ==
                OrderRules::Verdict::kAllowed) {
                UnitOrders::give(UnitOrders::of(fill ? Order::kSupplyFill : Order::kSupplyPackage, unit->getID()), OrderGiving::computer());
                // Ends after the first order given, so a full refill is not followed by a package.
                break;
            }
        }
    }
}

// Sets cargo down once a truck is within kUnloadWithin tiles of its nearest target: at 3 it
// unloads, at 4 it drives on.
void SkirmishPlayer::unloadNear(Player* player, const std::vector<Unit*>& targets)
{
    const int index = player->getPlayerIndex();
    for (Unit* truck : MissionPlayer::unitsOnMap(player)) {
        const std::vector<Unit*> cargo = cargoOf(truck);
        Unit* aim = nearestTo(truck->getTile(), targets);
        if (!isTruck(truck) || cargo.empty() || aim == nullptr ||
            tilesApart(truck->getTile(), aim->getTile()) > kUnloadWithin) {
            continue;
        }
        for (Unit* carried : cargo) {
            // The free tile beside the truck nearest the building.
            HexTile* best = nullptr;
            for (HexTile* tile : truck->getMap()->getTilesInRadius(truck->getTile(), 1, false)) {
                // Asked anew for each carried unit, so a tile taken by the one before it is judged
                // as the match stands now.
                const OrderRules::Verdict verdict =
                    OrderRules::unload(*truck->getOrderMatch(), index, truck->getID(), carried->getID(),
                                       tile->getMapPositionX(), tile->getMapPositionY());
                if (verdict == OrderRules::Verdict::kAllowed &&
                    (best == nullptr || tilesApart(tile, aim->getTile()) < tilesApart(best, aim->getTile()))) {
                    best = tile;
                }
            }
            // No allowed tile for this unit; it stays aboard and the next one is tried.
            if (best == nullptr) {
                continue;
            }
            UnitOrders::give(UnitOrders::of(Order::kUnload, truck->getID(), carried->getID(), best->getMapPositionX(),
                                  best->getMapPositionY()), OrderGiving::computer());
        }
    }
}

// Puts captors far from their goal into empty trucks they can reach this turn. With kRideFrom at
// 3, a captor 4 tiles away looks for a ride and one 3 tiles away walks.
void SkirmishPlayer::board(Player* player, const std::vector<Unit*>& targets)
{
    const int index = player->getPlayerIndex();
    for (Unit* captor : MissionPlayer::unitsOnMap(player)) {
        Unit* aim = nearestTo(captor->getTile(), targets);
        if (!captor->getCanCapture() || !captor->getIsTransportable() || aim == nullptr ||
            captor->getCurrentActionPoints() < 1 || tilesApart(captor->getTile(), aim->getTile()) <= kRideFrom) {
            continue;
        }
        for (Unit* truck : MissionPlayer::unitsOnMap(player)) {
            // The truck needs action points of its own, or the captor would board something that
            // cannot carry it on this turn.
            if (!isTruck(truck) || !cargoOf(truck).empty() || truck->getCurrentActionPoints() < 1 ||
                OrderRules::boardTarget(*captor->getOrderMatch(), index, captor->getID(), truck->getID()) !=
                    OrderRules::Verdict::kAllowed) {
                continue;
            }
            Path* way = Path::createPathToTargetUnit(captor, truck);
            // The whole way must fit in the points left: a path costing 5 is no use to a captor
            // with 4, and the next truck is tried.
            if (way == nullptr || !way->getHasPath() || way->getPathCost() > captor->getCurrentActionPoints()) {
                continue;
            }
            UnitOrders::give(UnitOrders::of(Order::kBoard, captor->getID(), truck->getID()), OrderGiving::computer());
            // One truck is enough; without this the captor would be ordered into the others too.
            break;
        }
    }
}

// Moves to the free tile in reach with the cheapest remaining path to the goal, which may differ
// from the tile nearest in a straight line. Returns false when no tile improves on the present
// one.
bool SkirmishPlayer::advance(Unit* unit, HexTile* goal)
{
    HexTile* here = unit->getTile();
    if (here == nullptr || unit->getCurrentActionPoints() < 1) {
        return false;
    }
    auto wayLeft = [unit, goal](HexTile* from) {
        Path* way = Path::createPathWithStartTileToTargetTile(unit, from->getMapPositionX(), from->getMapPositionY(),
                                                              goal->getMapPositionX(), goal->getMapPositionY(), false,
                                                              nullptr, true);
        // No path counts as the longest possible. Such a tile can never be chosen, while a unit
        // that is itself cut off takes any tile from which a path exists.
        return way != nullptr && way->getHasPath() ? way->getPathCost() : INT_MAX;
    };
    HexTile* best = here;
    int bestLeft = wayLeft(here);
    for (HexTile* tile : MissionPlayer::freeTilesInReach(unit)) {
        const int left = wayLeft(tile);
        // With 9 left from here and 7, 5, 5 from the tiles in reach, the first 5 is taken.
        // Starting from the present tile keeps the unit from stepping back.
        if (left < bestLeft) {
            best = tile;
            bestLeft = left;
        }
    }
    return best != here && MissionPlayer::moveTo(unit, best);
}

void SkirmishPlayer::march(Player* player, const std::vector<Unit*>& targets)
{
    // The captors make for the nearest building to take, the trucks carrying one with them; the
    // computer keeps them on their way, and they fire from where they stop.
    for (Unit* unit : MissionPlayer::unitsOnMap(player)) {
        const bool carrying = isTruck(unit) && !cargoOf(unit).empty();
        // Empty trucks stay out of the march. A loaded one goes along although it cannot capture
        // itself, and bases that can capture are skipped.
        if (!carrying && (!unit->getCanCapture() || unit->isBase())) {
            continue;
        }
        Unit* aim = nearestTo(unit->getTile(), targets);
        if (aim == nullptr) {
            // Nothing left to take: the captors join the fight.
            if (unit->getAiState() == AiState::kPassive) {
                // Reverses the passive state set below on earlier turns, which would otherwise
                // hold these units back once the last building is taken.
                unit->setAiStateComp(AiState::createStateWithId(AiState::kAttackAggressive, unit, 0));
            }
            continue;
        }
        // The result is not needed: a unit that could not move still gets its chance to fire.
        advance(unit, aim->getTile());
        MissionPlayer::fireFromHere(player, unit, {});
        // Passive from here on, so the computer's own moves, which follow this turn's orders, do
        // not pull the unit off its way.
        if (unit->getAiState() != AiState::kPassive) {
            unit->setAiStateComp(AiState::createStateWithId(AiState::kPassive, unit, 0));
        }
    }
}

} // namespace ashvale
