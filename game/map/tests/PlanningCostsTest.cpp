/*
 * Compares PlanningCosts, which answers many cost questions from one search, with
 * scanPlanningCost, which is asked for one start and target at a time. A search is opened towards
 * a target with beginToTarget and asked with costFrom, or opened from a start with beginFromStart
 * and asked with costTo; a begin has to return true before costs can be asked. The random tests do
 * this with and without a KnownUnits view. The last test also runs PathFinder::findPath, to check
 * that routes and planned costs agree about an ownerless building.
 */
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/IAiKnownUnits.h"
#include "game/model/PathFinder.h"
#include "game/model/PlanningCosts.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/map/tests/ScanPathFinder.h"

namespace ashvale {
namespace {

using test::TestMap;
using test::TestUnit;

// What a computer side remembers: some units it saw where they stood, some where none stands now.
class KnownUnits : public IAiKnownUnits {
public:
    IMapUnit* getKnownUnit(int column, int row) override
    {
        // Looks up by the remembered tile, not by where the unit stands now; a tile without a
        // memory gives null.
        auto found = units.find(Coordinate{column, row});
        return found != units.end() ? found->second : nullptr;
    }
    std::map<Coordinate, IMapUnit*> units;
};

class PlanningCostsTest : public ::testing::Test {
protected:
    void SetUp() override { test::installTileTable(); }
    void TearDown() override { test::removeTileTable(); }

    // A map of seed with a moving unit of the own side; costs without a free tile unless `free`.
    TestUnit* prepare(TestMap& map, std::mt19937& random, bool free)
    {
        TestUnit* unit = map.addUnit(0, 0);
        unit->player = &map.own;
        unit->category = random() % 3 == 0 ? UNIT_CATEGORY_INFANTRY : UNIT_CATEGORY_TANK;
        // Indexed by the kind of ground: -1 closes a kind and 0 makes it free. Without `free`,
        // kind 4 costs 1 to 4, so no ground is free.
        unit->costs = free ? std::vector<int>{1, 2, 3, -1, 0} : std::vector<int>{1, 2, 3, -1, 1 + static_cast<int>(random() % 4)};
        known.units.clear();
        for (TestUnit* standing : map.units) {
            if (standing != unit && random() % 3 != 0) {
                known.units[Coordinate{standing->getMapPositionX(), standing->getMapPositionY()}] = standing;
            }
        }
        // Adds six memories at random tiles, whatever stands there; they may replace a true one or
        // name the moving unit itself.
        for (int i = 0; i < 6; ++i) {
            const Coordinate at{static_cast<int>(random() % map.grid.getWidth()),
                                static_cast<int>(random() % map.grid.getHeight())};
            known.units[at] = map.units[random() % map.units.size()];
        }
        return unit;
    }

    KnownUnits known;
    // Lives through the maps of a test, so a begin has to replace what the search before it left.
    PlanningCosts costs;
};

TEST_F(PlanningCostsTest, CostsFromEveryTileMatchTheScanningSearches)
{
    int found = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        TestMap map(8 + static_cast<int>(seed), 6 + static_cast<int>(seed % 4), seed, 0.15, 0.2);
        std::mt19937 random(seed * 131u);
        TestUnit* unit = prepare(map, random, false);
        const int w = map.grid.getWidth();
        const int h = map.grid.getHeight();
        for (int trial = 0; trial < 4; ++trial) {
            IAiKnownUnits* data = trial % 2 == 0 ? &known : nullptr;
            const int tx = static_cast<int>(random() % (w + 2)) - 1;
            const int ty = static_cast<int>(random() % (h + 2)) - 1;
            // Heading anywhere, or nowhere, changes no cost.
            const int nearX = static_cast<int>(random() % (w + 2)) - 1;
            const int nearY = static_cast<int>(random() % (h + 2)) - 1;
            // A target one tile off the map must still be accepted, whereas beginFromStart refuses
            // a start off the map.
            ASSERT_TRUE(costs.beginToTarget(unit, tx, ty, data, nearX, nearY));
            // The same tile as a target and as a start makes two different searches.
            EXPECT_TRUE(costs.isToTarget(unit, tx, ty, data));
            EXPECT_FALSE(costs.isFromStart(unit, tx, ty, data));
            // Asked in a scattered order, so that the search goes on from where it stopped.
            for (int i = 0; i < w * h; ++i) {
                // On the 9 by 7 map of seed 1 the first questions are about (0, 0), (7, 5) and (5,
                // 3); i / w shifts the row by one more after every w questions.
                const int x = (i * 7) % w;
                const int y = (i * 5 + i / w) % h;
                const int expected = test::scanPlanningCost(map.grid, unit, x, y, tx, ty, data);
                int cost = -1;
                const bool served = costs.costFrom(x, y, cost);
                // The scanning side gives -1 for no route, so a refused question is turned into -1
                // before comparing.
                ASSERT_EQ(served ? cost : -1, expected)
                    << "seed " << seed << " trial " << trial << " from " << x << "," << y << " to " << tx << "," << ty;
                // Leaves out 0 and -1, so only routes that cost something count.
                found += expected > 0;
            }
        }
    }
    EXPECT_GT(found, 500) << "the random maps should mostly have paths";
}

TEST_F(PlanningCostsTest, CostsToEveryTargetMatchTheScanningSearches)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        TestMap map(9 + static_cast<int>(seed), 7, seed, 0.2, 0.15);
        std::mt19937 random(seed * 977u);
        TestUnit* unit = prepare(map, random, false);
        const int w = map.grid.getWidth();
        const int h = map.grid.getHeight();
        for (int trial = 0; trial < 4; ++trial) {
            IAiKnownUnits* data = trial % 2 == 0 ? &known : nullptr;
            const int sx = static_cast<int>(random() % w);
            const int sy = static_cast<int>(random() % h);
            ASSERT_TRUE(costs.beginFromStart(unit, sx, sy, data));
            EXPECT_TRUE(costs.isFromStart(unit, sx, sy, data));
            for (int i = 0; i < 40; ++i) {
                const int tx = static_cast<int>(random() % (w + 2)) - 1;
                const int ty = static_cast<int>(random() % (h + 2)) - 1;
                const int expected = test::scanPlanningCost(map.grid, unit, sx, sy, tx, ty, data);
                // A bounded question first, which stops the search early, then the full one.
                const int below = static_cast<int>(random() % 12);
                int cost = -1;
                // The bound is exclusive: where the cost is 5, a bound of 5 is refused and a bound
                // of 6 gives 5.
                bool served = costs.costTo(tx, ty, cost, below);
                ASSERT_EQ(served ? cost : -1, expected < below ? expected : -1)
                    << "below " << below << " seed " << seed << " trial " << trial << " to " << tx << "," << ty;
                cost = -1;
                // A refusal by the bound must not stick: asked again without one, the search has
                // to go on to the real cost.
                served = costs.costTo(tx, ty, cost);
                ASSERT_EQ(served ? cost : -1, expected)
                    << "seed " << seed << " trial " << trial << " from " << sx << "," << sy << " to " << tx << "," << ty;
            }
        }
    }
}

TEST_F(PlanningCostsTest, RefusesWhereDirectSearchesCanDiffer)
{
    TestMap map(12, 10, 3);
    std::mt19937 random(3);
    // Makes ground of kind 4 cost 0; as the map has such tiles, both begins refuse.
    TestUnit* unit = prepare(map, random, true);
    EXPECT_FALSE(costs.beginToTarget(unit, 5, 5, nullptr));
    EXPECT_FALSE(costs.beginFromStart(unit, 5, 5, nullptr));
    // After a refused begin there is no search to recognise or to ask.
    EXPECT_FALSE(costs.isToTarget(unit, 5, 5, nullptr));
    int cost = 0;
    EXPECT_FALSE(costs.costFrom(1, 1, cost));
    // A free kind of ground that the map does not have changes nothing.
    for (int y = 0; y < map.grid.getHeight(); ++y) {
        for (int x = 0; x < map.grid.getWidth(); ++x) {
            if (map.cell(x, y).getTileIndex() == 4) {
                map.cell(x, y).initCell(&map.grid, 0, x, y);
            }
        }
    }
    // The unit's cost table still holds a 0, but the tiles on the map decide.
    ASSERT_TRUE(costs.beginToTarget(unit, 5, 5, nullptr));
    for (int x = 0; x < map.grid.getWidth(); ++x) {
        ASSERT_TRUE(costs.costFrom(x, 8, cost) ? cost == test::scanPlanningCost(map.grid, unit, x, 8, 5, 5, nullptr)
                                               : test::scanPlanningCost(map.grid, unit, x, 8, 5, 5, nullptr) < 0)
            << x;
    }
    EXPECT_FALSE(costs.beginFromStart(unit, 12, 5, nullptr)) << "a start off the map";
    // Opens a search again so that end has one to drop.
    ASSERT_TRUE(costs.beginToTarget(unit, 5, 5, nullptr));
    costs.end();
    EXPECT_FALSE(costs.costFrom(1, 1, cost));
    EXPECT_FALSE(costs.isToTarget(unit, 5, 5, nullptr));
}

// A depot or factory that no side holds is left out of the computer's record of units, yet no
// ground unit can pass it, in the computer's view or its owner's: the computer's routes may end on
// it, to take it, but never lead through.
TEST_F(PlanningCostsTest, AnOwnerlessBuildingEndsARouteButLeadsNowhere)
{
    // One row between mountains, so (2, 1) is the only way from the west end to the east end.
    TestMap map(5, 3, 1, 0.0, 0.0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Kind 3 is closed to the unit and kind 0 open, which leaves row 1 as a corridor.
            map.cell(x, y).initCell(&map.grid, y == 1 ? 0 : 3, x, y);
            map.cell(x, y).setClear(true);
        }
    }
    TestUnit* unit = map.addUnit(0, 1);
    unit->player = &map.own;
    TestUnit* depot = map.addUnit(2, 1);
    depot->category = UNIT_CATEGORY_BUILDING;
    // With nothing remembered on this tile, the view alone would show it as empty, so what bars
    // the way has to be the building on the map.
    ASSERT_EQ(known.getKnownUnit(2, 1), nullptr);

    // Looks for a route from (0, 1), copies its steps out of the flat column-and-row array and
    // frees the array. The result starts as not found, so a search that leaves it unwritten does
    // not count as a route.
    auto route = [&](int tx, int ty, std::vector<Coordinate>& steps, IAiKnownUnits* view) {
        int* path = nullptr;
        int count = 0;
        int result = PathFinder::kPathNotFound;
        int pathCost = 0;
        PathFinder::findPath(unit, 0, 1, tx, ty, true, 0, false, false, path, count, result, pathCost, view);
        steps.clear();
        for (int i = 0; i + 1 < count; i += 2) {
            steps.push_back(Coordinate{path[i], path[i + 1]});
        }
        delete[] path;
        return result == PathFinder::kPathFound;
    };
    std::vector<Coordinate> steps;
    int cost = -1;
    EXPECT_FALSE(route(4, 1, steps, &known)) << "through the building";
    EXPECT_FALSE(route(4, 1, steps, nullptr)) << "through the building in the owner's view";
    // Opening the search succeeds although the way is barred; the bar shows only when a cost is
    // asked.
    ASSERT_TRUE(costs.beginToTarget(unit, 4, 1, &known));
    EXPECT_FALSE(costs.costFrom(0, 1, cost));
    ASSERT_TRUE(costs.beginFromStart(unit, 0, 1, &known));
    EXPECT_FALSE(costs.costTo(4, 1, cost));

    // Sent to take it, the route reaches it.
    ASSERT_TRUE(route(2, 1, steps, &known));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps.back().x, 2);
    EXPECT_EQ(steps.back().y, 1);
    ASSERT_TRUE(costs.beginToTarget(unit, 2, 1, &known));
    EXPECT_TRUE(costs.costFrom(0, 1, cost));
    // Two steps but a cost of 1: entering (1, 1) is paid for, and the building's own tile adds
    // nothing.
    EXPECT_EQ(cost, 1);
    ASSERT_TRUE(costs.beginFromStart(unit, 0, 1, &known));
    EXPECT_TRUE(costs.costTo(2, 1, cost));
    EXPECT_EQ(cost, 1);

    // An aircraft flies over it.
    unit->airplane = std::make_unique<test::TestAirplane>();
    EXPECT_TRUE(route(4, 1, steps, &known));
    EXPECT_TRUE(route(4, 1, steps, nullptr));
    // Opened anew, since the earlier searches were made while the unit had no airplane.
    ASSERT_TRUE(costs.beginToTarget(unit, 4, 1, &known));
    EXPECT_TRUE(costs.costFrom(0, 1, cost));
}

} // namespace
} // namespace ashvale
