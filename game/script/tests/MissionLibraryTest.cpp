#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include "engine/platform/KTFileUtils.h"
#include "engine/script/KTLuaEngine.h"
#include "engine/script/KTLuaStack.h"
#include "game/core/Context.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/scenes/NotificationManager.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptManager.h"
#include "game/script/ScriptMission.h"
#include "game/ui/ScriptPopup.h"
#include "game/script/Subtitle.h"
#include "game/script/tests/SubtitleTestFrames.h"
#include "game/hud/GlobalHud.h"
#include "game/ui/ControlHandler.h"
#include "game/match/Autoplay.h"
#include "game/match/tests/AutoplayOutput.h"
#include "game/map/HexMap.h"
#include "game/script/TriggerManager.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/tests/PopupTestFrames.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace {

namespace fs = std::filesystem;

// A campaign match of the fixture's two sides (German tank 3; Soviet base 5 and truck 7) whose
// mission is written on the shared library.
const char* const kMission = R"(
require "lua.missionlib"
function onStart()
    missionlib.destroyGroup(0, true, "T_MISSION_GROUP", {5, 7})
    missionlib.keepAlive(1, false, "T_MISSION_TANK", 3, 4)
end
function onObjectiveDone(id)
    if id == 2 then
        missionlib.reachTile(3, true, "T_MISSION_NEXT", 0, 2, 2, 0)
    end
end
function onBriefing()
    missionlib.briefing({"T_BRIEF_FIRST", "T_BRIEF_SECOND"})
end
function onMissionWon() won = (won or 0) + 1 end
function onMissionLost() lost = (lost or 0) + 1 end
function spin() while true do end end
)";

class MissionLibraryTest : public test::GameSceneTest {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ashvale-missionlib-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        fs::create_directories(root + "/res/lua");
        fs::copy_file(fs::path(ASHVALE_SOURCE_DIR) / "content" / "lua" / "missionlib.lua", root + "/res/lua/missionlib.lua");
        std::ofstream(root + "/res/lua/mission.lua") << kMission;
        kite::KTFileUtils::sharedFileUtils()->addSearchPath((root + "/res").c_str());
        GameSceneTest::SetUp();
        useScriptedLevel("mission.lua", {0, 0, 0, 0});
        level->getTriggerData().emplace_back(TriggerManager::kGameStart, -1, -1, -1, -1, -1, -1, "onStart", "", false,
                                             false);
        writeTwoSideLevel();
        start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_GERMAN),
                                           nullptr, false));
        manager = ScriptManager::sharedInstance();
        ASSERT_NE(manager, nullptr);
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

    // Runs a chunk in the mission's state; empty, or the error.
    std::string run(const std::string& code)
    {
        lua_State* L = manager->getScriptEngine()->getLuaStack()->getLuaState();
        if (luaL_dostring(L, code.c_str()) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return error;
        }
        return std::string();
    }

    int global(const char* name)
    {
        lua_State* L = manager->getScriptEngine()->getLuaStack()->getLuaState();
        lua_getglobal(L, name);
        const int value = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0;
        lua_pop(L, 1);
        return value;
    }

    static int status(int id) { return MissionManager::sharedInstance()->getMissionById(id)->getStatus(); }
    static int progress(int id) { return MissionManager::sharedInstance()->getMissionById(id)->getProgress(); }
    static int gameState() { return Utility::getApplicationContext()->getInt("game.state"); }

    void destroyed(int unitId)
    {
        manager->handleEvent(UnitMessage(kGameEventUnitDestroyed, 0, 0, Unit::getUnitByID(unitId)));
    }

    void continueFromSave()
    {
        const std::vector<unsigned char> bytes = savedBytes(root + "/mission.sav", 8);
        closeMatch();
        start(load(bytes));
        manager = ScriptManager::sharedInstance();
        ASSERT_NE(manager, nullptr);
    }

    std::string root;
    ScriptManager* manager = nullptr;
};

// A script call over the budget logs this.
const char* const kStopped = "ran past its budget";

TEST_F(MissionLibraryTest, ADestroyedGroupCountsAcrossASaveAndTheLastPrimaryObjectiveEndsTheMatch)
{
    EXPECT_EQ(status(0), 1);
    EXPECT_EQ(progress(0), 0);
    EXPECT_EQ(status(1), 1);
    EXPECT_EQ(progress(1), 4);
    destroyed(5);
    EXPECT_EQ(progress(0), 1);
    EXPECT_EQ(status(0), 1);

    continueFromSave();
    EXPECT_EQ(progress(0), 1);
    EXPECT_EQ(gameState(), 1);
    ASSERT_EQ(run("missionlib.objective(2, false, 'T_MISSION_STEP')"), "");
    destroyed(7);
    EXPECT_EQ(status(0), 3);
    EXPECT_EQ(global("won"), 1);
    EXPECT_EQ(gameState(), 2);
    // The tank lived to the won end, but the match was won before the round its objective named:
    // the objective was not met, nor failed. Another secondary objective still open stays open
    // with the won match: not met.
    EXPECT_EQ(status(1), 1);
    EXPECT_EQ(status(2), 1);
}

// A win keeps what was met: a kept unit whose objective named no round lived to the end, and one
// whose round had come before the win was kept as long as asked; both are accomplished.
TEST_F(MissionLibraryTest, AWinAccomplishesAKeptUnitWithoutARoundOrWhoseRoundHasCome)
{
    ASSERT_EQ(run("missionlib.keepAlive(4, false, 'T_MISSION_GUARD', 3)"), "");
    ASSERT_EQ(run("missionlib_onTurnStart(0, 9, 4)"), "");
    EXPECT_EQ(status(1), 3) << "the tank's round 4 has come";
    destroyed(5);
    destroyed(7);
    EXPECT_EQ(global("won"), 1);
    EXPECT_EQ(status(4), 3) << "the tank lived to the end, no round named";
    EXPECT_EQ(status(1), 3);
}

TEST_F(MissionLibraryTest, TheKeptUnitFailsItsObjectiveAndThePrimaryOneThatFailsEndsTheMatch)
{
    ASSERT_EQ(run("missionlib.keepAlive(2, true, 'T_MISSION_KEEP', 3, 6)"), "");
    destroyed(3);
    EXPECT_EQ(status(1), 2);
    EXPECT_EQ(status(2), 2);
    EXPECT_EQ(global("lost"), 1);
    EXPECT_EQ(gameState(), 2);
}

TEST_F(MissionLibraryTest, AUnitToBringCountsAloneAndAKeptUnitWithoutARoundWaitsForTheLevel)
{
    ASSERT_EQ(run("missionlib.reachTile(2, false, 'T_MISSION_BRING', 0, 2, 2, 0, 3)"
                  "missionlib.keepAlive(4, false, 'T_MISSION_GUARD', 7)"),
              "");
    // Another unit of the side on the tile does not count; rounds pass without settling the kept unit.
    ASSERT_EQ(run("missionlib_onEnterTile(2, 2, 0, 0, 9) missionlib_onTurnStart(0, 20, 10)"), "");
    EXPECT_EQ(status(2), 1);
    EXPECT_EQ(status(4), 1);
    ASSERT_EQ(run("missionlib_onEnterTile(2, 2, 0, 0, 3)"), "");
    EXPECT_EQ(status(2), 3);
    // The unit to bring lost on its way fails the objective, and a primary one the mission.
    ASSERT_EQ(run("missionlib.reachTile(5, true, 'T_MISSION_BRING', 0, 4, 4, 0, 3)"), "");
    destroyed(3);
    EXPECT_EQ(status(5), 2);
    EXPECT_EQ(global("lost"), 1);
}

TEST_F(MissionLibraryTest, RoundsDecideKeptUnitsAndTheRoundLimitAndAnObjectiveMayOpenTheNext)
{
    ASSERT_EQ(run("missionlib.objective(2, true, 'T_MISSION_STEP') missionlib.setRoundLimit(6)"), "");
    // The person's turn of round 4 finds the tank alive.
    ASSERT_EQ(run("missionlib_onTurnStart(0, 9, 4)"), "");
    EXPECT_EQ(status(1), 3);
    // Accomplishing a primary objective that opens the next one goes on with the match.
    ASSERT_EQ(run("missionlib.accomplish(2)"), "");
    EXPECT_EQ(status(2), 3);
    EXPECT_EQ(status(3), 1);
    EXPECT_EQ(gameState(), 1);
    // The computer's turn of the last round changes nothing; the person's ends the mission.
    ASSERT_EQ(run("missionlib_onTurnStart(1, 11, 6)"), "");
    EXPECT_EQ(gameState(), 1);
    ASSERT_EQ(run("missionlib_onTurnStart(0, 12, 6)"), "");
    EXPECT_EQ(status(0), 2);
    EXPECT_EQ(status(3), 2);
    EXPECT_EQ(global("lost"), 1);
    EXPECT_EQ(gameState(), 2);
}

TEST_F(MissionLibraryTest, ABaseCountsWhenTheRightSideCapturesItAndAPopupWaitsForTheOpenOne)
{
    test::PopupTestFrames popupFrames;
    ASSERT_EQ(run("missionlib.captureBase(4, false, 'T_MISSION_BASE', 0, 5)"), "");
    ASSERT_EQ(run("missionlib_onUnitCaptured(Unit:getUnitById(7), Unit:getUnitById(5))"), "");
    EXPECT_EQ(status(4), 1);
    ASSERT_EQ(run("missionlib_onUnitCaptured(Unit:getUnitById(3), Unit:getUnitById(5))"), "");
    EXPECT_EQ(status(4), 3);

    ASSERT_EQ(run("first = missionlib.popup('T_MISSION_BASE', 'onMissionWon') "
                  "second = missionlib.popup('T_MISSION_BASE', '') "
                  "firstShown = first and 1 or 0 secondShown = second and 1 or 0"),
              "");
    EXPECT_EQ(global("firstShown"), 1);
    EXPECT_EQ(global("secondShown"), 0);
    ASSERT_NE(manager->getCurrentPopup(), nullptr);
    manager->onPopupAccept();
    frames(2);
    EXPECT_EQ(global("won"), 1);
    EXPECT_EQ(manager->getValue("ml.popup"), 0);
    // The shown popup leaves with the notification layer.
    NotificationManager::sharedInstance()->cleanup();
    NotificationManager::purgeInstance();
    Utility::resetBlockCount();
}

// A script popup over the match's display while the display's buttons have the controller (not
// the map's cursor): the popup holds the controller while it is up and hands it back to the
// buttons as it goes.
TEST_F(MissionLibraryTest, AScriptPopupHandsTheControllerBackToTheMatchsDisplay)
{
    test::PopupTestFrames popupFrames;
    ASSERT_NE(hud(), nullptr);
    scene->setControlerActive(false);
    ASSERT_EQ(run("missionlib.popup('T_MISSION_BASE', '')"), "");
    auto* popup = dynamic_cast<ScriptPopup*>(manager->getCurrentPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getControlerTarget(), manager);
    ControlHandler* buttons = hud()->getControlHandler();
    manager->suspendHudControls();
    EXPECT_FALSE(buttons->getIsStarted());
    manager->resumeHudControls();
    EXPECT_TRUE(buttons->getIsStarted());
    manager->suspendHudControls();
    EXPECT_FALSE(buttons->getIsStarted());
    scene->setControlerActive(true);
    manager->onPopupAccept();
    frames(2);
    NotificationManager::sharedInstance()->cleanup();
    NotificationManager::purgeInstance();
    Utility::resetBlockCount();
}

// The person's side (the tank alone) is wiped out: the next turn of the person ends the mission
// lost; the computer side's turn does not.
TEST_F(MissionLibraryTest, APersonWithNoUnitLeftLosesTheMissionAtTheirNextTurn)
{
    ASSERT_EQ(run("missionlib_onTurnStart(0, 0, 0) missionlib_onTurnStart(1, 1, 0)"), "");
    EXPECT_EQ(gameState(), 1);
    Unit* tank = Unit::getUnitByID(3);
    tank->reduceHealth(tank->getCurrentHealth());
    ASSERT_EQ(run("missionlib_onTurnStart(1, 1, 0)"), "");
    EXPECT_EQ(gameState(), 1);
    ASSERT_EQ(run("missionlib_onTurnStart(0, 2, 1)"), "");
    EXPECT_EQ(status(0), 2);
    EXPECT_EQ(status(1), 2);
    EXPECT_EQ(global("lost"), 1);
    EXPECT_EQ(global("won"), 0);
    EXPECT_EQ(gameState(), 2);
}

// The first turn starts while the briefing waits on its first line: a subtitle of that turn waits
// for the briefing's end, read to the last line or skipped, instead of replacing the line; later
// subtitles show at once.
TEST_F(MissionLibraryTest, TheBriefingKeepsItsLinesAndShowsTheTurnsSubtitleAfterIt)
{
    test::SubtitleTestFrames subtitleFrames;
    const auto shown = [this] {
        Subtitle* subtitle = hud() != nullptr ? hud()->getCurrentSubtitle() : nullptr;
        return subtitle != nullptr ? subtitle->getString() : std::string();
    };
    // The match's own turn-start subtitle has come and gone.
    frames(60);
    for (const bool skip : {true, false}) {
        SCOPED_TRACE(skip ? "skipped" : "read");
        // The game-start trigger runs the briefing as a coroutine; the one that continues after a
        // cutscene does the same.
        manager->continueAfterCutscene("onBriefing");
        frames(2);
        EXPECT_EQ(shown(), "T_BRIEF_FIRST");
        ASSERT_EQ(run("missionlib.subtitle('T_ROUND_ONE')"), "");
        frames(2);
        EXPECT_EQ(shown(), "T_BRIEF_FIRST");
        if (skip) {
            manager->skipCutscene();
            frames(2);
        } else {
            for (int frame = 0; frame < 60 * 60 && shown() != "T_ROUND_ONE"; ++frame) {
                frames(1);
            }
        }
        EXPECT_EQ(shown(), "T_ROUND_ONE");
        ASSERT_EQ(run("missionlib.subtitle('T_ROUND_TWO')"), "");
        EXPECT_EQ(shown(), "T_ROUND_TWO");
    }
    Utility::resetBlockCount();
}

// A story line leaves once its text has been read, so it does not hide the fight for the rest of
// the turn; a hint stays until the next subtitle takes its place.
TEST_F(MissionLibraryTest, AStoryLineLeavesAfterItsReadingTimeAndAHintStays)
{
    test::SubtitleTestFrames subtitleFrames;
    const auto shown = [this] {
        Subtitle* subtitle = hud() != nullptr ? hud()->getCurrentSubtitle() : nullptr;
        return subtitle != nullptr ? subtitle->getString() : std::string();
    };
    frames(60);
    ASSERT_EQ(run("missionlib.subtitle('T_ROUND_ONE')"), "");
    frames(2);
    EXPECT_EQ(shown(), "T_ROUND_ONE");
    int shownFrames = 2;
    for (; shownFrames < 60 * 60 && !shown().empty(); ++shownFrames) {
        frames(1);
    }
    EXPECT_EQ(shown(), "") << "still shown after a minute";

    ASSERT_EQ(run("missionlib.subtitle('T_ROUND_TWO', true)"), "");
    frames(shownFrames + 60);
    EXPECT_EQ(shown(), "T_ROUND_TWO");
    ASSERT_EQ(run("missionlib.subtitle('T_ROUND_ONE')"), "");
    EXPECT_EQ(shown(), "T_ROUND_ONE");
}

// A briefing's popup comes up over the first round's line: the line waits under it, however long
// the popup is read, and leaves after the rest of its reading time once the popup is answered.
TEST_F(MissionLibraryTest, ALineUnderThePopupThatFollowsItLeavesAfterItsReadingTime)
{
    test::SubtitleTestFrames subtitleFrames;
    test::PopupTestFrames popupFrames;
    const auto shown = [this] {
        Subtitle* subtitle = hud() != nullptr ? hud()->getCurrentSubtitle() : nullptr;
        return subtitle != nullptr ? subtitle->getString() : std::string();
    };
    frames(60);
    ASSERT_EQ(run("missionlib.subtitle('T_ROUND_ONE') missionlib.popup('T_MISSION_BASE', '')"), "");
    auto* popup = dynamic_cast<ScriptPopup*>(manager->getCurrentPopup());
    ASSERT_NE(popup, nullptr);
    // Half a minute over the popup, in whole seconds.
    for (int second = 0; second < 30; ++second) {
        kite::KTDirector::sharedDirector()->getScheduler()->update(1.0f);
    }
    EXPECT_EQ(shown(), "T_ROUND_ONE") << "the line's time stands still under the popup";
    popup->onOkClicked(popup->getOkButton());
    frames(60);
    int halfSeconds = 0;
    for (; halfSeconds < 120 && !shown().empty(); ++halfSeconds) {
        kite::KTDirector::sharedDirector()->getScheduler()->update(0.5f);
    }
    EXPECT_LT(halfSeconds, 2 * 10) << "the line stayed after the popup was answered";
    NotificationManager::sharedInstance()->cleanup();
    NotificationManager::purgeInstance();
    Utility::resetBlockCount();
}

// The player answers a popup and leaves for the next match (a restart) while it still closes:
// the next match keeps its own script, missions and triggers when the popup has gone.
TEST_F(MissionLibraryTest, TheNextMatchKeepsItsMissionWhenThePopupOfTheLastOneClosesAfterIt)
{
    test::PopupTestFrames popupFrames;
    ASSERT_EQ(run("missionlib.popup('T_MISSION_BASE', '')"), "");
    auto* popup = dynamic_cast<ScriptPopup*>(manager->getCurrentPopup());
    ASSERT_NE(popup, nullptr);
    frames(20);
    popup->onOkClicked(popup->getOkButton());
    ASSERT_EQ(NotificationManager::sharedInstance()->getTopPopup(), popup);

    scene->onExit();
    scene->cleanup();
    scene->release();
    scene = nullptr;
    kite::KTPoolManager::sharedPoolManager()->pop();
    kite::KTPoolManager::sharedPoolManager()->push();
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_GERMAN),
                                       nullptr, false));
    // The popup finishes closing and goes with the frame's pool.
    frames(30);
    kite::KTPoolManager::sharedPoolManager()->pop();
    kite::KTPoolManager::sharedPoolManager()->push();
    ASSERT_EQ(NotificationManager::sharedInstance()->getTopPopup(), nullptr);

    manager = ScriptManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(MissionManager::sharedInstance()->getMissionById(0), nullptr);
    ASSERT_NE(MissionManager::sharedInstance()->getMissionById(1), nullptr);
    EXPECT_EQ(status(0), 1);
    EXPECT_EQ(progress(1), 4);
    GameEventDispatcher::sharedInstance()->sendMessage(
        UnitMessage(kGameEventUnitDestroyed, 0, 0, Unit::getUnitByID(5)));
    EXPECT_EQ(progress(0), 1);
    EXPECT_EQ(gameState(), 1);
    Utility::resetBlockCount();
}

// Turn starts come for every side and again in a continued match: a wave goes out once (its flag
// kept in the save), and a round without one leaves the units alone.
TEST_F(MissionLibraryTest, AWaveGoesOutOnceAcrossASaveAndHeadsForItsTarget)
{
    const std::string rounds = "waves = {[2] = {squad = 6, x = 2, y = 2, units = {{type = " + std::to_string(test::kTank) +
                               ", count = 2}, {type = " + std::to_string(test::kInfantry) + "}}, text = 'T_WAVE'}} "
                               "story = {[3] = 'T_STORY'} ";
    const auto waveUnits = [] {
        std::vector<SerializableUnit> found;
        for (const auto& entry : Unit::getUnitList()) {
            if (entry.second != nullptr && entry.second->toSerializable().squadId == 6) {
                found.push_back(entry.second->toSerializable());
            }
        }
        return found;
    };
    ASSERT_EQ(run(rounds + "missionlib.wavesAndStory(1, waves, story, 1, 9, 4, 4)"), "");
    EXPECT_TRUE(waveUnits().empty());
    ASSERT_EQ(run(rounds + "missionlib.wavesAndStory(2, waves, story, 1, 9, 4, 4)"), "");
    ASSERT_EQ(waveUnits().size(), 3u);
    // The squad's leader carries the target.
    int headingForTarget = 0;
    for (const SerializableUnit& unit : waveUnits()) {
        EXPECT_EQ(unit.playerIndex, 1);
        headingForTarget += unit.scriptTileColumn == 4 && unit.scriptTileRow == 4 ? 1 : 0;
    }
    EXPECT_EQ(headingForTarget, 1);
    ASSERT_EQ(run("first = missionlib.once('wave2') and 1 or 0 missionlib.once('other')"), "");
    EXPECT_EQ(global("first"), 0);
    ASSERT_NO_FATAL_FAILURE(continueFromSave());
    ASSERT_EQ(run("again = missionlib.once('other') and 1 or 0 fresh = missionlib.once('new') and 1 or 0"), "");
    EXPECT_EQ(global("again"), 0);
    EXPECT_EQ(global("fresh"), 1);
}

// A save hands the script the values its loops count to and its objectives name: one beyond what
// the match holds refuses the save as a damaged one. Were such a value in the match all the same,
// the call it drives is stopped by the budget and the mission goes on without it.
TEST_F(MissionLibraryTest, ScriptValuesBeyondTheMatchRefuseTheSaveAndTheCallsTheyDriveAreStopped)
{
    const std::vector<unsigned char> good = savedBytes(root + "/good.sav", 8);
    struct Case {
        const char* key;
        int value;
    };
    // The fixture's map is 6 by 5 tiles, with 2 sides and 4 units.
    const Case cases[] = {
        {"ml.count.0", 2147483647}, {"ml.count.0", 20000000}, {"ml.count.0", 5},    {"ml.limit", 2147483647},
        {"ml.destroyed.0", -1},     {"ml.x.0", 6},            {"ml.player.0", 2},   {"ml.unit1.0", 20000000},
        {"garrisonCount", 2147483647}, {"lesson", -2},
    };
    std::vector<std::vector<unsigned char>> crafted;
    for (const Case& c : cases) {
        const int before = manager->getValue(c.key);
        manager->storeValue(c.key, c.value);
        crafted.push_back(savedBytes(root + "/crafted.sav", 8));
        manager->storeValue(c.key, before);
    }
    closeMatch();
    for (size_t i = 0; i < crafted.size(); ++i) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(load(crafted[i]), nullptr) << cases[i].key << " " << cases[i].value;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(std::string("script value ") + cases[i].key), std::string::npos) << log;
        EXPECT_EQ(ScriptManager::sharedInstance(), nullptr);
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
    }

    start(load(good));
    manager = ScriptManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    manager->storeValue("ml.count.0", 20000000);
    const uint64_t stops = kite::KTLuaStack::getBudgetStopCount();
    testing::internal::CaptureStdout();
    destroyed(5);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(kite::KTLuaStack::getBudgetStopCount(), stops + 1);
    EXPECT_NE(log.find(kStopped), std::string::npos) << log;
    // The loop had counted the unit before it was stopped; the mission plays on to its end.
    EXPECT_EQ(progress(0), 1);
    EXPECT_EQ(gameState(), 1);
    manager->storeValue("ml.count.0", 2);
    destroyed(7);
    EXPECT_EQ(status(0), 3);
    EXPECT_EQ(global("won"), 1);
}

// A trigger's function that never returns is stopped by the budget: the other triggers of its
// event run and the match goes on. Stopped while a save is loaded, it refuses the save.
TEST_F(MissionLibraryTest, ATriggerThatNeverReturnsIsStoppedAndRefusesTheSaveItRunsIn)
{
    ASSERT_EQ(run("ScriptManager:addOnUnitDestroyedTrigger(-1, -1, -1, 'spin', 'spin', false)"), "");
    const uint64_t stops = kite::KTLuaStack::getBudgetStopCount();
    testing::internal::CaptureStdout();
    destroyed(5);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(kite::KTLuaStack::getBudgetStopCount(), stops + 1);
    EXPECT_NE(log.find(kStopped), std::string::npos) << log;
    EXPECT_EQ(progress(0), 1);

    const std::vector<unsigned char> good = savedBytes(root + "/good.sav", 8);
    ASSERT_EQ(run("ScriptManager:addOnGameResumeTrigger('spin', 'spin', false)"), "");
    const std::vector<unsigned char> spinning = savedBytes(root + "/spinning.sav", 8);
    closeMatch();
    testing::internal::CaptureStdout();
    EXPECT_EQ(load(spinning), nullptr);
    const std::string loadLog = testing::internal::GetCapturedStdout();
    EXPECT_NE(loadLog.find("refused: a script call ran past its budget as it loaded"), std::string::npos) << loadLog;
    EXPECT_EQ(ScriptManager::sharedInstance(), nullptr);
    EXPECT_TRUE(Unit::getUnitList().empty());
    // The refused match goes with the frame's pool.
    kite::KTPoolManager::sharedPoolManager()->pop();
    kite::KTPoolManager::sharedPoolManager()->push();
    EXPECT_EQ(HexMap::currentMap, nullptr);

    start(load(good));
    manager = ScriptManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    destroyed(7);
    EXPECT_EQ(status(0), 3);
    EXPECT_EQ(global("won"), 1);
}

// Autoplay with such a value in its match, as a save that got through would bring it: the call it
// drives is stopped and the match plays to its end; the value does not pass autoplay's own save.
TEST_F(MissionLibraryTest, AutoplayPlaysPastTheStoppedCallAndItsSaveRefusesTheValue)
{
    closeMatch();
    // At the first side-turn's end: the value, and the news of a unit of the group destroyed.
    class Craft : public IGameEventReceiver {
    public:
        void handleEvent(const Message&) override
        {
            if (!done) {
                done = true;
                ScriptManager* script = ScriptManager::sharedInstance();
                script->storeValue("ml.count.0", 20000000);
                script->handleEvent(UnitMessage(kGameEventUnitDestroyed, 0, 0, Unit::getUnitByID(5)));
            }
        }
        bool done = false;
    };
    for (bool checkSave : {false, true}) {
        SCOPED_TRACE(checkSave ? "with --check-save" : "plain");
        Craft craft;
        GameEventDispatcher::sharedInstance()->registerEventReceiver(&craft, kGameEventTurnEnded, 300);
        Autoplay::Options options;
        options.level = std::to_string(test::kFixtureLevel);
        options.seed = 1;
        options.maxRounds = 3;
        options.checkSave = checkSave;
        const uint64_t stops = kite::KTLuaStack::getBudgetStopCount();
        FILE* file = std::tmpfile();
        int code = -1;
        {
            Autoplay autoplay(options, file);
            code = autoplay.run();
        }
        const std::vector<std::string> lines = test::linesOf(file);
        std::fclose(file);
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(&craft);
        EXPECT_TRUE(craft.done);
        EXPECT_EQ(kite::KTLuaStack::getBudgetStopCount(), stops + 1);
        std::string checks;
        std::string result;
        for (const std::string& line : lines) {
            checks += line.compare(0, 6, "check ") == 0 ? line + "\n" : "";
            result = line.compare(0, 7, "result ") == 0 ? line : result;
        }
        if (checkSave) {
            EXPECT_EQ(code, Autoplay::kExitCheckFailed);
            EXPECT_NE(checks.find("check save failed turn 1 side 0: the save could not be loaded"), std::string::npos)
                << checks;
        } else {
            EXPECT_EQ(code, Autoplay::kExitEnded);
            EXPECT_EQ(checks, "");
            EXPECT_NE(result, "");
        }
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
    }
}

} // namespace
} // namespace ashvale
