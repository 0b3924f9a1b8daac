#include "game/match/MissionPlayer.h"
#include "game/units/UnitOrders.h"

#include <algorithm>
#include <climits>
#include <map>
#include <string>

#include "engine/base/KTArray.h"
#include "engine/base/KTLog.h"
#include "game/model/CombatRules.h"
#include "game/core/Context.h"
#include "game/model/IAttackStats.h"
#include "game/core/Utility.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TapTaskData.h"
#include "game/core/TaskData.h"
#include "game/model/UnitData.h"
#include "game/match/ReinforcementChoice.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/model/PathFinder.h"
#include "game/match/AiData.h"
#include "game/match/AiPlayer.h"
#include "game/match/AiState.h"
#include "game/match/IMissionScript.h"
#include "game/match/SquadLeader.h"
#include "game/units/BuyComponent.h"
#include "game/model/UnitUtils.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// Enemies this close to a squad are fought before the squad marches on.
const int kEngageDistance = 4;
// The guard left at a place to hold: a third of the fighting units, at least two.
const size_t kGuardShare = 3;
const size_t kGuardMinimum = 2;
// How often a captor stopped on its way to a base sets out again in one turn.
const int kCaptureAttempts = 3;
// The captors kept out of the fight for each base to take, and how far from the enemy they wait.
const size_t kCaptorReserve = 2;
const int kCaptorKeepOff = 2;
// The captors are kept back once a fighting unit has come this close to the base, and wherever
// the front stands once the side has no more than kLastCaptors left.
const int kFrontDistance = 4;
const size_t kLastCaptors = 1;
// A unit this close to its squad's target, under the fire of an enemy this close that it cannot
// answer from where it stands, steps to a tile from which it can, a tile beyond at most.
const int kEngageFrom = 2;
const int kEngageReach = 2;
// The units that stay beside a unit to keep alive.
const size_t kEscortSize = 1;
// The rounds a squad's march leaves for the fight at its end.
const int kFightRounds = 1;
// A gun that cannot fire at a unit this close (artillery, rocket launchers, mortars).
const int kGunMinReach = 2;
// How near its squad's leader a reserve is kept.
const int kReserveRadius = 2;
// The rounds before a place to hold is checked in which the enemies on it are the side's first foes.
const int kClearRounds = 3;
// The rounds beyond its way to a base to take that a captor keeps for the capture, before it goes
// whatever the enemy.
const int kCaptorSlack = 1;

int distance(HexTile* a, HexTile* b)
{
    return PathFinder::getDistance(a->getMapPositionX(), a->getMapPositionY(), b->getMapPositionX(),
                                   b->getMapPositionY());
}

// A value the mission library stored for an objective ("ml.<name>.<id>"), -1 when there is none.
int stored(const char* name, int id)
{
    IMissionScript* script = IMissionScript::shared();
    if (script == nullptr || !script->runs()) {
        return -1;
    }
    return script->getValue(std::string("ml.") + name + "." + std::to_string(id));
}

Unit* livingUnit(int id)
{
    Unit* unit = id >= 0 ? Unit::getUnitByID(id) : nullptr;
    return unit != nullptr && !unit->isDead() ? unit : nullptr;
}

HexTile* tileAt(int x, int y)
{
    return HexMap::currentMap != nullptr ? HexMap::currentMap->getTile(x, y) : nullptr;
}

// Whether the captor gets beside the base with the moves and fuel it has left.
bool canReach(Unit* captor, Unit* base)
{
    if (captor->getCurrentActionPoints() < 1) {
        return false;
    }
    Path* path = Path::createPathToTargetUnit(captor, base);
    return path != nullptr && path->getHasPath() && path->getPathCost() <= captor->getCurrentActionPoints() &&
           (!captor->consumesFuel() || path->getPathSize() <= captor->getCurrentFuel());
}

bool isWeapon(int unitType)
{
    return unitType >= 0 && unitType < sUnitDataSize && sUnitData[unitType].combat.damage > 0;
}

bool contains(const std::vector<Unit*>& units, Unit* unit)
{
    return std::find(units.begin(), units.end(), unit) != units.end();
}

// Whether the unit has a shot left this turn.
bool canFire(Unit* unit)
{
    IAttackStats* weapon = unit->getCombatComp();
    return weapon != nullptr && weapon->getCurrentNumAttacks() >= 1 && weapon->getCurrentAmmunition() >= 1 &&
           weapon->getFiringRange() >= 1 && !unit->isBase() && unit->getAirplaneComp() == nullptr;
}

// Artillery: a gun that cannot fire at a unit beside it.
bool isRangedGun(Unit* unit)
{
    IAttackStats* weapon = unit->getCombatComp();
    return weapon != nullptr && !unit->isBase() && unit->getAirplaneComp() == nullptr &&
           weapon->getMinFiringRange() >= kGunMinReach;
}

// What a shot at the foe is worth as a player weighs it: the share of its health it takes (five
// times for a kill, ten for a foe the side fires at first), less the share of ours its answer takes.
float shotValue(Player* side, Unit* unit, Unit* foe)
{
    const float health = static_cast<float>(foe->getCurrentHealth());
    // The answer is weighed wherever the foe's weapon reaches us, whether it may fire now or not.
    const CombatForecast forecast = CombatRules::forecast(unit, foe);
    float damage = static_cast<float>(forecast.damage);
    const float answer = forecast.kills ? 0.0f : static_cast<float>(forecast.answerDamage);
    auto* computer = dynamic_cast<AiPlayer*>(side);
    if (damage >= health) {
        damage *= computer != nullptr && computer->getAiData()->isPreferred(foe) ? 10.0f : 5.0f;
    }
    return damage / static_cast<float>(foe->getMaxHealth()) - answer / static_cast<float>(unit->getMaxHealth());
}

// Whether another side holds the unit (a base no side holds falls to the first captor that comes).
bool isHeldByEnemy(Unit* unit, Player* side)
{
    return unit->getPlayer() != nullptr && unit->getPlayer() != side && unit->getPlayer()->getPlayerIndex() >= 0;
}

// Whether the enemy is one the side may fire at.
bool isFoe(Player* side, Unit* other, const std::vector<Unit*>& spared)
{
    return other != nullptr && !other->isDead() && other->getPlayer() != nullptr && other->getPlayer() != side &&
           !other->getIsHidden() && !contains(spared, other) && !(other->isBase() && other->getIsSurrounded(true, true));
}

} // namespace

MissionPlayer::MissionPlayer(int playedSide, Way chosen) : SidePlayer(playedSide), way(chosen) {}

std::vector<MissionPlayer::Goal> MissionPlayer::readGoals(HexTile* near)
{
    std::vector<Goal> goals;
    IMissionScript* mission = IMissionScript::shared();
    for (const IMissionScript::Objective& objective :
         mission != nullptr ? mission->openObjectives() : std::vector<IMissionScript::Objective>()) {
        Goal goal;
        goal.id = objective.id;
        goal.primary = objective.primary;
        const int kind = stored("kind", goal.id);
        goal.kind = kind >= 0 && kind <= static_cast<int>(Kind::kKeepAlive) ? static_cast<Kind>(kind) : Kind::kCustom;
        switch (goal.kind) {
        case Kind::kReach:
        case Kind::kHold:
            goal.tile = tileAt(stored("x", goal.id), stored("y", goal.id));
            goal.radius = std::max(0, stored("radius", goal.id));
            goal.round = goal.kind == Kind::kHold ? stored("round", goal.id) : -1;
            // A place only one unit can reach for the side: the unit to bring there.
            goal.unit = goal.kind == Kind::kReach ? livingUnit(stored("unit", goal.id)) : nullptr;
            break;
        case Kind::kCapture:
        case Kind::kKeepAlive:
            goal.unit = livingUnit(stored("unit", goal.id));
            goal.tile = goal.kind == Kind::kCapture && goal.unit != nullptr ? goal.unit->getTile() : nullptr;
            break;
        case Kind::kDestroy: {
            // The nearest unit of the group still standing.
            int best = INT_MAX;
            for (int index = 1; index <= stored("count", goal.id); ++index) {
                Unit* unit = livingUnit(stored(("unit" + std::to_string(index)).c_str(), goal.id));
                HexTile* tile = unit != nullptr ? unit->getTile() : nullptr;
                const int away = tile != nullptr && near != nullptr ? distance(tile, near) : INT_MAX - 1;
                if (tile != nullptr && away < best) {
                    best = away;
                    goal.tile = tile;
                    goal.unit = unit;
                }
            }
            break;
        }
        case Kind::kCustom:
            break;
        }
        goals.push_back(goal);
    }
    std::stable_partition(goals.begin(), goals.end(), [](const Goal& goal) { return goal.primary; });
    return goals;
}

HexTile* MissionPlayer::chooseTarget(const std::vector<Goal>& goals)
{
    for (const Goal& goal : goals) {
        // The unit to bring somewhere is met and covered on its way.
        if (goal.kind == Kind::kReach && goal.unit != nullptr && goal.unit->getTile() != nullptr) {
            return goal.unit->getTile();
        }
        if (goal.tile != nullptr) {
            return goal.tile;
        }
    }
    return nullptr;
}

std::vector<Unit*> MissionPlayer::unitsOnMap(Player* player)
{
    std::vector<Unit*> found;
    for (Unit* unit : player->getActiveUnits()) {
        if (!unit->isDead() && unit->getTile() != nullptr && unit->getTransportingUnit() == nullptr) {
            found.push_back(unit);
        }
    }
    return found;
}

void MissionPlayer::playTurn(AiPlayer* player)
{
    std::vector<Unit*> own = unitsOnMap(player);
    HexTile* centre = own.empty() ? nullptr : own.front()->getTile();
    const std::vector<Goal> goals = readGoals(centre);
    std::vector<Unit*> goalBases;
    // A base to take is never fired at (destroyed, it is lost), and while a primary one stands the
    // tiles beside it are kept free for a captor.
    std::vector<int> spared;
    std::vector<HexTile*> reserved;
    for (const Goal& goal : goals) {
        if (goal.kind != Kind::kCapture || goal.unit == nullptr || goal.unit->getPlayer() == player) {
            continue;
        }
        goalBases.push_back(goal.unit);
        spared.push_back(goal.unit->getID());
        if (goal.primary && goal.tile != nullptr && HexMap::currentMap != nullptr && isHeldByEnemy(goal.unit, player)) {
            for (HexTile* tile : HexMap::currentMap->getTilesInRadius(goal.tile, 1, false)) {
                reserved.push_back(tile);
            }
        }
    }
    player->getAiData()->setSparedUnits(spared);
    player->getAiData()->setReservedTiles(reserved);
    const std::vector<int> objective = objectiveFoes(player, goals);
    player->getAiData()->setPreferredFoes(objective);
    // The guns never stop beside an enemy: from there they cannot fire, and the enemy can.
    std::vector<int> guns;
    for (Unit* unit : unitsOnMap(player)) {
        if (isRangedGun(unit)) {
            guns.push_back(unit->getID());
        }
    }
    player->getAiData()->setKeptOffEnemy(guns);
    std::vector<Unit*> bases = goalBases;
    // Any other base in reach is gold and a place to buy at.
    for (const auto& entry : Unit::getUnitList()) {
        Unit* unit = entry.second;
        if (unit != nullptr && !unit->isDead() && unit->getIsCapturable() && unit->getPlayer() != player &&
            !contains(bases, unit)) {
            bases.push_back(unit);
        }
    }
    if (captureBases(player, bases) == 0 && !goalBases.empty()) {
        // Units that cannot capture may stand in the captors' way (a bridge, a pass): they step aside.
        for (Unit* base : goalBases) {
            makeWay(player, base);
        }
        captureBases(player, goalBases);
    }
    HexTile* target = chooseTarget(goals);
    buyReinforcements(player, target, lacksCaptor(player, goals, roundsLeft()));
    std::vector<Unit*> guarded;
    // Units sent to a place of their own rather than with the squads: a unit that must reach a
    // tile itself, the guard left at a place to hold while the side's target lies elsewhere, the
    // captors brought up behind the fight and the escort of a unit to keep alive.
    std::vector<Station> stations;
    std::vector<Unit*> kept;
    std::string read;
    for (const Goal& goal : goals) {
        // Only a unit whose loss loses the mission is held back: a secondary one serves the primary goals.
        const bool held = goal.primary && goal.unit != nullptr && goal.unit->getPlayer() == player;
        if (held && goal.kind == Kind::kKeepAlive) {
            guarded.push_back(goal.unit);
            kept.push_back(goal.unit);
        } else if (held && goal.kind == Kind::kReach && goal.tile != nullptr) {
            guarded.push_back(goal.unit);
            stations.push_back({goal.unit, goal.tile, goal.radius, 1, nullptr});
        }
        read += " " + std::to_string(goal.id) + ":" + std::to_string(static_cast<int>(goal.kind));
    }
    for (const Goal& goal : goals) {
        if (goal.primary && goal.kind == Kind::kHold && goal.tile != nullptr && target != nullptr &&
            distance(target, goal.tile) > goal.radius) {
            for (Unit* unit : chooseGuard(player, goal.tile, guarded)) {
                guarded.push_back(unit);
                stations.push_back({unit, goal.tile, goal.radius, 1, nullptr});
            }
        }
    }
    for (const Goal& goal : goals) {
        if (goal.primary && goal.kind == Kind::kCapture && contains(goalBases, goal.unit) && goal.tile != nullptr &&
            isHeldByEnemy(goal.unit, player) && (frontReached(player, goal.tile) || captorsShort(player))) {
            for (Unit* unit : chooseCaptors(player, goal.unit, guarded)) {
                guarded.push_back(unit);
                // Kept off the enemy while the rounds allow; the base is not left untaken for it.
                const int keepOff = mustHurry(unit, goal.tile, roundsLeft()) ? 0 : kCaptorKeepOff;
                stations.push_back({unit, goal.tile, 1, keepOff, nullptr});
            }
        }
    }
    for (Unit* unit : kept) {
        for (Unit* escort : chooseEscort(player, unit, guarded)) {
            guarded.push_back(escort);
            stations.push_back({escort, nullptr, 1, 0, unit});
        }
    }
    if (way == Way::kReserve) {
        for (Unit* unit : chooseReserve(player, guarded)) {
            guarded.push_back(unit);
            stations.push_back({unit, nullptr, kReserveRadius, 0, unit->getSquadLeader()});
        }
    }
    // Only a place to reach or a group to destroy is won by getting there: a base to take or a
    // place to hold needs its defenders beaten first, and a unit to bring moves.
    const Goal* aim = nullptr;
    for (const Goal& goal : goals) {
        if (aim == nullptr && (goal.tile != nullptr || (goal.kind == Kind::kReach && goal.unit != nullptr))) {
            aim = &goal;
        }
    }
    const bool way =
        aim != nullptr && (aim->kind == Kind::kDestroy || (aim->kind == Kind::kReach && aim->unit == nullptr));
    const int left = way ? roundsLeft() : -1;
    kite::KTLog("MissionPlayer: side %d goals%s target %d,%d rounds left %d", side, read.c_str(),
                target != nullptr ? target->getMapPositionX() : -1, target != nullptr ? target->getMapPositionY() : -1,
                left);
    directSquads(player, target, guarded, left, objective);
    if (this->way == Way::kNearestFirst) {
        orderByTarget(player, target);
    }
    // A unit at its target under a fire it cannot answer from there steps to where it can, and fires.
    std::vector<Unit*> sparedUnits;
    for (int id : spared) {
        sparedUnits.push_back(Unit::getUnitByID(id));
    }
    for (Unit* unit : unitsOnMap(player)) {
        if (!contains(guarded, unit)) {
            engage(player, unit, target, sparedUnits);
        }
    }
    // A unit to keep alive stays out of the fight: it steps back from the enemy first, and its
    // escort follows it there.
    for (Unit* unit : kept) {
        withdraw(player, unit);
    }
    for (const Station& station : stations) {
        HexTile* place = station.follow != nullptr ? station.follow->getTile() : station.tile;
        if (place != nullptr) {
            deliver(player, station.unit, place, station.radius, station.keepOff);
        }
        fireFromHere(player, station.unit, sparedUnits);
    }
    fillHoldAreas(player, goals, guarded, sparedUnits);
    for (Unit* unit : guarded) {
        if (unit->getAiState() != AiState::kPassive) {
            unit->setAiStateComp(AiState::createStateWithId(AiState::kPassive, unit, 0));
        }
    }
}

int MissionPlayer::captureBases(Player* player, const std::vector<Unit*>& bases)
{
    int taken = 0;
    std::vector<Unit*> busy;
    for (Unit* base : bases) {
        if (base->getIsHidden() || base->getTile() == nullptr) {
            continue;
        }
        for (Unit* captor : unitsOnMap(player)) {
            if (!captor->isCaptureTarget(base) || !canReach(captor, base) ||
                std::find(busy.begin(), busy.end(), captor) != busy.end()) {
                continue;
            }
            busy.push_back(captor);
            // A walk to the building stops where it sights an enemy, and the capture with it: the
            // captor sets out again from there while its moves last, as a player would tap once more.
            for (int attempt = 0; attempt < kCaptureAttempts && base->getPlayer() != player && canReach(captor, base);
                 ++attempt) {
                UnitOrders::give(UnitOrders::of(Order::kCapture, captor->getID(), base->getID()),
                                 OrderGiving::computer());
            }
            if (base->getPlayer() == player) {
                ++taken;
                break;
            }
        }
    }
    return taken;
}

std::vector<HexTile*> MissionPlayer::freeTilesInReach(Unit* unit)
{
    std::vector<HexTile*> tiles;
    unit->scheduleTask(TaskData(kTaskMovementRange, 2, 0));
    auto* range = dynamic_cast<kite::KTArray*>(unit->getContext()->get("movement.range"));
    for (unsigned int i = 0; range != nullptr && i < range->count(); ++i) {
        auto* tile = dynamic_cast<HexTile*>(range->objectAtIndex(i));
        if (tile != nullptr && tile->getCost(unit) >= 0 && !tile->hasUnits()) {
            tiles.push_back(tile);
        }
    }
    return tiles;
}

bool MissionPlayer::moveTo(Unit* unit, HexTile* tile)
{
    Path* path = Path::createPathToTargetTile(unit, tile->getMapPositionX(), tile->getMapPositionY(), true, false,
                                              false, 1);
    if (path == nullptr || !path->getHasPath() || path->getPathSize() < 1 ||
        path->getPathCost() > unit->getCurrentActionPoints()) {
        return false;
    }
    return UnitOrders::give(UnitOrders::walk(unit->getID(), *path), OrderGiving::computer(path));
}

void MissionPlayer::makeWay(Player* player, Unit* base)
{
    HexTile* there = base->getTile();
    if (there == nullptr) {
        return;
    }
    for (Unit* unit : unitsOnMap(player)) {
        if (unit->getCanCapture() || unit->isBase() || unit->getCurrentActionPoints() < 1 ||
            distance(unit->getTile(), there) != 1) {
            continue;
        }
        // The free tile of the unit's reach nearest the base but not beside it.
        HexTile* best = nullptr;
        for (HexTile* tile : freeTilesInReach(unit)) {
            if (distance(tile, there) >= 2 && (best == nullptr || distance(tile, there) < distance(best, there))) {
                best = tile;
            }
        }
        if (best != nullptr) {
            moveTo(unit, best);
        }
    }
}

int MissionPlayer::threat(AiPlayer* player, HexTile* tile)
{
    int nearest = INT_MAX;
    for (Unit* enemy : player->getVisibleEnemyUnits()) {
        if (enemy->getTile() != nullptr && !enemy->isBase()) {
            nearest = std::min(nearest, distance(tile, enemy->getTile()));
        }
    }
    return nearest;
}

void MissionPlayer::withdraw(AiPlayer* player, Unit* unit)
{
    HexTile* here = unit->getTile();
    if (here == nullptr || unit->getCurrentActionPoints() < 1 || threat(player, here) > kEngageDistance) {
        return;
    }
    HexTile* best = here;
    for (HexTile* tile : freeTilesInReach(unit)) {
        if (threat(player, tile) > threat(player, best)) {
            best = tile;
        }
    }
    if (best != here) {
        moveTo(unit, best);
    }
}

std::vector<Unit*> MissionPlayer::chooseGuard(Player* player, HexTile* place, const std::vector<Unit*>& taken)
{
    std::vector<Unit*> fighters;
    for (Unit* unit : unitsOnMap(player)) {
        if (!unit->isBase() && isWeapon(unit->getTemplateID()) &&
            std::find(taken.begin(), taken.end(), unit) == taken.end()) {
            fighters.push_back(unit);
        }
    }
    std::stable_sort(fighters.begin(), fighters.end(), [place](Unit* a, Unit* b) {
        return distance(a->getTile(), place) < distance(b->getTile(), place);
    });
    fighters.resize(std::min(fighters.size(), std::max<size_t>(kGuardMinimum, fighters.size() / kGuardShare)));
    return fighters;
}

bool MissionPlayer::captorsShort(Player* player)
{
    size_t captors = 0;
    for (Unit* unit : player->getActiveUnits()) {
        if (!unit->isDead() && !unit->isBase() && unit->getCanCapture()) {
            ++captors;
        }
    }
    return captors <= kLastCaptors;
}

bool MissionPlayer::frontReached(Player* player, HexTile* place)
{
    for (Unit* unit : unitsOnMap(player)) {
        if (!unit->getCanCapture() && !unit->isBase() && isWeapon(unit->getTemplateID()) &&
            distance(unit->getTile(), place) <= kFrontDistance) {
            return true;
        }
    }
    return false;
}

std::vector<Unit*> MissionPlayer::chooseCaptors(Player* player, Unit* base, const std::vector<Unit*>& taken)
{
    std::vector<Unit*> captors;
    for (Unit* unit : unitsOnMap(player)) {
        if (unit->getCanCapture() && !unit->isBase() && !contains(taken, unit)) {
            captors.push_back(unit);
        }
    }
    HexTile* there = base->getTile();
    std::stable_sort(captors.begin(), captors.end(), [there](Unit* a, Unit* b) {
        return distance(a->getTile(), there) < distance(b->getTile(), there);
    });
    captors.resize(std::min(captors.size(), kCaptorReserve));
    return captors;
}

std::vector<Unit*> MissionPlayer::chooseEscort(Player* player, Unit* kept, const std::vector<Unit*>& taken)
{
    std::vector<Unit*> fighters;
    for (Unit* unit : unitsOnMap(player)) {
        if (unit != kept && !unit->isBase() && !unit->getCanCapture() && unit->getAirplaneComp() == nullptr &&
            isWeapon(unit->getTemplateID()) && !contains(taken, unit)) {
            fighters.push_back(unit);
        }
    }
    HexTile* there = kept->getTile();
    std::stable_sort(fighters.begin(), fighters.end(), [there](Unit* a, Unit* b) {
        return distance(a->getTile(), there) < distance(b->getTile(), there);
    });
    fighters.resize(std::min(fighters.size(), kEscortSize));
    return fighters;
}

void MissionPlayer::fire(Unit* unit, Unit* foe)
{
    UnitOrders::give(UnitOrders::of(Order::kAttack, unit->getID(), foe->getID()), OrderGiving::computer());
}

Unit* MissionPlayer::bestShotFrom(Player* player, Unit* unit, HexTile* from, const std::vector<Unit*>& spared,
                                  float& value)
{
    Unit* best = nullptr;
    for (HexTile* tile : unit->getFireTilesFrom(from->getMapPositionX(), from->getMapPositionY(), true)) {
        auto* foe = dynamic_cast<Unit*>(tile->getFirstUnit());
        if (!isFoe(player, foe, spared) || !CombatRules::canTechnicallyAttack(unit, foe)) {
            continue;
        }
        const float worth = shotValue(player, unit, foe);
        if (best == nullptr || worth > value) {
            best = foe;
            value = worth;
        }
    }
    return best;
}

bool MissionPlayer::fireFromHere(Player* player, Unit* unit, const std::vector<Unit*>& spared)
{
    HexTile* here = unit->getTile();
    if (here == nullptr || !canFire(unit)) {
        return false;
    }
    float value = 0.0f;
    Unit* foe = bestShotFrom(player, unit, here, spared, value);
    if (foe == nullptr || value <= 0.0f || !unit->mayAttack(foe)) {
        return false;
    }
    fire(unit, foe);
    return true;
}

bool MissionPlayer::isUnderFire(AiPlayer* player, Unit* unit)
{
    HexTile* here = unit->getTile();
    for (Unit* enemy : player->getVisibleEnemyUnits()) {
        HexTile* there = enemy->getTile();
        if (there == nullptr || enemy->isDead() || distance(here, there) > kEngageReach ||
            !CombatRules::canTechnicallyAttack(enemy, unit)) {
            continue;
        }
        const std::vector<HexTile*> reached =
            enemy->getFireTilesFrom(there->getMapPositionX(), there->getMapPositionY(), true);
        if (std::find(reached.begin(), reached.end(), here) != reached.end()) {
            return true;
        }
    }
    return false;
}

void MissionPlayer::engage(AiPlayer* player, Unit* unit, HexTile* target, const std::vector<Unit*>& spared)
{
    HexTile* here = unit->getTile();
    if (here == nullptr || unit->getCurrentActionPoints() < 1 || !canFire(unit)) {
        return;
    }
    float value = 0.0f;
    // Only a unit that stands at its target under the fire of an enemy it cannot answer from
    // there goes: on the way the computer meets the enemy as it comes, and what the unit can hit
    // from where it stands, the computer fires at itself.
    if (target == nullptr || distance(here, target) > kEngageFrom ||
        bestShotFrom(player, unit, here, spared, value) != nullptr || !isUnderFire(player, unit)) {
        return;
    }
    AiData* data = player->getAiData();
    HexTile* chosen = nullptr;
    float best = 0.0f;
    int way = INT_MAX;
    for (HexTile* tile : freeTilesInReach(unit)) {
        if (data->isReservedAgainst(tile, unit) || distance(tile, target) > kEngageFrom + 1) {
            continue;
        }
        float worth = 0.0f;
        if (bestShotFrom(player, unit, tile, spared, worth) == nullptr || worth <= 0.0f) {
            continue;
        }
        // Of the tiles with the best shot, the one nearest the target keeps the squad together.
        const int away = distance(tile, target);
        if (worth > best || (worth == best && away < way)) {
            chosen = tile;
            best = worth;
            way = away;
        }
    }
    if (chosen != nullptr && moveTo(unit, chosen)) {
        fireFromHere(player, unit, spared);
    }
}

void MissionPlayer::deliver(AiPlayer* player, Unit* unit, HexTile* goal, int radius, int keepOff)
{
    HexTile* here = unit->getTile();
    if (here == nullptr || unit->getCurrentActionPoints() < 1 || distance(here, goal) <= radius) {
        return;
    }
    // Within keepOff of an enemy the unit would be shot at first; the rest of the way decides among the others.
    struct Choice {
        HexTile* tile;
        bool besideEnemy;
        int wayLeft;
        int threat;
        bool operator<(const Choice& other) const
        {
            if (besideEnemy != other.besideEnemy) {
                return !besideEnemy;
            }
            if (wayLeft != other.wayLeft) {
                return wayLeft < other.wayLeft;
            }
            return threat > other.threat;
        }
    };
    auto choice = [&](HexTile* tile) {
        int wayLeft = 0;
        if (tile != goal) {
            Path* way = Path::createPathWithStartTileToTargetTile(unit, tile->getMapPositionX(), tile->getMapPositionY(),
                                                                  goal->getMapPositionX(), goal->getMapPositionY(),
                                                                  false, nullptr, true);
            wayLeft = way != nullptr && way->getHasPath() ? way->getPathCost() : INT_MAX;
        }
        const int near = threat(player, tile);
        return Choice{tile, near <= keepOff, wayLeft, near};
    };
    Choice best = choice(here);
    for (HexTile* tile : freeTilesInReach(unit)) {
        const Choice other = choice(tile);
        if (other < best) {
            best = other;
        }
    }
    if (best.tile != here) {
        moveTo(unit, best.tile);
    }
}

HexTile* MissionPlayer::lacksCaptor(Player* player, const std::vector<Goal>& goals, int left)
{
    for (const Goal& goal : goals) {
        if (!goal.primary || goal.kind != Kind::kCapture || goal.unit == nullptr || goal.tile == nullptr ||
            goal.unit->getPlayer() == player) {
            continue;
        }
        bool served = false;
        for (Unit* unit : player->getActiveUnits()) {
            if (unit->isDead() || unit->isBase() || !unit->getCanCapture()) {
                continue;
            }
            // A captor on board goes where its carrier goes, faster than on foot.
            Unit* carrier = unit->getTransportingUnit();
            HexTile* here = carrier != nullptr ? carrier->getTile() : unit->getTile();
            if (here == nullptr) {
                continue;
            }
            // A tile a move at least: the way beside the base in the rounds left, this one included.
            const int way = distance(here, goal.tile) - 1;
            served = carrier != nullptr || left < 0 || way <= std::max(1, unit->getMaxActionPoints()) * (left + 1);
            if (served) {
                break;
            }
        }
        if (!served) {
            return goal.tile;
        }
    }
    return nullptr;
}

bool MissionPlayer::buyCaptor(Player* player, HexTile* base)
{
    HexMap* map = HexMap::currentMap;
    std::vector<Unit*> bases;
    for (Unit* unit : unitsOnMap(player)) {
        if (unit->isBase()) {
            bases.push_back(unit);
        }
    }
    // The own base nearest the one to take sends the captor.
    std::stable_sort(bases.begin(), bases.end(), [base](Unit* a, Unit* b) {
        return distance(a->getTile(), base) < distance(b->getTile(), base);
    });
    for (Unit* own : bases) {
        const std::vector<int> list = ReinforcementChoice::getReinforcementData(player, map->getLevelId());
        int choice = -1;
        for (size_t index = 0; index < list.size(); ++index) {
            const int type = list[index];
            if (type >= 0 && type < sUnitDataSize && sUnitData[type].canCapture &&
                ReinforcementChoice::canAfford(own, type) && ReinforcementChoice::hasRoomFor(own, type) &&
                (choice < 0 || UnitUtils::getPrice(type) < UnitUtils::getPrice(list[static_cast<size_t>(choice)]))) {
                choice = static_cast<int>(index);
            }
        }
        if (choice < 0) {
            continue;
        }
        std::vector<HexTile*> tiles = BuyComponent::findPlacementTiles(own, list[static_cast<size_t>(choice)]);
        if (tiles.empty() || !ReinforcementChoice::chooseReinforcement(own, choice)) {
            continue;
        }
        std::stable_sort(tiles.begin(), tiles.end(),
                         [base](HexTile* a, HexTile* b) { return distance(a, base) < distance(b, base); });
        own->scheduleTask(
            TapTaskData(kTaskTileTapped, tiles.front()->getMapPositionX(), tiles.front()->getMapPositionY()));
        kite::KTLog("MissionPlayer: side %d buys captor type %d at %d,%d", side, list[static_cast<size_t>(choice)],
                    tiles.front()->getMapPositionX(), tiles.front()->getMapPositionY());
        return true;
    }
    return false;
}

void MissionPlayer::buyReinforcements(Player* player, HexTile* target, HexTile* captorFor)
{
    HexMap* map = HexMap::currentMap;
    if (map == nullptr) {
        return;
    }
    // A base to take that no captor of the side can get to comes first: a captor before the rest.
    if (captorFor != nullptr) {
        buyCaptor(player, captorFor);
    }
    for (Unit* base : unitsOnMap(player)) {
        if (!base->isBase()) {
            continue;
        }
        const std::vector<int> list = ReinforcementChoice::getReinforcementData(player, map->getLevelId());
        for (bool bought = true; bought;) {
            bought = false;
            int choice = -1;
            for (size_t index = 0; index < list.size(); ++index) {
                const int type = list[index];
                if (isWeapon(type) && ReinforcementChoice::canAfford(base, type) &&
                    ReinforcementChoice::hasRoomFor(base, type) &&
                    (choice < 0 || UnitUtils::getPrice(type) > UnitUtils::getPrice(list[static_cast<size_t>(choice)]))) {
                    choice = static_cast<int>(index);
                }
            }
            if (choice < 0 || !ReinforcementChoice::chooseReinforcement(base, choice)) {
                break;
            }
            std::vector<HexTile*> tiles = BuyComponent::findPlacementTiles(base, list[static_cast<size_t>(choice)]);
            if (target != nullptr) {
                std::stable_sort(tiles.begin(), tiles.end(), [target](HexTile* a, HexTile* b) {
                    return distance(a, target) < distance(b, target);
                });
            }
            // The placement tap of the HUD: the base decides on the tile it was told of.
            base->scheduleTask(TapTaskData(kTaskTileTapped, tiles.front()->getMapPositionX(),
                                           tiles.front()->getMapPositionY()));
            bought = true;
        }
    }
}

std::vector<int> MissionPlayer::objectiveFoes(Player* player, const std::vector<Goal>& goals)
{
    std::vector<int> foes;
    for (const Goal& goal : goals) {
        if (!goal.primary || goal.kind != Kind::kDestroy) {
            continue;
        }
        for (int index = 1; index <= stored("count", goal.id); ++index) {
            Unit* unit = livingUnit(stored(("unit" + std::to_string(index)).c_str(), goal.id));
            if (unit != nullptr && !unit->isBase() && unit->getPlayer() != nullptr && unit->getPlayer() != player &&
                unit->getPlayer()->getPlayerIndex() >= 0 &&
                std::find(foes.begin(), foes.end(), unit->getID()) == foes.end()) {
                foes.push_back(unit->getID());
            }
        }
    }
    // The enemies on a place to hold are fought first in the rounds before its check: one left
    // there when the check comes loses it.
    IMissionScript* script = IMissionScript::shared();
    const int round = script != nullptr && script->runs() ? script->getCurrentRound() : -1;
    for (const Goal& goal : goals) {
        if (!goal.primary || goal.kind != Kind::kHold || goal.round < 0 || round < goal.round - kClearRounds) {
            continue;
        }
        for (HexTile* tile : holdArea(goal)) {
            auto* unit = dynamic_cast<Unit*>(tile->getFirstUnit());
            if (unit != nullptr && !unit->isDead() && !unit->isBase() && isHeldByEnemy(unit, player) &&
                std::find(foes.begin(), foes.end(), unit->getID()) == foes.end()) {
                foes.push_back(unit->getID());
            }
        }
    }
    return foes;
}

std::vector<HexTile*> MissionPlayer::holdArea(const Goal& goal)
{
    if (goal.tile == nullptr || HexMap::currentMap == nullptr) {
        return {};
    }
    return HexMap::currentMap->getTilesInRadius(goal.tile, goal.radius, true);
}

void MissionPlayer::fillHoldAreas(AiPlayer* player, const std::vector<Goal>& goals, std::vector<Unit*>& guarded,
                                  const std::vector<Unit*>& spared)
{
    IMissionScript* script = IMissionScript::shared();
    if (script == nullptr || !script->runs()) {
        return;
    }
    const int round = script->getCurrentRound();
    AiData* data = player->getAiData();
    for (const Goal& goal : goals) {
        // The side's turn before the check is the last in which it decides who stands there.
        if (!goal.primary || goal.kind != Kind::kHold || goal.round < 0 || round != goal.round - 1) {
            continue;
        }
        const std::vector<HexTile*> area = holdArea(goal);
        auto inArea = [&area](Unit* unit) {
            return unit->getTile() != nullptr && std::find(area.begin(), area.end(), unit->getTile()) != area.end();
        };
        bool enemyLeft = false;
        for (HexTile* tile : area) {
            auto* unit = dynamic_cast<Unit*>(tile->getFirstUnit());
            enemyLeft = enemyLeft || (unit != nullptr && !unit->isDead() && isHeldByEnemy(unit, player));
        }
        // The free tiles nearest the enemy first, each to the nearest unit outside the area that
        // gets there this turn, else to the unit on the area farthest from the enemy that gets
        // there (the tile it leaves is farther from the enemy than the one it takes).
        for (size_t placed = 0; placed <= area.size(); ++placed) {
            std::vector<HexTile*> free;
            for (HexTile* tile : area) {
                if (!tile->hasUnits()) {
                    free.push_back(tile);
                }
            }
            std::stable_sort(free.begin(), free.end(), [&](HexTile* a, HexTile* b) {
                const int nearA = threat(player, a);
                const int nearB = threat(player, b);
                return nearA != nearB ? nearA < nearB : distance(a, goal.tile) < distance(b, goal.tile);
            });
            Unit* chosen = nullptr;
            HexTile* taken = nullptr;
            for (HexTile* tile : free) {
                const int near = threat(player, tile);
                // Outside units by their way to the tile, then those on the area by how far from the enemy they stand.
                int best = INT_MAX;
                for (Unit* unit : unitsOnMap(player)) {
                    if (unit->isBase() || contains(guarded, unit) || unit->getCurrentActionPoints() < 1 ||
                        tile->getCost(unit) < 0 || data->isReservedAgainst(tile, unit) ||
                        (isRangedGun(unit) && near <= 1)) {
                        continue;
                    }
                    int rank = 0;
                    if (inArea(unit)) {
                        const int own = threat(player, unit->getTile());
                        if (own <= near) {
                            continue;
                        }
                        rank = INT_MAX / 2 - std::min(own, INT_MAX / 4);
                    } else {
                        rank = distance(unit->getTile(), tile);
                    }
                    if (rank >= best) {
                        continue;
                    }
                    const std::vector<HexTile*> reach = freeTilesInReach(unit);
                    if (std::find(reach.begin(), reach.end(), tile) != reach.end()) {
                        chosen = unit;
                        best = rank;
                    }
                }
                if (chosen != nullptr) {
                    taken = tile;
                    break;
                }
            }
            if (chosen == nullptr) {
                break;
            }
            guarded.push_back(chosen);
            if (moveTo(chosen, taken)) {
                fireFromHere(player, chosen, spared);
            }
        }
        // With the area clear, those on it stay; an enemy still there is left to the computer's fight.
        if (!enemyLeft) {
            for (Unit* unit : unitsOnMap(player)) {
                if (!unit->isBase() && inArea(unit) && !contains(guarded, unit)) {
                    guarded.push_back(unit);
                    fireFromHere(player, unit, spared);
                }
            }
        }
    }
}

bool MissionPlayer::mustHurry(Unit* captor, HexTile* base, int left)
{
    if (left < 0 || captor->getTile() == nullptr || base == nullptr) {
        return false;
    }
    // The turns that bring it beside the base at its full moves, the one that takes it included.
    const int moves = std::max(1, captor->getMaxActionPoints());
    const int way = std::max(0, distance(captor->getTile(), base) - 1);
    const int turns = std::max(1, (way + moves - 1) / moves);
    return turns + kCaptorSlack >= left;
}

int MissionPlayer::roundsLeft()
{
    IMissionScript* script = IMissionScript::shared();
    if (script == nullptr || !script->runs()) {
        return -1;
    }
    const int limit = script->getValue("ml.limit");
    return limit < 0 ? -1 : std::max(0, limit - script->getCurrentRound());
}

bool MissionPlayer::isBehindTime(Unit* leader, HexTile* target, int left)
{
    IMissionScript* script = IMissionScript::shared();
    if (target == nullptr || left < 0 || script == nullptr || !script->runs() || leader->getTile() == nullptr) {
        return false;
    }
    const int played = script->getCurrentRound();
    const int way = distance(leader->getTile(), target);
    // The pace is counted from the first turn the squad's leader was sent at a place.
    auto first = paces.find(leader->getID());
    if (first == paces.end()) {
        paces[leader->getID()] = {played, way};
        return false;
    }
    const int rounds = played - first->second.round;
    const int covered = first->second.way - way;
    // Two rounds make a pace; a squad that has come no nearer has none to go by.
    if (rounds < 2 || way <= kEngageDistance || covered <= 0) {
        return false;
    }
    const int needed = (way * rounds + covered - 1) / covered;
    return needed + kFightRounds > left;
}

void MissionPlayer::directSquads(AiPlayer* player, HexTile* target, const std::vector<Unit*>& guarded, int left,
                                 const std::vector<int>& objective)
{
    const std::vector<Unit*>& enemies = player->getVisibleEnemyUnits();
    for (const auto& entry : std::map<int, Unit*>(player->getAiData()->getSquads())) {
        Unit* leader = entry.second;
        HexTile* here = leader != nullptr ? leader->getTile() : nullptr;
        if (here == nullptr) {
            continue;
        }
        bool threatened = false;
        // A foe of the objective near the squad is fought whatever the clock says.
        bool objectiveNear = false;
        // The squad meets the enemy at its leader, or played so at any of its units.
        std::vector<HexTile*> posts{here};
        auto* component = dynamic_cast<SquadLeader*>(leader->getSquadLeaderComp());
        if (way == Way::kNearestFirst && component != nullptr) {
            for (Unit* member : component->getSquadMembers()) {
                if (member->getTile() != nullptr && !contains(guarded, member)) {
                    posts.push_back(member->getTile());
                }
            }
        }
        for (Unit* enemy : enemies) {
            HexTile* there = enemy->getTile();
            bool near = false;
            for (HexTile* post : posts) {
                near = near || (there != nullptr && !enemy->isBase() && distance(post, there) <= kEngageDistance);
            }
            threatened = threatened || near;
            objectiveNear = objectiveNear || (near && std::find(objective.begin(), objective.end(), enemy->getID()) !=
                                                          objective.end());
        }
        // A squad whose pace does not bring it to the target in the rounds left marches on past the enemy.
        const bool late = threatened && !objectiveNear && isBehindTime(leader, target, left);
        const int state =
            target == nullptr || (threatened && !late) ? AiState::kAttackAggressive : AiState::kMoveAggressive;
        // A guarded leader stood passive: its squad's state is set anew.
        if (leader->getAiState() != state || std::find(guarded.begin(), guarded.end(), leader) != guarded.end()) {
            player->changeSquadState(entry.first, state);
        }
        player->setTargetTile(entry.first, target);
    }
}

std::vector<Unit*> MissionPlayer::chooseReserve(AiPlayer* player, const std::vector<Unit*>& taken) const
{
    std::vector<Unit*> reserve;
    const std::map<int, Unit*>& squads = player->getAiData()->getSquads();
    Unit* leader = squads.empty() ? nullptr : squads.begin()->second;
    auto* component = leader != nullptr ? dynamic_cast<SquadLeader*>(leader->getSquadLeaderComp()) : nullptr;
    HexTile* here = leader != nullptr ? leader->getTile() : nullptr;
    if (component == nullptr || here == nullptr || component->getSquadMembers().size() + 1 <= kReserveAfter) {
        return reserve;
    }
    for (Unit* enemy : player->getVisibleEnemyUnits()) {
        if (enemy->getTile() != nullptr && !enemy->isBase() && distance(here, enemy->getTile()) <= kEngageDistance) {
            return reserve;
        }
    }
    // The squad's units in unit order: those beyond the first ones wait behind the leader.
    std::vector<Unit*> squad;
    for (Unit* unit : unitsOnMap(player)) {
        if (unit == leader || unit->getSquadLeader() == leader) {
            squad.push_back(unit);
        }
    }
    for (size_t i = kReserveAfter; i < squad.size(); ++i) {
        if (squad[i] != leader && !contains(taken, squad[i])) {
            reserve.push_back(squad[i]);
        }
    }
    return reserve;
}

void MissionPlayer::orderByTarget(AiPlayer* player, HexTile* target)
{
    if (target == nullptr) {
        return;
    }
    for (const auto& entry : player->getAiData()->getSquads()) {
        Unit* leader = entry.second;
        auto* component = leader != nullptr ? dynamic_cast<SquadLeader*>(leader->getSquadLeaderComp()) : nullptr;
        if (component == nullptr) {
            continue;
        }
        std::vector<Unit*>& members = component->getSquadMembers();
        auto near = [target](Unit* unit) {
            return unit->getTile() != nullptr ? distance(unit->getTile(), target) : INT_MAX;
        };
        std::stable_sort(members.begin(), members.end(), [&near](Unit* a, Unit* b) { return near(a) < near(b); });
    }
}

} // namespace ashvale
