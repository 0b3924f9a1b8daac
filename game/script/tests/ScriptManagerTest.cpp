#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include "engine/base/KTNode.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/script/KTLuaEngine.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/PlayerMessage.h"
#include "game/core/UnitMessage.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/scenes/NotificationManager.h"
#include "game/script/ScriptManager.h"
#include "game/script/TriggerManager.h"
#include "game/script/TriggerRules.h"

namespace ashvale {
namespace {

namespace fs = std::filesystem;

// The fixture's mission: it loads a module of its folder, which opens the script interface, and
// notes every call of its functions, units by their script type.
const char* const kFixtureScript = R"(
require "lua.kit"
assert(ScriptManager ~= nil and Unit ~= nil and GameObject ~= nil)
calls = {}
function note(...)
    local parts = {}
    for i = 1, select("#", ...) do
        local value = select(i, ...)
        parts[#parts + 1] = type(value) == "userdata" and tolua.type(value) or tostring(value)
    end
    calls[#calls + 1] = table.concat(parts, ",")
end
function onStart() note("start") end
function onResume() note("resume") end
function onMoved() note("moved") end
function onMovedAgain() note("movedAgain") end
function onCapture(...) note("capture", ...) end
function onButton(...) note("button", ...) end
function onDestroyed(...) note("destroyed", ...) end
function onFirst() note("first") end
function onTurn(...) note("turn", ...) end
function onTile(...) note("tile", ...) end
function onArea(...) note("area", ...) end
function onLast() note("last") end
function waiter()
    note("waited0")
    coroutine.yield(100)
    note("waited1")
    continueAfter("onFirst")
    continueAfter("onLast")
    coroutine.yield(100)
    note("waited2")
end
)";

// A stand-in for the interface's continueAfterCutscene until the interface's functions exist.
int continueAfter(lua_State* L)
{
    ScriptManager::sharedInstance()->continueAfterCutscene(lua_tostring(L, 1));
    return 0;
}

class ScriptManagerTest : public test::GameSceneTest {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ashvale-script-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        fs::create_directories(root + "/res/lua");
        std::ofstream(root + "/res/lua/fixture.lua") << kFixtureScript;
        std::ofstream(root + "/res/lua/kit.lua") << "kit = true\n";
        std::ofstream(root + "/res/lua/broken.lua") << "this is not lua\n";
        kite::KTFileUtils::sharedFileUtils()->addSearchPath((root + "/res").c_str());
        GameSceneTest::SetUp();
    }

    void TearDown() override
    {
        GameSceneTest::TearDown();
        kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
        files->removeSearchPath((root + "/res").c_str());
        // The next test's scripts lie in another folder.
        files->purgeCachedEntries();
        fs::remove_all(root);
        unsetenv("XDG_DATA_HOME");
    }

    void startScripted()
    {
        useScriptedLevel("fixture.lua", {0, 0, 0, 0});
        level->getTriggerData().emplace_back(TriggerManager::kGameStart, -1, -1, -1, -1, -1, -1, "onStart", "", false,
                                             false);
        level->getTriggerData().emplace_back(TriggerManager::kGameResume, -1, -1, -1, -1, -1, -1, "onResume", "",
                                             false, false);
        writeTwoSideLevel();
        start(GameScene::createWithLevelId(test::kFixtureLevel, settings(1, PLAYER_FRACTION_GERMAN, 500), nullptr,
                                           false));
        manager = ScriptManager::sharedInstance();
        ASSERT_NE(manager, nullptr);
        lua_register(state(), "continueAfter", continueAfter);
    }

    lua_State* state() const { return manager->getScriptEngine()->getLuaStack()->getLuaState(); }

    std::vector<std::string> calls() const
    {
        std::vector<std::string> result;
        lua_State* L = state();
        lua_getglobal(L, "calls");
        for (int i = 1; lua_istable(L, -1) && i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            result.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return result;
    }

    std::vector<unsigned char> savedBytes() { return GameSceneTest::savedBytes(root + "/written.sav", 8); }

    static void send(const Message& message) { GameEventDispatcher::sharedInstance()->sendMessage(message); }

    std::string root;
    ScriptManager* manager = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(ScriptManagerTest, ANewMatchRunsTheScriptAndItsGameStartFunctionsAndOpensTheInterface)
{
    startScripted();
    EXPECT_EQ(calls(), Calls{"start"});
    lua_State* L = state();
    luaL_getmetatable(L, "Unit");
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pop(L, 1);
    // Units reach trigger functions as objects of the script's "Unit" type.
    TriggerRules::addOnUnitDestroyedTrigger(-1, -1, 3, "onDestroyed", "gone", false);
    manager->handleEvent(UnitMessage(kGameEventUnitDestroyed, 0, 0, Unit::getUnitByID(5)));
    manager->handleEvent(UnitMessage(kGameEventUnitDestroyed, 0, 0, Unit::getUnitByID(3)));
    EXPECT_EQ(calls(), (Calls{"start", "destroyed,Unit"}));
}

TEST_F(ScriptManagerTest, AUnitStepReachesEnterTileAndMovedToTileTriggersWithTheirArguments)
{
    startScripted();
    Unit* tank = Unit::getUnitByID(3);
    TriggerRules::addOnEnterTileTrigger(1, 1, 0, -1, -1, false, "onTile", "tile", false);
    TriggerRules::addOnMovedToTileTrigger(1, 1, 0, -1, 1, false, "onArea", "area", false);
    // Another side's unit, another tile.
    TriggerRules::addOnEnterTileTrigger(1, 1, 1, -1, -1, false, "onTile", "other", false);
    TriggerRules::addOnEnterTileTrigger(2, 2, -1, -1, -1, false, "onTile", "elsewhere", false);
    manager->handleEvent(UnitMessage(kGameEventEnteredTile, 0, 0, tank));
    const std::string unitId = std::to_string(tank->getID());
    EXPECT_EQ(calls(), (Calls{"start", "tile,1,1,0," + std::to_string(test::kTank) + "," + unitId,
                              "area,1,1," + std::to_string(tank->getSquadId()) + "," + unitId}));
}

TEST_F(ScriptManagerTest, ATurnStartRunsItsTriggersThenThePlayersDelayedFunctionsOnce)
{
    startScripted();
    TriggerRules::addOnTurnStartTrigger(1, -1, -1, "onTurn", "turn", false);
    // The side on turn runs its function at once; the other keeps one copy for its turn.
    manager->callFunctionForPlayer(0, "onLast");
    manager->callFunctionForPlayer(1, "onFirst");
    manager->callFunctionForPlayer(1, "onFirst");
    manager->callFunctionForPlayer(2, "onFirst");
    EXPECT_EQ(calls(), (Calls{"start", "last"}));
    EXPECT_EQ(side(1)->getDelayedScriptFuncList().size(), 1u);

    manager->handleEvent(PlayerMessage(kGameEventTurnStarted, 0, 0, side(1)));
    const std::string turn = std::to_string(manager->getCurrentTurn());
    const std::string round = std::to_string(manager->getCurrentRound());
    EXPECT_EQ(calls(), (Calls{"start", "last", "turn,1," + turn + "," + round, "first"}));
    EXPECT_TRUE(side(1)->getDelayedScriptFuncList().empty());
}

TEST_F(ScriptManagerTest, TasksAreFiledByKeyAndAKeyInUseRefusesASecondTask)
{
    startScripted();
    manager->moveUnit(3, 2, 1, "onMoved", 0, nullptr, false);
    EXPECT_FALSE(manager->isTaskIdAvailable("moveUnit_3"));
    manager->moveUnit(3, 2, 2, "onMovedAgain", 0, nullptr, false);
    // No unit, no task.
    manager->moveUnit(99, 2, 2, "onMovedAgain", 0, nullptr, false);
    EXPECT_TRUE(manager->isTaskIdAvailable("moveUnit_99"));

    // Timers and subtitle waits count on one counter.
    manager->sleep(5.0f, "", 0);
    manager->displaySubtitleAutoWithCallback("T_GAME_PAUSE_MENU", "", 0, nullptr, false);
    manager->sleep(5.0f, "", 0);
    for (const char* key : {"sleep_0", "sleep_1", "sleep_2"}) {
        EXPECT_FALSE(manager->isTaskIdAvailable(key)) << key;
    }

    manager->skipCutscene();
    EXPECT_EQ(calls(), (Calls{"start", "moved"}));
    EXPECT_TRUE(manager->isTaskIdAvailable("moveUnit_3"));
    EXPECT_TRUE(manager->isTaskIdAvailable("sleep_1"));
    manager->sleep(5.0f, "", 0);
    EXPECT_FALSE(manager->isTaskIdAvailable("sleep_3"));
}

TEST_F(ScriptManagerTest, AnEndedTaskFiresItsHandleWhenItHasNoCallback)
{
    startScripted();
    kite::KTLuaEngine* engine = manager->getScriptEngine();
    manager->sleep(0.1f, "", 7);
    // A sleep registers no handle of its own; a blocking script call does.
    EXPECT_FALSE(manager->isValidHandle(7));
    manager->moveCamera(2, 2, 1.0f, 0.1f, "", 9, state(), true);
    EXPECT_TRUE(engine->isValidHandle(9));
    frames(30);
    EXPECT_FALSE(engine->isValidHandle(9));
    EXPECT_TRUE(manager->isTaskIdAvailable("moveCamera_0"));
    EXPECT_TRUE(manager->isTaskIdAvailable("sleep_0"));
}

TEST_F(ScriptManagerTest, SkippingWithNothingPendingWakesTheWaitersOnceThenRunsTheLastContinuation)
{
    startScripted();
    Context* context = Utility::getApplicationContext();
    const int blocks = Utility::getUIBlockCount();
    manager->startCutscene();
    manager->startCutscene();
    EXPECT_EQ(context->getInt("cutscene.mode"), 1);
    EXPECT_FLOAT_EQ(context->getFloat("animation.speed"), 1.0f);
    EXPECT_EQ(Utility::getUIBlockCount(), blocks + 1);
    manager->getScriptEngine()->executeFunction("waiter");
    manager->skipCutscene();
    EXPECT_EQ(calls(), (Calls{"start", "waited0", "waited1", "last"}));
    EXPECT_FALSE(manager->isSkippingCutscene());
    manager->stopCutscene();
    EXPECT_EQ(context->getInt("cutscene.mode"), 0);
    EXPECT_EQ(Utility::getUIBlockCount(), blocks);
    // Outside a skip a continuation runs at once.
    manager->continueAfterCutscene("onFirst");
    EXPECT_EQ(calls().back(), "first");
}

TEST_F(ScriptManagerTest, EventsOutsideTheirConditionsRunNothing)
{
    startScripted();
    TriggerRules::addOnUnitCapturedTrigger(-1, -1, -1, "onCapture", "capture", false);
    TriggerRules::addOnControllerButtonPressed(6, "onButton", "button", false);
    Unit* captor = Unit::getUnitByID(3);
    Unit* base = Unit::getUnitByID(5);
    manager->handleEvent(UnitInteractionMessage(kGameEventCaptureEnded, captor, base, 0));
    kite::KTNode* dialog = kite::KTNode::create();
    NotificationManager::sharedInstance()->addChild(dialog);
    send(Message(kGameEventGamepadButtonPressed, 6, 0));
    EXPECT_EQ(calls(), Calls{"start"});

    manager->handleEvent(UnitInteractionMessage(kGameEventCaptureEnded, captor, base, 1));
    dialog->removeFromParentAndCleanup(true);
    send(Message(kGameEventGamepadButtonPressed, 6, 0));
    EXPECT_EQ(calls(), (Calls{"start", "capture,Unit,Unit", "button,6"}));
}

TEST_F(ScriptManagerTest, GoldAndExperienceGoOnlyToPlayersThatExist)
{
    startScripted();
    const int gold0 = side(0)->getLocalGold();
    const int gold1 = side(1)->getLocalGold();
    const int xp = scene->getXp();
    manager->gainXP(1, 100);
    manager->gainGold(5, 100);
    manager->gainGold(-1, 100);
    EXPECT_EQ(side(0)->getLocalGold(), gold0);
    EXPECT_EQ(side(1)->getLocalGold(), gold1);
    EXPECT_EQ(scene->getXp(), xp);
    manager->gainXP(0, 50);
    manager->gainGold(1, 25);
    EXPECT_EQ(scene->getXp(), xp + 50);
    EXPECT_EQ(side(1)->getLocalGold(), gold1 + 25);
}

TEST_F(ScriptManagerTest, APopupHoldsTheManagersTimersAndItsEndReleasesThem)
{
    startScripted();
    // The first hidden event resumes the manager, though no shown event came before it.
    send(Message(kGameEventPopupHidden, 0, 0));
    manager->sleep(0.1f, "onMoved", 0);
    send(Message(kGameEventPopupShown, 0, 0));
    frames(30);
    EXPECT_EQ(calls(), Calls{"start"});
    send(Message(kGameEventPopupHidden, 0, 0));
    frames(30);
    EXPECT_EQ(calls(), (Calls{"start", "moved"}));
}

TEST_F(ScriptManagerTest, StoredValuesComeBackWithTheSaveAndAContinuedMatchResumes)
{
    startScripted();
    EXPECT_EQ(manager->getValue("count"), -1);
    manager->storeValue("count", 5);
    manager->storeValue("count", 7);
    manager->storeValue("other", 1);
    manager->deleteValue("other");
    const std::vector<unsigned char> bytes = savedBytes();
    closeMatch();
    EXPECT_EQ(ScriptManager::sharedInstance(), nullptr);

    start(load(bytes));
    manager = ScriptManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getValue("count"), 7);
    EXPECT_EQ(manager->getValue("other"), -1);
    // A fresh state: the continued match runs its resume functions, not its start functions.
    EXPECT_EQ(calls(), Calls{"resume"});
}

TEST_F(ScriptManagerTest, ACorruptValueSectionFailsTheLoadCleanly)
{
    startScripted();
    manager->storeValue("marker", 3);
    std::vector<unsigned char> bytes = savedBytes();
    closeMatch();
    const std::vector<unsigned char> entry = {0, 0, 0, 6, 'm', 'a', 'r', 'k', 'e', 'r'};
    auto at = std::search(bytes.begin(), bytes.end(), entry.begin(), entry.end());
    ASSERT_NE(at, bytes.end());
    const std::vector<unsigned char> huge = {0x7f, 0xff, 0xff, 0xff};
    std::copy(huge.begin(), huge.end(), at - 4);
    EXPECT_EQ(load(bytes), nullptr);
    kite::KTPoolManager::sharedPoolManager()->pop();
    kite::KTPoolManager::sharedPoolManager()->push();
    EXPECT_EQ(ScriptManager::sharedInstance(), nullptr);
}

TEST_F(ScriptManagerTest, ALevelWithoutAScriptHasNoManagerAndNoSection)
{
    writeTwoSideLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(1, PLAYER_FRACTION_GERMAN, 500), nullptr,
                                       false));
    EXPECT_EQ(ScriptManager::sharedInstance(), nullptr);
    const std::vector<unsigned char> plain = savedBytes();
    closeMatch();
    start(load(plain));
    EXPECT_EQ(ScriptManager::sharedInstance(), nullptr);
}

TEST_F(ScriptManagerTest, AScriptThatDoesNotRunLeavesTheMatchGoingWithoutIt)
{
    useScriptedLevel("broken.lua", {0, 0, 0, 0});
    level->getTriggerData().emplace_back(TriggerManager::kGameStart, -1, -1, -1, -1, -1, -1, "onStart", "", false,
                                         false);
    writeTwoSideLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(1, PLAYER_FRACTION_GERMAN, 500), nullptr,
                                       false));
    manager = ScriptManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    lua_getglobal(state(), "calls");
    EXPECT_TRUE(lua_isnil(state(), -1));
    lua_pop(state(), 1);
    // Its values are still saved.
    manager->storeValue("kept", 2);
    const std::vector<unsigned char> bytes = savedBytes();
    closeMatch();
    start(load(bytes));
    ASSERT_NE(ScriptManager::sharedInstance(), nullptr);
    EXPECT_EQ(ScriptManager::sharedInstance()->getValue("kept"), 2);
}

} // namespace
} // namespace ashvale
