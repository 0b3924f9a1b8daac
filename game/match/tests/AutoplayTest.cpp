/*
 * Runs whole matches of computer against computer through Autoplay and checks their exit codes and
 * printed lines. The play helper sets the options, lets the run print into a temporary file and
 * reads the lines back, which the tests then compare by prefix, by suffix or as a whole. Other
 * tests check the argument parser, the level text parser and the level generator directly. Tests
 * of online play and of signals hook receivers into the turn end event, which must be unregistered
 * before they go out of scope.
 */
#include <algorithm>
#include <csignal>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "game/core/GameEventDispatcher.h"
#include "game/model/CampaignData.h"
#include "game/core/IGameEventReceiver.h"
#include "game/model/LevelData.h"
#include "game/match/AiState.h"
#include "game/match/Autoplay.h"
#include "game/match/AutoplayLevel.h"
#include "game/match/tests/AutoplayOutput.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace test {

class AutoplayTest : public GameSceneTest {
protected:
    // Plays LEVEL with seed 5, the side of faction `first` moving first (0: the level's first
    // player's); answers the exit code and keeps the lines.
    int play(const std::string& levelText, int maxRounds = 2, bool online = false, int first = 0)
    {
        Autoplay::Options options;
        options.level = levelText;
        options.seed = 5;
        options.maxRounds = maxRounds;
        options.online = online;
        options.first = first;
        FILE* file = std::tmpfile();
        // Starts at a value that is replaced by the exit code the run answers.
        int code = -1;
        {
            // The inner block destroys the run before its file is read back and closed, so nothing
            // can still write to the file by then.
            Autoplay autoplay(options, file);
            code = autoplay.run();
        }
        lines = linesOf(file);
        std::fclose(file);
        return code;
    }

    // Replaced by each call of play, so a test that compares two runs has to copy the first one's
    // lines.
    std::vector<std::string> lines;
};

TEST_F(AutoplayTest, ArgumentsAreReadOrRefused)
{
    struct Case {
        std::vector<const char*> arguments;
        bool good;
    };
    // The pairs mark the limits: 100 rollouts are taken and 101 refused, --keep-turns needs
    // --online and a directory, --seed is required and may not be negative, and faction names are
    // matched in lower case. Later checks pick entries 1 and 5 by index, so a new case belongs
    // after those.
    const Case cases[] = {
        {{"ashvale", "--autoplay", "17700", "--seed", "3"}, true},
        {{"ashvale", "--autoplay", "gen:20x16:8", "--seed", "1", "--max-rounds", "7", "--check-save", "--check-replay"},
         true},
        {{"ashvale", "--autoplay", "17700", "--seed", "3", "--direct-planning"}, true},
        {{"ashvale", "--autoplay", "1111", "--seed", "3", "--mission-player"}, true},
        {{"ashvale", "--autoplay", "1111", "--seed", "3", "--mission-player", "--plan-rollouts", "0"}, true},
        {{"ashvale", "--autoplay", "1111", "--seed", "3", "--mission-player", "--plan-rollouts", "100"}, true},
        {{"ashvale", "--autoplay", "1111", "--seed", "3", "--mission-player", "--plan-rollouts", "101"}, false},
        {{"ashvale", "--autoplay", "1111", "--seed", "3", "--mission-player", "--plan-rollouts"}, false},
        {{"ashvale", "--autoplay", "17700", "--seed", "3", "--online", "--max-rounds", "4"}, true},
        {{"ashvale", "--autoplay", "17700", "--seed", "3", "--online=yes"}, false},
        {{"ashvale", "--autoplay", "17700", "--seed", "3", "--online", "--keep-turns", "turns"}, true},
        {{"ashvale", "--autoplay", "17700", "--seed", "3", "--keep-turns", "turns"}, false},
        {{"ashvale", "--autoplay", "17700", "--seed", "3", "--online", "--keep-turns"}, false},
        {{"ashvale", "--autoplay", "17700"}, false},
        {{"ashvale", "--autoplay", "--seed", "3"}, false},
        {{"ashvale", "--autoplay", "17700", "--seed", "-3"}, false},
        {{"ashvale", "--autoplay", "17700", "--seed", "3", "--first", "soviet"}, true},
        {{"ashvale", "--autoplay", "17700", "--seed", "3", "--first", "german", "--online"}, true},
        {{"ashvale", "--autoplay", "17700", "--seed", "3", "--first", "Soviet"}, false},
        {{"ashvale", "--autoplay", "17700", "--seed", "3", "--first"}, false},
        {{"ashvale", "--autoplay", "17700", "--seed", "3", "--max-rounds", "0"}, false},
        {{"ashvale", "--autoplay", "17700", "--seed", "3", "--fast"}, false},
        {{"ashvale", "--level", "17700"}, false},
    };
    for (const Case& c : cases) {
        Autoplay::Options options;
        // The failure message prints the third argument, so each case needs at least three.
        EXPECT_EQ(Autoplay::parseArguments(static_cast<int>(c.arguments.size()), c.arguments.data(), options), c.good)
            << c.arguments[2];
    }
    Autoplay::Options options;
    const std::vector<const char*>& full = cases[1].arguments;
    ASSERT_TRUE(Autoplay::parseArguments(static_cast<int>(full.size()), full.data(), options));
    EXPECT_EQ(options.level, "gen:20x16:8");
    EXPECT_EQ(options.seed, 1u);
    EXPECT_EQ(options.maxRounds, 7);
    EXPECT_TRUE(options.checkSave);
    EXPECT_TRUE(options.checkReplay);
    EXPECT_FALSE(options.online);
    // The mission player plans with the default rollouts unless told how many.
    EXPECT_EQ(options.planRollouts, Autoplay::kPlanRollouts);
    // A fresh Options is used for each parse, so that the defaults checked below cannot come from
    // an earlier command line.
    Autoplay::Options planned;
    const std::vector<const char*>& rollouts = cases[5].arguments;
    ASSERT_TRUE(Autoplay::parseArguments(static_cast<int>(rollouts.size()), rollouts.data(), planned));
    EXPECT_EQ(planned.planRollouts, 100);
    // Without --first the level's first player moves first.
    EXPECT_EQ(planned.first, 0);
    Autoplay::Options soviet;
    const std::vector<const char*> first = {"ashvale", "--autoplay", "17700", "--seed", "3", "--first", "soviet"};
    ASSERT_TRUE(Autoplay::parseArguments(static_cast<int>(first.size()), first.data(), soviet));
    EXPECT_EQ(soviet.first, PLAYER_FRACTION_SOVIET);
}

TEST_F(AutoplayTest, GeneratedLevelHasTwoEqualArmiesJoinedByARoad)
{
    // The arguments are width, height, units for each side and seed, the first three in the order
    // of the text "gen:20x16:8".
    LevelData* level = AutoplayLevel::generate(20, 16, 8, 1);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(LevelData::getLevelDataById(AutoplayLevel::kLevelId), level);
    ASSERT_EQ(level->getPlayerData().size(), 2u);
    // Counts by side, indexed by the unit's player number; the assertion in the loop keeps that
    // index at 0 or 1.
    int perSide[2] = {0, 0};
    int bases[2] = {0, 0};
    for (const LevelDataUnit& unit : level->getUnitData()) {
        ASSERT_TRUE(unit.player == 0 || unit.player == 1);
        ++perSide[unit.player];
        // Each side has its own type number for a base, and either counts. The eight units of a
        // side include its one base.
        const bool base = unit.unitType == 9 || unit.unitType == 28;
        bases[unit.player] += base ? 1 : 0;
        const bool aircraft = unit.unitType == 11 || unit.unitType == 26;
        // Aircraft and bases have a fixed AI state to check; the other unit types are left open
        // here.
        if (aircraft) {
            EXPECT_EQ(unit.aiState, AiState::kAirplane);
        } else if (base) {
            EXPECT_EQ(unit.aiState, AiState::kDefend);
        }
        const int category = level->getTileIndex(unit.x, unit.y);
        EXPECT_TRUE(category != 4 && category != 5) << "unit " << unit.unitId << " stands on category " << category;
    }
    EXPECT_EQ(perSide[0], 8);
    EXPECT_EQ(perSide[1], 8);
    EXPECT_EQ(bases[0], 1);
    EXPECT_EQ(bases[1], 1);
    const LevelDataPlayer& left = level->getPlayerData()[0];
    const LevelDataPlayer& right = level->getPlayerData()[1];
    // Equal rows are asserted first, because the loop below walks a single row from the left start
    // to the right one, both ends included.
    ASSERT_EQ(left.startY, right.startY);
    for (int x = left.startX; x <= right.startX; ++x) {
        EXPECT_EQ(level->getTileIndex(x, left.startY), 1) << "no road at " << x;
    }

    // The same seed makes the same level; it replaces the one before.
    std::vector<int> terrain;
    // The top row is copied as numbers, because the second generate replaces the level it was read
    // from.
    for (int x = 0; x < 20; ++x) {
        terrain.push_back(level->getTileIndex(x, 0));
    }
    LevelData* again = AutoplayLevel::generate(20, 16, 8, 1);
    ASSERT_NE(again, nullptr);
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(again->getTileIndex(x, 0), terrain[static_cast<size_t>(x)]);
    }
    // Two calls of generate have left one generated level beside the one other level; had the
    // second call added its own, the count would be 3.
    EXPECT_EQ(LevelData::getLevelCount(), 2);
    AutoplayLevel::release();
    EXPECT_EQ(LevelData::getLevelDataById(AutoplayLevel::kLevelId), nullptr);
}

TEST_F(AutoplayTest, LevelTextsAreReadWithinTheirLimits)
{
    struct Case {
        const char* text;
        bool good;
    };
    // Sides of 5 to 100 tiles are accepted, while 4 and 101 are refused. The unit count depends on
    // the map's size too: 8 fit on 20x16, but 9 are too many for 5x5. Text left over after the
    // count, as in "8x", refuses the whole string.
    const Case cases[] = {{"gen:20x16:8", true},   {"gen:5x5:1", true},      {"gen:100x100:8", true},
                          {"gen:4x16:8", false},   {"gen:20x101:8", false},  {"gen:20x16:0", false},
                          {"gen:5x5:9", false},    {"gen:20x16", false},     {"gen:20x16:8x", false},
                          {"gen:-20x16:8", false}, {"17700", false}};
    for (const Case& c : cases) {
        int width = 0;
        int height = 0;
        int units = 0;
        EXPECT_EQ(AutoplayLevel::parse(c.text, width, height, units), c.good) << c.text;
    }
}

TEST_F(AutoplayTest, LevelsNotOfTwoSidesAndUnknownLevelsExitWithTwo)
{
    // Three sides of only two factions, so level 7 is refused for its number of sides. The other
    // texts fail as an unknown id, as no number and as a map that is too narrow.
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 4, 4);
    addSide(PLAYER_FRACTION_SOVIET, 4, 0);
    addUnit(3, kTank, 0, 1, 1);
    addUnit(5, kBase, 1, 3, 3);
    addUnit(6, kBase, 2, 4, 0);
    for (const char* text : {"7", "12345", "nolevel", "gen:4x16:8"}) {
        EXPECT_EQ(play(text), Autoplay::kExitBadArguments) << text;
        // A refused level must leave the output empty, without even the opening line.
        EXPECT_TRUE(lines.empty()) << text;
    }
}

TEST_F(AutoplayTest, TwoSidesPlayTurnsAndPrintTheFixedLines)
{
    writeTwoSideLevel();
    // The third printed line goes into the failure message, if there is one, to show how far the
    // run got.
    ASSERT_EQ(play("7"), Autoplay::kExitEnded) << (lines.size() > 2 ? lines[2] : std::string());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "autoplay level 7 seed 5 map 6x5 sides 2 units 1,3");
    // The length 33 covers the prefix up to the "h", so the part of the line that depends on the
    // match is not compared.
    EXPECT_EQ(lines[1].compare(0, 33, "turn 1 round 1 side 0 units 1,3 h"), 0) << lines[1];
    EXPECT_EQ(lines[2].compare(0, 25, "time turn 1 side 0 ai_ms "), 0) << lines[2];
    // Copied, because the second play overwrites the member.
    const std::vector<std::string> first = lines;
    // The same level and seed give the same lines, the time lines aside.
    ASSERT_EQ(play("7"), Autoplay::kExitEnded);
    // The sizes are asserted first, since the loop indexes both lists with the same number.
    ASSERT_EQ(lines.size(), first.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].compare(0, 5, "time ") != 0) {
            EXPECT_EQ(lines[i], first[i]);
        }
    }
    bool result = false;
    for (const std::string& line : lines) {
        result = result || line.compare(0, 14, "result winner ") == 0;
        // A match that was not asked for checks must not print a line of one.
        EXPECT_EQ(line.find("check "), std::string::npos) << line;
    }
    EXPECT_TRUE(result);
}

// The side-turns' sides in the order the turn lines give them.
std::vector<int> sidesOfTurns(const std::vector<std::string>& lines)
{
    std::vector<int> sides;
    for (const std::string& line : lines) {
        int turn = 0;
        int round = 0;
        int side = -1;
        // Requiring three converted numbers drops the other lines: "time turn 1 side 0" already
        // fails at the first word, while "turn 2 round 1 side 1 units" gives side 1.
        if (std::sscanf(line.c_str(), "turn %d round %d side %d ", &turn, &round, &side) == 3) {
            sides.push_back(side);
        }
    }
    return sides;
}

// How many side-turns the lines show, and how many of them say the online check took them.
struct OnlineTurns {
    int turns = 0;
    int taken = 0;
    // True once a summary line agrees with the turns counted up to it.
    bool summed = false;
};

OnlineTurns onlineTurnsOf(const std::vector<std::string>& lines)
{
    OnlineTurns counted;
    const std::string taken = " online taken";
    for (const std::string& line : lines) {
        if (line.compare(0, 5, "turn ") == 0) {
            ++counted.turns;
            // The comparison adds 0 or 1. The length is tested first because the subtraction is
            // unsigned and would wrap on a line shorter than the suffix.
            counted.taken += line.size() > taken.size() &&
                             line.compare(line.size() - taken.size(), taken.size(), taken) == 0;
        }
        // The expected summary is rebuilt from the turns counted so far, so it matches only if all
        // of them were taken: after four turn lines it reads "online side-turns 4 taken 4 refused
        // 0".
        const std::string sum = "online side-turns " + std::to_string(counted.turns) + " taken " +
                                std::to_string(counted.turns) + " refused 0";
        counted.summed = counted.summed || line == sum;
    }
    return counted;
}

TEST_F(AutoplayTest, TheFactionNamedMovesFirstAndTheSidesKeepTheLevelsPlaces)
{
    writeTwoSideLevel();
    // Needed for the online case, as online play refuses a level that is not listed as a
    // multiplayer map.
    listAsMultiplayerMap();
    struct Case {
        const char* name;
        int first;
        bool online;
        std::vector<int> sides;
    };
    // The German side is the level's first (side 0), the Soviet its second.
    const Case cases[] = {
        {"the level's order", 0, false, {0, 1, 0, 1}},
        {"German first", PLAYER_FRACTION_GERMAN, false, {0, 1, 0, 1}},
        {"Soviet first", PLAYER_FRACTION_SOVIET, false, {1, 0, 1, 0}},
        {"Soviet first online", PLAYER_FRACTION_SOVIET, true, {1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(play("7", 2, c.online, c.first), Autoplay::kExitEnded)
            << c.name << (lines.size() > 2 ? ": " + lines[2] : "");
        // Two rounds of two sides make four side-turns. Moving the Soviet side first changes the
        // order and not the numbering, so it gives 1, 0, 1, 0.
        EXPECT_EQ(sidesOfTurns(lines), c.sides) << c.name;
    }
}

TEST_F(AutoplayTest, FirstNamesAFactionOfTheLevelAndNoMission)
{
    writeTwoSideLevel();
    // Both sides are now German, so the Soviet faction asked for matches neither of them.
    level->getPlayerData()[1].fraction = PLAYER_FRACTION_GERMAN;
    EXPECT_EQ(play("7", 2, false, PLAYER_FRACTION_SOVIET), Autoplay::kExitBadArguments) << "no Soviet side";
    EXPECT_TRUE(lines.empty());
    // The same option is tried on a level with a script, whose sides are written after it is set
    // up.
    useScriptedLevel("mission.lua", {0, 0, 0, 0});
    writeTwoSideLevel();
    EXPECT_EQ(play("7", 2, false, PLAYER_FRACTION_SOVIET), Autoplay::kExitBadArguments) << "a mission";
    EXPECT_TRUE(lines.empty());
}

TEST_F(AutoplayTest, OnlinePlaysOnlyMultiplayerMaps)
{
    writeTwoSideLevel();
    // The level is playable offline, but this test leaves out listAsMultiplayerMap, and so the
    // online run is refused.
    EXPECT_EQ(play("7", 2, true), Autoplay::kExitBadArguments) << "a level of no multiplayer campaign";
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(play("gen:20x16:8", 2, true), Autoplay::kExitBadArguments) << "a generated level";
    EXPECT_TRUE(lines.empty());
}

TEST_F(AutoplayTest, OnlineWritesEverySideTurnAndTheReceivingCopyTakesIt)
{
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    const Case cases[] = {{"tank against a base and a loaded truck", [this] { writeTwoSideLevel(); }},
                          {"snipers that hide by themselves", [this] { writeSniperLevel(); }}};
    for (const Case& c : cases) {
        // The fixture's level is shared by both cases, so the sides and units of the first must go
        // before the second writes its own.
        level->getPlayerData().clear();
        level->getUnitData().clear();
        c.write();
        listAsMultiplayerMap();
        ASSERT_EQ(play("7", 3, true), Autoplay::kExitEnded) << c.name << (lines.size() > 2 ? ": " + lines[2] : "");
        const OnlineTurns counted = onlineTurnsOf(lines);
        // At least two turns are required, because the equality below would also hold for a run
        // that played none.
        EXPECT_GE(counted.turns, 2) << c.name;
        EXPECT_EQ(counted.taken, counted.turns) << c.name;
        EXPECT_TRUE(counted.summed) << c.name;
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("check "), std::string::npos) << c.name << ": " << line;
        }
    }
}

// A side-turn that changes a unit where no order did, as a forged turn would: the first unit
// listed gets its health back at the end of each turn.
class HealAtTurnEnd : public IGameEventReceiver {
public:
    void handleEvent(const Message&) override
    {
        // Takes one point from the first living unit that has more than one, so 10 becomes 9 and
        // the unit stays alive. No order of the side-turn explains the new value, which is what
        // the receiving copy has to notice.
        for (const auto& entry : Unit::getUnitList()) {
            if (entry.second != nullptr && !entry.second->isDead() && entry.second->getCurrentHealth() > 1) {
                entry.second->setCurrentHealth(entry.second->getCurrentHealth() - 1);
                return;
            }
        }
    }
};

TEST_F(AutoplayTest, OnlineRefusesASideTurnItsOrdersDoNotLeadToAndFailsTheRun)
{
    writeTwoSideLevel();
    listAsMultiplayerMap();
    HealAtTurnEnd forge;
    // Registered after the level is written and before play, so it is in place when the first
    // side-turn ends.
    GameEventDispatcher::sharedInstance()->registerEventReceiver(&forge, kGameEventTurnEnded, 100);
    const int code = play("7", 2, true);
    // Unregistered before the checks, because a failing ASSERT would leave the test while the
    // dispatcher still pointed at a local object.
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(&forge);
    EXPECT_EQ(code, Autoplay::kExitCheckFailed);
    ASSERT_GE(lines.size(), 3u);
    const std::string refused = " online refused";
    EXPECT_EQ(lines[1].compare(0, 22, "turn 1 round 1 side 0 "), 0) << lines[1];
    // The refusal is the end of the first turn's own line; the reason follows in a separate check
    // line, which is compared as a whole.
    EXPECT_TRUE(lines[1].size() > refused.size() &&
                lines[1].compare(lines[1].size() - refused.size(), refused.size(), refused) == 0)
        << lines[1];
    const std::string verdict = "check online failed turn 1 side 0: the receiving copy refuses the side-turn: its "
                                "actions do not lead to its state";
    EXPECT_NE(std::find(lines.begin(), lines.end(), verdict), lines.end());
}

// As `kill` would, at the end of the first side-turn.
class TerminateAtTurnEnd : public IGameEventReceiver {
public:
    // The signal is delivered to this same process before raise returns, so Autoplay's handler
    // must be installed by then; the default action would end the test program.
    void handleEvent(const Message&) override { std::raise(SIGTERM); }
};

TEST_F(AutoplayTest, TermSignalEndsTheMatchWithTheResultLineAndTheSignalsExitCode)
{
    writeTwoSideLevel();
    struct sigaction before {};
    // With a null new action, sigaction changes nothing and only reads the current handler, which
    // is compared again after the run.
    sigaction(SIGTERM, nullptr, &before);
    TerminateAtTurnEnd terminate;
    GameEventDispatcher::sharedInstance()->registerEventReceiver(&terminate, kGameEventTurnEnded, 100);
    // Fifty rounds are allowed so that the signal and not the round limit ends the match.
    const int code = play("7", 50);
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(&terminate);
    // The exit code carries the signal's number on top of a base, so a caller can tell which
    // signal stopped the run.
    EXPECT_EQ(code, Autoplay::kExitSignalBase + SIGTERM);
    ASSERT_GE(lines.size(), 2u);
    bool result = false;
    for (const std::string& line : lines) {
        // The prefix of 44 characters stops before the number of turns, which is left open here.
        result = result || line.compare(0, 44, "result winner none reason interrupted turns ") == 0;
    }
    EXPECT_TRUE(result);
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "the handler before the match is back";
}

} // namespace test
} // namespace ashvale
