/*
 * Checks what single units decide in their AI states: how a victim is scored, which tile is worth
 * a move, when to retreat, fire or end the turn, and that a seeded turn repeats exactly. Many of
 * the tests place a few units on a tiny map, arrange the tile data so that one factor differs
 * between the cases, send the unit its AI task and read its position, its health or the change its
 * squad is asked to make. Cases that share a map remove their units after each round, while tile
 * data set before the loop holds through the rounds.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/CombatTaskData.h"
#include "game/core/PlayerMessage.h"
#include "game/model/TileCategory.h"
#include "game/core/TwoPlayerMessage.h"
#include "game/model/PathFinder.h"
#include "game/match/ActionRecorder.h"
#include "game/match/StateAttack.h"
#include "game/match/StateMove.h"
#include "game/match/StateWait.h"
#include "game/match/tests/AiTestSupport.h"

namespace ashvale {
namespace {

using test::kInfantry;
using test::kTank;

class AiStateTest : public test::AiTest {
protected:
    // Runs the decision of one unit without its squad's passes, so a change asked of the squad
    // stays pending and can be read from getChangeTo().
    static void decide(Unit* unit) { unit->scheduleTask(TaskData(kTaskUnitAi, 1, 0)); }

    // Makes one unit attack another outside a decision and tells both to finish at once, as the
    // blow involves the two of them. What is put off to a later frame still needs frames from the
    // caller.
    static void strike(Unit* attacker, Unit* defender)
    {
        attacker->scheduleTask(CombatTaskData(kTaskAttack, attacker, defender, false, false));
        attacker->scheduleTask(TaskData(kTaskFinishInstantly));
        defender->scheduleTask(TaskData(kTaskFinishInstantly));
    }
};

TEST_F(AiStateTest, AKillIsWorthFiveTimesItsDamageAShotAtTheTargetTwiceAndBothTenTimes)
{
    startMatch(5, 5, [](int, int) { return 0; });
    Unit* shooter = place(kTank, 1, 1, 1, 1, AiState::kAttackAggressive);
    Unit* foe = place(kInfantry, 0, 2, 1);
    auto* state = dynamic_cast<StateAttack*>(shooter->getAiStateComp());
    ASSERT_NE(state, nullptr);
    struct Case {
        int health;
        bool onTarget;
        float score;
    };
    // 40 damage against 100 maximum health.
    const Case cases[] = {{100, false, 0.4f}, {100, true, 0.8f}, {40, false, 2.0f}, {30, true, 4.0f}};
    // At 100 health the shot is worth 40 / 100 = 0.4, or 0.8 on the target tile. At 40 health it
    // kills: 0.4 * 5 = 2. At 30 health on the target it is 0.4 * 10 = 4, so the damage counts in
    // full and is not cut to the health left.
    for (const Case& c : cases) {
        foe->setCurrentHealth(c.health);
        EXPECT_FLOAT_EQ(state->scoreVictim(foe, c.onTarget ? foe->getTile() : nullptr), c.score) << c.health;
    }
}

TEST_F(AiStateTest, APreferredFoeFinishedIsWorthTwiceAnotherKillAndAWoundNoMore)
{
    startMatch(5, 5, [](int, int) { return 0; });
    Unit* shooter = place(kTank, 1, 1, 1, 1, AiState::kAttackAggressive);
    Unit* foe = place(kInfantry, 0, 2, 1);
    auto* state = dynamic_cast<StateAttack*>(shooter->getAiStateComp());
    ASSERT_NE(state, nullptr);
    data->setPreferredFoes({foe->getID()});
    // 40 damage against 100 maximum health.
    const struct {
        int health;
        float score;
    } cases[] = {{100, 0.4f}, {40, 4.0f}};
    // The wound keeps its plain 0.4, while the kill is worth 0.4 * 5 * 2 = 4.
    for (const auto& c : cases) {
        foe->setCurrentHealth(c.health);
        EXPECT_FLOAT_EQ(state->scoreVictim(foe, nullptr), c.score) << c.health;
    }
    // The foe still has 40 health, so without the preference the same shot falls back to the 2 of
    // an ordinary kill.
    data->setPreferredFoes({});
    EXPECT_FLOAT_EQ(state->scoreVictim(foe, nullptr), 2.0f);
}

TEST_F(AiStateTest, AUnitKeptOffTheEnemyFindsTheTilesBesideAnEnemyReserved)
{
    startMatch(6, 6, [](int, int) { return 0; });
    Unit* gun = place(kTank, 1, 0, 0, 1, AiState::kAttackAggressive);
    Unit* other = place(kTank, 1, 0, 5, 1, AiState::kAttackAggressive);
    Unit* enemy = place(kInfantry, 0, 3, 3);
    setAllSeen(true);
    // The ban goes by unit id and not by squad: the other tank is in the same squad and still
    // finds the tile free.
    data->setKeptOffEnemy({gun->getID()});
    HexTile* beside = map->getTilesInRadius(enemy->getTile(), 1, false).front();
    HexTile* far = map->getTile(5, 0);
    // Guards the setup: if the far tile were close to the enemy, finding it free would say nothing
    // about distance.
    ASSERT_GE(PathFinder::getDistance(5, 0, 3, 3), 3);
    EXPECT_TRUE(data->isReservedAgainst(beside, gun));
    EXPECT_FALSE(data->isReservedAgainst(far, gun));
    EXPECT_FALSE(data->isReservedAgainst(beside, other));
    data->setKeptOffEnemy({});
    EXPECT_FALSE(data->isReservedAgainst(beside, gun));
}

TEST_F(AiStateTest, AUnitMovesOnlyToATileWorthMoreThanFiveAboveItsOwn)
{
    // Open field right of the unit; its sight bonus is worth 5 a point.
    startMatch(5, 5, [](int x, int y) { return x == 3 && y == 2 ? 1 : 0; });
    sTileCategoryData[1].damageInMultiplier = 1.0f;
    struct Case {
        int sightBonus;
        int column;
    };
    // One point of sight is worth 5, which is not more than five, so the unit stays in column 2.
    // Two points are worth 10 and take it to column 3.
    for (const Case& c : {Case{1, 2}, Case{2, 3}}) {
        sTileCategoryData[1].sightRangeBonus = c.sightBonus;
        Unit* unit = place(kInfantry, 1, 2, 2, 1, AiState::kAttack);
        decide(unit);
        EXPECT_EQ(unit->getMapPositionX(), c.column) << c.sightBonus;
        EXPECT_EQ(unit->getMapPositionY(), 2) << c.sightBonus;
        removeAll();
    }
}

TEST_F(AiStateTest, TilesOfEqualWorthAreTakenAlikeOverTheSeedsNotTheFirstInCompassOrder)
{
    // The same hill left and right of the unit: a fixed scan order would always take one side,
    // which on a map turned half round favours one half.
    startMatch(5, 5, [](int x, int y) { return (x == 1 || x == 3) && y == 2 ? 1 : 0; });
    sTileCategoryData[1].damageInMultiplier = 1.0f;
    // Two points make 10, well above the five a move needs, so the unit leaves its tile in each
    // round and only the side is open.
    sTileCategoryData[1].sightRangeBonus = 2;
    data->setDrawsTies(true);
    int left = 0;
    int right = 0;
    const int seeds = 40;
    for (int seed = 1; seed <= seeds; ++seed) {
        Unit* unit = place(kInfantry, 1, 2, 2, 1, AiState::kAttack);
        // Each round has a seed of its own, so the draws differ between rounds but not from one
        // run of the test to the next.
        data->startDecisions(static_cast<unsigned long>(seed));
        decide(unit);
        EXPECT_EQ(unit->getMapPositionY(), 2) << seed;
        left += unit->getMapPositionX() == 1 ? 1 : 0;
        right += unit->getMapPositionX() == 3 ? 1 : 0;
        removeAll();
    }
    // A unit that stayed in the middle would count for neither side and be noticed here.
    EXPECT_EQ(left + right, seeds);
    // Each side at least a quarter of the time: 40 fair draws leave one side below 10 less than
    // once in a thousand.
    EXPECT_GE(left, seeds / 4);
    EXPECT_GE(right, seeds / 4);
}

// Two aggressive units just out of each other's fire, each on a tile as good as any it could
// reach, waited each other out for ever: with no foe in its fire, such a unit takes any gain.
TEST_F(AiStateTest, AnAggressiveUnitWithNoFoeInItsFireTakesAnyGain)
{
    startMatch(5, 5, [](int x, int y) { return x == 3 && y == 2 ? 1 : 0; });
    sTileCategoryData[1].damageInMultiplier = 1.0f;
    // Worth 5, which is too little for the usual rule, so a move shows that the looser one was
    // applied.
    sTileCategoryData[1].sightRangeBonus = 1;
    // A foe beside both tiles is in the unit's fire from either.
    int foeX = -1;
    int foeY = -1;
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            // Looks for a tile next to both (2, 2) and (3, 2) by distance, so the test does not
            // depend on how the rows of hexes are shifted. The first one found is kept.
            if (foeX < 0 && PathFinder::getDistance(x, y, 2, 2) == 1 && PathFinder::getDistance(x, y, 3, 2) == 1) {
                foeX = x;
                foeY = y;
            }
        }
    }
    ASSERT_GE(foeX, 0);
    struct Case {
        bool foe;
        int column;
    };
    // With no foe the gain of 5 is enough and the unit goes to column 3. With a foe in its fire
    // from both tiles the usual threshold holds, and it stays in column 2.
    for (const Case& c : {Case{false, 3}, Case{true, 2}}) {
        if (c.foe) {
            place(kInfantry, 0, foeX, foeY);
        }
        Unit* unit = place(kTank, 1, 2, 2, 1, AiState::kAttackAggressive);
        decide(unit);
        EXPECT_EQ(unit->getMapPositionX(), c.column) << (c.foe ? "a foe in its fire" : "no foe");
        removeAll();
    }
}

TEST_F(AiStateTest, AnOutgunnedUnitAsksItsSquadToRetreatAndDoesNothingElse)
{
    startMatch(6, 5, [](int, int) { return 0; });
    struct Case {
        int health;
        bool retreat;
    };
    // Ours 40 / 100 = 0.4 against theirs 40 / health: retreat once theirs exceeds 0.8.
    for (const Case& c : {Case{100, false}, Case{60, false}, Case{40, true}}) {
        Unit* unit = place(kTank, 1, 1, 2, 1, AiState::kAttack);
        place(kTank, 0, 3, 2);
        unit->setCurrentHealth(c.health);
        // Out of reach and unable to move: one decision, no fight.
        unit->setCurrentActionPoints(0);
        decide(unit);
        // The value 3 is the request to retreat and -1 means none. With 60 health theirs is 40 /
        // 60, about 0.67, which is still under 0.8; with 40 health it is 1, and the unit gives
        // way.
        EXPECT_EQ(squadOf(1)->getChangeTo(), c.retreat ? 3 : -1) << c.health;
        removeAll();
    }
}

TEST_F(AiStateTest, AMarchIsCutToTheActionPointsAndStopsShortOfOccupiedTiles)
{
    startMatch(12, 1, [](int, int) { return 0; });
    struct Case {
        int ownUnitAt;
        int column;
    };
    // On the empty road the action points run out at column 4. With a unit of its own standing
    // there, the tank ends its march one tile earlier, at column 3.
    for (const Case& c : {Case{-1, 4}, Case{4, 3}}) {
        place(kInfantry, 0, 11, 0);
        if (c.ownUnitAt >= 0) {
            place(kInfantry, 1, c.ownUnitAt, 0, 2, AiState::kPassive);
        }
        Unit* mover = place(kTank, 1, 0, 0, 1, AiState::kMove);
        // The goal is set for squad 1, and the side's own target tile is cleared so that a round
        // does not inherit one from the round before.
        computer->setTargetTile(1, map->getTile(11, 0));
        data->setTargetTile(nullptr);
        decide(mover);
        EXPECT_EQ(mover->getMapPositionX(), c.column) << c.ownUnitAt;
        removeAll();
    }
}

// A state whose move to a tile the test calls itself.
class Walker : public StateWait {
public:
    using AiState::moveToTile;
};

TEST_F(AiStateTest, AMoveToATileIsMadeOnlyWhenItsPathCostsNoMoreThanThePointsLeft)
{
    startMatch(6, 1, [](int, int) { return 0; });
    Unit* unit = place(kInfantry, 1, 0, 0);
    auto* walker = new Walker();
    ASSERT_TRUE(walker->initForObject(unit, 0, "aiState"));
    walker->autorelease();
    unit->setAiStateComp(walker);
    // Two points do not reach a tile three steps away. Unlike the march above, such a move is not
    // shortened but refused, while the tile two steps away is reached and uses up both points.
    unit->setCurrentActionPoints(2);
    EXPECT_FALSE(walker->moveToTile(map->getTile(3, 0)));
    // Gives a move that was merely delayed the time to show itself before the position is checked.
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_EQ(unit->getMapPositionX(), 0);
    EXPECT_TRUE(walker->moveToTile(map->getTile(2, 0)));
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_EQ(unit->getMapPositionX(), 2);
    EXPECT_EQ(unit->getCurrentActionPoints(), 0);
}

TEST_F(AiStateTest, ADecisionRefusedWithoutChangeEndsTheTurnAndIsCounted)
{
    startMatch(12, 1, [](int, int) { return 0; });
    // A base has no movement: the march it is sent on changes nothing.
    Unit* mover = place(test::kBase, 1, 0, 0, 1, AiState::kMove);
    computer->setTargetTile(1, map->getTile(8, 0));
    // The count is static and outlives a test, so it is cleared before the decision that should
    // raise it to 1.
    AiState::resetRepeatedDecisionCount();
    decide(mover);
    EXPECT_EQ(mover->getMapPositionX(), 0);
    EXPECT_EQ(AiState::getRepeatedDecisionCount(), 1);
    // Nothing about the unit has changed, so deciding again would give the same refused march.
    // Ending its turn is what breaks the circle.
    EXPECT_TRUE(dynamic_cast<StateMove*>(mover->getAiStateComp())->hasEndedTurn());
}

TEST_F(AiStateTest, AWaitingUnitFiresWhereItsDamageBeatsTheReturnFireMost)
{
    startMatch(6, 5, [](int, int) { return 0; });
    Unit* waiting = place(kTank, 1, 2, 2, 1, AiState::kWait);
    Unit* tank = place(kTank, 0, 1, 2);
    Unit* infantry = place(kInfantry, 0, 3, 2);
    decide(waiting);
    // Both foes stand next to the unit. The tank would strike back and the infantry cannot, so the
    // shot at the infantry has the better balance, and the unit's full health below shows that no
    // answer came.
    EXPECT_EQ(tank->getCurrentHealth(), tank->getMaxHealth());
    EXPECT_LT(infantry->getCurrentHealth(), infantry->getMaxHealth());
    EXPECT_EQ(waiting->getCurrentHealth(), waiting->getMaxHealth());
}

TEST_F(AiStateTest, AMoverThatEndedItsTurnMovesAgainOnItsSidesNextTurn)
{
    startMatch(12, 1, [](int, int) { return 0; });
    Unit* mover = place(kTank, 1, 0, 0, 1, AiState::kMove);
    computer->setTargetTile(1, map->getTile(8, 0));
    auto* state = dynamic_cast<StateMove*>(mover->getAiStateComp());
    ASSERT_NE(state, nullptr);
    // The first decision is made while the human is the active player, and it leaves the mover
    // with its turn ended.
    Utility::getApplicationContext()->set("active.player", human);
    decide(mover);
    EXPECT_TRUE(state->hasEndedTurn());
    Utility::getApplicationContext()->set("active.player", computer);
    // The mark is cleared by the end of the human's turn, with the computer already set as the
    // active player. The decision below relies on it: the mover then marches to column 4.
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnEnded, 0, 0, human));
    EXPECT_FALSE(state->hasEndedTurn());
    decide(mover);
    EXPECT_EQ(mover->getMapPositionX(), 4);
}

// A replay repeats the hit but not the answer: the turn it repeats gave it.
TEST_F(AiStateTest, AWaitingSquadFiredAtAsksToDefendAndAPassiveOneOrOneInAReplayDoesNot)
{
    startMatch(6, 5, [](int, int) { return 0; });
    struct Case {
        const char* name;
        int state;
        bool replay;
        int request;
    };
    const Case cases[] = {{"waiting", AiState::kWait, false, AiState::kDefend},
                          {"passive", AiState::kPassive, false, -1},
                          {"waiting, in a replay", AiState::kWait, true, -1}};
    ActionRecorder* recorder = ActionRecorder::sharedInstance();
    for (const Case& c : cases) {
        Unit* target = place(kTank, 1, 1, 1, 3, c.state);
        Unit* attacker = place(kTank, 0, 2, 1);
        matchStarted();
        // The replay has to be running before the blow is struck, so that the hit counts as a
        // repeated one.
        if (c.replay) {
            GameEventDispatcher::sharedInstance()->sendMessage(
                TwoPlayerMessage(kGameEventReplayStarted, 0, 0, human, computer));
            ASSERT_TRUE(recorder->isReplaying()) << c.name;
        }
        strike(attacker, target);
        for (int i = 0; i < 4; ++i) {
            frame();
        }
        // Called before the checks, because what the side knew when the replay started is what it
        // must know again afterwards.
        recorder->skip();
        EXPECT_EQ(squadOf(3)->getChangeTo(), c.request) << c.name;
        // Fired on, the side learns where the attacker stands; after a replay it remembers what
        // it knew when the replay started.
        EXPECT_EQ(data->getKnownUnitAt(2, 1), c.replay ? nullptr : attacker) << c.name;
        removeAll();
    }
    // The recorder is shared by the whole program, so it is dropped here to keep its state out of
    // the tests that follow.
    ActionRecorder::purgeInstance();
}

TEST_F(AiStateTest, OneSeedGivesTheSameTurnTwice)
{
    // Scatters tiles of category 2 over the map by a fixed rule, so both runs see the same ground:
    // (1, 1) gives 7 + 3 = 10, which 5 divides, and (1, 0) gives 7, which it does not.
    startMatch(8, 6, [](int x, int y) { return (x * 7 + y * 3) % 5 == 0 ? 2 : 0; });
    auto play = [this]() {
        // The id counter and both generators go back to the same values. Without this the second
        // run would start from where the first left them and could differ for that reason alone.
        Unit::setCountUnitIDs(0);
        Utility::setRandomSeed(11);
        qvutil::Rand::instance.seed(11);
        for (int y = 0; y < 3; ++y) {
            place(kTank, 1, 0, y, 1, AiState::kAttack);
        }
        place(kInfantry, 1, 1, 3, 2, AiState::kWait);
        place(kTank, 0, 4, 2);
        place(kTank, 0, 6, 4);
        place(kInfantry, 0, 4, 5);
        matchStarted();
        test::ActionLog log;
        // The calculation is called directly and not through the event that starts a turn, so its
        // actions are in the log when the next line copies it.
        computer->onAiCalculationStart(0.0f);
        std::vector<std::string> lines = log.lines;
        GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnEnded, 0, 0, computer));
        removeAll();
        return lines;
    };
    const std::vector<std::string> first = play();
    const std::vector<std::string> second = play();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

} // namespace
} // namespace ashvale
