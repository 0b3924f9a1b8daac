#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/tests/RulesFixture.h"
#include "game/model/PathFinder.h"

namespace ashvale {
namespace {

class UtilityRulesTest : public RulesFixture {};

TEST_F(UtilityRulesTest, HiddenUnitsAreVisibleOnlyToTheirOwnSideOnClearTiles)
{
    FakePlayer own;
    FakePlayer enemy;
    defender->player = &own;
    Utility::getApplicationContext()->set("active.player", &enemy);
    EXPECT_TRUE(Utility::isUnitVisisble(defender));
    defender->hidden = true;
    EXPECT_FALSE(Utility::isUnitVisisble(defender));
    Utility::getApplicationContext()->set("active.player", &own);
    EXPECT_TRUE(Utility::isUnitVisisble(defender));
    map.tile(3, 2)->fogged = true;
    EXPECT_FALSE(Utility::isUnitVisisble(defender));
    defender->setMapPosition(-1, 0);
    EXPECT_FALSE(Utility::isUnitVisisble(defender));
    Utility::getApplicationContext()->set("active.player", nullptr);
}

std::vector<std::pair<int, int>> walk(int ox, int oy, int tx, int ty)
{
    std::vector<std::pair<int, int>> steps;
    Utility::walkRay(ox, oy, tx, ty, [&steps](int c, int r) {
        steps.emplace_back(c, r);
        return true;
    });
    return steps;
}

TEST(UtilityRayTest, RaysStepTileByTileInOffsetCoordinates)
{
    using Steps = std::vector<std::pair<int, int>>;
    EXPECT_EQ(walk(5, 5, 8, 5), (Steps{{6, 5}, {7, 5}, {8, 5}}));
    EXPECT_EQ(walk(5, 6, 8, 5), (Steps{{6, 6}, {6, 5}, {7, 6}, {7, 5}, {8, 5}}));
    EXPECT_EQ(walk(5, 5, 2, 5), (Steps{{4, 5}, {3, 5}, {2, 5}}));
    EXPECT_TRUE(walk(3, 3, 3, 3).empty());
    // Every ray ends at its target, one neighbouring tile at a time.
    for (int ty = 0; ty < 11; ++ty) {
        for (int tx = 0; tx < 11; ++tx) {
            const Steps steps = walk(5, 5, tx, ty);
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

TEST(UtilityRayTest, NextTileStepsDiagonallyOrAlongTheRow)
{
    struct Case {
        int column, row, dirX, dirY, expectedColumn, expectedRow;
    };
    const Case cases[] = {
        {4, 4, 1, 1, 4, 5},  {4, 5, 1, 1, 5, 6},   {4, 4, -1, -1, 3, 3}, {4, 5, -1, 1, 4, 6},
        {4, 4, 1, 7, 4, 5},  {4, 4, 0, 1, 5, 4},   {4, 4, 0, -1, 3, 4},  {4, 4, 2, 1, 4, 4},
    };
    for (const Case& c : cases) {
        int column = c.column;
        int row = c.row;
        Utility::getNextTile(column, row, c.dirX, c.dirY);
        EXPECT_EQ(column, c.expectedColumn);
        EXPECT_EQ(row, c.expectedRow);
    }
}

bool listHas(const int* list, int column, int row)
{
    for (int i = 1; i + 1 < list[0]; i += 2) {
        if (list[i] == column && list[i + 1] == row) {
            return true;
        }
    }
    return false;
}

TEST_F(UtilityRulesTest, SightRaysStopAfterABlockingTileUnlessAircraftOrFromAHill)
{
    int* candidates = PathFinder::getTilesInRange(5, 5, 4);
    map.tile(7, 5)->blocksSight = true;
    attacker->category = UNIT_CATEGORY_INFANTRY;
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
        attacker->category = static_cast<UnitCategory>(c.category);
        map.tile(5, 5)->ignoresBlocking = c.hill;
        int* seen = c.fire ? Utility::calculateFireTiles(attacker, 4, kite::KTPoint(5, 5), candidates, true)
                           : Utility::calculateSightTiles(attacker, 4, kite::KTPoint(5, 5), candidates, true);
        EXPECT_EQ(seen[1], 5) << c.name;
        EXPECT_EQ(seen[2], 5) << c.name;
        EXPECT_TRUE(listHas(seen, 6, 5)) << c.name;
        EXPECT_TRUE(listHas(seen, 7, 5)) << c.name;
        EXPECT_EQ(listHas(seen, 8, 5), c.seesBehind) << c.name;
        EXPECT_EQ(listHas(seen, 9, 5), c.seesBehind) << c.name;
        EXPECT_TRUE(listHas(seen, 5, 8)) << c.name;
        EXPECT_FALSE(listHas(seen, 5, 10)) << c.name;
        EXPECT_LE(seen[0], candidates[0]);
        delete[] seen;
    }

    // Without blocks every candidate is seen exactly once.
    map.tile(7, 5)->blocksSight = false;
    map.tile(5, 5)->ignoresBlocking = false;
    int* open = Utility::calculateSightTiles(attacker, 4, kite::KTPoint(5, 5), candidates, false);
    EXPECT_EQ(open[0], candidates[0] - 2);
    EXPECT_FALSE(listHas(open, 5, 5));
    delete[] open;
    delete[] candidates;
}

TEST(UtilityProgressionTest, RanksStarsAndGoldFollowTheTables)
{
    struct RankCase {
        int xp, rank;
    };
    for (const RankCase& c : {RankCase{0, 0}, RankCase{999, 0}, RankCase{1000, 1}, RankCase{62999, 5},
                              RankCase{63000, 6}, RankCase{200000, 6}}) {
        EXPECT_EQ(Utility::getRank(c.xp), c.rank) << c.xp;
    }
    const int xpForRank[] = {0, 1000, 3000, 7000, 15000, 31000, 63000, 127000};
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(Utility::getXpForRank(r), xpForRank[r]) << r;
    }
    EXPECT_EQ(Utility::getXpForRank(-3), 0);

    struct StarCase {
        int xp, stars;
    };
    for (const StarCase& c : {StarCase{99, 0}, StarCase{100, 1}, StarCase{249, 1}, StarCase{250, 2},
                              StarCase{450, 3}, StarCase{700, 4}, StarCase{999, 4}, StarCase{1199, 0},
                              StarCase{1200, 1}, StarCase{1500, 2}, StarCase{1900, 3}, StarCase{2400, 4}}) {
        EXPECT_EQ(Utility::getStars(c.xp), c.stars) << c.xp;
    }
    const int rankOneThresholds[] = {1000, 1200, 1500, 1900, 2400};
    for (int s = 0; s <= 4; ++s) {
        EXPECT_EQ(Utility::getXpForStars(s, 1), rankOneThresholds[s]) << s;
    }

    struct GoldCase {
        int rank;
        int gold[5];
    };
    const GoldCase goldCases[] = {
        {0, {350, 400, 475, 575, 700}},
        {1, {850, 950, 1000, 1050, 1100}},
        {4, {2037, 2837, 3237, 3637, 4037}},
    };
    for (const GoldCase& c : goldCases) {
        for (int s = 0; s <= 4; ++s) {
            EXPECT_EQ(Utility::getGoldForStars(s, c.rank), c.gold[s]) << c.rank << "/" << s;
        }
    }
    EXPECT_EQ(Utility::getStarSpriteNameForRank(5), "RanksStar2");
    EXPECT_EQ(Utility::getStarSpriteNameForRank(4), "RanksStar1");
}

TEST(UtilityProgressionTest, EuclideanModuloIsNeverNegative)
{
    EXPECT_EQ(Utility::eucMod(-7, 3), 2);
    EXPECT_EQ(Utility::eucMod(7, -3), 1);
    EXPECT_EQ(Utility::eucMod(5, 0), 5);
    EXPECT_EQ(Utility::eucMod(-6, 3), 0);
}

} // namespace
} // namespace ashvale
