#include "game/match/ReinforcementChoice.h"

#include <algorithm>

#include "game/core/Context.h"
#include "game/model/GameMode.h"
#include "game/model/LevelData.h"
#include "game/model/OrderRules.h"
#include "game/core/TaskData.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/units/Player.h"
#include "game/units/BuyComponent.h"
#include "game/units/MapMatch.h"
#include "game/units/Unit.h"
#include "game/model/UnitUtils.h"

namespace ashvale {

std::vector<int> ReinforcementChoice::getReinforcementData(Player* player, int levelId)
{
    return MapMatch::purchaseListOf(player, levelId);
}

std::vector<int> ReinforcementChoice::getReinforcements(Unit* base)
{
    if (base == nullptr) {
        return std::vector<int>();
    }
    HexMap* map = base->getMap();
    std::vector<int> list = getReinforcementData(base->getPlayer(), map != nullptr ? map->getLevelId() : -1);
    const std::vector<int>& removed = base->getRemovedReinforcements();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&removed](int type) {
                                  return std::find(removed.begin(), removed.end(), type) != removed.end();
                              }),
               list.end());
    return list;
}

bool ReinforcementChoice::hasRoomFor(Unit* base, int unitType)
{
    return !BuyComponent::findPlacementTiles(base, unitType).empty();
}

bool ReinforcementChoice::canAfford(Unit* base, int unitType)
{
    Player* player = base->getPlayer();
    return player != nullptr && UnitUtils::getPrice(unitType) <= player->getCombinedGold();
}

bool ReinforcementChoice::chooseReinforcement(Unit* base, int index)
{
    // The index counts the whole list, as the bar's buttons do, so a type keeps its button tag
    // when a script takes another type off this base.
    HexMap* map = base->getMap();
    const std::vector<int> list = getReinforcementData(base->getPlayer(), map != nullptr ? map->getLevelId() : -1);
    const int tag = BuyComponent::kFirstReinforcementTag + index;
    if (index < 0 || index >= static_cast<int>(list.size()) || tag > BuyComponent::kLastReinforcementTag) {
        return false;
    }
    const int unitType = list[static_cast<size_t>(index)];
    // What the base sells (OrderRules::purchasesAt: not what a script took off it, aircraft only at
    // a base that supplies them), where it places it, at a price the side pays.
    const std::vector<int> sold = OrderRules::purchasesAt(*base->getOrderMatch(), base);
    if (std::find(sold.begin(), sold.end(), unitType) == sold.end() || !hasRoomFor(base, unitType) ||
        !canAfford(base, unitType)) {
        return false;
    }
    base->scheduleTask(TaskData(kTaskInteractionButton, tag, unitType));
    return true;
}

void ReinforcementChoice::cancelReinforcement(Unit* base)
{
    base->scheduleTask(TaskData(kTaskInteractionModeLeft, base->getContext()->getInt("unit.interactionmode"), 0));
}

} // namespace ashvale
