/*
 * Checks how rays cross the hex grid and what they let a unit see or hit. The ray and step
 * functions are tested on bare coordinates, while sight and fire range use the fixture's map with
 * one tile made to block. Tile lists are int arrays that start with their own length, that entry
 * included, followed by column and row pairs; the test frees them with delete[].
 */
#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/FireRange.h"
#include "game/model/PathFinder.h"
#include "game/model/SightLines.h"
#include "game/model/tests/RulesFixture.h"

namespace ashvale {
namespace {

using test::RulesFixture;

class SightLinesFixture : public RulesFixture {};

std::vector<std::pair<int, int>> walk(int ox, int oy, int tx, int ty)
{
    std::vector<std::pair<int, int>> steps;
    SightLines::walkRay(ox, oy, tx, ty, [&steps](int c, int r) {
        steps.emplace_back(c, r);
        // Returning true lets the ray go on to its target.
        return true;
    });
    return steps;
}

TEST(SightLinesTest, RaysStepTileByTileInOffsetCoordinates)
{
    using Steps = std::vector<std::pair<int, int>>;
    EXPECT_EQ(walk(5, 5, 8, 5), (Steps{{6, 5}, {7, 5}, {8, 5}}));
    // The ray zigzags between rows 6 and 5 and takes five steps where four would reach the target,
    // so its length is not the distance.
    EXPECT_EQ(walk(5, 6, 8, 5), (Steps{{6, 6}, {6, 5}, {7, 6}, {7, 5}, {8, 5}}));
    EXPECT_EQ(walk(5, 5, 2, 5), (Steps{{4, 5}, {3, 5}, {2, 5}}));
    EXPECT_TRUE(walk(3, 3, 3, 3).empty());
    // Every ray ends at its target, one neighbouring tile at a time.
    for (int ty = 0; ty < 11; ++ty) {
        for (int tx = 0; tx < 11; ++tx) {
            const Steps steps = walk(5, 5, tx, ty);
            // The ray to its own start is empty, and back() on an empty vector is undefined.
            if (tx == 5 && ty == 5) {
                continue;
            }
            ASSERT_FALSE(steps.empty());
            EXPECT_EQ(steps.back(), std::make_pair(tx, ty));
            std::pair<int, int> previous(5, 5);
            for (const auto& step : steps) {
                EXPECT_EQ(PathFinder::getDistance(previous.first, previous.second, step.first, step.second), 1)
                    << tx << "," << ty;
                previous = step;
            }
        }
    }
}

TEST(SightLinesTest, NextTileStepsDiagonallyOrAlongTheRow)
{
    struct Case {
        int column, row, dirX, dirY, expectedColumn, expectedRow;
    };
    // Odd rows sit half a tile to the right, so a step down and right keeps the column from row 4
    // but adds one from row 5. With dirX 0, dirY picks the side along the row. A dirY of 7 acts
    // like 1, and a dirX of 2 leaves the tile unchanged.
    const Case cases[] = {
        {4, 4, 1, 1, 4, 5},  {4, 5, 1, 1, 5, 6},   {4, 4, -1, -1, 3, 3}, {4, 5, -1, 1, 4, 6},
        {4, 4, 1, 7, 4, 5},  {4, 4, 0, 1, 5, 4},   {4, 4, 0, -1, 3, 4},  {4, 4, 2, 1, 4, 4},
    };
    for (const Case& c : cases) {
        int column = c.column;
        int row = c.row;
        SightLines::getNextTile(column, row, c.dirX, c.dirY);
        EXPECT_EQ(column, c.expectedColumn);
        EXPECT_EQ(row, c.expectedRow);
    }
}

bool listHas(const int* list, int column, int row)
{
    // A list of one pair has length 3: i = 1 passes since 2 < 3, and i = 3 stops the loop.
    for (int i = 1; i + 1 < list[0]; i += 2) {
        if (list[i] == column && list[i + 1] == row) {
            return true;
        }
    }
    return false;
}

TEST_F(SightLinesFixture, SightRaysStopAfterABlockingTileUnlessAircraftOrFromAHill)
{
    int* candidates = PathFinder::getTilesInRange(5, 5, 4);
    map.ground(7, 5).blocksSight = true;
    struct Case {
        const char* name;
        int category;
        bool hill;
        bool fire;
        bool seesBehind;
    };
    const Case cases[] = {
        {"infantry", 6, false, false, false},
        {"aircraft", 1, false, false, true},
        {"from a hill", 6, true, false, true},
        {"fire ignores a sight block", 6, false, true, true},
    };
    for (const Case& c : cases) {
        // Set on the observer's own tile in every pass, so the hill case does not leak into the
        // next.
        map.ground(5, 5).ignoresSightBlocking = c.hill;
        int* seen = SightLines::cast(&map.grid, c.category == UNIT_CATEGORY_AIRPLANES, 4, 5, 5, candidates, true, c.fire);
        EXPECT_EQ(seen[1], 5) << c.name;
        EXPECT_EQ(seen[2], 5) << c.name;
        EXPECT_TRUE(listHas(seen, 6, 5)) << c.name;
        // The blocking tile itself is seen; only the tiles behind it are lost.
        EXPECT_TRUE(listHas(seen, 7, 5)) << c.name;
        EXPECT_EQ(listHas(seen, 8, 5), c.seesBehind) << c.name;
        EXPECT_EQ(listHas(seen, 9, 5), c.seesBehind) << c.name;
        EXPECT_TRUE(listHas(seen, 5, 8)) << c.name;
        // Five rows away, beyond the range of 4.
        EXPECT_FALSE(listHas(seen, 5, 10)) << c.name;
        EXPECT_LE(seen[0], candidates[0]);
        delete[] seen;
    }

    // Without blocks every candidate is seen exactly once.
    map.ground(7, 5).blocksSight = false;
    map.ground(5, 5).ignoresSightBlocking = false;
    int* open = SightLines::cast(&map.grid, false, 4, 5, 5, candidates, false, false);
    // Two entries fewer, because the observer's own column and row are left out this time.
    EXPECT_EQ(open[0], candidates[0] - 2);
    EXPECT_FALSE(listHas(open, 5, 5));
    delete[] open;
    delete[] candidates;
}

// A direct-firing weapon reaches along its lines of fire only; one that fires over obstacles
// reaches every cell of its range. The answer is kept by the grid and is the same when asked again.
TEST_F(SightLinesFixture, FireRangeFollowsTheLinesOfFireOfADirectWeapon)
{
    attacker.placeOn(map, 5, 5);
    attacker.attack->range = 3;
    map.ground(7, 5).blocksFireRange = true;
    const auto reaches = [this](int x, int y) { return FireRange::reaches(&attacker, map.cell(x, y)); };
    EXPECT_TRUE(reaches(8, 5));
    EXPECT_TRUE(reaches(5, 5));
    EXPECT_FALSE(reaches(9, 5));
    EXPECT_FALSE(reaches(-1, 5));
    // Same unit and cell, yet (8, 5) must now turn from reachable to blocked, so a kept answer may
    // not be shared between the two ways of firing.
    attacker.attack->direct = true;
    EXPECT_TRUE(reaches(7, 5));
    EXPECT_FALSE(reaches(8, 5));
    EXPECT_TRUE(reaches(3, 5));
    const std::vector<HexCell*>& first = FireRange::cellsFrom(&attacker, 5, 5, false);
    // Comparing addresses shows that the second call returns the very same vector, not an equal
    // one.
    EXPECT_EQ(&first, &FireRange::cellsFrom(&attacker, 5, 5, false));
    EXPECT_EQ(std::count(first.begin(), first.end(), map.cell(5, 5)), 0);
    EXPECT_EQ(std::count(first.begin(), first.end(), map.cell(6, 5)), 1);
    attacker.attack.reset();
    // Without a weapon even the neighbouring cell is out of reach, although a list for this
    // position has already been built.
    EXPECT_FALSE(reaches(6, 5));
}

} // namespace
} // namespace ashvale
