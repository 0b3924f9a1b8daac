#include "game/match/StateWait.h"

#include "game/core/CombatTaskData.h"
#include "game/core/IAttackStats.h"
#include "game/core/Utility.h"
#include "game/map/HexTile.h"
#include "game/match/SquadLeader.h"
#include "game/units/Unit.h"

namespace ashvale {

void StateWait::handleTask(const TaskData& task)
{
    AiState::handleTask(task);
    if (task.getTaskId() != kTaskEndOfCombat || unit == nullptr || unit->getPlayer() == nullptr ||
        !unit->getPlayer()->getIsAI()) {
        return;
    }
    const auto* combat = dynamic_cast<const CombatTaskData*>(&task);
    if (combat == nullptr || combat->getPassiveUnit() != unit) {
        return;
    }
    if (auto* leader = dynamic_cast<SquadLeader*>(unit->getSquadLeaderCompFromLeader())) {
        leader->setChangeTo(kDefend);
    }
}

AiState::Next StateWait::decide()
{
    if (isUnableToAct()) {
        return Next::kEndTurn;
    }
    IAttackStats* weapon = unit->getCombatComp();
    if (weapon == nullptr || weapon->getCurrentAmmunition() < 1 || weapon->getCurrentNumAttacks() < 1 ||
        weapon->getFiringRange() < 1) {
        return Next::kEndTurn;
    }
    Unit* taken = nullptr;
    float best = -20.0f;
    for (HexTile* tile : unit->getFireTilesFrom(unit->getMapPositionX(), unit->getMapPositionY(), true)) {
        Unit* foe = firstUnitOf(tile);
        if (!isEnemy(foe) || !Utility::canAttack(unit, foe) || isSpared(foe)) {
            continue;
        }
        const float counter =
            Utility::canAttack(foe, unit) ? static_cast<float>(Utility::calculateDamage(foe, unit, true, false, false))
                                          : 0.0f;
        const float score = static_cast<float>(Utility::calculateDamage(unit, foe, false, false, false)) - counter;
        if (score > best || taken == nullptr) {
            taken = foe;
            best = score;
        }
    }
    if (taken == nullptr) {
        return Next::kEndTurn;
    }
    attack(taken);
    return Next::kDecideAgain;
}

} // namespace ashvale
