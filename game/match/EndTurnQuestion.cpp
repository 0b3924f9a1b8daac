/*
 * Keeps the yes/no setting of the idle-unit question and counts the units it concerns by walking
 * the global unit list afresh on each call.
 */
#include "game/match/EndTurnQuestion.h"

#include "framework/core/Platform.h"
#include "game/model/UnitCategory.h"
#include "game/units/Player.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// The last choice of this run, for a run without the framework's settings (tools, tests).
bool sOn = true;

} // namespace

bool EndTurnQuestion::isOn()
{
    // Any stored value but "no" counts as on; sOn is the fallback for a missing key.
    return qvinternal::Platform::getConfigurationKey(kSetting, sOn ? "yes" : "no") != "no";
}

void EndTurnQuestion::setOn(bool on)
{
    sOn = on;
    qvinternal::Platform::setConfigurationKey(kSetting, on ? "yes" : "no");
}

int EndTurnQuestion::unitsThatCanAct(Player* player)
{
    if (player == nullptr) {
        return 0;
    }
    int count = 0;
    for (const auto& entry : Unit::getUnitList()) {
        Unit* unit = entry.second;
        if (unit == nullptr || unit->getPlayer() != player || unit->isDead() || unit->getTile() == nullptr ||
            unit->getIsHiddenInTransporter() || unit->getCategory() == UNIT_CATEGORY_BUILDING ||
            unit->getCurrentActionPoints() < 1) {
            continue;
        }
        // A unit that can both move and attack counts once; one without action points never gets
        // this far.
        if (unit->canMove() || unit->canAttackEnemyInRange()) {
            ++count;
        }
    }
    return count;
}

} // namespace ashvale
