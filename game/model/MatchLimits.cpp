#include "game/model/MatchLimits.h"

#include <algorithm>
#include <climits>
#include <set>

#include "game/model/LevelData.h"
#include "game/model/UnitData.h"
#include "game/model/OrderPrices.h"
#include "game/model/RecordActionData.h"
#include "game/model/SerializableUnit.h"
#include "game/model/UnitUtils.h"
#include "game/model/UnitUtils.h"

namespace ashvale {

namespace {

int clampToInt(int64_t value)
{
    return static_cast<int>(std::min<int64_t>(std::max<int64_t>(value, 0), INT_MAX));
}

const UnitData* unitType(int type)
{
    return type >= 0 && type < sUnitDataSize ? &sUnitData[type] : nullptr;
}

// The unit types the sides of the level can buy: its own reinforcements and its factions' lists.
std::set<int> buyableTypes(const LevelData& level)
{
    std::set<int> types(level.getReinforcementData(), level.getReinforcementData() + level.getReinforcementCount());
    for (const LevelDataPlayer& player : level.getPlayerData()) {
        for (int type : UnitUtils::getMultiplayerReinforcements(player.fraction)) {
            types.insert(type);
        }
    }
    return types;
}

} // namespace

MatchLimits::MatchLimits(const LevelData& level, GameMode mode)
    : sides(static_cast<int>(level.getPlayerData().size()))
    , columns(level.getMapWidth())
    , rows(level.getMapHeight())
    , lastTurn(clampToInt(static_cast<int64_t>(sides) * (kLastRound + 1) - 1))
{
    int largestLoad = 0;
    int largestSteps = 0;
    int largestAttacks = 0;
    for (int type = 0; type < sUnitDataSize; ++type) {
        largestLoad = std::max(largestLoad, sUnitData[type].maxTransportLoad);
        largestSteps = std::max(largestSteps, sUnitData[type].maxActionPoints);
        largestAttacks = std::max(largestAttacks, sUnitData[type].combat.maxAttacks);
    }
    int64_t levelUnits = 0;
    int64_t levelDrops = 0;
    for (const LevelDataUnit& unit : level.getUnitData()) {
        for (int type : {unit.unitType, unit.carriedUnitType}) {
            if (const UnitData* data = unitType(type)) {
                ++levelUnits;
                levelDrops += std::max(data->goldDropMax, 0);
            }
        }
    }
    const int64_t tiles = static_cast<int64_t>(std::max(columns, 0)) * std::max(rows, 0);
    const int64_t room = std::max(levelUnits, tiles * (1 + std::max(largestLoad, 0)));
    unitsAtOnce = clampToInt(room);

    // Gold comes into a match with the sides' purses and from the units destroyed. A unit bought
    // drops less than it cost, so what the sides hold together never passes their purses and the
    // drops of the level's own units, and each unit bought spends at least the part of its price
    // it can never pay back. That holds where no script hands out gold: the purses are the level's
    // start gold in a match of two people on one device, the players' own purses elsewhere.
    const std::set<int> buyable = buyableTypes(level);
    double paidBack = 0.0;
    int64_t cheapest = INT_MAX;
    for (int type : buyable) {
        const UnitData* data = unitType(type);
        if (data == nullptr) {
            continue;
        }
        paidBack = std::max(paidBack, data->cost > 0 ? double(std::max(data->goldDropMax, 0)) / data->cost : 1.0);
        cheapest = std::min<int64_t>(cheapest, std::max(data->cost, 1));
    }
    startGold = std::max({level.getMultiplayerMoneyMax(), level.getMultiplayerMoneyDefault(), 0});
    const int64_t purse = mode == GAME_MODE_PASS_AND_PLAY ? startGold : kMaxPurse;
    const bool bounded = level.getScriptFilename().empty() && paidBack < 1.0;
    // In a side turn a side makes at most the map's room of units, bought beside its bases or
    // spawned onto free tiles; more would take buying and clearing the whole map again in the turn.
    int64_t made = levelUnits + (static_cast<int64_t>(lastTurn) + 1) * room;
    if (bounded) {
        const int64_t held = sides * purse + levelDrops;
        const auto spent = static_cast<int64_t>(double(held) / (1.0 - paidBack));
        gold = clampToInt(held);
        spentGold = clampToInt(spent);
        made = std::min(made, levelUnits + spent / cheapest);
    } else {
        gold = INT_MAX;
        spentGold = INT_MAX;
    }
    unitsMade = clampToInt(made);
    captures = clampToInt(made * (kLastRound + 1));
    prizePool = static_cast<float>(std::min<int64_t>(
        static_cast<int64_t>(sides) * OrderPrices::stake(level) + spentGold,
        INT_MAX));

    triggers = clampToInt(static_cast<int64_t>(level.getTriggerData().size()) +
                          kTriggersPerObjective * (kObjectives + 1) + room);
    scriptValues = clampToInt(static_cast<int64_t>(kValuesPerObjective) * kObjectives + 2 * room);
    // A script's change to a unit is recorded per value of the unit's record: at most one per
    // 32-bit word of it.
    const int64_t recordValues = static_cast<int64_t>(sizeof(SerializableUnit) / sizeof(int32_t));
    recordedActions =
        clampToInt(room * (largestSteps + largestAttacks + RecordActionData::kScriptState + recordValues));
}

} // namespace ashvale
