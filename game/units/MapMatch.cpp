/*
 * Answers the order rules' questions about units, sides, grid and purchases from the global unit
 * list, the application context and one map. MapMatch::of chooses who answers: the map's own match
 * when it has one, else a shared fallback pointed at the map.
 */
#include "game/units/MapMatch.h"

#include "engine/base/KTArray.h"
#include "game/core/Context.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/model/GameMode.h"
#include "game/model/LevelData.h"
#include "game/model/UnitUtils.h"
#include "game/units/Player.h"
#include "game/units/Unit.h"

namespace ashvale {

IOrderMatch* MapMatch::of(HexMap* map)
{
    if (map != nullptr && map->getOrderMatch() != nullptr) {
        return map->getOrderMatch();
    }
    // One object serves all maps without a match: the next call points it at another map, so the
    // result must not be kept across calls.
    static MapMatch alone;
    alone.setMatchMap(map);
    return &alone;
}

IMapUnit* MapMatch::unitWithId(int id)
{
    Unit* unit = Unit::getUnitByID(id);
    return unit != nullptr && !unit->isDead() ? unit : nullptr;
}

std::vector<IMapUnit*> MapMatch::everyMapUnit()
{
    std::vector<IMapUnit*> units;
    for (const auto& entry : Unit::getUnitList()) {
        if (entry.second != nullptr && !entry.second->isDead()) {
            units.push_back(entry.second);
        }
    }
    return units;
}

Player* MapMatch::playerAt(int index)
{
    // The side is found by its own index, not by its place in the list.
    auto* list = dynamic_cast<kite::KTArray*>(Utility::getApplicationContext()->get("player.list"));
    for (unsigned int i = 0; list != nullptr && i < list->count(); ++i) {
        auto* side = dynamic_cast<Player*>(list->objectAtIndex(i));
        if (side != nullptr && side->getPlayerIndex() == index) {
            return side;
        }
    }
    return nullptr;
}

IMatchPlayer* MapMatch::sideAt(int index)
{
    return playerAt(index);
}

HexGrid* MapMatch::getOrderGrid()
{
    return matchMap != nullptr ? matchMap->getGrid() : nullptr;
}

std::vector<int> MapMatch::purchaseListOf(Player* side, int levelId)
{
    if (side == nullptr) {
        return {};
    }
    const auto mode = static_cast<GameMode>(Utility::getApplicationContext()->getInt("game.mode"));
    return UnitUtils::purchaseList(mode, side->getFraction(), LevelData::getLevelDataById(levelId));
}

std::vector<int> MapMatch::purchaseList(int side)
{
    return purchaseListOf(dynamic_cast<Player*>(sideAt(side)), matchMap != nullptr ? matchMap->getLevelId() : -1);
}

bool MapMatch::runsScript()
{
    return false;
}

bool MapMatch::pursesFollowOrders()
{
    // Purses stand still only while a map replays; without a map they follow the orders.
    return matchMap == nullptr || !matchMap->isReplaying();
}

} // namespace ashvale
