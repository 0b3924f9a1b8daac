#include "game/match/StateAirplane.h"
#include "game/units/UnitOrders.h"

#include "game/model/OrderRules.h"

#include <algorithm>

#include "game/model/CombatRules.h"
#include "game/map/IAirplaneComponent.h"
#include "game/model/IAttackStats.h"
#include "game/core/Utility.h"
#include "game/map/HexTile.h"
#include "game/model/PathFinder.h"
#include "game/match/AiData.h"
#include "game/match/SquadLeader.h"
#include "game/units/SupplyComponent.h"
#include "game/units/Unit.h"

namespace ashvale {

AiState::Next StateAirplane::decide()
{
    AiData* data = getAiData();
    if (isUnableToAct() || data == nullptr) {
        return Next::kEndTurn;
    }
    if (IAirplaneComponent* aircraft = unit->getAirplaneComp()) {
        aircraft->recalculateNearestFriendlyAirfield();
    }
    if (refuel()) {
        return Next::kDecideAgain;
    }
    HexTile* target = data->getTargetTile();
    if (target == nullptr && unit->getSquadLeader() == nullptr) {
        target = chooseTarget(data);
    }
    if (unit->getCurrentActionPoints() >= 1 && unit->getTile() != nullptr &&
        moveToTile(bestTileInRange([&](HexTile* tile) { return calculateTileValue(data, tile, target); }, 0))) {
        return Next::kDecideAgain;
    }
    if (Unit* victim = chooseBestShot(target, true)) {
        attack(victim);
        return Next::kDecideAgain;
    }
    return Next::kEndTurn;
}

bool StateAirplane::refuel()
{
    IAirplaneComponent* aircraft = unit->getAirplaneComp();
    HexTile* here = unit->getTile();
    if (aircraft == nullptr || here == nullptr || !aircraft->isLanded() ||
        aircraft->getTurnsLeft() == aircraft->getMaxTurns()) {
        return false;
    }
    // The unit list is ordered by id: the first base of the side that may supply it does.
    for (const auto& entry : Unit::getUnitList()) {
        Unit* base = entry.second;
        if (base == nullptr || !base->isBase() ||
            OrderRules::supply(*unit->getOrderMatch(), unit->getSideIndex(), base->getID(), unit->getID()) !=
                OrderRules::Verdict::kAllowed) {
            continue;
        }
        return UnitOrders::give(UnitOrders::of(Order::kSupply, base->getID(), unit->getID()), OrderGiving::computer());
    }
    return false;
}

HexTile* StateAirplane::chooseTarget(AiData* data)
{
    HexTile* target = nearestKnownCell(data, [](Unit*, HexTile*) { return true; });
    if (target == nullptr) {
        target = nearestEnemyTile([&](Unit* other) { return static_cast<float>(distanceTo(other->getTile())); });
    }
    if (target != nullptr) {
        data->setTargetTile(target);
    }
    return target;
}

bool StateAirplane::isWithinFuel(HexTile* tile)
{
    IAirplaneComponent* aircraft = unit->getAirplaneComp();
    HexTile* airfield = aircraft->getNearestFriendlyAirfield();
    if (airfield == nullptr) {
        // Nowhere to land: the computer's aircraft are refuelled every turn, and one that kept
        // to where an airfield would be in reach would never move again.
        return true;
    }
    const int distance = PathFinder::getDistance(airfield->getMapPositionX(), airfield->getMapPositionY(),
                                                 tile->getMapPositionX(), tile->getMapPositionY());
    const int wholeTurns = unit->getMaxActionPoints() * aircraft->getTurnsLeft();
    if (distance > wholeTurns + unit->getCurrentActionPoints()) {
        return false;
    }
    // On the control pass, or once warned, the points left this turn are not counted on.
    auto* squad = dynamic_cast<SquadLeader*>(unit->getSquadLeaderCompFromLeader());
    const bool careful = (squad != nullptr && squad->isControllCalculation()) || aircraft->alreadyWarned();
    return !(careful && distance > wholeTurns);
}

int StateAirplane::calculateTileValue(AiData* data, HexTile* tile, HexTile* target)
{
    IAirplaneComponent* aircraft = unit->getAirplaneComp();
    if (aircraft != nullptr && !aircraft->isLanded() && !isWithinFuel(tile)) {
        return 0;
    }
    const int x = tile->getMapPositionX();
    const int y = tile->getMapPositionY();
    float pathCost = 0.0f;
    if (target != nullptr) {
        int cost = 0;
        const bool found = planningCost(x, y, target->getMapPositionX(), target->getMapPositionY(), cost);
        // An airfield on the way counts as a dead end, so aircraft do not linger on airfields.
        pathCost = !found || (aircraft != nullptr && tile->isAirfield()) ? 500.0f : static_cast<float>(cost);
    }
    float threat = 0.0f;
    for (Unit* attacker : data->getAttackers(x, y)) {
        IAttackStats* weapon = attacker->getCombatComp();
        // The hunted unit's fire is the price of the hunt: aircraft that kept out of each other's
        // reach would circle for ever.
        if (weapon != nullptr && weapon->getCurrentAmmunition() >= 1 && attacker->getTile() != target &&
            CombatRules::canTechnicallyAttack(attacker, unit)) {
            threat += static_cast<float>(CombatRules::calculateDamage(attacker, unit));
        }
    }
    const float maxHealth = static_cast<float>(unit->getMaxHealth());
    return static_cast<int>(400.0f - std::min(100.0f * threat / maxHealth, 100.0f) - pathCost);
}

} // namespace ashvale
