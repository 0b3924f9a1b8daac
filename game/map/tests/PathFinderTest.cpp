/*
 * Checks PathFinder's hex geometry against fixed values, and its path and movement-range searches
 * against the reference searches scanFindPath and scanMovementRange. The random tests draw maps,
 * starts, targets and limits from seeded generators, so a failing seed and trial can be repeated.
 * Raw int arrays from PathFinder are copied into vectors and freed by listOf and heapFindPath. The
 * tile table is installed before a TestMap is built and removed afterwards, by the fixture or by
 * the neighbour test itself.
 */
#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/PathFinder.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/map/tests/ScanPathFinder.h"

namespace ashvale {
namespace {

using test::TestCell;
using test::TestMap;
using test::TestUnit;
using test::Found;
using test::scanFindPath;
using test::scanMovementRange;

// Takes ownership of the list, so the caller must not use or free it afterwards. The first int is
// the length of the whole list, itself included: a centre and six neighbours give 1 + 7 * 2 = 15.
std::vector<int> listOf(int* list)
{
    std::vector<int> values(list, list + list[0]);
    delete[] list;
    return values;
}

TEST(HexGeometryTest, DistancesInOffsetCoordinates)
{
    struct Case {
        int x1, y1, x2, y2, distance;
    };
    // Odd rows sit half a tile to the right of even ones: a step to the next row keeps or lowers
    // the column from an even row, and keeps or raises it from an odd one. From (0, 0) to (5, 5),
    // five row steps gain two columns, on leaving rows 1 and 3, and three steps go sideways, which
    // makes 8.
    const Case cases[] = {
        {0, 0, 0, 1, 1}, {1, 1, 1, 0, 1}, {0, 0, 1, 1, 2}, {0, 0, 2, 0, 2}, {1, 1, 0, 3, 2},
        {3, 2, 0, 5, 4}, {5, 5, 2, 2, 5}, {4, 4, 4, 4, 0}, {2, 7, 9, 0, 10}, {0, 0, 5, 5, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathFinder::getDistance(c.x1, c.y1, c.x2, c.y2), c.distance)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(PathFinder::getDistance(c.x2, c.y2, c.x1, c.y1), c.distance);
    }
}

TEST(HexGeometryTest, TilesInRangeComeInTheirFixedOrder)
{
    // The order is checked too: the centre, its own row, then the next and the previous row by
    // turns. The even row 4 reaches columns 3 and 4 in the rows beside it, the odd row 5 reaches 4
    // and 5.
    EXPECT_EQ(listOf(PathFinder::getTilesInRange(4, 4, 1)),
              (std::vector<int>{15, 4, 4, 3, 4, 5, 4, 3, 5, 3, 3, 4, 5, 4, 3}));
    EXPECT_EQ(listOf(PathFinder::getTilesInRange(4, 5, 1)),
              (std::vector<int>{15, 4, 5, 3, 5, 5, 5, 4, 6, 4, 4, 5, 6, 5, 4}));
    // A range of 0 or less gives a list of just its length, without even the centre.
    EXPECT_EQ(listOf(PathFinder::getTilesInRange(4, 4, 0)), std::vector<int>{1});
    EXPECT_EQ(listOf(PathFinder::getTilesInRange(4, 4, -1)), std::vector<int>{1});

    for (int range = 1; range <= 4; ++range) {
        const std::vector<int> list = listOf(PathFinder::getTilesInRange(7, 6, range));
        ASSERT_EQ(list[0], static_cast<int>(list.size()));
        // A hex disc of radius r has 3r(r + 1) + 1 tiles; range 2 gives 19 tiles, so 39 ints with
        // the length.
        EXPECT_EQ(list[0], 2 * (3 * range * (range + 1) + 1) + 1);
        std::set<Coordinate> unique;
        for (size_t i = 1; i + 1 < list.size(); i += 2) {
            EXPECT_LE(PathFinder::getDistance(7, 6, list[i], list[i + 1]), range);
            unique.insert(Coordinate{list[i], list[i + 1]});
        }
        EXPECT_EQ(unique.size(), (list.size() - 1) / 2);
        EXPECT_EQ(PathFinder::getTilesInRangeEx(7, 6, range), unique);
    }
    EXPECT_TRUE(PathFinder::getTilesInRangeEx(7, 6, 0).empty());
}

TEST(HexGeometryTest, MinMaxRangesLeaveOutTheInnerRings)
{
    // The outer radius comes first, and the inner disc is left out: 2 and 1 keep the 19 - 7 = 12
    // tiles at distance 2, so 24 ints and the length.
    std::vector<int> ring = PathFinder::getTilesInMinMaxRange(4, 4, 2, 1);
    ASSERT_EQ(ring[0], static_cast<int>(ring.size()));
    EXPECT_EQ(ring.size(), 25u);
    for (size_t i = 1; i + 1 < ring.size(); i += 2) {
        EXPECT_EQ(PathFinder::getDistance(4, 4, ring[i], ring[i + 1]), 2);
    }
    EXPECT_EQ(PathFinder::getTilesInMinMaxRange(4, 4, 1, 0), listOf(PathFinder::getTilesInRange(4, 4, 1)));
    EXPECT_EQ(PathFinder::getTilesInMinMaxRange(5, 7, 4, 2).size(), 2u * (61 - 19) + 1);
    // A negative outer radius gives a vector without even the length, so its first element must
    // not be read; an inner radius beyond the outer one still gives the length 1.
    EXPECT_TRUE(PathFinder::getTilesInMinMaxRange(4, 4, -1, -2).empty());
    EXPECT_EQ(PathFinder::getTilesInMinMaxRange(4, 4, 1, 3), std::vector<int>{1});
}

TEST(HexGeometryTest, NeighboursInTheSixDirections)
{
    test::installTileTable();
    TestMap map(8, 8, 1, 0.0, 0.0);
    struct Case {
        int x, y;
        int expected[6][2];
    };
    // One even and one odd row, since the columns of the diagonal neighbours depend on it. The
    // position in the expected list is the direction, which getDirection must give back.
    const Case cases[] = {
        {3, 4, {{2, 4}, {2, 5}, {3, 5}, {4, 4}, {3, 3}, {2, 3}}},
        {3, 5, {{2, 5}, {3, 6}, {4, 6}, {4, 5}, {4, 4}, {3, 4}}},
    };
    for (const Case& c : cases) {
        HexCell& cell = map.cell(c.x, c.y);
        for (int d = 0; d < 6; ++d) {
            HexCell* neighbour = cell.getNeighbourCell(d);
            ASSERT_NE(neighbour, nullptr);
            EXPECT_EQ(neighbour->getMapPositionX(), c.expected[d][0]) << d;
            EXPECT_EQ(neighbour->getMapPositionY(), c.expected[d][1]) << d;
            EXPECT_EQ(cell.getDirection(neighbour), d);
            EXPECT_EQ(PathFinder::getDistance(c.x, c.y, c.expected[d][0], c.expected[d][1]), 1);
        }
        // Directions from 6 up wrap round, 13 being 2 * 6 + 1, but -1 gives null instead of
        // wrapping.
        EXPECT_EQ(cell.getNeighbourCell(6), cell.getNeighbourCell(0));
        EXPECT_EQ(cell.getNeighbourCell(13), cell.getNeighbourCell(1));
        EXPECT_EQ(cell.getNeighbourCell(-1), nullptr);
        EXPECT_FALSE(cell.isNeighbourOf(&cell));
    }
    // Column 0 has nothing to its left. Rows count upwards, so the lower neighbours of row 0 would
    // lie in row -1.
    EXPECT_EQ(map.cell(0, 0).getNeighbourCell(MAP_DIRECTION_LEFT), nullptr);
    EXPECT_EQ(map.cell(0, 0).getNeighbourCell(MAP_DIRECTION_LOWER_RIGHT), nullptr);
    test::removeTileTable();
}

Found heapFindPath(IMapUnit* unit, int sx, int sy, int tx, int ty, bool ignoreLimit, int limit, bool ownerView,
                   bool ignoreUnits)
{
    Found found;
    int* path = nullptr;
    // Starts at -1 so that a search which leaves count unwritten fails the size check below.
    int count = -1;
    PathFinder::findPath(unit, sx, sy, tx, ty, ignoreLimit, limit, ownerView, ignoreUnits, path, count, found.result,
                         found.cost, nullptr);
    if (path != nullptr) {
        // count is the number of ints, not of steps: a step takes a column and a row.
        found.path.assign(path, path + count);
    }
    EXPECT_EQ(static_cast<int>(found.path.size()), count);
    EXPECT_EQ(path == nullptr, count == 0);
    delete[] path;
    return found;
}

class PathFinderTest : public ::testing::Test {
protected:
    void SetUp() override { test::installTileTable(); }
    void TearDown() override { test::removeTileTable(); }
};

TEST_F(PathFinderTest, PathsMatchTheScanningSearchOnRandomMaps)
{
    int found = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        TestMap map(9 + static_cast<int>(seed), 7 + static_cast<int>(seed % 5), seed);
        std::mt19937 random(seed * 7919u);
        TestUnit* unit = map.addUnit(0, 0);
        unit->player = &map.own;
        const int w = map.grid.getWidth();
        const int h = map.grid.getHeight();
        for (int trial = 0; trial < 40; ++trial) {
            const int sx = static_cast<int>(random() % w), sy = static_cast<int>(random() % h);
            // Targets reach one tile beyond the edges: with w = 10 the column runs from -1 to 10,
            // so targets off the map are compared too.
            const int tx = static_cast<int>(random() % (w + 2)) - 1, ty = static_cast<int>(random() % (h + 2)) - 1;
            const bool ownerView = random() % 2 == 0;
            const bool ignoreUnits = random() % 4 == 0;
            const bool ignoreLimit = random() % 2 == 0;
            const int limit = static_cast<int>(random() % 12);
            unit->category = random() % 3 == 0 ? UNIT_CATEGORY_INFANTRY : UNIT_CATEGORY_TANK;
            unit->setMapPosition(sx, sy);
            const Found expected = scanFindPath(map.grid, unit, sx, sy, tx, ty, ignoreLimit, limit, ownerView, ignoreUnits);
            const Found actual = heapFindPath(unit, sx, sy, tx, ty, ignoreLimit, limit, ownerView, ignoreUnits);
            ASSERT_TRUE(actual == expected) << "seed " << seed << " trial " << trial << " from " << sx << "," << sy
                                            << " to " << tx << "," << ty << " cost " << actual.cost << " vs "
                                            << expected.cost;
            // Counts only successes with steps, since agreeing on failures alone would prove
            // little; there are 12 * 40 = 480 trials.
            found += expected.result == 1 && !expected.path.empty();
        }
    }
    EXPECT_GT(found, 100) << "the random maps should mostly have paths";
}

TEST_F(PathFinderTest, MovementRangesMatchTheFullFloodOnRandomMaps)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        TestMap map(10 + static_cast<int>(seed), 9, seed, 0.15, 0.2);
        std::mt19937 random(seed);
        for (int trial = 0; trial < 15; ++trial) {
            const int x = static_cast<int>(random() % map.grid.getWidth());
            const int y = static_cast<int>(random() % map.grid.getHeight());
            TestUnit* unit = map.addUnit(x, y);
            unit->player = random() % 2 == 0 ? &map.own : &map.enemy;
            unit->actionPoints = static_cast<int>(random() % 9);
            unit->usesFuel = random() % 3 == 0;
            unit->fuel = static_cast<int>(random() % 6);
            std::set<Coordinate> actual;
            for (HexCell* cell : PathFinder::findTilesForMovementRange(unit)) {
                actual.insert(Coordinate{cell->getMapPositionX(), cell->getMapPositionY()});
            }
            ASSERT_EQ(actual, scanMovementRange(map.grid, unit)) << "seed " << seed << " trial " << trial;
            // Takes the unit off its tile, so that it does not stand there in later trials.
            map.cell(x, y).removeUnit(unit);
        }
    }
}

TEST_F(PathFinderTest, EqualRoutesGoToTheLowestColumnThenRow)
{
    TestMap map(6, 6, 1, 0.0, 0.0);
    // Gives the whole map ground of kind 0, so that the kind of ground cannot favour a route.
    for (TestCell& cell : map.cells) {
        cell.initCell(&map.grid, 0, cell.getMapPositionX(), cell.getMapPositionY());
    }
    TestUnit* unit = map.addUnit(1, 2);
    unit->player = &map.own;
    // Two steps to (3, 2): through (2, 2) or around; all routes cost the same.
    EXPECT_EQ(heapFindPath(unit, 1, 2, 3, 2, true, 0, true, false).path, (std::vector<int>{2, 2, 3, 2}));
    // From (1, 2) to (2, 3): via (1, 3) or (2, 2) at the same cost; the lower column wins.
    EXPECT_EQ(heapFindPath(unit, 1, 2, 2, 3, true, 0, true, false).path, (std::vector<int>{1, 3, 2, 3}));
    const Found one = heapFindPath(unit, 1, 2, 2, 2, true, 0, true, false);
    EXPECT_EQ(one.path, (std::vector<int>{2, 2}));
    EXPECT_EQ(one.cost, 1);
    // Start and target alike is a success without steps, even with a limit of 0 in force.
    const Found same = heapFindPath(unit, 1, 2, 1, 2, false, 0, true, false);
    EXPECT_EQ(same.result, 1);
    EXPECT_TRUE(same.path.empty());
    EXPECT_EQ(same.cost, 0);
    // The target is 8 steps away at 1 each, beyond the limit of 3, so no path comes back.
    const Found limited = heapFindPath(unit, 0, 0, 5, 5, false, 3, true, false);
    EXPECT_EQ(limited.result, 2);
    EXPECT_TRUE(limited.path.empty());
    EXPECT_EQ(limited.cost, 8) << "the cheapest cost stays written";
    EXPECT_EQ(heapFindPath(unit, 0, 0, 6, 0, true, 0, true, false).result, 2) << "a target off the map";
}

TEST_F(PathFinderTest, PathToATargetUnitEndsNextToIt)
{
    TestMap map(8, 8, 1, 0.0, 0.0);
    for (TestCell& cell : map.cells) {
        cell.initCell(&map.grid, 0, cell.getMapPositionX(), cell.getMapPositionY());
    }
    TestUnit* unit = map.addUnit(0, 3);
    unit->player = &map.own;
    TestUnit* target = map.addUnit(5, 3);
    target->player = &map.enemy;
    int* path = nullptr;
    int count = 0, result = 0, cost = 0;
    // The target's own tile is not entered: it lies 5 steps away, so the path has 4 steps, cost 4
    // and 8 ints.
    PathFinder::getPathToTarget(unit, target, true, 0, path, count, result, cost, nullptr);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(cost, 4);
    // Has to stop the test on a mismatch, as path[6] and path[7], the last step, are read next.
    ASSERT_EQ(count, 8);
    EXPECT_EQ(PathFinder::getDistance(path[6], path[7], 5, 3), 1);
    delete[] path;
}

} // namespace
} // namespace ashvale
