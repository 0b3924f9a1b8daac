/*
 * Pins down the game's rule helpers with fixed values: who sees a unit, how experience turns into
 * ranks, stars and gold, and the modulo for negative numbers. The visibility test runs on a fake
 * grid and goes through the application context, which it empties again; the others call pure
 * lookups with values on both sides of each limit.
 */
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/Context.h"
#include "game/core/Utility.h"
#include "game/model/tests/RulesFixture.h"
#include "game/units/Player.h"

namespace ashvale {
namespace {

// A Player with fixed answers; the visibility test needs two distinct objects, not different
// behaviour.
class Side : public Player {
public:
    bool canSeeReplay() override { return true; }
    bool getIsAI() override { return false; }
    std::string getTBMPParticipantId() override { return ""; }
    PlayerFraction getFraction() override { return PLAYER_FRACTION_GERMAN; }
};

TEST(UtilityRulesTest, HiddenUnitsAreVisibleOnlyToTheirOwnSideOnClearTiles)
{
    test::FakeGrid map(6, 6);
    test::FakeUnit defender;
    defender.placeOn(map, 3, 2);
    Side* own = new Side();
    Side* enemy = new Side();
    defender.player = own;
    Utility::getApplicationContext()->set("active.player", enemy);
    EXPECT_TRUE(Utility::isUnitVisisble(&defender));
    defender.hidden = true;
    EXPECT_FALSE(Utility::isUnitVisisble(&defender));
    // Each step changes one condition: the hidden unit appears again once its own side is active,
    // then fog on its tile hides it even from that side.
    Utility::getApplicationContext()->set("active.player", own);
    EXPECT_TRUE(Utility::isUnitVisisble(&defender));
    map.cell(3, 2)->setFogged(true);
    EXPECT_FALSE(Utility::isUnitVisisble(&defender));
    // Column -1 lies off the map, so no cell can be looked up for the unit.
    defender.column = -1;
    EXPECT_FALSE(Utility::isUnitVisisble(&defender));
    // The context still names a player here, so it is emptied before the test gives up its
    // references.
    Utility::purgeApplicationContext();
    own->release();
    enemy->release();
}

TEST(UtilityProgressionTest, RanksStarsAndGoldFollowTheTables)
{
    struct RankCase {
        int xp, rank;
    };
    // 999 is still rank 0 and 1000 is rank 1; from 63000 on the rank stays at 6, even at 200000.
    for (const RankCase& c : {RankCase{0, 0}, RankCase{999, 0}, RankCase{1000, 1}, RankCase{62999, 5},
                              RankCase{63000, 6}, RankCase{200000, 6}}) {
        EXPECT_EQ(Utility::getRank(c.xp), c.rank) << c.xp;
    }
    // Thresholds follow 1000 * (2^r - 1): rank 3 needs 7000, rank 7 needs 127000.
    const int xpForRank[] = {0, 1000, 3000, 7000, 15000, 31000, 63000, 127000};
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(Utility::getXpForRank(r), xpForRank[r]) << r;
    }
    EXPECT_EQ(Utility::getXpForRank(-3), 0);

    struct StarCase {
        int xp, stars;
    };
    // Stars start over with each rank: 999 gives four stars in rank 0, while 1199 gives none in
    // rank 1, whose first star comes at 1200.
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
    // The result lies between 0 and the divisor's size: -7 = 3 * -3 + 2 gives 2. A divisor of 0
    // returns the dividend instead of dividing.
    EXPECT_EQ(Utility::eucMod(-7, 3), 2);
    EXPECT_EQ(Utility::eucMod(7, -3), 1);
    EXPECT_EQ(Utility::eucMod(5, 0), 5);
    EXPECT_EQ(Utility::eucMod(-6, 3), 0);
}

} // namespace
} // namespace ashvale
