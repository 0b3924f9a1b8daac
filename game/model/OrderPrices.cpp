#include "game/model/OrderPrices.h"

#include "game/model/IMatchPlayer.h"

#include <algorithm>
#include <climits>

#include "game/model/LevelData.h"
#include "game/model/UnitData.h"

namespace ashvale {

bool OrderPrices::pays(IMatchPlayer* side, Order::Kind kind)
{
    return side != nullptr && (kind == Order::kBuy || !side->hasComputerAllowances());
}

int OrderPrices::purchase(int unitType)
{
    return unitType >= 0 && unitType < sUnitDataSize ? sUnitData[unitType].cost : INT_MAX;
}

int OrderPrices::supplyPackage(bool hasStore, bool building)
{
    if (!hasStore) {
        return kSupplyPackageWithoutStore;
    }
    return building ? kSupplyPackageOfBuilding : kSupplyPackageWithStore;
}

int OrderPrices::supplyFill(int packagesMissing, bool hasStore, bool building)
{
    return std::max(0, packagesMissing) * supplyPackage(hasStore, building);
}

int OrderPrices::stake(const LevelData& level)
{
    return std::max(0, level.getMultiplayerMoneyDefault());
}

int OrderPrices::stake(int levelId)
{
    const LevelData* level = LevelData::getLevelDataById(levelId);
    return level != nullptr ? stake(*level) : 0;
}

} // namespace ashvale
