#include "game/match/StateWait.h"

#include "game/model/CombatRules.h"
#include "game/core/CombatTaskData.h"
#include "game/model/IAttackStats.h"
#include "game/core/Utility.h"
#include "game/map/HexTile.h"
#include "game/match/BestChoice.h"
#include "game/match/SquadLeader.h"
#include "game/units/Unit.h"

namespace ashvale {

void StateWait::handleTask(const TaskData& task)
{
    AiState::handleTask(task);
    // A replay repeats the hit, not the answer: the turn it repeats gave the order the hit called
    // for, with the unit in the state it had then, and the squad may have carried it out since.
    if (task.getTaskId() != kTaskEndOfCombat || unit == nullptr || unit->getPlayer() == nullptr ||
        !unit->getPlayer()->getIsAI() || unit->isInReplay()) {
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
    BestChoice<Unit*, float> taken(getAiData(), -20.0f);
    for (HexTile* tile : unit->getFireTilesFrom(unit->getMapPositionX(), unit->getMapPositionY(), true)) {
        Unit* foe = firstUnitOf(tile);
        if (!isEnemy(foe) || !unit->mayAttack(foe) || isSpared(foe)) {
            continue;
        }
        // The answer counts even where the shot would kill.
        const CombatForecast forecast = CombatRules::forecast(unit, foe);
        const float counter = forecast.canAnswer ? static_cast<float>(forecast.answerDamage) : 0.0f;
        const float score = static_cast<float>(forecast.damage) - counter;
        // The first enemy is taken whatever its score.
        if (taken.get() == nullptr) {
            taken.take(foe, score);
        } else {
            taken.offer(foe, score);
        }
    }
    if (taken.get() == nullptr) {
        return Next::kEndTurn;
    }
    attack(taken.get());
    return Next::kDecideAgain;
}

} // namespace ashvale
