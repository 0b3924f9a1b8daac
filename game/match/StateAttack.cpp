/*
 * Plays an attacking unit's turn one step at a time: each decide() makes at most one move or other
 * action, and a move leads to a fresh decision. A unit that is not aggressive first weighs the
 * enemies in sight and may end its turn with a retreat request to its squad. Otherwise a unit with
 * no squad leader above it picks a target and stores it in AiData, and calculateTileValue() then
 * pulls units towards that tile, setting path cost against cover, threat and fire. The aggressive
 * flag skips the retreat check and the threat, widens the target search and is passed on to the
 * shot scoring.
 */
#include "game/match/StateAttack.h"

#include <algorithm>
#include <cmath>

#include "game/model/CombatRules.h"
#include "game/model/IAttackStats.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/model/PathFinder.h"
#include "game/match/AiData.h"
#include "game/match/AiPlayer.h"
#include "game/match/BestChoice.h"
#include "game/match/SquadLeader.h"
#include "game/units/Unit.h"

namespace ashvale {

StateAttack::StateAttack() : aggressive(false) {}

// Without a player the strength is 0 in every mode, so isOutgunned() compares 0 with 0 and reports
// false.
float StateAttack::squadStrength(Unit* enemy, int mode)
{
    AiPlayer* player = getAiPlayer();
    return player != nullptr ? player->getSquadStrengthAgainstUnit(unit->getSquadId(), enemy, mode) : 0.0f;
}

AiState::Next StateAttack::decide()
{
    AiData* data = getAiData();
    if (isUnableToAct() || data == nullptr) {
        return Next::kEndTurn;
    }
    // isOutgunned() also files the retreat request, so an aggressive unit must not even call it.
    if (!aggressive && isOutgunned()) {
        return Next::kEndTurn;
    }
    HexTile* target = data->getTargetTile();
    // A unit that has a squad leader never picks: without a stored target it goes on with null,
    // which calculateTileValue() counts as a path cost of 0.
    if (target == nullptr && unit->getSquadLeader() == nullptr) {
        target = chooseTarget(data);
    }
    // A tile must beat this one by a margin, so that a unit does not wander for nothing; but an
    // aggressive unit with no foe in its fire closes in on any gain, or two units just out of each
    // other's reach could wait each other out for ever.
    const int margin = aggressive && !hasFoeInFireFrom(unit->getMapPositionX(), unit->getMapPositionY()) ? 0 : 5;
    if (unit->getCurrentActionPoints() >= 1 &&
        moveToTile(bestTileInRange([&](HexTile* tile) { return calculateTileValue(data, tile, target); }, margin))) {
        return Next::kDecideAgain;
    }
    return fortifyFireOrCamouflage(target, [&]() { return chooseBestShot(target, !aggressive); }, true);
}

// Sets the summed strength of the armed enemies in sight against twice the average of ours. If
// ours is 30 and 50 against two enemies, the limit is 2 * 80 / 2 = 80, so enemy strengths of 45
// and 40, 85 together, count as outgunned.
bool StateAttack::isOutgunned()
{
    const int sight = unit->getSightRange();
    const kite::KTPoint position(static_cast<float>(unit->getMapPositionX()), static_cast<float>(unit->getMapPositionY()));
    int* candidates = PathFinder::getTilesInRange(unit->getMapPositionX(), unit->getMapPositionY(), sight);
    int* seen = Utility::calculateSightTiles(unit, sight, position, candidates, false);
    int count = 0;
    float ours = 0.0f;
    float theirs = 0.0f;
    // seen[0] holds the used length, itself included, and x, y pairs follow: with seen[0] = 5 they
    // sit at 1, 2 and 3, 4. A null array leaves the count at 0.
    for (int i = 1; seen != nullptr && map != nullptr && i + 1 < seen[0]; i += 2) {
        Unit* standing = firstUnitOf(map->getTile(seen[i], seen[i + 1]));
        if (!isEnemy(standing) || standing->getCombatComp() == nullptr) {
            continue;
        }
        ++count;
        ours += squadStrength(standing, 1);
        theirs += squadStrength(standing, 2);
    }
    // Both arrays belong to this method, so they must be released before either return below.
    delete[] seen;
    delete[] candidates;
    // The count is tested first because it is the divisor.
    if (count >= 1 && theirs > 2.0f * ours / static_cast<float>(count)) {
        if (auto* leader = dynamic_cast<SquadLeader*>(unit->getSquadLeaderCompFromLeader())) {
            // This leaves the wish with the squad leader's component; the unit's own state is not
            // switched here.
            leader->setChangeTo(kRetreat);
        }
        return true;
    }
    return false;
}

// Scores a known unit by path cost less the squad's strength against it, lower being better. The
// starting bound limits the reach: cost 40 against strength 10 gives 30, too much for the bound of
// 25 but well within an aggressive unit's 500.
HexTile* StateAttack::chooseTarget(AiData* data)
{
    BestChoice<Unit*, float> chosen(getAiData(), aggressive ? 500.0f : 25.0f, BetterScore::kLower);
    HexTile* chosenTile = nullptr;
    HexTile* scoutingTile = nullptr;
    Unit* weapon = targetingUnit();
    {
        PlanningScope scope(this, true);
        for (int x = 0; x < data->getWidth(); ++x) {
            for (int y = 0; y < data->getHeight(); ++y) {
                Unit* known = data->getKnownUnitAt(x, y);
                HexTile* tile = map != nullptr ? map->getTile(x, y) : nullptr;
                if (known == nullptr || tile == nullptr || !CombatRules::canTechnicallyAttack(weapon, known)) {
                    continue;
                }
                const float strength = squadStrength(known, 0);
                // The search for a far enemy is spared when even the cheapest way there loses
                // (an equal one may still be drawn).
                if (static_cast<float>(leastPlanningCost(unit->getMapPositionX(), unit->getMapPositionY(), x, y)) -
                        strength >
                    chosen.getBest()) {
                    continue;
                }
                // Nor need the search go on beyond what would lose, while the 500 of no path
                // loses too.
                const float losing = std::ceil(chosen.getBest() + strength) + 1.0f;
                // With a best of 25 and strength 10, losing is 36: cost 35 still ties and has to
                // be told apart, while 36 scores 26 and loses. The base surcharge below can only
                // raise a value, so this limit drops no winner.
                const int below = losing <= 500.0f ? static_cast<int>(losing) : PlanningCosts::kNoPathCost;
                const int pathCost = planningPathCost(unit->getMapPositionX(), unit->getMapPositionY(), x, y, below);
                float value = static_cast<float>(pathCost) - strength;
                if (known->isBase()) {
                    // A guarded base counts as farther away: enemy-held tiles with 1 and 3 units
                    // on them add 4 to its value.
                    for (HexTile* around : map->getTilesInRadius(tile, 3, false)) {
                        Unit* standing = firstUnitOf(around);
                        if (isEnemy(standing) && CombatRules::canTechnicallyAttack(weapon, standing)) {
                            value += static_cast<float>(around->getUnits().size());
                        }
                    }
                }
                // A hidden enemy given up for another is worth scouting for.
                Unit* previous = chosen.get();
                // The previous unit must be read before offer() replaces it, and chosenTile still
                // names that unit's tile until it is overwritten below. A later hidden loser
                // replaces an earlier one as the tile to scout.
                if (chosen.offer(known, value)) {
                    if (previous != nullptr && previous->getIsHidden()) {
                        scoutingTile = chosenTile;
                    }
                    chosenTile = tile;
                }
            }
        }
    }
    // With no known unit chosen, an aggressive unit still gets a goal, scored by plain distance
    // instead of path cost.
    if (aggressive && chosen.get() == nullptr) {
        chosenTile = nearestEnemyTile([&](Unit* other) {
            return static_cast<float>(distanceTo(other->getTile())) - squadStrength(other, 0);
        });
    }
    if (chosenTile != nullptr) {
        data->setTargetTile(chosenTile);
    }
    if (scoutingTile != nullptr && getAiPlayer() != nullptr) {
        getAiPlayer()->scoutFor(scoutingTile);
    }
    return chosenTile;
}

float StateAttack::scoreVictim(Unit* foe, HexTile* target)
{
    return scoreShot(foe, target, !aggressive);
}

int StateAttack::calculateTileValue(AiData* data, HexTile* tile, HexTile* target)
{
    const bool camo = tile->canBeCamouflagedOn() && playerHasGold(1001) && unit->getCanCamouflage(true);
    const bool fort = tile->canBeFortifiedOn() && playerHasGold(2001) && unit->getCanFortify(true);
    const int x = tile->getMapPositionX();
    const int y = tile->getMapPositionY();
    const int pathCost =
        target != nullptr ? planningPathCost(x, y, target->getMapPositionX(), target->getMapPositionY()) : 0;
    float threat = 0.0f;
    if (!aggressive) {
        IAttackStats* weapon = unit->getCombatComp();
        for (Unit* attacker : data->getAttackers(x, y)) {
            IAttackStats* theirs = attacker->getCombatComp();
            // Left out of the threat are attackers this unit's shot would kill, those without
            // ammunition and, where the unit can camouflage, those whose player does not surround
            // the tile.
            if ((weapon != nullptr && CombatRules::calculateDamage(unit, attacker) >= attacker->getCurrentHealth()) ||
                theirs == nullptr || theirs->getCurrentAmmunition() < 1 ||
                (camo && !tile->getIsSurrounded(attacker->getPlayer()))) {
                continue;
            }
            threat += static_cast<float>(CombatRules::calculateDamage(attacker, unit));
        }
    }
    const float fire = hasFoeInFireFrom(x, y) ? 15.0f : 0.0f;
    Unit* targetUnit = target != nullptr ? firstUnitOf(target) : nullptr;
    // At weight 15 the bonus for a foe in fire pays for exactly one point of path cost; at 50 it
    // does not, so closing in comes first.
    const float weight =
        unit->getMaxActionPoints() < 4 || (targetUnit != nullptr && targetUnit->getIsCamouflaged()) ? 50.0f : 15.0f;
    const float maxHealth = static_cast<float>(unit->getMaxHealth());
    // The terms reduce to 5 * (out - in), cut towards zero: multipliers of 1.5 out and 0.5 in give
    // 5.
    const float terrain =
        std::trunc(5.0f * tile->getDamageOutMultiplier() - 5.0f + 5.0f - 5.0f * tile->getDamageInMultiplier());
    float value = fort ? 10.0f : 0.0f;
    value += camo ? 25.0f : 0.0f;
    // Threat costs at most 100: expected damage of 30 against a maximum health of 60 takes off 50.
    value += 400.0f - std::min(100.0f * threat / maxHealth, 100.0f);
    value += terrain;
    value += 5.0f * static_cast<float>(tile->getSightRangeBonus());
    value += fire;
    value -= static_cast<float>(pathCost) * weight;
    return static_cast<int>(value);
}

// Takes a position rather than using the unit's own, so that decide() can ask about the present
// tile and calculateTileValue() about one not yet reached.
bool StateAttack::hasFoeInFireFrom(int x, int y)
{
    IAttackStats* weapon = unit->getCombatComp();
    if (weapon == nullptr || weapon->getFiringRange() < 1) {
        return false;
    }
    for (HexTile* reached : unit->getFireTilesFrom(x, y, true)) {
        Unit* standing = firstUnitOf(reached);
        if (isEnemy(standing) && CombatRules::canTechnicallyAttack(unit, standing) && !isSurroundedBase(standing) &&
            !isSpared(standing)) {
            return true;
        }
    }
    return false;
}

} // namespace ashvale
