/*
 * Tests of single map tiles: who may enter them, how fog is counted, which units show on them and
 * what terrain they have. Most cases share a fixture with a 6 by 6 map, all tiles clear, and a
 * friendly unit at (0, 0). The tests change tiles and units step by step, so later expectations
 * depend on the state left by earlier lines.
 */
#include <gtest/gtest.h>

#include "game/map/tests/MapTestSupport.h"

namespace ashvale {
namespace {

using test::TestMap;
using test::TestUnit;

class HexCellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::installTileTable();
        // The map is built with the fixture, before SetUp installs the tile table, so its cells
        // are initialised again here.
        for (test::TestCell& cell : map.cells) {
            cell.initCell(&map.grid, 0, cell.getMapPositionX(), cell.getMapPositionY());
            cell.setClear(true);
        }
        mover = map.addUnit(0, 0);
        mover->player = &map.own;
    }
    void TearDown() override { test::removeTileTable(); }

    // Adds to whatever already stands on the tile, so a test can stack several units there.
    TestUnit* standing(int x, int y, UnitCategory category, Player* player)
    {
        TestUnit* unit = map.addUnit(x, y);
        unit->category = category;
        unit->player = player;
        return unit;
    }

    TestMap map{6, 6, 1, 0.0, 0.0};
    TestUnit* mover = nullptr;
};

TEST_F(HexCellTest, FriendlyUnitsLetPassByTheTable)
{
    struct Case {
        const char* name;
        UnitCategory moving;
        UnitCategory standingCategory;
        bool standingFlies;
        bool movingFlies;
        bool accessible;
    };
    const Case cases[] = {
        {"tank past infantry", UNIT_CATEGORY_TANK, UNIT_CATEGORY_INFANTRY, false, false, true},
        {"tank past truck", UNIT_CATEGORY_TANK, UNIT_CATEGORY_TRUCK, false, false, false},
        {"infantry past tank", UNIT_CATEGORY_INFANTRY, UNIT_CATEGORY_TANK, false, false, true},
        {"infantry past building", UNIT_CATEGORY_INFANTRY, UNIT_CATEGORY_BUILDING, false, false, false},
        {"truck past flying aircraft", UNIT_CATEGORY_TRUCK, UNIT_CATEGORY_AIRPLANES, true, false, true},
        {"aircraft past building", UNIT_CATEGORY_AIRPLANES, UNIT_CATEGORY_BUILDING, false, true, true},
        {"anti-infantry past truck", UNIT_CATEGORY_ANTI_INFANTRY, UNIT_CATEGORY_TRUCK, false, false, false},
    };
    // A new map for each row keeps units of earlier rows off the tile under test.
    for (const Case& c : cases) {
        TestMap fresh(4, 4, 1, 0.0, 0.0);
        for (test::TestCell& cell : fresh.cells) {
            cell.setClear(true);
        }
        TestUnit* moving = fresh.addUnit(0, 0);
        moving->player = &fresh.own;
        moving->category = c.moving;
        // Flying is set up through the airplane object; the category alone does not do it.
        if (c.movingFlies) {
            moving->airplane = std::make_unique<test::TestAirplane>();
        }
        TestUnit* other = fresh.addUnit(2, 2);
        other->player = &fresh.own;
        other->category = c.standingCategory;
        if (c.standingFlies) {
            other->airplane = std::make_unique<test::TestAirplane>();
        }
        EXPECT_EQ(fresh.cell(2, 2).isAccessibleByUnit(moving, true, false, nullptr, nullptr), c.accessible) << c.name;
        // With the tile itself as the target, the unit would have to stop there. That is refused
        // in every row, including those where passing through is allowed.
        EXPECT_FALSE(fresh.cell(2, 2).isAccessibleByUnit(moving, true, false, &fresh.cell(2, 2), nullptr))
            << c.name << ": an occupied target";
    }
}

TEST_F(HexCellTest, EnemiesBlockUnlessFogHidesThem)
{
    TestUnit* enemy = standing(2, 2, UNIT_CATEGORY_TANK, &map.enemy);
    EXPECT_FALSE(map.cell(2, 2).isAccessibleByUnit(mover, true, false, nullptr, nullptr));
    EXPECT_TRUE(map.cell(2, 2).isAccessibleByUnit(mover, true, true, nullptr, nullptr)) << "units ignored";

    // Fog hides the tank only in the owner's view. With the second argument false the same tile
    // stays blocked.
    map.cell(2, 2).setClear(false);
    EXPECT_TRUE(map.cell(2, 2).isAccessibleByUnit(mover, true, false, nullptr, nullptr)) << "owner's view of fog";
    EXPECT_FALSE(map.cell(2, 2).isAccessibleByUnit(mover, false, false, nullptr, nullptr)) << "true view";

    // The building joins the tank on the tile. Fog does not hide a building as it does the tank;
    // it takes the camouflage flag to let the mover through.
    TestUnit* base = standing(2, 2, UNIT_CATEGORY_BUILDING, &map.enemy);
    EXPECT_FALSE(map.cell(2, 2).isAccessibleByUnit(mover, true, false, nullptr, nullptr)) << "a building in the fog";
    base->hiddenByCamouflage = true;
    EXPECT_TRUE(map.cell(2, 2).isAccessibleByUnit(mover, true, false, nullptr, nullptr));
    // Only the tank is left for the steps below.
    map.cell(2, 2).removeUnit(base);

    // A hidden enemy on a clear tile is passable in the owner's view.
    map.cell(2, 2).setClear(true);
    enemy->hidden = true;
    EXPECT_TRUE(map.cell(2, 2).isAccessibleByUnit(mover, true, false, nullptr, nullptr));
    enemy->hidden = false;

    // Aircraft pass enemies only where no neighbour is fogged.
    mover->airplane = std::make_unique<test::TestAirplane>();
    // The enemy is in plain view again, so passing now rests on the mover being an aircraft. Fog
    // on the right-hand neighbour (3, 2) is enough to block it.
    EXPECT_TRUE(map.cell(2, 2).isAccessibleByUnit(mover, true, false, nullptr, nullptr));
    map.cell(3, 2).setClear(false);
    EXPECT_FALSE(map.cell(2, 2).isAccessibleByUnit(mover, true, false, nullptr, nullptr));

    // SetUp gave every cell category 0, so this one entry closes the terrain. Tile (4, 4) is empty
    // and units are ignored, which leaves the cost as the only reason for refusal.
    mover->costs[0] = -1;
    EXPECT_FALSE(map.cell(4, 4).isAccessibleByUnit(mover, true, true, nullptr, nullptr)) << "impassable terrain";
}

TEST_F(HexCellTest, FogCountTurnsOnlyAtZero)
{
    test::TestCell& cell = map.cell(1, 1);
    cell.setClear(false);
    EXPECT_TRUE(cell.getHasFogOfWar());
    // False raises the count and true lowers it by one. The calls go 0, 1, 2, then 1, 0, -1, and
    // the result is true only for the steps 0 to 1 and 1 to 0.
    EXPECT_TRUE(cell.changeVisibility(false));
    EXPECT_FALSE(cell.changeVisibility(false));
    EXPECT_EQ(cell.getVisibilityCount(), 2);
    EXPECT_FALSE(cell.changeVisibility(true));
    EXPECT_TRUE(cell.getFogOfWarState());
    EXPECT_TRUE(cell.changeVisibility(true));
    EXPECT_FALSE(cell.changeVisibility(true));
    EXPECT_EQ(cell.getVisibilityCount(), -1);
    // The neighbour still reads as fogged although its count is now -1, so this answer does not
    // follow the count.
    EXPECT_TRUE(map.cell(1, 2).getNeighbourHasFogOfWar(map.cell(1, 2).getDirection(&cell)));
    EXPECT_FALSE(map.cell(1, 2).getNeighbourHasFogOfWar(MAP_DIRECTION_RIGHT));
}

TEST_F(HexCellTest, VisibleUnitsSurroundingAndSeeingUnits)
{
    TestUnit* enemy = standing(3, 3, UNIT_CATEGORY_TANK, &map.enemy);
    EXPECT_TRUE(map.cell(3, 3).hasVisibleUnits());
    // Camouflage hides the unit until it is spotted, and fog on the tile hides even a spotted one.
    enemy->camouflaged = true;
    EXPECT_FALSE(map.cell(3, 3).hasVisibleUnits());
    enemy->spotted = true;
    EXPECT_TRUE(map.cell(3, 3).hasVisibleUnits());
    map.cell(3, 3).setClear(false);
    EXPECT_FALSE(map.cell(3, 3).hasVisibleUnits());

    // One enemy next to the tile is enough, even with that enemy's own tile fogged by now. The
    // tile it stands on does not count, nor does one farther away.
    EXPECT_TRUE(map.cell(2, 3).getIsSurrounded(&map.enemy));
    EXPECT_FALSE(map.cell(3, 3).getIsSurrounded(&map.enemy));
    EXPECT_FALSE(map.cell(0, 5).getIsSurrounded(&map.enemy));

    test::TestCell& cell = map.cell(1, 1);
    // The units are kept as a set, not a tally: adding twice leaves one entry, null adds none, and
    // a single removal clears it.
    cell.setIsSeenByUnit(enemy, true);
    cell.setIsSeenByUnit(enemy, true);
    cell.setIsSeenByUnit(nullptr, true);
    EXPECT_EQ(cell.getUnitsSeeingTile().size(), 1u);
    cell.setIsSeenByUnit(enemy, false);
    EXPECT_FALSE(cell.isSeenByUnit(enemy));
}

TEST_F(HexCellTest, TerrainComesFromTheCategoryTable)
{
    test::TestCell cell;
    cell.initCell(&map.grid, 2, 0, 0);
    EXPECT_TRUE(cell.getIsBlockingSight());
    // Category 2 costs 3 with or without a unit to ask.
    EXPECT_EQ(cell.getCost(nullptr), 3);
    EXPECT_EQ(cell.getCost(mover), 3);
    // Categories past the end of the table and negative ones both fall back to index 0.
    cell.initCell(&map.grid, 9, 0, 0);
    EXPECT_EQ(cell.getTileIndex(), 0) << "a category outside the table";
    cell.initCell(&map.grid, -2, 0, 0);
    EXPECT_EQ(cell.getTileIndex(), 0);
    EXPECT_EQ(map.grid.getTileCost(-1, 0, mover), 0);
    // Columns and rows run from 0 to 5, so 6 is the first value outside on either axis.
    EXPECT_EQ(map.grid.getCell(6, 0), nullptr);
    EXPECT_EQ(map.grid.getCell(0, 6), nullptr);
}

} // namespace
} // namespace ashvale
