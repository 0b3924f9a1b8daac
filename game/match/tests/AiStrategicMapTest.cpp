/*
 * Checks what the computer side remembers of units under the fog and how it pairs the tiles of a
 * narrow passage. The fog tests place units, send the match start, set visibility and the units'
 * hidden flag by hand, and call updateStrategicMap before they ask AiData. A tank's fire zone is
 * read through the attackers listed for a tile.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/match/tests/AiTestSupport.h"

namespace ashvale {
namespace {

using test::kBase;
using test::kTank;

class AiStrategicMapTest : public test::AiTest {
protected:
    bool attacks(Unit* unit, int x, int y) const
    {
        // The map answers by tile, so a fire zone is probed one tile at a time: a tank at (2,2)
        // with range 1 is listed for (3,2) but not for (4,2).
        const std::vector<Unit*> attackers = data->getAttackers(x, y);
        return std::find(attackers.begin(), attackers.end(), unit) != attackers.end();
    }

    void moveUnit(Unit* unit, int x, int y)
    {
        // The old tile is found through the unit's own position, so it must let go of the unit
        // before setMapPosition overwrites that position.
        map->getTile(unit->getMapPositionX(), unit->getMapPositionY())->removeUnit(unit);
        unit->setMapPosition(x, y);
        map->getTile(x, y)->addUnit(unit);
    }
};

TEST_F(AiStrategicMapTest, AnEnemyLastSeenInTheFogKeepsItsFireZoneUntilItsTileIsSeenEmpty)
{
    startMatch(6, 5, [](int, int) { return 0; });
    Unit* enemy = place(kTank, 0, 2, 2);
    place(kTank, 1, 5, 0);
    matchStarted();
    setAllSeen(true);
    computer->updateStrategicMap();
    EXPECT_EQ(data->getKnownUnitAt(2, 2), enemy);
    EXPECT_TRUE(attacks(enemy, 3, 2));
    EXPECT_TRUE(attacks(enemy, 2, 2));
    EXPECT_FALSE(attacks(enemy, 4, 2));

    // It slips away under the fog: what was seen stays.
    setSeen(2, 2, false);
    // The destination is darkened too; otherwise the computer would see the tank arrive at (0,4).
    setSeen(0, 4, false);
    moveUnit(enemy, 0, 4);
    enemy->setIsHiddenByFogOfWar(true, 0.0f);
    computer->updateStrategicMap();
    EXPECT_EQ(data->getKnownUnitAt(2, 2), enemy);
    EXPECT_TRUE(attacks(enemy, 3, 2));
    EXPECT_EQ(data->getKnownUnitAt(0, 4), nullptr);

    setSeen(2, 2, true);
    computer->updateStrategicMap();
    EXPECT_EQ(data->getKnownUnitAt(2, 2), nullptr);
    EXPECT_FALSE(attacks(enemy, 3, 2));
}

TEST_F(AiStrategicMapTest, AHiddenBaseIsEnteredAndAHiddenUnitIsNot)
{
    startMatch(6, 5, [](int, int) { return 0; });
    Unit* base = place(kBase, 0, 1, 1);
    Unit* tank = place(kTank, 0, 3, 3);
    matchStarted();
    setAllSeen(false);
    base->setIsHiddenByFogOfWar(true, 0.0f);
    tank->setIsHiddenByFogOfWar(true, 0.0f);
    computer->updateStrategicMap();
    EXPECT_EQ(data->getKnownUnitAt(1, 1), base);
    EXPECT_EQ(data->getKnownUnitAt(3, 3), nullptr);
    EXPECT_FALSE(attacks(tank, 3, 2));
}

TEST_F(AiStrategicMapTest, TheTilesOfAOneTileCorridorArePairedAsChokes)
{
    // Water everywhere but road along row 3.
    startMatch(7, 7, [](int, int y) { return y == 3 ? 0 : 3; });
    matchStarted();
    const std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> links = {
        {{1, 3}, {2, 3}}, {{2, 3}, {1, 3}}, {{3, 3}, {4, 3}}, {{4, 3}, {3, 3}}, {{5, 3}, {4, 3}}, {{0, 3}, {0, 3}},
        {{6, 3}, {6, 3}}, {{3, 2}, {3, 2}}};
    // Links need not be mutual: (5,3) points to (4,3), which is itself paired with (3,3). A tile
    // without a partner answers its own position, as both ends of the road and the water tile
    // (3,2) do.
    for (const auto& link : links) {
        const kite::KTPoint linked = data->getLinkedTile(link.first.first, link.first.second);
        EXPECT_EQ(static_cast<int>(linked.x), link.second.first) << link.first.first << "," << link.first.second;
        EXPECT_EQ(static_cast<int>(linked.y), link.second.second) << link.first.first << "," << link.first.second;
    }
}

} // namespace
} // namespace ashvale
