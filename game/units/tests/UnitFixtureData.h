#ifndef ASHVALE_UNITS_TESTS_UNITFIXTUREDATA_H
#define ASHVALE_UNITS_TESTS_UNITFIXTUREDATA_H

// The unit types and the level file of the unit fixture, without a test framework, so that
// benchmarks build the same match.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/model/UnitData.h"

namespace ashvale {
namespace test {

// Unit types of the fixture, by id.
enum FixtureType : int {
    kTank = 0,
    kInfantry = 1,
    kBase = 2,
    kAircraft = 3,
    kTruck = 4,
    kNoSprite = 5,
    kFixtureTypeCount = 6,
};

// The level of the fixture: 6 x 5 road tiles with water along column 5.
const int kFixtureLevel = 7;
const int kMapWidth = 6;
const int kMapHeight = 5;

inline void installUnitTypes()
{
    static UnitData types[kFixtureTypeCount];
    for (UnitData& type : types) {
        type = UnitData();
        type.maxActionPoints = 4;
        type.maxHealth = 100;
        type.sightRange = 3;
        type.movementCosts = {1, 2, 3, -1, 0};
        type.spriteName = "RedUnit";
        type.soundMove = "move_tank";
        type.soundDeath = "death_tank";
    }
    types[kTank].category = UNIT_CATEGORY_TANK;
    types[kTank].maxFuel = 50;
    types[kTank].consumesFuel = true;
    types[kTank].combat.maxAmmunition = 10;
    types[kTank].combat.firingRange = 1;
    types[kInfantry].category = UNIT_CATEGORY_INFANTRY;
    types[kInfantry].isTransportable = true;
    types[kInfantry].spriteName = "BlueUnit";
    types[kBase].category = UNIT_CATEGORY_BUILDING;
    types[kBase].maxSupplyLoad = 10;
    types[kBase].spriteName = "BlueUnit";
    types[kAircraft].category = UNIT_CATEGORY_AIRPLANES;
    types[kTruck].category = UNIT_CATEGORY_TRUCK;
    types[kTruck].maxFuel = 30;
    types[kTruck].consumesFuel = true;
    types[kTruck].maxTransportLoad = 1;
    types[kNoSprite].category = UNIT_CATEGORY_TANK;
    types[kNoSprite].spriteName = "NotInAnySheet";
    sUnitData = types;
    sUnitDataSize = kFixtureTypeCount;
}

// A level file in memory: one campaign holding the fixture level with only its "Tiles" layer;
// the terrain is road with water along the last column unless `category` says otherwise. A
// `multiplayer` campaign makes the level a multiplayer map, as online matches need; `script` names
// the level's script file (none when empty).
inline std::vector<unsigned char> fixtureLevelFile(int width = kMapWidth, int height = kMapHeight,
                                                   const std::function<int(int, int)>& category = nullptr,
                                                   bool multiplayer = false, const std::string& script = "")
{
    std::vector<unsigned char> out;
    auto word = [&out](int32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> shift));
        }
    };
    auto text = [&out, &word](const std::string& value) {
        word(static_cast<int32_t>(value.size()));
        out.insert(out.end(), value.begin(), value.end());
    };
    for (char magic : {'C', 'A', 'M', 'P'}) {
        out.push_back(static_cast<unsigned char>(magic));
    }
    for (int32_t value : {1, 2, 0, 1, multiplayer ? 1 : 0}) {
        word(value);
    }
    for (const char* key : {"T_C", "T_D", "I"}) {
        text(key);
    }
    for (int32_t value : {1, kFixtureLevel, width, height, 2, 1, 0, 0, 2, 4, 4, 0, 0}) {
        word(value);
    }
    for (const std::string& key : {std::string("T_N"), std::string("T_F"), std::string("I"), script}) {
        text(key);
    }
    word(0);
    word(1);
    text("Tiles");
    word(1);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            out.push_back(0);
            out.push_back(static_cast<unsigned char>(category ? category(x, y) : (x == width - 1 ? 3 : 0)));
        }
    }
    for (int32_t value : {0, 0, 100, 900, 500}) {
        word(value);
    }
    return out;
}

} // namespace test
} // namespace ashvale

#endif
