/*
 * Checks where retreating and scouting units go and when they fire, on small maps. Each case
 * places its units, starts the match, sends one AI task to a single unit and reads the result from
 * positions, health, the squad's merge request or the target tile the side keeps. The cases of a
 * test share one map, so each ends by removing its units.
 */
#include <vector>

#include <gtest/gtest.h>

#include "game/model/TileCategory.h"
#include "game/match/StateScouting.h"
#include "game/match/tests/AiTestSupport.h"

namespace ashvale {
namespace {

using test::kAircraft;
using test::kInfantry;
using test::kTank;

class AiRetreatScoutingTest : public test::AiTest {
protected:
    // Sends the AI task straight to the unit, so the two passes of a squad stay out of these
    // tests.
    static void decide(Unit* unit) { unit->scheduleTask(TaskData(kTaskUnitAi, 1, 0)); }
    static bool unharmed(Unit* unit) { return unit->getCurrentHealth() == unit->getMaxHealth(); }
};

TEST_F(AiRetreatScoutingTest, NextToAnotherSquadARetreatingUnitAsksToMergeAndDoesNotFire)
{
    startMatch(8, 5, [](int, int) { return 0; });
    struct Case {
        int allyColumn;
        int merge;
        bool fires;
    };
    // An ally at column 3 stands beside the unit at column 2, so squad 1 asks to merge with squad
    // 2 and holds its fire. At column 6 it is too far off: no request is made (-1) and the enemy
    // at (1, 2) is shot.
    for (const Case& c : {Case{3, 2, false}, Case{6, -1, true}}) {
        Unit* unit = place(kTank, 1, 2, 2, 1, AiState::kRetreat);
        place(kTank, 1, c.allyColumn, 2, 2, AiState::kWait);
        Unit* enemy = place(kInfantry, 0, 1, 2);
        matchStarted();
        data->setTargetTile(nullptr);
        // Without action points the unit cannot march, so what it does is done from where it
        // stands.
        unit->setCurrentActionPoints(0);
        decide(unit);
        EXPECT_EQ(data->getTargetTile(), map->getTile(c.allyColumn, 2)) << c.allyColumn;
        EXPECT_EQ(squadOf(1)->getMergeWith(), c.merge) << c.allyColumn;
        EXPECT_EQ(unharmed(enemy), !c.fires) << c.allyColumn;
        removeAll();
    }
}

TEST_F(AiRetreatScoutingTest, TheRetreatHeadsForAGroundSquadAndPrefersAttackingOnes)
{
    startMatch(8, 5, [](int, int) { return 0; });
    // The aircraft at (1, 0) is the closest ally but no goal for a retreat, so (2, 1) is chosen.
    // With an attacking squad on the map the goal becomes (6, 4), although that is farther away.
    for (bool withAttackers : {false, true}) {
        Unit* unit = place(kTank, 1, 0, 0, 1, AiState::kRetreat);
        place(kTank, 1, 2, 1, 2, AiState::kWait);
        place(kAircraft, 1, 1, 0, 4, AiState::kAirplane);
        if (withAttackers) {
            place(kTank, 1, 6, 4, 3, AiState::kAttack);
        }
        matchStarted();
        data->setTargetTile(nullptr);
        unit->setCurrentActionPoints(0);
        decide(unit);
        EXPECT_EQ(data->getTargetTile(), withAttackers ? map->getTile(6, 4) : map->getTile(2, 1)) << withAttackers;
        removeAll();
    }
}

TEST_F(AiRetreatScoutingTest, RetreatingAndScoutingUnitsFireOnlyWhereNoHarmComesBack)
{
    // The enemy's tile of category 1 takes full damage and lets its shots do none.
    startMatch(6, 5, [](int x, int y) { return x == 3 && y == 2 ? 1 : 0; });
    sTileCategoryData[1].damageInMultiplier = 1.0f;
    struct Case {
        const char* name;
        int type;
        int health;
        float enemyDamageOut;
        bool fired;
    };
    // A shot does 40 damage: a tank with 100 health survives it and answers, one with 40 dies
    // first, and one whose outgoing damage is multiplied by 0 answers without effect.
    const Case cases[] = {
        {"cannot strike back", kInfantry, 100, 1.0f, true},
        {"strikes back", kTank, 100, 1.0f, false},
        {"lethal shot", kTank, 40, 1.0f, true},
        {"return damage 0", kTank, 100, 0.0f, true},
    };
    for (int state : {AiState::kRetreat, AiState::kScouting}) {
        for (const Case& c : cases) {
            sTileCategoryData[1].damageOutMultiplier = c.enemyDamageOut;
            Unit* unit = place(kTank, 1, 2, 2, 1, state);
            Unit* enemy = place(c.type, 0, 3, 2);
            enemy->setCurrentHealth(c.health);
            matchStarted();
            data->setTargetTile(nullptr);
            unit->setCurrentActionPoints(0);
            decide(unit);
            EXPECT_EQ(enemy->getCurrentHealth() < c.health, c.fired) << state << " " << c.name;
            removeAll();
        }
    }
}

TEST_F(AiRetreatScoutingTest, AScoutVisitsEnemiesNoLongerConfirmedOrTheTileItWasSent)
{
    startMatch(10, 3, [](int, int) { return 0; });
    enum Kind { kConfirmed, kSlippedAway, kSent };
    struct Case {
        Kind kind;
        int column;
    };
    // A scout sent after an enemy that slipped away sights it again from (7, 1), on its way to
    // where it was seen, and stops there.
    for (const Case& c : {Case{kConfirmed, 4}, Case{kSlippedAway, 7}, Case{kSent, 1}}) {
        Unit* scout = place(kInfantry, 1, 4, 1, 1, AiState::kScouting);
        place(kInfantry, 1, 0, 0, 2, AiState::kWait);
        Unit* enemy = place(kTank, 0, 9, 1);
        matchStarted();
        setAllSeen(true);
        // Run while the enemy is in sight, so that the side has it on record at (9, 1) before the
        // fog hides it.
        computer->updateStrategicMap();
        ASSERT_EQ(data->getKnownUnitAt(9, 1), enemy);
        if (c.kind == kSlippedAway) {
            // Gone under the fog: the side still remembers it where it was seen.
            setSeen(9, 1, false);
            setSeen(9, 2, false);
            // The tiles and the unit each hold the position, so all three are changed by hand.
            map->getTile(9, 1)->removeUnit(enemy);
            enemy->setMapPosition(9, 2);
            map->getTile(9, 2)->addUnit(enemy);
            enemy->setIsHiddenByFogOfWar(true, 0.0f);
            computer->updateStrategicMap();
        }
        if (c.kind == kSent) {
            computer->scoutFor(map->getTile(0, 1));
        }
        auto* state = dynamic_cast<StateScouting*>(scout->getAiStateComp());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->getScoutingTile(), c.kind == kSent ? map->getTile(0, 1) : nullptr) << c.kind;
        decide(scout);
        // A confirmed enemy gives no reason to move, so the scout stays at column 4. Sent to
        // column 0, it stops at column 1, which is near enough.
        EXPECT_EQ(scout->getMapPositionX(), c.column) << c.kind;
        // Within 1 of it, the handed tile is done with.
        EXPECT_EQ(state->getScoutingTile(), nullptr) << c.kind;
        removeAll();
    }
}

} // namespace
} // namespace ashvale
