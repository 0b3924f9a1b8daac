/*
 * Tests the defending AI state: which unit a squad leader has guarded and by whom, how tiles are
 * valued, and when a unit moves, attacks or camouflages. Tile value tests mostly score the same
 * tile twice with one flag switched and compare the difference, so the rest of the score does not
 * matter. Behaviour tests trigger a decision and read the result from the units or from the
 * strategic map in data. Loops that place units per case clear them with removeAll before the next
 * one.
 */
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/Rand.h"
#include "game/core/PlayerMessage.h"
#include "game/model/TileCategory.h"
#include "game/match/StateDefend.h"
#include "game/match/tests/AiTestSupport.h"

namespace ashvale {
namespace {

using test::kBase;
using test::kInfantry;
using test::kTank;
using test::kTruck;

class AiDefendStateTest : public test::AiTest {
protected:
    // Hands the AI task to this one unit, so it decides without a whole computer turn being run.
    static void decide(Unit* unit) { unit->scheduleTask(TaskData(kTaskUnitAi, 1, 0)); }
    static StateDefend* stateOf(Unit* unit) { return dynamic_cast<StateDefend*>(unit->getAiStateComp()); }
};

TEST_F(AiDefendStateTest, TheLeaderProtectsBaseBuildingAntiAircraftOrUnarmedAndTheHealthiestCovers)
{
    startMatch(8, 5, [](int, int) { return 0; });
    // Trucks stand in for anti-aircraft units here.
    sUnitData[kTruck].category = UNIT_CATEGORY_ANTI_AIRPLANES;
    struct Member {
        int type;
        int health;
    };
    struct Case {
        const char* name;
        Member leader;
        std::vector<Member> members;
        int guarded; // -1 the leader, else the member's index
        // Index of the member expected to cover; -1 means that no member does, since it matches
        // none of the indices compared below.
        int cover;
    };
    // Rank comes first: base, then anti-aircraft, then unarmed, with the later of two equals
    // guarded. The guarded unit is left out of the choice of cover: in "base wins" the base has
    // 100 health, yet the infantry with 90 covers, ahead of the tank with 80 and the leader with
    // 50. Where no member covers, the leader is at least as healthy as the rest.
    const Case cases[] = {
        {"unarmed member", {kTank, 100}, {{kInfantry, 100}, {kTank, 100}}, 0, -1},
        {"base wins", {kTank, 50}, {{kBase, 100}, {kTank, 80}, {kInfantry, 90}}, 0, 2},
        {"base leader", {kBase, 100}, {{kTank, 30}}, -1, 0},
        {"anti-aircraft before unarmed", {kTank, 100}, {{kTruck, 60}, {kInfantry, 70}}, 0, -1},
        {"later equal wins", {kTank, 100}, {{kInfantry, 60}, {kInfantry, 60}}, 1, -1},
    };
    for (const Case& c : cases) {
        Unit* leader = place(c.leader.type, 1, 0, 0, 1, AiState::kDefend);
        leader->setCurrentHealth(c.leader.health);
        std::vector<Unit*> members;
        for (size_t i = 0; i < c.members.size(); ++i) {
            // Members stand side by side in row 2 and the leader in row 0, so the target tile
            // alone tells which unit was chosen.
            members.push_back(place(c.members[i].type, 1, static_cast<int>(i) + 2, 2, 1, AiState::kDefend));
            members.back()->setCurrentHealth(c.members[i].health);
        }
        matchStarted();
        // Cleared so that the check below sees the tile stored by this decision and not one left
        // by the previous case.
        data->setTargetTile(nullptr);
        leader->setCurrentActionPoints(0);
        decide(leader);
        Unit* guarded = c.guarded < 0 ? leader : members[static_cast<size_t>(c.guarded)];
        EXPECT_EQ(data->getTargetTile(), guarded->getTile()) << c.name;
        for (size_t i = 0; i < members.size(); ++i) {
            ASSERT_NE(stateOf(members[i]), nullptr) << c.name;
            EXPECT_EQ(stateOf(members[i])->getCoversTarget(), static_cast<int>(i) == c.cover) << c.name << " " << i;
            // Blocking depends on the category alone: a tank member gets the flag whether or not
            // it also covers.
            EXPECT_EQ(stateOf(members[i])->getBlocksPath(), members[i]->getCategory() == UNIT_CATEGORY_TANK)
                << c.name << " " << i;
        }
        // The leader's own flags go with the end of its turn.
        EXPECT_FALSE(stateOf(leader)->getCoversTarget()) << c.name;
        removeAll();
    }
}

TEST_F(AiDefendStateTest, ATileNextToTheTargetIsWorth500MoreToTheCoverUnitOnly)
{
    startMatch(8, 5, [](int, int) { return 0; });
    Unit* unit = place(kTank, 1, 0, 2, 1, AiState::kDefend);
    matchStarted();
    StateDefend* state = stateOf(unit);
    HexTile* target = map->getTile(4, 2);
    struct Case {
        int column;
        int bonus;
    };
    // With the target in column 4, column 3 is its neighbour and column 4 the target itself, and
    // both earn the bonus; column 2 is two tiles away and earns nothing.
    for (const Case& c : {Case{3, 500}, Case{4, 500}, Case{2, 0}}) {
        HexTile* tile = map->getTile(c.column, 2);
        state->setCoversTarget(false);
        const int plain = state->calculateTileValue(data, tile, target);
        state->setCoversTarget(true);
        EXPECT_EQ(state->calculateTileValue(data, tile, target) - plain, c.bonus) << c.column;
    }
}

TEST_F(AiDefendStateTest, AnOpenChokeTileIsWorth150ToABlockingTankUntilItsSideHoldsThePartner)
{
    // Water everywhere but road along row 3: (3, 3) and (4, 3) are a choke pair.
    startMatch(7, 7, [](int, int y) { return y == 3 ? 0 : 3; });
    struct Case {
        int partnerOwner; // -1 empty
        bool covers;
        int bonus;
    };
    // An enemy on the partner tile (4, 3) leaves the bonus at 150, as an empty tile does; a unit
    // of the tank's own side there removes it. A tank that covers the target gets no choke bonus
    // even when the partner tile is empty.
    for (const Case& c : {Case{-1, false, 150}, Case{0, false, 150}, Case{1, false, 0}, Case{-1, true, 0}}) {
        Unit* tank = place(kTank, 1, 0, 3, 1, AiState::kDefend);
        if (c.partnerOwner >= 0) {
            place(kInfantry, c.partnerOwner, 4, 3, 2, AiState::kPassive);
        }
        matchStarted();
        StateDefend* state = stateOf(tank);
        state->setCoversTarget(c.covers);
        HexTile* tile = map->getTile(3, 3);
        state->setBlocksPath(false);
        const int plain = state->calculateTileValue(data, tile, nullptr);
        state->setBlocksPath(true);
        EXPECT_EQ(state->calculateTileValue(data, tile, nullptr) - plain, c.bonus) << c.partnerOwner << c.covers;
        removeAll();
    }
}

TEST_F(AiDefendStateTest, AFortifiedUnitLeavesItsTileOnlyForOneWorthMoreThan50)
{
    // Open field right of the unit; its sight bonus is worth 5 a point.
    startMatch(5, 5, [](int x, int y) { return x == 3 && y == 2 ? 1 : 0; });
    sTileCategoryData[1].damageInMultiplier = 1.0f;
    struct Case {
        bool fortified;
        int sightBonus;
        int column;
    };
    // A sight bonus of 10 is worth 50, which does not exceed the limit, so the fortified unit
    // stays in column 2; 11 is worth 55 and draws it to column 3. Unfortified, a gain of 5 is
    // enough.
    for (const Case& c : {Case{false, 1, 3}, Case{true, 10, 2}, Case{true, 11, 3}}) {
        sTileCategoryData[1].sightRangeBonus = c.sightBonus;
        Unit* unit = place(kInfantry, 1, 2, 2, 1, AiState::kDefend);
        matchStarted();
        unit->setIsFortified(c.fortified);
        decide(unit);
        EXPECT_EQ(unit->getMapPositionX(), c.column) << c.fortified << " " << c.sightBonus;
        removeAll();
    }
}

TEST_F(AiDefendStateTest, TheFirstArmedEnemyInRangeIsAttackedBeforeAnUnarmedOne)
{
    startMatch(6, 5, [](int, int) { return 0; });
    Unit* unit = place(kTank, 1, 2, 2, 1, AiState::kDefend);
    // The infantry is placed before the tank and is just as close, so taking simply the first
    // enemy found would hit the wrong one.
    Unit* infantry = place(kInfantry, 0, 1, 2);
    Unit* tank = place(kTank, 0, 3, 2);
    matchStarted();
    unit->setCurrentActionPoints(0);
    decide(unit);
    EXPECT_EQ(infantry->getCurrentHealth(), infantry->getMaxHealth());
    EXPECT_LT(tank->getCurrentHealth(), tank->getMaxHealth());
}

TEST_F(AiDefendStateTest, AGuardAreaDrawsTheSquadBackIntoItsRadius)
{
    startMatch(10, 3, [](int, int) { return 0; });
    Unit* unit = place(kInfantry, 1, 8, 1, 1, AiState::kDefend);
    // The zone is centred on column 2 with radius 1 and the unit starts six columns away, so one
    // decision need only bring it closer, not inside.
    squadOf(1)->setDefenseZone(map->getTile(2, 1), 1);
    matchStarted();
    data->setTargetTile(nullptr);
    const int before = unit->getMapPositionX();
    decide(unit);
    EXPECT_LT(unit->getMapPositionX(), before);
    EXPECT_EQ(data->getTargetTile(), nullptr) << "the guard area is not stored in the strategic map";
}

TEST_F(AiDefendStateTest, TheOneInTenCamouflageFollowsTheMatchSeedAlone)
{
    startMatch(5, 5, [](int, int) { return 0; });
    sTileCategoryData[0].canCamouflage = true;
    sUnitData[kInfantry].canCamouflage = true;
    matchStarted();
    // A unit with nothing else to do camouflages on a one-in-ten draw. The framework's own
    // generator, seeded from the clock at program start, must not decide it.
    auto camouflages = [this](unsigned long matchSeed, unsigned long frameworkSeed) {
        Utility::setRandomSeed(matchSeed);
        qvutil::Rand::instance.seed(frameworkSeed);
        Unit* unit = place(kInfantry, 1, 2, 2, 1, AiState::kDefend);
        unit->setCurrentActionPoints(0);
        // Runs the computer's own turn instead of a single unit's task; the turn-ended message
        // below closes it before the next run starts another.
        computer->onAiCalculationStart(0.0f);
        const bool camouflaged = unit->getIsCamouflaged();
        GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnEnded, 0, 0, computer));
        removeAll();
        return camouflaged;
    };
    int camouflaged = 0;
    const unsigned long seeds = 40;
    for (unsigned long seed = 0; seed < seeds; ++seed) {
        // Both runs share the match seed and differ only in the framework seed, so a draw taken
        // from the framework's generator could make them disagree.
        const bool first = camouflages(seed, seed * 7 + 1);
        EXPECT_EQ(camouflages(seed, seed * 7 + 2), first) << "match seed " << seed;
        camouflaged += first ? 1 : 0;
    }
    // At one in ten about 4 of the 40 seeds should camouflage. Requiring between 1 and 39 rules
    // out a constant answer, which would pass the comparison above without any draw.
    EXPECT_GT(camouflaged, 0);
    EXPECT_LT(camouflaged, static_cast<int>(seeds));
}

} // namespace
} // namespace ashvale
