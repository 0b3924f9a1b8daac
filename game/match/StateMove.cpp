/*
 * Chooses, one action at a time, how a unit advances on a target tile. decide() gets the tile from
 * the AI data or the squad leader, then tries a shot, a move within range and finally march(),
 * which walks the part of the full path this turn's action points can pay for. After an action it
 * returns kDecideAgain, so its checks must also hold for a unit that has already moved or fired.
 * The turnEnded flag, set by endAiTurn(), keeps decide() stopped until a turn-ended event clears
 * it.
 */
#include "game/match/StateMove.h"

#include "engine/base/KTLog.h"
#include "game/model/CombatRules.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/model/IAttackStats.h"
#include "game/core/Utility.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/match/AiData.h"
#include "game/match/BestChoice.h"
#include "game/match/SquadLeader.h"
#include "game/units/Unit.h"

namespace ashvale {

StateMove::StateMove() : turnEnded(false), aggressive(false) {}

bool StateMove::initForObject(GameObject* object, int priority, const char* identifier)
{
    // The base goes first: if it refuses the object, this method registers no receiver.
    if (!AiState::initForObject(object, priority, identifier)) {
        return false;
    }
    // A mover that ended its turn moves again on its side's next turn.
    GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventTurnEnded, 0);
    return true;
}

void StateMove::handleEvent(const Message& message)
{
    if (message.getEventID() == kGameEventTurnEnded) {
        turnEnded = false;
    }
}

AiState::Next StateMove::decide()
{
    if (turnEnded) {
        return Next::kStop;
    }
    AiData* data = getAiData();
    if (isUnableToAct() || data == nullptr) {
        return Next::kEndTurn;
    }
    HexTile* target = data->getTargetTile();
    // A target already in the AI data wins over the leader's script tile. The script tile is
    // stored there once found, so later rounds keep the same goal.
    if (target == nullptr) {
        auto* leader = dynamic_cast<SquadLeader*>(unit->getSquadLeaderCompFromLeader());
        target = leader != nullptr ? leader->getScriptTile() : nullptr;
        if (target == nullptr) {
            kite::KTLog("No target tile defined! squadID: %i", unit->getSquadId());
            return Next::kStop;
        }
        data->setTargetTile(target);
    }
    // A unit with all its points left skips this shot and tries to move first; once some are
    // spent, firing comes before further movement.
    if (unit->getCurrentActionPoints() != unit->getMaxActionPoints() && searchTargetAndAttack(nullptr)) {
        return Next::kDecideAgain;
    }
    if (unit->getCurrentActionPoints() <= 0) {
        return searchTargetAndAttack(nullptr) ? Next::kDecideAgain : Next::kStop;
    }
    // The starting score is that of the unit's own tile, so a candidate is measured against
    // staying put.
    BestChoice<HexTile*, int> best(getAiData(), calculateTileValue(data, unit->getTile(), target));
    bool reachesTarget = false;
    for (HexTile* tile : freeTilesInRange()) {
        // The flag is overwritten for each tile, so the break is what keeps it true once the
        // target is found.
        reachesTarget = tile == target;
        if (reachesTarget) {
            break;
        }
        best.offer(tile, calculateTileValue(data, tile, target));
    }
    if (moveToTile(reachesTarget ? target : best.get())) {
        return Next::kDecideAgain;
    }
    return march(data, target);
}

AiState::Next StateMove::march(AiData* data, HexTile* target)
{
    Path* path = Path::createPathToTargetTile(unit, target->getMapPositionX(), target->getMapPositionY(), false, true,
                                              true, 1);
    if (path == nullptr || !path->getHasPath() || path->getPathSize() < 1) {
        return searchTargetAndAttack(nullptr) ? Next::kDecideAgain : Next::kStop;
    }
    // Cuts the path from its far end until the points cover it: with 5 points, a path costing 7
    // loses tiles until it costs 5 or less. The test against zero ends the loop even if the points
    // are negative.
    while (path->getPathCost() > 0 && path->getPathCost() > unit->getCurrentActionPoints()) {
        path->popBack();
    }
    // Counts the tiles up to the last one without units, dropping an occupied tail. For free,
    // occupied, free, occupied the result is 3; the occupied tile in the middle stays, as the unit
    // may be able to pass it.
    int free = 0;
    for (int i = 0; i < path->getPathSize(); ++i) {
        if (!path->getTileAt(i)->hasUnits()) {
            free = i + 1;
        }
    }
    Path* walk = Path::createEmptyPath(unit);
    Unit* blocker = nullptr;
    for (int i = 0; i < free; ++i) {
        HexTile* step = path->getTileAt(i);
        // The walk ends before the first tile the unit cannot enter. A human player's unit
        // standing there is remembered as a target for the case that no step is left.
        if (!step->isAccessibleByUnit(unit, false, false, target, data)) {
            Unit* standing = firstUnitOf(step);
            if (standing != nullptr && standing->getPlayer() != nullptr && !standing->getPlayer()->getIsAI() &&
                unit->mayAttack(standing)) {
                blocker = standing;
            }
            break;
        }
        walk->addTile(step->getMapPositionX(), step->getMapPositionY());
    }
    // The walk may have stopped short of the last free tile, so its own end is checked again: the
    // unit must not halt on an occupied tile or one reserved against it.
    while (walk->getPathSize() > 0 && (walk->getTileAt(walk->getPathSize() - 1)->hasUnits() ||
                                       data->isReservedAgainst(walk->getTileAt(walk->getPathSize() - 1), unit))) {
        walk->popBack();
    }
    if (walk->getPathSize() == 0) {
        return searchTargetAndAttack(blocker) ? Next::kDecideAgain : Next::kStop;
    }
    moveAlongPath(walk);
    return Next::kDecideAgain;
}

bool StateMove::searchTargetAndAttack(Unit* enemy)
{
    if (!aggressive || !unit->canAttackEnemyInRange()) {
        return false;
    }
    // Without a given enemy, the first match in the order of the fire tiles is taken; targets are
    // not compared by damage.
    if (enemy == nullptr) {
        IAttackStats* weapon = unit->getCombatComp();
        if (weapon == nullptr || weapon->getFiringRange() < 1 || unit->getTile() == nullptr) {
            return false;
        }
        for (HexTile* tile : unit->getFireTilesFrom(unit->getMapPositionX(), unit->getMapPositionY(), true)) {
            Unit* standing = firstUnitOf(tile);
            if (standing != nullptr && standing != unit && isEnemy(standing) &&
                unit->mayAttack(standing) && !isSpared(standing)) {
                enemy = standing;
                break;
            }
        }
        if (enemy == nullptr) {
            return false;
        }
    }
    attack(enemy);
    return true;
}

// Scores a tile by the path cost left from it to the target: a cost of 30 gives 370. With no path
// it gives -100, less than any path costing under 500.
int StateMove::calculateTileValue(AiData* data, HexTile* tile, HexTile* target)
{
    if (target == nullptr) {
        return 400;
    }
    Path* path = Path::createPathWithStartTileToTargetTile(unit, tile->getMapPositionX(), tile->getMapPositionY(),
                                                           target->getMapPositionX(), target->getMapPositionY(), true,
                                                           data, true);
    if (path != nullptr && path->getHasPath() && path->getPathSize() >= 1) {
        return 400 - path->getPathCost();
    }
    return -100;
}

} // namespace ashvale
