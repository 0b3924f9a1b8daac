/*
 * Chooses a retreating unit's next action by scoring tiles for cover, enemy fire and the way to a
 * friendly squad. decide() reuses the target tile in the AI data or has chooseSquadToJoin() pick
 * and store one, then moves while a better tile is found. Once no move is made, a unit next to the
 * occupied target asks its squad leader for a merge and ends its turn; otherwise it fortifies,
 * fires or camouflages.
 */
#include "game/match/StateRetreat.h"

#include <algorithm>
#include <cmath>

#include "game/model/CombatRules.h"
#include "game/model/IAttackStats.h"
#include "game/core/Utility.h"
#include "game/map/HexTile.h"
#include "game/match/AiData.h"
#include "game/match/SquadLeader.h"
#include "game/units/Unit.h"

namespace ashvale {

AiState::Next StateRetreat::decide()
{
    AiData* data = getAiData();
    if (isUnableToAct() || data == nullptr) {
        return Next::kEndTurn;
    }
    HexTile* target = data->getTargetTile();
    if (target == nullptr) {
        target = chooseSquadToJoin(data);
    }
    if (unit->getCurrentActionPoints() >= 1 &&
        moveToTile(bestTileInRange([&](HexTile* tile) { return calculateTileValue(data, tile, target); }, 5))) {
        return Next::kDecideAgain;
    }
    // Reached only when no move was made. The squad ids are compared because the unit on the
    // target may belong to this squad, which cannot merge with itself.
    if (target != nullptr && target->hasUnits() && distanceTo(target) <= 1) {
        Unit* standing = firstUnitOf(target);
        auto* squad = dynamic_cast<SquadLeader*>(unit->getSquadLeaderCompFromLeader());
        if (squad != nullptr && standing != nullptr && standing->getSquadId() != unit->getSquadId()) {
            squad->setMergeWith(standing->getSquadId());
        }
        return Next::kEndTurn;
    }
    return fortifyFireOrCamouflage(target, [this]() { return chooseSafeTarget(); }, true);
}

HexTile* StateRetreat::chooseSquadToJoin(AiData* data)
{
    Unit* taken = nullptr;
    int best = 500;
    // A copy: merges change the squads while a squad acts. Only ground squads can be reached and
    // joined, so leaders of aircraft and airplane squads are left out.
    const std::map<int, Unit*> squads = data->getSquads();
    for (const auto& entry : squads) {
        Unit* leader = entry.second;
        if (leader == nullptr || leader == unit || leader->getSquadId() == unit->getSquadId() ||
            leader->getAirplaneComp() != nullptr || leader->getAiState() == kAirplane ||
            leader->getPlayer() != unit->getPlayer() || leader->getTile() == nullptr) {
            continue;
        }
        const int d = distanceTo(leader->getTile());
        const bool attacking = leader->getAiState() == kAttack;
        // The first candidate is taken at any distance. An attacking squad replaces one that is
        // not attacking even if farther away, and among attacking squads the nearer wins: waiting
        // at 2, attacking at 9, attacking at 6 ends with the one at 6.
        if (taken == nullptr || (taken->getAiState() != kAttack && attacking) || (attacking && d < best)) {
            taken = leader;
            best = d;
        }
    }
    if (taken == nullptr) {
        return nullptr;
    }
    data->setTargetTile(taken->getTile());
    return taken->getTile();
}

// Higher is better. With no attackers, a damage multiplier of 0.5, a camouflage bonus of 25 and a
// path cost of 3, the value is 2 + 25 - 30 + 400 = 397.
int StateRetreat::calculateTileValue(AiData* data, HexTile* tile, HexTile* target)
{
    const int camo = playerHasGold(1001) && unit->getCanCamouflage(true) && tile->canBeCamouflagedOn() ? 25 : 0;
    const int fort = playerHasGold(2001) && unit->getCanFortify(true) && tile->canBeFortifiedOn() ? 10 : 0;
    const int x = tile->getMapPositionX();
    const int y = tile->getMapPositionY();
    int path = 0;
    if (target != nullptr) {
        int cost = 0;
        // An unreachable target costs a flat 5000, as much as a path cost of 500, so tiles with a
        // usual way to the squad rank far ahead.
        path = planningCost(x, y, target->getMapPositionX(), target->getMapPositionY(), cost) ? -10 * cost : -5000;
    }
    int threat = 0;
    for (Unit* attacker : data->getAttackers(x, y)) {
        IAttackStats* weapon = attacker->getCombatComp();
        if (weapon != nullptr && weapon->getCurrentAmmunition() >= 1) {
            threat += CombatRules::calculateDamage(attacker, unit);
        }
    }
    const int threatLoss = std::min(100 * (threat / unit->getMaxHealth()), 100);
    // Truncation is towards zero: a multiplier of 0.5 gives 2 and one of 1.5 gives -2.
    const int terrain = static_cast<int>(std::trunc(5.0f - 5.0f * tile->getDamageInMultiplier()));
    return terrain + camo + fort + path - 3 * threatLoss + 400;
}

} // namespace ashvale
