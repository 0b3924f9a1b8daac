/*
 * Answers which unit types a side may buy and at what price. One changeable list per faction lives
 * for the whole run of the program, starting from a shipped table; purchases between people read a
 * sorted copy of it, while a campaign reads the level's own list as it stands. Replacing a
 * faction's list therefore affects later multiplayer questions until the shipped one is put back.
 */
#include "game/model/UnitUtils.h"

#include <algorithm>
#include <climits>

#include "game/model/LevelData.h"
#include "game/model/OrderPrices.h"
#include "game/model/UnitData.h"

namespace ashvale {

namespace {

const int kGermanReinforcements[] = {54, 55, 2, 3, 4, 5, 6, 7, 50, 51, 11, 12, 71, 69};
const int kSovietReinforcements[] = {56, 57, 17, 18, 19, 20, 21, 22, 52, 53, 26, 27, 68, 70};

std::vector<int>& listOf(PlayerFraction fraction)
{
    static std::vector<int> german(std::begin(kGermanReinforcements), std::end(kGermanReinforcements));
    static std::vector<int> soviet(std::begin(kSovietReinforcements), std::end(kSovietReinforcements));
    static std::vector<int> none;
    // The shared empty list is handed out by reference too, so it is emptied on each call: types
    // stored for a faction without a list are gone at the next one.
    none.clear();
    return fraction == PLAYER_FRACTION_GERMAN ? german : fraction == PLAYER_FRACTION_SOVIET ? soviet : none;
}

} // namespace

void UnitUtils::setMultiplayerReinforcements(PlayerFraction fraction, const std::vector<int>& types)
{
    std::vector<int>& list = listOf(fraction);
    if (!types.empty()) {
        list = types;
    } else if (fraction == PLAYER_FRACTION_GERMAN) {
        list.assign(std::begin(kGermanReinforcements), std::end(kGermanReinforcements));
    } else if (fraction == PLAYER_FRACTION_SOVIET) {
        list.assign(std::begin(kSovietReinforcements), std::end(kSovietReinforcements));
    }
}

std::vector<int> UnitUtils::purchaseList(GameMode mode, PlayerFraction fraction, const LevelData* level)
{
    if (isMultiplayerMode(mode)) {
        return getMultiplayerReinforcements(fraction);
    }
    std::vector<int> list;
    if (level != nullptr) {
        list.assign(level->getReinforcementData(), level->getReinforcementData() + level->getReinforcementCount());
    }
    return list;
}

int UnitUtils::getPrice(int unitType)
{
    return OrderPrices::purchase(unitType);
}

bool UnitUtils::compareMultiplayerReinforcements(int a, int b)
{
    return getPrice(a) < getPrice(b);
}

std::vector<int> UnitUtils::getMultiplayerReinforcements(PlayerFraction fraction)
{
    // Sorting works on a copy, so the stored list keeps the table order that settles equal prices.
    std::vector<int> list = listOf(fraction);
    std::stable_sort(list.begin(), list.end(), compareMultiplayerReinforcements);
    return list;
}

int UnitUtils::getMultiplayerReinforcementCount(PlayerFraction fraction)
{
    return static_cast<int>(getMultiplayerReinforcements(fraction).size());
}

} // namespace ashvale
