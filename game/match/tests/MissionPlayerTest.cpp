#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/tests/DrawingFixture.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/match/Autoplay.h"
#include "game/match/MatchLauncher.h"
#include "game/match/MissionPlayer.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/NotificationManager.h"
#include "game/units/Unit.h"
#include "game/match/tests/AutoplayOutput.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/script/TriggerManager.h"

namespace ashvale {
namespace test {

namespace {

namespace fs = std::filesystem;

} // namespace

// Campaign matches of the 6 x 5 fixture map whose mission, written on the shared library, each
// test gives: the German side (0) is the person's.
class MissionPlayerTest : public GameSceneTest {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ashvale-missionplayer-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        fs::create_directories(root + "/res/lua");
        fs::copy_file(fs::path(ASHVALE_SOURCE_DIR) / "content" / "lua" / "missionlib.lua",
                      root + "/res/lua/missionlib.lua");
        kite::KTFileUtils::sharedFileUtils()->addSearchPath((root + "/res").c_str());
        GameSceneTest::SetUp();
    }

    void TearDown() override
    {
        GameSceneTest::TearDown();
        kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
        files->removeSearchPath((root + "/res").c_str());
        files->purgeCachedEntries();
        fs::remove_all(root);
        unsetenv("XDG_DATA_HOME");
    }

    // The level with the mission whose game start runs `objectives`; German tank 3 at (1,1),
    // Soviet base 5 at (3,3) and truck 7 at (4,2) unless the test adds others first.
    void writeMission(const std::string& objectives)
    {
        std::ofstream(root + "/res/lua/mission.lua")
            << "require \"lua.missionlib\"\nfunction onStart()\n" << objectives << "\nend\n";
        useScriptedLevel("mission.lua", {0, 0, 0, 0});
        level->getTriggerData().emplace_back(TriggerManager::kGameStart, -1, -1, -1, -1, -1, -1, "onStart", "", false,
                                             false);
    }

    // Autoplays the fixture level with the mission player, saved, loaded and replayed after every
    // side-turn: what steers the player must come back with the save and the recorded turn. It
    // plans with one rollout of each way first, which leaves the match to the way it always plays
    // (no way wins more), but the match is played after the planner's.
    // Answers the result line.
    std::string play(int maxRounds, int expectedExit = Autoplay::kExitEnded)
    {
        Autoplay::Options options;
        options.level = std::to_string(kFixtureLevel);
        options.seed = 1;
        options.maxRounds = maxRounds;
        options.missionPlayer = true;
        options.planRollouts = 1;
        options.checkSave = true;
        options.checkReplay = true;
        FILE* file = std::tmpfile();
        {
            Autoplay autoplay(options, file);
            EXPECT_EQ(autoplay.run(), expectedExit);
        }
        std::string result;
        for (const std::string& line : linesOf(file)) {
            EXPECT_EQ(line.find("check "), std::string::npos) << line;
            if (line.compare(0, 7, "result ") == 0) {
                result = line;
            }
        }
        std::fclose(file);
        return result;
    }

    std::string root;
};

TEST_F(MissionPlayerTest, OpenObjectivesAreReadWithTheirPlacesPrimaryFirst)
{
    writeMission("missionlib.keepAlive(0, false, \"T_A\", 3, 4)\n"
                 "missionlib.destroyGroup(1, true, \"T_B\", {7})\n"
                 "missionlib.captureBase(2, true, \"T_C\", 0, 5)\n"
                 "missionlib.reachTile(3, false, \"T_D\", 0, 5, 0, 1)\n"
                 "missionlib.holdArea(4, true, \"T_E\", 0, 2, 4, 1, 3)\n"
                 "missionlib.objective(5, false, \"T_F\")\n"
                 "missionlib.reachTile(6, false, \"T_G\", 0, 0, 4, 0)\n"
                 "missionlib.fail(6)\n"
                 "missionlib.reachTile(7, false, \"T_H\", 0, 0, 0, 2, 3)");
    writeTwoSideLevel();
    start(GameScene::createWithLevelId(kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_GERMAN), nullptr,
                                       false));
    HexMap* map = scene->getMap();
    const std::vector<MissionPlayer::Goal> goals = MissionPlayer::readGoals(map->getTile(1, 1));
    struct Expected {
        int id;
        bool primary;
        MissionPlayer::Kind kind;
        HexTile* tile;
        int radius;
        int unitId;
    };
    const Expected expected[] = {
        {1, true, MissionPlayer::Kind::kDestroy, map->getTile(4, 2), 0, 7},
        {2, true, MissionPlayer::Kind::kCapture, map->getTile(3, 3), 0, 5},
        {4, true, MissionPlayer::Kind::kHold, map->getTile(2, 4), 1, -1},
        {0, false, MissionPlayer::Kind::kKeepAlive, nullptr, 0, 3},
        {3, false, MissionPlayer::Kind::kReach, map->getTile(5, 0), 1, -1},
        {5, false, MissionPlayer::Kind::kCustom, nullptr, 0, -1},
        {7, false, MissionPlayer::Kind::kReach, map->getTile(0, 0), 2, 3},
    };
    ASSERT_EQ(goals.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < goals.size(); ++i) {
        EXPECT_EQ(goals[i].id, expected[i].id) << i;
        EXPECT_EQ(goals[i].primary, expected[i].primary) << i;
        EXPECT_EQ(goals[i].kind, expected[i].kind) << i;
        EXPECT_EQ(goals[i].tile, expected[i].tile) << i;
        EXPECT_EQ(goals[i].radius, expected[i].radius) << i;
        EXPECT_EQ(goals[i].unit != nullptr ? goals[i].unit->getID() : -1, expected[i].unitId) << i;
    }
    EXPECT_EQ(MissionPlayer::chooseTarget(goals), map->getTile(4, 2));
    // The unit to bring somewhere is where the side goes first: to cover it.
    EXPECT_EQ(MissionPlayer::chooseTarget({goals.back(), goals.front()}), map->getTile(1, 1));
}

TEST_F(MissionPlayerTest, ALevelWithoutAMissionIsRefused)
{
    writeTwoSideLevel();
    EXPECT_EQ(play(2, Autoplay::kExitBadArguments), "");
}

TEST_F(MissionPlayerTest, TheSideIsSentToTheTileToReachAndWins)
{
    writeMission("missionlib.setRoundLimit(6)\nmissionlib.reachTile(0, true, \"T_REACH\", 0, 0, 4, 0)");
    writeTwoSideLevel();
    const std::string result = play(8);
    EXPECT_EQ(result.compare(0, 33, "result winner 0 reason scripted t"), 0) << result;
    EXPECT_NE(result.find(" primary accomplished"), std::string::npos) << result;
}

TEST_F(MissionPlayerTest, AnInfantryNextToTheBaseCapturesItAndWins)
{
    writeMission("missionlib.setRoundLimit(4)\nmissionlib.captureBase(0, true, \"T_CAPTURE\", 0, 5)");
    sUnitData[kInfantry].canCapture = true;
    sUnitData[kBase].isCapturable = true;
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 4, 0);
    addUnit(3, kInfantry, 0, 1, 3);
    addUnit(5, kBase, 1, 3, 3);
    addUnit(7, kTank, 1, 4, 0);
    const std::string result = play(6);
    EXPECT_EQ(result.compare(0, 33, "result winner 0 reason scripted t"), 0) << result;
    EXPECT_NE(result.find(" primary accomplished"), std::string::npos) << result;
}

TEST_F(MissionPlayerTest, ASideWithoutACaptorBuysTheCheapestOneFirstAndTakesTheBase)
{
    // The gold buys the tank or the infantry, not both: the strongest unit first would leave the
    // side with no unit that can take the base.
    writeMission("missionlib.setRoundLimit(5)\nmissionlib.captureBase(0, true, \"T_CAPTURE\", 0, 5)\n"
                 "ScriptManager:gainGold(0, 150)");
    sUnitData[kInfantry].canCapture = true;
    sUnitData[kInfantry].cost = 100;
    sUnitData[kTank].cost = 150;
    sUnitData[kTank].combat.damage = 30;
    sUnitData[kBase].isCapturable = true;
    // A building stays where it stands.
    sUnitData[kBase].maxActionPoints = 0;
    const int offered[] = {kTank, kInfantry};
    level->setReinforcementCount(2);
    level->setReinforcementData(offered);
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 4, 0);
    addUnit(3, kTank, 0, 0, 0);
    addUnit(9, kBase, 0, 0, 4);
    addUnit(5, kBase, 1, 3, 3);
    addUnit(7, kTank, 1, 4, 0);
    const std::string result = play(6);
    EXPECT_EQ(result.compare(0, 33, "result winner 0 reason scripted t"), 0) << result;
    EXPECT_NE(result.find(" primary accomplished"), std::string::npos) << result;
}

TEST_F(MissionPlayerTest, TheLastCaptorKeepsOutOfAFightBeforeTheFrontReachesTheBase)
{
    // The side's one captor would go with its squad at the Soviet tank on the way, far from the
    // base, and fall to its answer; objective 1 asks it alive when the first Soviet turn starts.
    writeMission("missionlib.setRoundLimit(4)\n"
                 "missionlib.captureBase(0, true, \"T_CAPTURE\", 0, 5)\n"
                 "missionlib.objective(1, true, \"T_ALIVE\")");
    std::ofstream(root + "/res/lua/mission.lua", std::ios::app)
        << "function onTurn(player, turn, round)\n"
           "    local alive = false\n"
           "    for x = 0, 5 do for y = 0, 4 do\n"
           "        local unit = Unit:getUnitAt(x, y)\n"
           "        if unit ~= nil and unit:getId() == 3 then alive = true end\n"
           "    end end\n"
           "    if round == 1 and alive then missionlib.accomplish(1)\n"
           "    elseif round == 1 then missionlib.fail(1) end\n"
           "end\n";
    level->getTriggerData().emplace_back(TriggerManager::kTurnStart, 1, -1, -1, -1, -1, -1, "onTurn", "", false,
                                         false);
    sUnitData[kInfantry].canCapture = true;
    sUnitData[kInfantry].combat.damage = 10;
    sUnitData[kInfantry].combat.firingRange = 1;
    sUnitData[kInfantry].combat.maxAmmunition = 5;
    sUnitData[kInfantry].combat.maxAttacks = 1;
    sUnitData[kInfantry].maxHealth = 20;
    sUnitData[kTank].combat.damage = 60;
    sUnitData[kTank].combat.maxAttacks = 1;
    sUnitData[kBase].isCapturable = true;
    sUnitData[kBase].maxActionPoints = 0;
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 4, 4);
    addUnit(3, kInfantry, 0, 0, 1);
    addUnit(4, kTank, 0, 0, 0);
    addUnit(5, kBase, 1, 4, 4);
    addUnit(7, kTank, 1, 2, 1);
    // The base stays out of reach: the match runs to its limit unless the captor fell.
    const std::string result = play(3);
    EXPECT_EQ(result.compare(0, 32, "result winner none reason limit "), 0) << result;
}

TEST_F(MissionPlayerTest, TheLastCaptorGoesForTheBaseWhateverTheEnemyOnceTheRoundsBarelyBringItThere)
{
    // The Soviet truck on the way keeps the side's one captor, slow on its feet, off every tile
    // from which it could get beside the base; kept off to the end, it never takes the base.
    writeMission("missionlib.setRoundLimit(6)\nmissionlib.captureBase(0, true, \"T_CAPTURE\", 0, 5)");
    sUnitData[kInfantry].canCapture = true;
    sUnitData[kInfantry].maxActionPoints = 2;
    sUnitData[kBase].isCapturable = true;
    sUnitData[kBase].maxActionPoints = 0;
    sUnitData[kTruck].maxActionPoints = 0;
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 4, 4);
    addUnit(3, kInfantry, 0, 0, 2);
    addUnit(5, kBase, 1, 4, 2);
    addUnit(7, kTruck, 1, 2, 2);
    const std::string result = play(7);
    EXPECT_EQ(result.compare(0, 33, "result winner 0 reason scripted t"), 0) << result;
    EXPECT_NE(result.find(" primary accomplished"), std::string::npos) << result;
}

TEST_F(MissionPlayerTest, ACaptorStoppedOnItsWayBySightingAnEnemySetsOutAgainTheSameTurn)
{
    // The Soviet tank comes into sight after the captor's first step and stops its walk; the
    // moves left carry it beside the base, so the base falls in the first round.
    writeMission("missionlib.setRoundLimit(4)\nmissionlib.captureBase(0, true, \"T_CAPTURE\", 0, 5)");
    sUnitData[kInfantry].canCapture = true;
    sUnitData[kInfantry].sightRange = 1;
    sUnitData[kTruck].sightRange = 1;
    sUnitData[kBase].isCapturable = true;
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 4, 0);
    addUnit(3, kInfantry, 0, 0, 2);
    // The truck beside the base shows it, not the tank.
    addUnit(4, kTruck, 0, 4, 2);
    addUnit(5, kBase, 1, 3, 2);
    addUnit(7, kTank, 1, 1, 1);
    const std::string result = play(1, Autoplay::kExitEnded);
    EXPECT_EQ(result.compare(0, 33, "result winner 0 reason scripted t"), 0) << result;
    EXPECT_NE(result.find(" turns 0 rounds 0 "), std::string::npos) << result;
}

TEST_F(MissionPlayerTest, ABaseToTakeIsNeverFiredAtThoughNothingElseIsInReach)
{
    // The tank beside the Soviet base has nothing else to fire at. Objective 1 reads the base's
    // health when the Soviet turn starts: untouched, the mission is won in round 1.
    writeMission("missionlib.captureBase(0, false, \"T_CAPTURE\", 0, 5)\n"
                 "missionlib.objective(1, true, \"T_WHOLE\")\n"
                 "missionlib.setRoundLimit(3)\n"
                 "ScriptManager:storeValue('whole', Unit:getUnitAt(3, 3):getHealth())");
    std::ofstream(root + "/res/lua/mission.lua", std::ios::app)
        << "function onTurn(player, turn, round)\n"
           "    local base = Unit:getUnitAt(3, 3)\n"
           "    if round == 1 and base ~= nil and base:getHealth() == ScriptManager:getValue('whole') then\n"
           "        missionlib.accomplish(1)\n"
           "    elseif round == 1 then missionlib.fail(1) end\n"
           "end\n";
    level->getTriggerData().emplace_back(TriggerManager::kTurnStart, 1, -1, -1, -1, -1, -1, "onTurn", "", false,
                                         false);
    sUnitData[kBase].isCapturable = true;
    sUnitData[kTank].combat.damage = 30;
    sUnitData[kTank].combat.maxAttacks = 1;
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 5, 0);
    addUnit(3, kTank, 0, 2, 3);
    addUnit(5, kBase, 1, 3, 3);
    const std::string result = play(4);
    EXPECT_EQ(result.compare(0, 33, "result winner 0 reason scripted t"), 0) << result;
    EXPECT_NE(result.find(" primary accomplished"), std::string::npos) << result;
}

TEST_F(MissionPlayerTest, AUnitToKeepAliveStepsBackFromTheEnemyBeforeItStandsPassive)
{
    // Objective 1 reads where the tank stands when the Soviet turn starts: gone from the tile
    // beside the enemy tank, the mission is won in round 2.
    writeMission("missionlib.keepAlive(0, true, \"T_KEEP\", 3, 2)\n"
                 "missionlib.objective(1, true, \"T_STEPPED_BACK\")\n"
                 "missionlib.setRoundLimit(3)");
    std::ofstream(root + "/res/lua/mission.lua", std::ios::app)
        << "function onTurn(player, turn, round)\n"
           "    local unit = Unit:getUnitAt(1, 1)\n"
           "    if round == 1 and (unit == nil or unit:getId() ~= 3) then missionlib.accomplish(1)\n"
           "    elseif round == 1 then missionlib.fail(1) end\n"
           "end\n";
    level->getTriggerData().emplace_back(TriggerManager::kTurnStart, 1, -1, -1, -1, -1, -1, "onTurn", "", false,
                                         false);
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 4, 4);
    addUnit(3, kTank, 0, 1, 1);
    addUnit(7, kTank, 1, 1, 1);
    const std::string result = play(4);
    EXPECT_EQ(result.compare(0, 33, "result winner 0 reason scripted t"), 0) << result;
    EXPECT_NE(result.find(" primary accomplished"), std::string::npos) << result;
}

TEST_F(MissionPlayerTest, AGuardHoldsThePlaceWhileTheCaptorTakesTheBase)
{
    // Both primary: the base far from the crossing, and the crossing held when round 3 starts. A
    // side that sent everyone to the base would leave the crossing empty.
    writeMission("missionlib.setRoundLimit(5)\n"
                 "missionlib.captureBase(0, true, \"T_CAPTURE\", 0, 5)\n"
                 "missionlib.holdArea(1, true, \"T_HOLD\", 0, 0, 0, 1, 3)");
    sUnitData[kInfantry].canCapture = true;
    sUnitData[kBase].isCapturable = true;
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 5, 0);
    addUnit(3, kInfantry, 0, 2, 3);
    addUnit(4, kTank, 0, 0, 0);
    addUnit(6, kTank, 0, 1, 0);
    addUnit(5, kBase, 1, 4, 4);
    addUnit(7, kTank, 1, 5, 0);
    const std::string result = play(6);
    EXPECT_EQ(result.compare(0, 33, "result winner 0 reason scripted t"), 0) << result;
    EXPECT_NE(result.find(" primary accomplished"), std::string::npos) << result;
}

TEST_F(MissionPlayerTest, TheUnitToBringGoesThereItselfAndWins)
{
    writeMission("missionlib.setRoundLimit(6)\nmissionlib.reachTile(0, true, \"T_BRING\", 0, 0, 4, 0, 3)");
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 5, 4);
    addUnit(3, kTank, 0, 3, 0);
    addUnit(4, kTank, 0, 0, 2);
    addUnit(7, kTank, 1, 5, 4);
    const std::string result = play(8);
    EXPECT_EQ(result.compare(0, 33, "result winner 0 reason scripted t"), 0) << result;
    EXPECT_NE(result.find(" primary accomplished"), std::string::npos) << result;
}

// A shipped mission played by the mission player from the game's own bundle, its level as the
// game ships it or with units added; every match starts from a profile of its own.
class ShippedMissionTest : public kite::test::DrawingTest {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ashvale-shippedmission-XXXXXX";
        root = mkdtemp(pattern);
        DrawingTest::SetUp();
        ASSERT_TRUE(MatchLauncher::loadContent());
    }

    void TearDown() override
    {
        PlayerProfile::purgeInstance();
        NotificationManager::sharedInstance()->cleanup();
        NotificationManager::purgeInstance();
        Utility::purgeApplicationContext();
        Utility::resetBlockCount();
        Unit::resetUnitList();
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        DrawingTest::TearDown();
        fs::remove_all(root);
        unsetenv("XDG_DATA_HOME");
    }

    // Adds a unit of the type for the side on the free tile.
    static void addUnit(int levelId, int side, int type, int x, int y)
    {
        std::vector<LevelDataUnit>& units = LevelData::getLevelDataById(levelId)->getUnitData();
        int id = 0;
        for (const LevelDataUnit& unit : units) {
            ASSERT_FALSE(unit.x == x && unit.y == y) << x << "," << y << " holds unit " << unit.unitId;
            id = std::max(id, unit.unitId + 1);
        }
        LevelDataUnit unit;
        unit.unitId = id;
        unit.unitType = type;
        unit.player = side;
        unit.x = x;
        unit.y = y;
        units.push_back(unit);
    }

    // The level's units made anew, as an army line of the campaign file places them: each row
    // {unit id, type, side, x, y, squad id}.
    static void setUnits(int levelId, const std::vector<std::vector<int>>& rows)
    {
        std::vector<LevelDataUnit>& units = LevelData::getLevelDataById(levelId)->getUnitData();
        units.clear();
        for (const std::vector<int>& row : rows) {
            LevelDataUnit unit;
            unit.unitId = row[0];
            unit.unitType = row[1];
            unit.player = row[2];
            unit.x = row[3];
            unit.y = row[4];
            unit.squadId = row[5];
            units.push_back(unit);
        }
    }

    // The lines of the mission player's match of the level on the seed, from a fresh profile,
    // planning with so many rollouts of each way (0: it plays the way it always plays); the
    // timings are left out.
    std::vector<std::string> play(int levelId, unsigned long seed, int rollouts = 0)
    {
        // The profile in memory (an earlier match's, or one an earlier test left) is saved into
        // the data folder in use so far, before the folder changes: purged after, it was written
        // into the match's new folder and read back as the match's profile, purse and experience.
        PlayerProfile::purgeInstance();
        const std::string data = root + "/match-" + std::to_string(++matches);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        Autoplay::Options options;
        options.level = std::to_string(levelId);
        options.seed = seed;
        options.missionPlayer = true;
        options.planRollouts = rollouts;
        FILE* file = std::tmpfile();
        {
            Autoplay autoplay(options, file);
            EXPECT_EQ(autoplay.run(), Autoplay::kExitEnded) << levelId << " seed " << seed;
        }
        std::vector<std::string> lines;
        for (const std::string& line : linesOf(file)) {
            if (line.compare(0, 5, "time ") != 0) {
                lines.push_back(line);
            }
        }
        std::fclose(file);
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
        return lines;
    }

    // Whether the mission player wins the level on the seed, as play() plays it.
    bool wins(int levelId, unsigned long seed, int rollouts = 0)
    {
        bool won = false;
        for (const std::string& line : play(levelId, seed, rollouts)) {
            won = won ||
                  (line.compare(0, 7, "result ") == 0 && line.find(" primary accomplished") != std::string::npos);
        }
        return won;
    }

    std::string root;
    int matches = 0;
};

TEST_F(ShippedMissionTest, OneMoreUnitWinsAtLeastAsOften)
{
    // "Silence the Guns" with one more Tiger beside the battle group's start: the player that sent
    // every squad at the battery and left the rest to the computer lost seeds with it that it won
    // without it.
    const int level = 1141;
    const int tiger = 4;
    const unsigned long seeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
    int without = 0;
    for (unsigned long seed : seeds) {
        without += wins(level, seed) ? 1 : 0;
    }
    ASSERT_NO_FATAL_FAILURE(addUnit(level, 0, tiger, 4, 2));
    int with = 0;
    for (unsigned long seed : seeds) {
        with += wins(level, seed) ? 1 : 0;
    }
    EXPECT_GE(with, without);
    // The mission is no lost cause either way.
    EXPECT_GE(without, 4);
}

// A campaign match starts with the profile's purse and experience: a profile that an earlier test
// left in memory, richer than a fresh one, must not reach a match that starts from a profile of
// its own. It did, and the whole match took another course.
TEST_F(ShippedMissionTest, AProfileLeftInMemoryDoesNotReachTheNextMatch)
{
    const std::vector<std::string> fresh = play(1141, 1);
    PlayerProfile* left = PlayerProfile::sharedInstance();
    left->setGold(500);
    left->setXp(40);
    EXPECT_EQ(play(1141, 1), fresh);
}

// Shipped missions lost at their check by a player that kept to the march: "Hold the Crossing"
// with a German squad stepping onto the crossing in the last turn before it is checked, and "The
// Fortress" with the captors kept off a KV-1 beside the empty headquarters to the round limit.
// Played for the objective's condition, the side fills the crossing's free tiles nearest the
// enemy and the captors go for the headquarters while the rounds allow.
TEST_F(ShippedMissionTest, TheObjectiveIsMetAtItsCheck)
{
    const struct {
        int level;
        unsigned long seed;
    } cases[] = {{1262, 161007}, {1142, 161011}};
    for (const auto& match : cases) {
        EXPECT_TRUE(wins(match.level, match.seed)) << match.level << " seed " << match.seed;
    }
}

// "Silence the Guns" with the ZiS-3 the Soviet battle group once had, and with a fourth Tiger
// besides, as the level's army lines place them (the Tiger changes the whole start of the German
// column). Played its one way, the squad came a round late with four Tigers and lost nearly every
// seed that the ZiS-3 alone won; the player that plays the mission ahead in its head finds the
// way that wins with them.
TEST_F(ShippedMissionTest, OneMoreUnitWinsAtLeastAsOftenWhenItPlansAhead)
{
    const int level = 1141;
    // Each row {unit id, type, side, x, y, squad id}: the German column, the neutral bridge and
    // the Soviet battle group with its ZiS-3 (type 30).
    const std::vector<std::vector<int>> zis = {
        {1, 4, 0, 0, 3, 1}, {2, 14, 0, 1, 1, 1}, {3, 14, 0, 1, 2, 1}, {4, 2, 0, 1, 3, 1},
        {5, 7, 0, 1, 4, 1}, {6, 7, 0, 1, 5, 1}, {7, 3, 0, 2, 1, 1}, {8, 2, 0, 2, 2, 1},
        {9, 2, 0, 2, 3, 1}, {10, 55, 0, 2, 4, 1}, {11, 55, 0, 3, 2, 1}, {12, 4, 0, 3, 3, 1},
        {13, 4, 0, 3, 4, 1}, {14, 34, -1, 12, 6, 0}, {15, 17, 1, 21, 5, 2}, {16, 57, 1, 22, 4, 2},
        {17, 17, 1, 22, 5, 2}, {18, 19, 1, 22, 6, 2}, {19, 25, 1, 23, 4, 2}, {20, 30, 1, 23, 5, 2},
        {21, 28, 1, 23, 7, 0}};
    const std::vector<std::vector<int>> zisAndTiger = {
        {1, 4, 0, 0, 3, 1}, {2, 4, 0, 1, 1, 1}, {3, 14, 0, 1, 2, 1}, {4, 2, 0, 1, 3, 1},
        {5, 14, 0, 1, 4, 1}, {6, 7, 0, 1, 5, 1}, {7, 7, 0, 2, 1, 1}, {8, 2, 0, 2, 2, 1},
        {9, 2, 0, 2, 3, 1}, {10, 55, 0, 2, 4, 1}, {11, 3, 0, 2, 5, 1}, {12, 55, 0, 3, 2, 1},
        {13, 4, 0, 3, 3, 1}, {14, 4, 0, 3, 4, 1}, {15, 34, -1, 12, 6, 0}, {16, 17, 1, 21, 5, 2},
        {17, 57, 1, 22, 4, 2}, {18, 17, 1, 22, 5, 2}, {19, 19, 1, 22, 6, 2}, {20, 25, 1, 23, 4, 2},
        {21, 30, 1, 23, 5, 2}, {22, 28, 1, 23, 7, 0}};
    // Quick: a few rollouts of each way and a few seeds, on which the way it always played lost
    // with the fourth Tiger what it won without.
    const int rollouts = 2;
    const unsigned long seeds[] = {1, 2};
    int without = 0;
    ASSERT_NO_FATAL_FAILURE(setUnits(level, zis));
    for (unsigned long seed : seeds) {
        without += wins(level, seed, rollouts) ? 1 : 0;
    }
    ASSERT_NO_FATAL_FAILURE(setUnits(level, zisAndTiger));
    int with = 0;
    for (unsigned long seed : seeds) {
        with += wins(level, seed, rollouts) ? 1 : 0;
    }
    EXPECT_GE(with, without);
    EXPECT_GE(without, 2);
}

} // namespace test
} // namespace ashvale
