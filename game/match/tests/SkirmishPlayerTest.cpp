/*
 * Checks which unit a computer-run side picks to buy at a base. The fixture swaps in its own copy
 * of the unit table, sets prices and abilities there and gives the level a three-entry sales list.
 * The test then walks a table of cases, placing a base and some units, asking for a choice, and
 * clearing the map before the next case.
 */
#include <vector>

#include <gtest/gtest.h>

#include "game/core/Context.h"
#include "game/core/Integer.h"
#include "game/core/Utility.h"
#include "game/match/SkirmishPlayer.h"
#include "game/model/LevelData.h"
#include "game/units/Player.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

// The level sells infantry (a captor, 100), a truck (carries and supplies, 150) and a tank (250),
// in that order, at the fixture's bases.
class SkirmishPlayerTest : public test::UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        attachPlayersToMap();
        // The edits below go to this copy, so the table the global pointed to before keeps its
        // values.
        types.assign(sUnitData, sUnitData + sUnitDataSize);
        sUnitData = types.data();
        types[test::kInfantry].cost = 100;
        types[test::kInfantry].canCapture = true;
        types[test::kTruck].cost = 150;
        types[test::kTruck].maxTransportLoad = 1;
        types[test::kTruck].canSupplyGroundUnits = true;
        types[test::kTank].cost = 250;
        types[test::kTank].combat.damage = 20;
        // The base supplies too, yet the case without a truck still expects one to be bought: a
        // supplying base does not stand in for it.
        types[test::kBase].canSupplyGroundUnits = true;
        Utility::getApplicationContext()->set("game.mode", Integer::createWithValue(0));
        LevelData* level = LevelData::getLevelDataById(test::kFixtureLevel);
        level->setReinforcementCount(3);
        level->setReinforcementData(list);
    }

    static Unit* place(int type, int owner, int x, int y)
    {
        return UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), type, owner, x, y,
                                                                               0, 0);
    }

    std::vector<UnitData> types;
    int list[3] = {test::kInfantry, test::kTruck, test::kTank};
};

TEST_F(SkirmishPlayerTest, ASideWithGoldAndRoomAtItsBaseBuysATruckThenCaptorsThenTheDearestFighter)
{
    struct Own {
        int type;
        int x;
        int y;
    };
    struct Case {
        const char* name;
        int gold;
        std::vector<Own> own;
        // The index in the level's sales list, not a unit type: 0 infantry, 1 truck, 2 tank, and
        // -1 for no purchase. With 120 gold the truck at 150 is out of reach and the infantry at
        // 100 is not, hence 0; 90 buys nothing.
        int expected;
    };
    // The base stands in the map's corner (0, 0), whose only neighbours are (0, 1) and (1, 0).
    const std::vector<Case> cases = {
        {"no truck", 1000, {}, 1},
        {"a truck, no captor", 1000, {{test::kTruck, 3, 3}}, 0},
        {"a truck and two captors", 1000, {{test::kTruck, 3, 3}, {test::kInfantry, 2, 3}, {test::kInfantry, 3, 2}}, 2},
        {"gold short of a truck", 120, {}, 0},
        {"gold short of any", 90, {}, -1},
        {"no free tile beside the base", 1000, {{test::kTank, 0, 1}, {test::kTank, 1, 0}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player(0)->setGold(c.gold);
        player(0)->setLocalGold(0);
        // The base goes in first because the expectations below take it from the front.
        std::vector<Unit*> placed = {place(test::kBase, 0, 0, 0)};
        for (const Own& unit : c.own) {
            placed.push_back(place(unit.type, 0, unit.x, unit.y));
        }
        EXPECT_EQ(SkirmishPlayer::choosePurchase(player(0), placed.front()), c.expected);
        EXPECT_EQ(SkirmishPlayer::choosePurchase(player(1), placed.front()), -1) << "another side's base";
        for (Unit* unit : placed) {
            UnitFactory::sharedInstance()->removeUnit(unit);
        }
        // The next case puts its base on the same tile, so some frames run after the removal
        // first.
        for (int i = 0; i < 4; ++i) {
            frame();
        }
    }
}

} // namespace
} // namespace ashvale
