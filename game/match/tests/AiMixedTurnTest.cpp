/*
 * Plays a computer turn twice from the same seeds and expects the same action log both times. The
 * map is built once; each run resets the id counter and both random generators, places the same
 * units, runs the calculation, ends the turn and clears the board for the next run.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/PlayerMessage.h"
#include "game/match/tests/AiTestSupport.h"

namespace ashvale {
namespace {

using test::kAircraft;
using test::kInfantry;
using test::kTank;

class AiMixedTurnTest : public test::AiTest {};

TEST_F(AiMixedTurnTest, DefendingRetreatingScoutingAndFlyingSquadsPlayTheSameTurnForASeedWithoutRepeats)
{
    startMatch(10, 7, [](int x, int y) { return (x * 5 + y * 3) % 7 == 0 ? 2 : 0; });
    test::TestAirplane plane;
    auto play = [&]() {
        Unit::setCountUnitIDs(0);
        Utility::setRandomSeed(7);
        qvutil::Rand::instance.seed(7);
        place(kTank, 1, 0, 1, 1, AiState::kDefend);
        place(kInfantry, 1, 1, 1, 1, AiState::kDefend);
        place(kTank, 1, 1, 3, 1, AiState::kDefend);
        place(kTank, 1, 0, 5, 2, AiState::kRetreat);
        place(kInfantry, 1, 2, 6, 3, AiState::kScouting);
        place(kTank, 1, 2, 0, 4, AiState::kAttack);
        Unit* aircraft = place(kAircraft, 1, 3, 3, 5, AiState::kAirplane);
        // The plane outlives a run, so its counters are set back each time.
        plane.maxTurns = 3;
        plane.turnsLeft = 3;
        plane.airfield = map->getTile(0, 0);
        aircraft->setAirplaneComp(&plane);
        place(kTank, 0, 6, 3);
        place(kTank, 0, 7, 5);
        place(kInfantry, 0, 8, 1);
        matchStarted();
        setAllSeen(true);
        AiState::resetRepeatedDecisionCount();
        test::ActionLog log;
        computer->onAiCalculationStart(0.0f);
        // Copied before the turn end is sent, so the lines hold what the calculation logged.
        std::vector<std::string> lines = log.lines;
        GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnEnded, 0, 0, computer));
        EXPECT_EQ(AiState::getRepeatedDecisionCount(), 0);
        removeAll();
        return lines;
    };
    const std::vector<std::string> first = play();
    const std::vector<std::string> second = play();
    // Two empty logs would be equal too.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

} // namespace
} // namespace ashvale
