/*
 * Runs a unit's part of a computer turn: the unit AI task makes calculateAI ask decide() for one
 * decision after another until it stops, ends the turn or changes nothing on the unit. The helpers
 * serve those decisions by giving orders through UnitOrders, collecting free tiles, choosing
 * targets and estimating path costs. Costs come from a path search for each query or, while a
 * PlanningScope is open, from the PlanningCosts in the player's AiData, which is shared by that
 * player's states. initForObject must have succeeded before the helpers are used, since they read
 * the unit unchecked.
 */
#include "game/match/AiState.h"
#include "game/units/UnitOrders.h"

#include <algorithm>

#include "engine/base/KTArray.h"
#include "engine/base/KTLog.h"
#include "game/model/CombatRules.h"
#include "game/core/CombatTaskData.h"
#include "game/core/Context.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/TaskData.h"
#include "game/model/TileCategory.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/match/ActionRecorder.h"
#include "game/match/AiData.h"
#include "game/match/GameScene.h"
#include "game/model/OrderPrices.h"
#include "game/model/OrderRules.h"
#include "game/match/AiPlayer.h"
#include "game/match/BestChoice.h"
#include "game/map/IAirplaneComponent.h"
#include "game/core/Utility.h"
#include "game/model/PathFinder.h"
#include "game/match/StateAirplane.h"
#include "game/match/StateAttack.h"
#include "game/match/StateDefend.h"
#include "game/match/StateMove.h"
#include "game/match/StatePassive.h"
#include "game/match/StateRetreat.h"
#include "game/match/StateScouting.h"
#include "game/match/SquadLeader.h"
#include "game/match/StateWait.h"
#include "game/units/AbstractAttack.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// What a decision can change on its unit; a decision that changes none of it would repeat.
struct UnitTrace {
    int x;
    int y;
    int actionPoints;
    int attacks;
    bool fortified;
    bool camouflaged;
    int health;
    int turnsLeft;

    // Weapon and aircraft are optional components; a unit without one records 0 on both sides of
    // the comparison, so the field has no say.
    static UnitTrace of(Unit* unit)
    {
        IAttackStats* weapon = unit->getCombatComp();
        IAirplaneComponent* aircraft = unit->getAirplaneComp();
        return UnitTrace{unit->getMapPositionX(),
                         unit->getMapPositionY(),
                         unit->getCurrentActionPoints(),
                         weapon != nullptr ? weapon->getCurrentNumAttacks() : 0,
                         unit->getIsFortified(),
                         unit->getIsCamouflaged(),
                         unit->getCurrentHealth(),
                         aircraft != nullptr ? aircraft->getTurnsLeft() : 0};
    }

    // A decision whose only effect lies outside these fields counts as having none and ends the
    // unit's turn, so an order with a new kind of effect needs its own field here. One shot that
    // takes the attacks from 2 to 1 is enough to differ, even if the unit stays where it is.
    bool operator==(const UnitTrace& other) const
    {
        return x == other.x && y == other.y && actionPoints == other.actionPoints && attacks == other.attacks &&
               fortified == other.fortified && camouflaged == other.camouflaged && health == other.health &&
               turnsLeft == other.turnsLeft;
    }
};

} // namespace

// Static, so it counts over the units of all sides and is not reset here.
int AiState::repeatedDecisions = 0;
// When set, scopes opened from then on keep direct planning, and each cost query runs its own path
// search.
bool AiState::directPlanning = false;

AiState::AiState() : unit(nullptr), map(nullptr), planning(Planning::kDirect) {}

// kFromStart serves queries from one start to many targets, kToTarget those from many starts to
// one target. Nothing is computed yet: the first planningCost call begins the table.
AiState::PlanningScope::PlanningScope(AiState* owner, bool fromStart) : state(owner)
{
    state->planning = directPlanning ? Planning::kDirect : fromStart ? Planning::kFromStart : Planning::kToTarget;
}

// The mode goes back to kDirect, not to what it was before, and the shared costs end with it.
// Scopes on one state therefore don't nest: after an inner one closes, the rest of the outer one
// plans directly.
AiState::PlanningScope::~PlanningScope()
{
    state->planning = Planning::kDirect;
    if (AiData* data = state->getAiData()) {
        data->getPlanningCosts().end();
    }
}

// Unregisters here as well as in removeComponent, and gives back the map reference taken in
// initForObject.
AiState::~AiState()
{
    if (GameEventDispatcher::isAvailable()) {
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
    if (map != nullptr) {
        map->release();
    }
}

// An id without a case of its own becomes StateWait. The result is autoreleased, so a caller that
// wants to keep it must retain it; it is null when the state could not be set up for the unit.
AiState* AiState::createStateWithId(int id, Unit* unit, int priority)
{
    AiState* state = nullptr;
    switch (id) {
    case kAttack:
    case kAttackAggressive: {
        auto* attack = new StateAttack();
        // One class serves both ids, and the flag is all that tells them apart; it is set before
        // initForObject runs.
        attack->setAggressive(id == kAttackAggressive);
        state = attack;
        break;
    }
    case kDefend:
        state = new StateDefend();
        break;
    case kRetreat:
        state = new StateRetreat();
        break;
    case kScouting:
        state = new StateScouting();
        break;
    case kAirplane:
        state = new StateAirplane();
        break;
    case kPassive:
        state = new StatePassive();
        break;
    case kMove:
    case kMoveAggressive: {
        auto* move = new StateMove();
        move->setAggressive(id == kMoveAggressive);
        state = move;
        break;
    }
    default:
        state = new StateWait();
        break;
    }
    if (!state->initForObject(unit, priority, "aiState")) {
        // The state is not autoreleased yet, so the reference from new has to be dropped by hand.
        state->release();
        return nullptr;
    }
    state->autorelease();
    return state;
}

bool AiState::initForObject(GameObject* object, int priority, const char* identifier)
{
    unit = dynamic_cast<Unit*>(object);
    // The unit is cleared again on failure, so that handleTask's null check turns away tasks for a
    // state that was only half set up.
    if (unit == nullptr || !Component::initForObject(object, priority, identifier)) {
        unit = nullptr;
        return false;
    }
    // A second call gives back the earlier map first, which keeps one retain matched by one
    // release.
    if (map != nullptr) {
        map->release();
    }
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    unit->addTaskHandler(kTaskUnitAi, this);
    unit->addTaskHandler(kTaskEndOfCombat, this);
    return true;
}

void AiState::removeComponent()
{
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
}

void AiState::handleTask(const TaskData& task)
{
    if (unit == nullptr || unit->getPlayer() == nullptr || !unit->getPlayer()->getIsAI()) {
        return;
    }
    if (task.getTaskId() == kTaskEndOfCombat) {
        const auto* combat = dynamic_cast<const CombatTaskData*>(&task);
        Unit* passive = combat != nullptr ? combat->getPassiveUnit() : nullptr;
        // A defender learns who struck it: when this unit was the passive side, the attacker is
        // entered on its player's AI map. The attacker's own state gets past the task check too,
        // but adds nothing because it is not the passive unit.
        if (passive == unit && passive->getPlayer() != nullptr && passive->getPlayer()->getContext() != nullptr) {
            if (auto* data = dynamic_cast<AiData*>(passive->getPlayer()->getContext()->get("ai.data"))) {
                data->addUnitToMap(combat->getActiveUnit());
            }
        }
    }
    if (task.getTaskId() == kTaskUnitAi) {
        calculateAI();
    }
}

void AiState::handleEvent(const Message&) {}

void AiState::calculateAI()
{
    // A decision may cost the unit its life, and the trace still reads it afterwards; the extra
    // reference keeps it valid until the loop is left.
    unit->retain();
    for (;;) {
        const UnitTrace before = UnitTrace::of(unit);
        const Next next = decide();
        // kStop leaves without endAiTurn, unlike the two other ways out.
        if (next == Next::kStop) {
            break;
        }
        if (next == Next::kEndTurn) {
            endAiTurn();
            break;
        }
        // Only kDecideAgain gets this far. If a move is refused, position, points and all other
        // fields equal those before, so the loop ends here instead of asking for the same move
        // forever.
        if (UnitTrace::of(unit) == before) {
            // An action that was refused would otherwise be asked for again and again.
            ++repeatedDecisions;
            kite::KTLog("AiState: unit %d repeated a decision without effect; its turn ends", unit->getID());
            endAiTurn();
            break;
        }
    }
    unit->release();
}

// Tries the three in a fixed order and does at most one per call; the loop in calculateAI then
// asks again. With the target 6 tiles away fortifying is out, a foe from chooseFoe is attacked,
// and only without one may the unit camouflage. The gold amounts are wealth the side must have,
// not prices paid here.
AiState::Next AiState::fortifyFireOrCamouflage(HexTile* target, const std::function<Unit*()>& chooseFoe, bool draw)
{
    if (mayFortifyHere(2001) && target != nullptr && distanceTo(target) <= 4) {
        fortify();
        return Next::kDecideAgain;
    }
    if (Unit* foe = chooseFoe()) {
        attack(foe);
        return Next::kDecideAgain;
    }
    AiData* data = getAiData();
    // The draw comes last, so it is made only when everything else allows camouflage. If a draw is
    // wanted but there is no AiData, the unit does not camouflage.
    if (mayCamouflageHere(1001) && target != nullptr && distanceTo(target) <= 9 &&
        (!draw || (data != nullptr && data->drawOneInTen()))) {
        camouflage();
        return Next::kDecideAgain;
    }
    return Next::kEndTurn;
}

// Null when the unit has no player, the player no context, or the context no such entry; callers
// have to allow for that.
AiData* AiState::getAiData() const
{
    Player* player = unit->getPlayer();
    if (player == nullptr || player->getContext() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<AiData*>(player->getContext()->get("ai.data"));
}

AiPlayer* AiState::getAiPlayer() const
{
    return dynamic_cast<AiPlayer*>(unit->getPlayer());
}

bool AiState::playerHasGold(int amount) const
{
    // Drops and script gains go to the local gold: the side's wealth is both together.
    return unit->getPlayer() != nullptr && unit->getPlayer()->getCombinedGold() >= amount;
}

bool AiState::isUnableToAct() const
{
    return unit->getCurrentHealth() < 1 || unit->getTransportingUnit() != nullptr || !unit->getIsMyTurn();
}

bool AiState::mayFortifyHere(int gold) const
{
    return OrderRules::fortify(*unit->getOrderMatch(), unit->getSideIndex(), unit->getID()) ==
               OrderRules::Verdict::kAllowed &&
           playerHasGold(gold);
}

bool AiState::mayCamouflageHere(int gold) const
{
    // A type that hides by itself is left to do so.
    return unit->getCanCamouflage(true) &&
           OrderRules::camouflage(*unit->getOrderMatch(), unit->getSideIndex(), unit->getID()) ==
               OrderRules::Verdict::kAllowed &&
           playerHasGold(gold);
}

// The int works as a flag: 0 gives a guarded walk, any other value an unguarded one.
void AiState::moveAlongPath(Path* path, int unguarded)
{
    OrderGiving giving = OrderGiving::computer(path);
    giving.guarded = unguarded == 0;
    UnitOrders::give(UnitOrders::walk(unit->getID(), *path), giving);
}

void AiState::attack(Unit* target)
{
    UnitOrders::give(UnitOrders::of(Order::kAttack, unit->getID(), target->getID()), OrderGiving::computer());
}

void AiState::fortify()
{
    UnitOrders::give(UnitOrders::of(Order::kFortify, unit->getID()), OrderGiving::computer());
}

void AiState::camouflage()
{
    UnitOrders::give(UnitOrders::of(Order::kCamouflage, unit->getID()), OrderGiving::computer());
}

// The result comes back through the unit's context, not from the call: it is read right after
// scheduling, so this relies on the task having been handled by then.
kite::KTArray* AiState::calculateMovementRange()
{
    unit->scheduleTask(TaskData(kTaskMovementRange, 2, 0));
    return dynamic_cast<kite::KTArray*>(unit->getContext()->get("movement.range"));
}

std::vector<HexTile*> AiState::freeTilesInRange()
{
    std::vector<HexTile*> tiles;
    AiData* data = getAiData();
    kite::KTArray* range = calculateMovementRange();
    for (unsigned int i = 0; range != nullptr && i < range->count(); ++i) {
        auto* tile = dynamic_cast<HexTile*>(range->objectAtIndex(i));
        // Left out are tiles with a negative cost for this unit, occupied ones and those reserved
        // against it. Without AiData reservations are not looked at, and without a range the list
        // is empty.
        if (tile != nullptr && tile->getCost(unit) >= 0 && !tile->hasUnits() &&
            (data == nullptr || !data->isReservedAgainst(tile, unit))) {
            tiles.push_back(tile);
        }
    }
    return tiles;
}

// False means no order was given: no tile, already there, no path or too dear a path, such as cost
// 7 with 6 points left. True means the order was given, not that the unit arrived.
bool AiState::moveToTile(HexTile* tile, int unguarded)
{
    if (tile == nullptr || tile == unit->getTile()) {
        return false;
    }
    Path* path = movingPathTo(tile->getMapPositionX(), tile->getMapPositionY());
    // The walk does not stop when the points run out; a detour the movement range did not foresee
    // (units it could not see) would end below zero.
    if (path == nullptr || path->getPathCost() > unit->getCurrentActionPoints()) {
        return false;
    }
    moveAlongPath(path, unguarded);
    return true;
}

// The unit's own tile sets the mark to beat. If it is worth 40 and the margin is 5, a tile worth
// 44 is passed over and one worth 46 is taken. Null means that no tile beat staying, or that the
// unit stands on none.
HexTile* AiState::bestTileInRange(const std::function<int(HexTile*)>& value, int margin)
{
    HexTile* here = unit->getTile();
    if (here == nullptr) {
        return nullptr;
    }
    // Opened before the first value() call, so that cost queries made inside value() towards one
    // target share a table. A scope the caller already holds is back to direct planning
    // afterwards.
    PlanningScope scope(this, false);
    // Tiles of the same value are common: a far target leaves several as near.
    BestChoice<HexTile*, int> best(getAiData(), value(here) + margin);
    for (HexTile* tile : freeTilesInRange()) {
        best.offer(tile, value(tile));
    }
    return best.get();
}

int AiState::distanceTo(HexTile* tile) const
{
    return PathFinder::getDistance(unit->getMapPositionX(), unit->getMapPositionY(), tile->getMapPositionX(),
                                   tile->getMapPositionY());
}

// Looks through every cell of the AI map, measuring plain distance and not path cost. The search
// starts at 500, and data must not be null.
HexTile* AiState::nearestKnownCell(AiData* data,
                                   const std::function<bool(Unit* known, HexTile* tile)>& accept) const
{
    BestChoice<HexTile*, int> nearest(getAiData(), 500, BetterScore::kLower);
    for (int x = 0; map != nullptr && x < data->getWidth(); ++x) {
        for (int y = 0; y < data->getHeight(); ++y) {
            Unit* known = data->getKnownUnitAt(x, y);
            HexTile* tile = map->getTile(x, y);
            if (known != nullptr && tile != nullptr && accept(known, tile)) {
                nearest.offer(tile, distanceTo(tile));
            }
        }
    }
    return nearest.get();
}

HexTile* AiState::nearestEnemyTile(const std::function<float(Unit*)>& value) const
{
    BestChoice<Unit*, float> nearest(getAiData(), 500.0f, BetterScore::kLower);
    // A hidden base does not count as unseen, so a visible enemy does not displace it regardless
    // of value.
    auto unseen = [](Unit* enemy) { return enemy->getIsHidden() && !enemy->isBase(); };
    // The unit list is ordered by id, so the search does not depend on where units live in memory.
    for (const auto& entry : Unit::getUnitList()) {
        Unit* other = entry.second;
        if (other == nullptr || other->getTile() == nullptr || !isEnemy(other) ||
            !CombatRules::canTechnicallyAttack(targetingUnit(), other)) {
            continue;
        }
        // The first enemy is taken, and a visible one over an unseen one whatever its value; only
        // enemies both unseen or both not tie.
        const float otherValue = value(other);
        Unit* chosen = nearest.get();
        // With an unseen enemy of value 3 chosen, a visible one of value 10 replaces it. An unseen
        // one that follows a visible one has to win on value, as a tie between them is not
        // allowed.
        if (chosen == nullptr || (unseen(chosen) && !other->getIsHidden())) {
            nearest.take(other, otherValue);
        } else {
            nearest.offer(other, otherValue, unseen(chosen) == unseen(other));
        }
    }
    return nearest.get() != nullptr ? nearest.get()->getTile() : nullptr;
}

// A squad leader without a weapon could technically attack nothing, so the first armed member
// stands in for it. If no member is armed, the unit itself is returned.
Unit* AiState::targetingUnit() const
{
    auto* squad = unit->getCombatComp() == nullptr ? dynamic_cast<SquadLeader*>(unit->getSquadLeaderComp()) : nullptr;
    if (squad != nullptr) {
        for (Unit* member : squad->getSquadMembers()) {
            if (member->getCombatComp() != nullptr) {
                return member;
            }
        }
    }
    return unit;
}

Unit* AiState::chooseSafeTarget()
{
    IAttackStats* weapon = unit->getCombatComp();
    auto* attack = dynamic_cast<AbstractAttack*>(weapon);
    if (weapon == nullptr || weapon->getCurrentNumAttacks() < 1 || weapon->getFiringRange() < 1 || map == nullptr) {
        return nullptr;
    }
    const int range = weapon->getFiringRange();
    const int column = unit->getMapPositionX();
    const int row = unit->getMapPositionY();
    // Both arrays belong to this method and are deleted at the end, so a return added in between
    // must free them too.
    int* candidates = PathFinder::getTilesInRange(column, row, range);
    // Stays null for a weapon that does not fire directly; the full range is then searched.
    int* narrowed = nullptr;
    if (attack != nullptr && attack->getHasDirectFiring()) {
        // Sight lines, not lines of fire: the attack itself still checks the fire range.
        narrowed = Utility::calculateSightTiles(
            unit, range, kite::KTPoint(static_cast<float>(column), static_cast<float>(row)), candidates, true);
    }
    const int* list = narrowed != nullptr ? narrowed : candidates;
    Unit* chosen = nullptr;
    // Entry 0 holds the length including itself, and x, y pairs follow. A length of 5 means pairs
    // at 1, 2 and at 3, 4; at i = 5 the test 6 < 5 ends the loop.
    for (int i = 1; list != nullptr && i + 1 < list[0]; i += 2) {
        Unit* foe = firstUnitOf(map->getTile(list[i], list[i + 1]));
        // isEnemy has to come first: it turns away the null of an empty tile, which the later
        // checks would dereference.
        if (!isEnemy(foe) || !unit->mayAttack(foe) || isSurroundedBase(foe) || isSpared(foe)) {
            continue;
        }
        // A foe whose answer costs nothing.
        if (CombatRules::forecast(unit, foe).counterDamage() == 0) {
            // The loop goes on, so among several such foes the last in list order is chosen.
            chosen = foe;
        }
    }
    delete[] narrowed;
    delete[] candidates;
    return chosen;
}

Unit* AiState::chooseBestShot(HexTile* target, bool weighCounter)
{
    IAttackStats* weapon = unit->getCombatComp();
    if (weapon == nullptr || weapon->getCurrentNumAttacks() < 1 || weapon->getFiringRange() < 1) {
        return nullptr;
    }
    // A shot has to score above -20 to be considered, so one with a poor balance of damage and
    // counter damage can still be taken.
    BestChoice<Unit*, float> victim(getAiData(), -20.0f);
    for (HexTile* tile : unit->getFireTilesFrom(unit->getMapPositionX(), unit->getMapPositionY(), true)) {
        Unit* foe = firstUnitOf(tile);
        if (isEnemy(foe) && unit->mayAttack(foe) && !isSurroundedBase(foe) && !isSpared(foe)) {
            victim.offer(foe, scoreShot(foe, target, weighCounter));
        }
    }
    return victim.get();
}

// Weighs the share of the foe's full health taken against the share of the unit's own lost. A foe
// at 30 of 100 on the target tile, with 40 damage forecast: 80 after doubling, at least 30, so
// times 5 is 400, or 4.0. A counter of 20 against a maximum of 100 leaves 3.8.
float AiState::scoreShot(Unit* foe, HexTile* target, bool weighCounter)
{
    const float health = static_cast<float>(foe->getCurrentHealth());
    const CombatForecast forecast = CombatRules::forecast(unit, foe);
    float damage = static_cast<float>(forecast.damage);
    const float counter = weighCounter ? static_cast<float>(forecast.counterDamage()) : 0.0f;
    if (foe->getTile() == target) {
        // Doubled before the finishing test, so on the target tile a forecast of half the foe's
        // health already earns the larger factor.
        damage *= 2.0f;
    }
    if (damage >= health) {
        // A preferred foe finished counts twice again.
        damage *= isPreferred(foe) ? 10.0f : 5.0f;
    }
    return damage / static_cast<float>(foe->getMaxHealth()) - counter / static_cast<float>(unit->getMaxHealth());
}

bool AiState::isSurroundedBase(Unit* other)
{
    return other->isBase() && other->getIsSurrounded(true, true);
}

// Without AiData no unit is spared, and likewise none is preferred below.
bool AiState::isSpared(Unit* other) const
{
    AiData* data = getAiData();
    return data != nullptr && data->isSpared(other);
}

bool AiState::isPreferred(Unit* other) const
{
    AiData* data = getAiData();
    return data != nullptr && data->isPreferred(other);
}

Path* AiState::planningPath(int startX, int startY, int targetX, int targetY) const
{
    Path* path = Path::createPathWithStartTileToTargetTile(unit, startX, startY, targetX, targetY, false, getAiData(),
                                                           false);
    return path != nullptr && path->getHasPath() ? path : nullptr;
}

// Returns false when there is no way. In a scope the table is reused while it fits the unit and
// the fixed end, and begun anew when it does not, so changing that end between queries throws the
// saving away. If a table cannot be begun, the path search below answers instead.
bool AiState::planningCost(int startX, int startY, int targetX, int targetY, int& cost, int below) const
{
    AiData* data = planning != Planning::kDirect ? getAiData() : nullptr;
    if (data != nullptr) {
        PlanningCosts& costs = data->getPlanningCosts();
        if (planning == Planning::kToTarget && (costs.isToTarget(unit, targetX, targetY, data) ||
                                                costs.beginToTarget(unit, targetX, targetY, data,
                                                                    unit->getMapPositionX(), unit->getMapPositionY()))) {
            return costs.costFrom(startX, startY, cost);
        }
        if (planning == Planning::kFromStart && (costs.isFromStart(unit, startX, startY, data) ||
                                                 costs.beginFromStart(unit, startX, startY, data))) {
            // Only this branch uses the limit; the other two ignore it.
            return costs.costTo(targetX, targetY, cost, below);
        }
    }
    Path* path = planningPath(startX, startY, targetX, targetY);
    if (path == nullptr) {
        return false;
    }
    cost = path->getPathCost();
    return true;
}

// 500 stands for no path, so a caller cannot tell it from a real cost of 500.
int AiState::planningPathCost(int startX, int startY, int targetX, int targetY, int below) const
{
    int cost = 0;
    return planningCost(startX, startY, targetX, targetY, cost, below) ? cost : 500;
}

// Estimates a cost without any search: the unit's cheapest tile category times the distance less
// one. At distance 6 with a cheapest cost of 2 that is 2 * 5 = 10. The cap equals the figure
// planningPathCost gives for no path.
int AiState::leastPlanningCost(int startX, int startY, int targetX, int targetY) const
{
    int cheapest = -1;
    for (int category = 0; category < sTileCategoriesSize; ++category) {
        const int cost = unit->getMovementCost(category);
        // Negative costs are skipped. If no category qualifies, cheapest stays -1 and the max
        // below makes the estimate 0.
        cheapest = cost >= 0 && (cheapest < 0 || cost < cheapest) ? cost : cheapest;
    }
    const int steps = PathFinder::getDistance(startX, startY, targetX, targetY) - 1;
    return std::min(std::max(cheapest, 0) * std::max(steps, 0), 500);
}

// Searches apart from planningPath and without the AiData, so its cost can differ from the planned
// one; moveToTile therefore checks the points against this path.
Path* AiState::movingPathTo(int x, int y) const
{
    Path* path = Path::createPathToTargetTile(unit, x, y, true, false, false, 1);
    return path != nullptr && path->getHasPath() && path->getPathSize() >= 1 ? path : nullptr;
}

Unit* AiState::firstUnitOf(HexTile* tile)
{
    return tile != nullptr ? dynamic_cast<Unit*>(tile->getFirstUnit()) : nullptr;
}

// Null is allowed, so the result of firstUnitOf can be passed straight in. Every other player
// counts as an enemy, while a unit without a player does not.
bool AiState::isEnemy(Unit* other) const
{
    return other != nullptr && other->getPlayer() != nullptr && other->getPlayer() != unit->getPlayer();
}

} // namespace ashvale
