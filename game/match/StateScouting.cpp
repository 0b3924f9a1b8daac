/*
 * Sends a unit to look at a handed tile or a doubtful enemy position, preferring tiles with wide
 * sight and little enemy fire. Each decide() chooses the target anew, and a unit that makes no
 * move goes on to fortify, fire or camouflage.
 */
#include "game/match/StateScouting.h"

#include <algorithm>

#include "game/model/CombatRules.h"
#include "game/model/IAttackStats.h"
#include "game/core/Utility.h"
#include "game/map/HexTile.h"
#include "game/match/AiData.h"
#include "game/units/Unit.h"

namespace ashvale {

StateScouting::StateScouting() : scoutingTile(nullptr) {}

AiState::Next StateScouting::decide()
{
    AiData* data = getAiData();
    if (isUnableToAct() || data == nullptr) {
        return Next::kEndTurn;
    }
    HexTile* target = chooseTarget(data);
    if (unit->getCurrentActionPoints() >= 1 &&
        moveToTile(bestTileInRange([&](HexTile* tile) { return calculateTileValue(data, tile, target); }, 5))) {
        return Next::kDecideAgain;
    }
    return fortifyFireOrCamouflage(target, [this]() { return chooseSafeTarget(); }, false);
}

HexTile* StateScouting::chooseTarget(AiData* data)
{
    // Being next to the handed tile is enough to count as there, so a tile that is itself occupied
    // does not hold the scout up.
    if (scoutingTile != nullptr && distanceTo(scoutingTile) > 1) {
        return scoutingTile;
    }
    // Arrived: the handed tile is done with.
    scoutingTile = nullptr;
    // A remembered enemy no longer confirmed where it was last seen.
    return nearestKnownCell(data, [](Unit* known, HexTile* tile) { return tile->getFirstUnit() != known; });
}

// Higher is better. Damage of 30 against a maximum health of 120 costs 25, a sight bonus of 1 adds
// 30 and a path cost of 4 takes 40: 400 - 25 + 30 - 40 = 365.
int StateScouting::calculateTileValue(AiData* data, HexTile* tile, HexTile* target)
{
    const int x = tile->getMapPositionX();
    const int y = tile->getMapPositionY();
    float path = 0.0f;
    if (target != nullptr) {
        int cost = 0;
        path = planningCost(x, y, target->getMapPositionX(), target->getMapPositionY(), cost)
                   ? 10.0f * static_cast<float>(cost)
                   : 5000.0f;
    }
    float threat = 0.0f;
    for (Unit* attacker : data->getAttackers(x, y)) {
        IAttackStats* weapon = attacker->getCombatComp();
        // Attackers without ammunition add no threat.
        if (weapon != nullptr && weapon->getCurrentAmmunition() >= 1) {
            threat += static_cast<float>(CombatRules::calculateDamage(attacker, unit));
        }
    }
    const float maxHealth = static_cast<float>(unit->getMaxHealth());
    return static_cast<int>(400.0f - std::min(100.0f * threat / maxHealth, 100.0f) +
                            30.0f * static_cast<float>(tile->getSightRangeBonus()) - path);
}

} // namespace ashvale
