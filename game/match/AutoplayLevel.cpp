/*
 * Turns a text such as gen:20x12:8 into a two-side level held in the global level table. The
 * parser only splits and checks the text; the generator draws the terrain and then one army from a
 * single seeded random stream, places that army for both sides and swaps the result into the
 * table. The order of the draws is part of the result, so adding or moving one changes the level a
 * given seed makes. The table owns the level, so a returned pointer lasts until the next
 * successful generation or release.
 */
#include "game/match/AutoplayLevel.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/core/Rand.h"
#include "game/model/LevelData.h"
#include "game/match/AiState.h"

namespace ashvale {

namespace {

// Tile categories in table order.
const int kPlain = 0;
const int kRoad = 1;
const int kForest = 2;
const int kHill = 3;
const int kMountain = 4;
const int kWater = 5;

// Unit types of the two factions by role: base, then the ground pool, then the fighter.
struct FactionTypes {
    int base;
    int ground[6];
    int fighter;
};
// The ground pool's truck, which starts with the pool's first infantry aboard: saves and replays
// of a generated match then carry cargo.
const int kTruckSlot = 5;
const int kCargoSlot = 0;
// The pools match slot by slot, so one drawn slot gives each side its counterpart. A type listed
// twice, such as 14 or 19, comes up twice as often as the others.
const FactionTypes kGerman = {9, {54, 55, 2, 14, 14, 3}, 11};
const FactionTypes kSoviet = {28, {56, 57, 17, 19, 19, 18}, 26};

const int kDefendingSquad = 1;
const int kFirstAttackingSquad = 2;
const int kAttackingSquadSize = 4;
const int kFirstAircraftSquad = 50;

// Reads the digits from at up to the end character and moves at past it; '\0' as end means the
// rest of the text. In gen:20x12:8, at 4 with end 'x' gives the value 20 and leaves at on 7. On
// failure at stays put, but value may hold a partial number.
bool readNumber(const std::string& text, size_t& at, char end, int& value)
{
    const size_t stop = end == '\0' ? text.size() : text.find(end, at);
    // Refuses a missing end character, an empty field and more than six digits, which keeps the
    // sum below within an int.
    if (stop == std::string::npos || stop == at || stop - at > 6) {
        return false;
    }
    value = 0;
    for (size_t i = at; i < stop; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    at = stop + 1;
    return true;
}

bool passable(int category)
{
    return category != kMountain && category != kWater;
}

// One unit of the army, the same for both sides.
struct Role {
    int slot;  // -1 base, 0..5 ground pool, 6 fighter
    int squad;
    int state;
};

// Splits one side's units into roles. For 20 units: 19 besides the base, 19 / 8 + 1 = 3 aircraft,
// 16 / 4 = 4 defenders and 12 attackers in squads 2, 3 and 4. One unit gives the base alone, two
// give a base and one defender.
std::vector<Role> drawArmy(int units, qvutil::Rand& rng)
{
    const int others = units - 1;
    const int aircraft = others >= 4 ? others / 8 + 1 : 0;
    const int defenders = others - aircraft > 0 ? std::max(1, (others - aircraft) / 4) : 0;
    const int attackers = others - aircraft - defenders;
    std::vector<Role> army;
    // The first unit of a squad leads it, so the base follows its defenders.
    for (int i = 0; i < defenders; ++i) {
        army.push_back({rng.random(6), kDefendingSquad, AiState::kDefend});
    }
    army.push_back({-1, kDefendingSquad, AiState::kDefend});
    for (int i = 0; i < attackers; ++i) {
        army.push_back({rng.random(6), kFirstAttackingSquad + i / kAttackingSquadSize, AiState::kAttackAggressive});
    }
    for (int i = 0; i < aircraft; ++i) {
        army.push_back({6, kFirstAircraftSquad + i, AiState::kAirplane});
    }
    return army;
}

} // namespace

// The outputs may be partly written when this returns false, so use them only on true.
bool AutoplayLevel::parse(const std::string& text, int& width, int& height, int& units)
{
    if (text.compare(0, 4, "gen:") != 0) {
        return false;
    }
    size_t at = 4;
    if (!readNumber(text, at, 'x', width) || !readNumber(text, at, ':', height) || !readNumber(text, at, '\0', units)) {
        return false;
    }
    // The army limit counts one side: a 5x5 map allows 25 / 6 = 4 units, so gen:5x5:5 is refused.
    return width >= kMinSide && width <= kMaxSide && height >= kMinSide && height <= kMaxSide && units >= 1 &&
           units <= maxUnits(width, height);
}

void AutoplayLevel::release()
{
    std::vector<LevelData*>& table = LevelData::levelData;
    for (auto it = table.begin(); it != table.end();) {
        if ((*it)->getId() == kLevelId) {
            delete *it;
            // erase returns the element after the removed one, so the iterator must not be
            // advanced here as well.
            it = table.erase(it);
        } else {
            ++it;
        }
    }
}

// Does not check its sizes: the limits in parse are what keep the middle row and both base columns
// inside the grid.
LevelData* AutoplayLevel::generate(int width, int height, int units, unsigned long seed)
{
    qvutil::Rand rng(seed);
    std::unique_ptr<LevelData> level(new LevelData());
    level->id = kLevelId;
    level->campaignId = 0;
    level->enabledByDefault = true;
    level->mapWidth = width;
    level->mapHeight = height;
    level->multiplayerMoneyMin = 0;
    level->multiplayerMoneyMax = 0;
    level->multiplayerMoneyDefault = 0;
    // Both maps are indexed by column first, then row.
    level->missionMap.assign(static_cast<size_t>(width), std::vector<int32_t>(static_cast<size_t>(height), -1));
    level->tileIndexMap.assign(static_cast<size_t>(width), std::vector<int32_t>(static_cast<size_t>(height), kPlain));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const int roll = rng.random(100);
            // The thresholds add up: 60 plain, 15 forest, 10 hill, 8 water and 7 mountain out of
            // 100. A roll of 80 is a hill.
            const int category = roll < 60 ? kPlain : roll < 75 ? kForest : roll < 85 ? kHill : roll < 93 ? kWater
                                                                                                   : kMountain;
            level->tileIndexMap[static_cast<size_t>(x)][static_cast<size_t>(y)] = category;
        }
    }
    // Tiles of a row are neighbours in every column layout, so a road along the middle row joins
    // the bases.
    const int row = height / 2;
    const int baseX[2] = {1, width - 2};
    for (int x = baseX[0]; x <= baseX[1]; ++x) {
        // Overwrites whatever was drawn, so both base tiles are passable on every seed.
        level->tileIndexMap[static_cast<size_t>(x)][static_cast<size_t>(row)] = kRoad;
    }
    level->players.push_back({baseX[0], row, PLAYER_FRACTION_GERMAN});
    level->players.push_back({baseX[1], row, PLAYER_FRACTION_SOVIET});

    // Drawn once, before the loop over the sides, so both armies have the same roles and differ
    // only in their type numbers.
    const std::vector<Role> army = drawArmy(units, rng);
    // Shared by both sides, so the second army cannot be put on tiles of the first.
    std::vector<std::vector<bool>> taken(static_cast<size_t>(width), std::vector<bool>(static_cast<size_t>(height)));
    int nextId = 1;
    for (int side = 0; side < 2; ++side) {
        const FactionTypes& types = side == 0 ? kGerman : kSoviet;
        // Free land nearest the base first; the base's own tile leads.
        std::vector<std::pair<int, int>> room;
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                if (!taken[static_cast<size_t>(x)][static_cast<size_t>(y)] &&
                    passable(level->tileIndexMap[static_cast<size_t>(x)][static_cast<size_t>(y)])) {
                    room.emplace_back(x, y);
                }
            }
        }
        auto distance = [&](const std::pair<int, int>& tile) {
            const int dx = tile.first - baseX[side];
            const int dy = tile.second - row;
            return dx * dx + dy * dy;
        };
        // The stable sort keeps tiles of equal distance in scan order, so their placing does not
        // depend on the library's sorting method.
        std::stable_sort(room.begin(), room.end(), [&](const std::pair<int, int>& a, const std::pair<int, int>& b) {
            return distance(a) < distance(b);
        });
        // Leaves the table untouched, with any earlier generated level still in it. Past this
        // check the indexing of room below stays in range.
        if (room.size() < army.size()) {
            return nullptr;
        }
        // The base takes the nearest tile, its own; the others the next ones in army order.
        size_t next = 1;
        for (const Role& role : army) {
            const std::pair<int, int> tile = role.slot < 0 ? room[0] : room[next++];
            taken[static_cast<size_t>(tile.first)][static_cast<size_t>(tile.second)] = true;
            LevelDataUnit unit;
            unit.x = tile.first;
            unit.y = tile.second;
            unit.unitType = role.slot < 0 ? types.base : role.slot == 6 ? types.fighter : types.ground[role.slot];
            unit.player = side;
            // Ids run on across the sides: with 20 units each, the first side gets 1 to 20 and the
            // second 21 to 40.
            unit.unitId = nextId++;
            unit.squadId = role.squad;
            unit.aiState = role.state;
            if (role.slot == kTruckSlot) {
                unit.carriedUnitType = types.ground[kCargoSlot];
            }
            level->units.push_back(unit);
        }
    }
    // Clears the old level only once the new one is complete. The unique_ptr keeps ownership until
    // the table holds the pointer.
    release();
    LevelData::levelData.push_back(level.get());
    return level.release();
}

} // namespace ashvale
