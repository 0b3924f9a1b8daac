/*
 * Plays a defending unit's turn: it finds the tile to protect, moves to the best tile around it,
 * then fortifies, fires or camouflages, with a fresh decision after each action. The tile comes
 * from AiData, else from the squad's guard area, else from chooseProtectedUnit(), which also hands
 * out the covering and blocking roles that calculateTileValue() rewards. Those roles last until
 * endAiTurn(). While tiles are weighed, a ZoneShotScope keeps the firing counts of the guard area,
 * so that they are worked out once and not for each tile.
 */
#include "game/match/StateDefend.h"

#include <algorithm>
#include <cmath>

#include "game/model/CombatRules.h"
#include "game/model/IAttackStats.h"
#include "game/model/TileCategory.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/model/PathFinder.h"
#include "game/match/AiData.h"
#include "game/match/BestChoice.h"
#include "game/match/SquadLeader.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// Gives null for a null unit and also for one whose current state is not defending, so callers
// must check before they hand out a role.
StateDefend* defendStateOf(Unit* unit)
{
    return unit != nullptr ? dynamic_cast<StateDefend*>(unit->getAiStateComp()) : nullptr;
}

bool isBuilding(Unit* unit)
{
    return unit->getCategory() == UNIT_CATEGORY_BUILDING;
}

bool isAntiAircraft(Unit* unit)
{
    return unit->getCategory() == UNIT_CATEGORY_ANTI_AIRPLANES;
}

} // namespace

StateDefend::StateDefend() : coversTarget(false), blocksPath(false), zoneShotsCounted(false) {}

// The flag is raised after the counting is complete, as it tells zoneValue() that the map may be
// read.
StateDefend::ZoneShotScope::ZoneShotScope(StateDefend* defending) : state(defending)
{
    state->countZoneShots();
    state->zoneShotsCounted = true;
}

// Scopes must not be nested: the inner one would clear the counts while the outer one still needs
// them. zoneValue() keeps to this by opening one only when the flag is down.
StateDefend::ZoneShotScope::~ZoneShotScope()
{
    state->zoneShotsCounted = false;
    state->zoneShots.clear();
}

// Roles do not carry over; a unit has one again only after chooseProtectedUnit() or another caller
// sets it.
void StateDefend::endAiTurn()
{
    coversTarget = false;
    blocksPath = false;
}

AiState::Next StateDefend::decide()
{
    AiData* data = getAiData();
    if (isUnableToAct() || data == nullptr) {
        return Next::kEndTurn;
    }
    HexTile* target = data->getTargetTile();
    // The order sets the priority. When a stored target or a guard area supplies the tile,
    // chooseProtectedUnit() does not run here and so hands out no roles.
    if (target == nullptr) {
        auto* squad = dynamic_cast<SquadLeader*>(unit->getSquadLeaderCompFromLeader());
        target = squad != nullptr ? squad->getDefendedTile() : nullptr;
    }
    if (target == nullptr && unit->getSquadLeader() == nullptr) {
        target = chooseProtectedUnit(data);
    }
    if (unit->getCurrentActionPoints() >= 1) {
        // A fortified unit gives up its works only for a clearly better tile.
        const int margin = unit->getIsFortified() ? 50 : 0;
        HexTile* best = nullptr;
        {
            // The inner block ends the scope before the move, so no counts outlive the weighing
            // they were made for.
            ZoneShotScope shots(this);
            best = bestTileInRange([&](HexTile* tile) { return calculateTileValue(data, tile, target); }, margin);
        }
        if (moveToTile(best, 1)) {
            return Next::kDecideAgain;
        }
    }
    if (mayFortifyHere(100)) {
        fortify();
        return Next::kDecideAgain;
    }
    // Fire comes after moving and fortifying, so a victim is looked for only when neither of those
    // happened in this pass.
    if (Unit* victim = chooseVictim(data, target)) {
        attack(victim);
        return Next::kDecideAgain;
    }
    // The draw stands last, so it is made only when the unit may camouflage here.
    if (mayCamouflageHere(100) && data->drawOneInTen()) {
        camouflage();
        return Next::kDecideAgain;
    }
    return Next::kEndTurn;
}

// Runs on a unit with no leader above it, which is why it asks for the unit's own squad component.
// Both picks start with this unit, so one without a squad covers and guards its own tile.
HexTile* StateDefend::chooseProtectedUnit(AiData* data)
{
    auto* squad = dynamic_cast<SquadLeader*>(unit->getSquadLeaderComp());
    Unit* cover = unit;
    Unit* guarded = unit;
    if (squad != nullptr) {
        for (Unit* member : squad->getSquadMembers()) {
            if (member->getCategory() == UNIT_CATEGORY_TANK) {
                if (StateDefend* state = defendStateOf(member)) {
                    state->setBlocksPath(true);
                }
            }
            // The healthiest unit wins, but a base or building gives way to the next member
            // whatever its health. After a leading base, a member with 60 health takes over, and
            // then one with 80 replaces it.
            if ((!member->isBase() && member->getCurrentHealth() > cover->getCurrentHealth()) || cover->isBase() ||
                isBuilding(cover)) {
                cover = member;
            }
            // Members of another player may block or cover, as those checks come earlier, but they
            // are not guarded.
            if (member->getPlayer() != unit->getPlayer()) {
                continue;
            }
            // The rank is base, building, anti-aircraft, unarmed unit, and within a rank the last
            // one met wins. For an armed tank leading a truck without a weapon, an anti-aircraft
            // gun and a building, in that order, the pick moves to each in turn and ends at the
            // building.
            if (member->isBase()) {
                guarded = member;
            } else if (!guarded->isBase()) {
                if (isBuilding(member)) {
                    guarded = member;
                } else if (isAntiAircraft(member)) {
                    if (!isBuilding(guarded)) {
                        guarded = member;
                    }
                } else if (member->getCombatComp() == nullptr && !isBuilding(guarded) && !isAntiAircraft(guarded)) {
                    guarded = member;
                }
            }
        }
    }
    if (StateDefend* state = defendStateOf(cover)) {
        state->setCoversTarget(true);
    }
    HexTile* target = guarded->getTile();
    if (target != nullptr) {
        data->setTargetTile(target);
    }
    return target;
}

Unit* StateDefend::chooseVictim(AiData* data, HexTile* target)
{
    IAttackStats* weapon = unit->getCombatComp();
    if (weapon == nullptr || weapon->getCurrentNumAttacks() < 1 || weapon->getFiringRange() < 1) {
        return nullptr;
    }
    BestChoice<Unit*, int> victim(getAiData(), 0);
    for (HexTile* tile : unit->getFireTilesFrom(unit->getMapPositionX(), unit->getMapPositionY(), true)) {
        Unit* foe = firstUnitOf(tile);
        if (!isEnemy(foe) || !unit->mayAttack(foe) || isSurroundedBase(foe) || isSpared(foe)) {
            continue;
        }
        const int score = scoreVictim(data, foe, target);
        // The first enemy is taken, and any over an unarmed one: an armed enemy is worth more than
        // an unarmed one whatever the scores, and only an armed one ties.
        if (victim.get() == nullptr || victim.get()->getCombatComp() == nullptr) {
            // Taking skips the comparison of scores, so a first foe with a negative score is still
            // held.
            victim.take(foe, score);
        } else {
            victim.offer(foe, score, foe->getCombatComp() != nullptr);
        }
    }
    return victim.get();
}

// Both divisions are between whole numbers, so less than a full health bar counts as 0. Damage of
// 70 against a maximum of 100 scores 0, but from an attacker of the target tile it becomes 105 and
// scores 1.
int StateDefend::scoreVictim(AiData* data, Unit* foe, HexTile* target)
{
    const CombatForecast forecast = CombatRules::forecast(unit, foe);
    int damage = forecast.damage;
    const int counter = forecast.counterDamage();
    if (target != nullptr) {
        const std::vector<Unit*>& attackers = data->getAttackers(target->getMapPositionX(), target->getMapPositionY());
        if (std::find(attackers.begin(), attackers.end(), foe) != attackers.end()) {
            damage = static_cast<int>(static_cast<float>(damage) * 1.5f);
        }
    }
    return damage / foe->getMaxHealth() - counter / unit->getMaxHealth();
}

// A linked tile equal to the tile itself is treated as no link. Otherwise the tile is worth
// blocking while its partner is empty or held by another player; a partner held by the unit's own
// player needs no second blocker.
bool StateDefend::isBlockingTile(AiData* data, HexTile* tile)
{
    if (coversTarget || !blocksPath || map == nullptr) {
        return false;
    }
    const kite::KTPoint linked = data->getLinkedTile(tile->getMapPositionX(), tile->getMapPositionY());
    const int linkedX = static_cast<int>(linked.x);
    const int linkedY = static_cast<int>(linked.y);
    if (linkedX == tile->getMapPositionX() && linkedY == tile->getMapPositionY()) {
        return false;
    }
    HexTile* partner = map->getTile(linkedX, linkedY);
    if (partner == nullptr) {
        return false;
    }
    Unit* standing = firstUnitOf(partner);
    return !partner->hasUnits() || (standing != nullptr && standing->getPlayer() != unit->getPlayer());
}

void StateDefend::countZoneShots()
{
    zoneShots.clear();
    auto* squad = dynamic_cast<SquadLeader*>(unit->getSquadLeaderCompFromLeader());
    HexTile* defended = squad != nullptr ? squad->getDefendedTile() : nullptr;
    IAttackStats* weapon = unit->getCombatComp();
    if (defended == nullptr || weapon == nullptr || map == nullptr) {
        return;
    }
    const int radius = squad->getDefenseRadius();
    const std::vector<HexTile*> area = map->getTilesInRadius(defended, radius, true);
    // Targets can stand outside the area and still be hit from its edge: radius 2 with a firing
    // range of 3 needs a search out to 5.
    for (HexTile* near : map->getTilesInRadius(defended, radius + weapon->getFiringRange(), true)) {
        Unit* standing = firstUnitOf(near);
        if (standing == nullptr || standing == unit || !CombatRules::canTechnicallyAttack(unit, standing)) {
            continue;
        }
        // Works backwards from the target: the tiles in fire from where it stands are taken as
        // those from which the unit could hit it. This needs one fire search for each target
        // instead of one for each tile of the area.
        for (HexTile* tile : unit->getFireTilesFrom(standing->getMapPositionX(), standing->getMapPositionY(), true)) {
            if (std::find(area.begin(), area.end(), tile) != area.end()) {
                ++zoneShots[tile];
            }
        }
    }
}

// No path counts as not far, so a tile cut off from the target gets no penalty from zoneValue().
bool StateDefend::isFarFromTarget(HexTile* tile, HexTile* target, int pathCost)
{
    if (target == nullptr || pathCost < 0) {
        return false;
    }
    const int x = tile->getMapPositionX();
    const int y = tile->getMapPositionY();
    const int targetX = target->getMapPositionX();
    const int targetY = target->getMapPositionY();
    // The path ends next to the target and each step costs at least 1 where every tile does:
    // the distance and the cost bound the steps, and only in between is the path walked.
    if (PathFinder::getDistance(x, y, targetX, targetY) - 1 > 4) {
        return true;
    }
    bool everyStepCosts = true;
    for (int category = 0; category < sTileCategoriesSize; ++category) {
        everyStepCosts = everyStepCosts && unit->getMovementCost(category) != 0;
    }
    // A single category with cost 0 breaks the bound, since a cheap path could then still be long.
    // At distance 4 and cost 7 neither bound settles it, and the path is walked.
    if (everyStepCosts && pathCost <= 4) {
        return false;
    }
    Path* path = planningPath(x, y, targetX, targetY);
    return path != nullptr && path->getPathSize() > 4;
}

int StateDefend::zoneValue(SquadLeader* squad, HexTile* tile, HexTile* target, int pathCost)
{
    HexTile* defended = squad != nullptr ? squad->getDefendedTile() : nullptr;
    if (defended == nullptr) {
        return isFarFromTarget(tile, target, pathCost) ? -100 : 0;
    }
    // Serves calls made outside a weighing, such as calculateTileValue() on its own. The scope
    // raises the flag, so this recurses once.
    if (!zoneShotsCounted) {
        ZoneShotScope shots(this);
        return zoneValue(squad, tile, target, pathCost);
    }
    const int radius = squad->getDefenseRadius();
    const int distance = PathFinder::getDistance(tile->getMapPositionX(), tile->getMapPositionY(),
                                                 defended->getMapPositionX(), defended->getMapPositionY());
    // With radius 3, a tile at distance 3 gets 200 and one at distance 5 gets -400. Each target in
    // fire adds 110, so two of them make the inner tile worth 420; tiles outside the area have no
    // counts.
    const int zone = distance <= radius ? 200 : -200 * (distance - radius);
    auto shots = zoneShots.find(tile);
    return shots != zoneShots.end() ? zone + 110 * shots->second : zone;
}

int StateDefend::calculateTileValue(AiData* data, HexTile* tile, HexTile* target)
{
    const bool camo = unit->getCanCamouflage(true) && tile->canBeCamouflagedOn();
    const bool fort = unit->getCanFortify(true) && tile->canBeFortifiedOn();
    const bool block = isBlockingTile(data, tile);
    const int x = tile->getMapPositionX();
    const int y = tile->getMapPositionY();
    bool nearTarget = false;
    // -1: no path.
    int pathCost = -1;
    if (target != nullptr) {
        const int targetX = target->getMapPositionX();
        const int targetY = target->getMapPositionY();
        nearTarget = coversTarget && PathFinder::getDistance(x, y, targetX, targetY) < 2;
        if (!planningCost(x, y, targetX, targetY, pathCost)) {
            // Restores the marker that isFarFromTarget() and the path bonus below rely on,
            // whatever the failed search left behind.
            pathCost = -1;
        }
    }
    int threat = 0;
    for (Unit* attacker : data->getAttackers(x, y)) {
        // On a camouflage tile only attackers right next to the unit would find it.
        if (camo && PathFinder::getDistance(attacker->getMapPositionX(), attacker->getMapPositionY(),
                                            unit->getMapPositionX(), unit->getMapPositionY()) > 1) {
            continue;
        }
        threat += CombatRules::calculateDamage(attacker, unit);
    }
    // The whole-number division makes this all or nothing: a threat of 90 against a maximum health
    // of 100 costs 0, and 100 or more costs the full 100.
    const int threatLoss = std::min(100 * (threat / unit->getMaxHealth()), 100);
    // Protection weighs twice as much as firepower: multipliers of 1.5 out and 0.5 in give 5 + 10
    // = 15, and 1 and 1 give 0.
    const int terrain = static_cast<int>(
        std::trunc(10.0f * tile->getDamageOutMultiplier() - 10.0f + 20.0f - 20.0f * tile->getDamageInMultiplier()));
    int value = camo ? 15 : 0;
    value += terrain;
    value += fort ? 30 : 0;
    value += 5 * tile->getSightRangeBonus();
    value += block ? 150 : 0;
    // The covering bonus outweighs the zone's 200, and it never meets the blocking bonus, which a
    // covering unit cannot get.
    value += nearTarget ? 500 : 0;
    value += zoneValue(dynamic_cast<SquadLeader*>(unit->getSquadLeaderCompFromLeader()), tile, target, pathCost);
    // Within one turn's points a longer way scores higher: with 4 points, cost 3 adds 60, while
    // cost 4, cost 0 and no path add nothing.
    value += pathCost > 0 && pathCost < unit->getMaxActionPoints() ? 20 * pathCost : 0;
    value -= threatLoss;
    return value;
}

} // namespace ashvale
