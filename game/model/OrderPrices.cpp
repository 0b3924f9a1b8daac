/*
 * Prices orders by the row of their kind in OrderKinds, taking unit prices from the unit table and
 * supply prices from UnitRules.
 */
#include "game/model/OrderPrices.h"

#include "game/model/IMatchPlayer.h"

#include <algorithm>
#include <climits>

#include "game/model/LevelData.h"
#include "game/model/OrderKinds.h"
#include "game/model/UnitData.h"
#include "game/model/UnitRules.h"

namespace ashvale {

bool OrderPrices::pays(IMatchPlayer* side, Order::Kind kind)
{
    return side != nullptr && (OrderKinds::of(kind).paidByEverySide || !side->hasComputerAllowances());
}

float OrderPrices::potShare(Order::Kind kind, int price)
{
    // A fortification at 100 adds 90 to the pot, a unit bought for 800 adds 450. The result is not
    // rounded.
    return static_cast<float>(price) * OrderKinds::of(kind).potShare;
}

int OrderPrices::price(Order::Kind kind, IMapUnit* unit, int unitType)
{
    switch (OrderKinds::of(kind).price) {
    case OrderKind::kFree:
        return 0;
    case OrderKind::kDiggingIn:
        return kFortify;
    case OrderKind::kSupplyPackage:
    case OrderKind::kSupplyFill:
        // Supply without a unit is priced 0, so a caller must make sure of the unit first.
        return unit != nullptr ? UnitRules::supplyPrice(unit, OrderKinds::of(kind).price == OrderKind::kSupplyFill) : 0;
    case OrderKind::kUnitOfType:
        return purchase(unitType);
    }
    return 0;
}

int OrderPrices::purchase(int unitType)
{
    // INT_MAX is meant for comparing with gold; adding to it would overflow.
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
    // Three missing packages for a unit without a store cost 3 * 150 = 450; a negative count costs
    // 0.
    return std::max(0, packagesMissing) * supplyPackage(hasStore, building);
}

int OrderPrices::stake(const LevelData& level)
{
    return std::max(0, level.getMultiplayerMoneyDefault());
}

int OrderPrices::stake(int levelId)
{
    const LevelData* level = LevelData::getLevelDataById(levelId);
    // An unknown level has no stake, like a level whose default is zero or below.
    return level != nullptr ? stake(*level) : 0;
}

} // namespace ashvale
