/*
 * Runs small Lua missions inside real two-sided matches and checks both the native script manager
 * and the interface that level scripts call. The first fixture writes a mission into a temporary
 * folder, starts a match on it and reads back the list of calls the mission noted. The second runs
 * pieces of Lua in a coroutine and tests the bindings against a table of correct calls and error
 * texts. The third adds fine time steps, touches and sprite lookups for the finger and the
 * controller hint. Managers are singletons tied to the running match, so a test closes one match
 * before it loads another and then fetches the manager again.
 */
#include <algorithm>
#include <cmath>
#include <initializer_list>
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

#include "engine/actions/KTActionManager.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTNode.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/script/KTLuaEngine.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/ITaskHandler.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/model/MatchLimits.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/tests/PopupTestFrames.h"
#include "game/script/ScriptManager.h"
#include "game/script/TriggerManager.h"
#include "game/script/TriggerRules.h"
#include "game/script/TutorialController.h"
#include "game/script/tests/HintTestFrames.h"
#include "game/core/ControllerManager.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "game/units/Unit.h"
#include "game/model/UnitData.h"
#include "game/units/UnitFactory.h"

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
    ScriptManager:continueAfterCutscene("onFirst")
    ScriptManager:continueAfterCutscene("onLast")
    coroutine.yield(100)
    note("waited2")
end
)";

// Starts matches on the fixture mission and compares what its functions noted. state() and calls()
// work through the manager pointer, which is null until startScripted has run. A test that closes
// the match must fetch the next match's manager itself, since the old pointer is of no use any
// more.
class ScriptManagerTest : public test::GameSceneTest {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/ashvale-script-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        fs::create_directories(root + "/res/lua");
        // Each stream is a temporary that closes at the end of its statement, so the scripts are
        // complete on disk before a match reads them. The folder, the variable and the search path
        // are all in place before the base SetUp starts the game part.
        std::ofstream(root + "/res/lua/fixture.lua") << kFixtureScript;
        std::ofstream(root + "/res/lua/kit.lua") << "kit = true\n";
        // Text that does not compile, for the test of a mission whose script cannot run.
        std::ofstream(root + "/res/lua/broken.lua") << "this is not lua\n";
        kite::KTFileUtils::sharedFileUtils()->addSearchPath((root + "/res").c_str());
        GameSceneTest::SetUp();
    }

    void TearDown() override
    {
        // The match goes first, while its script folder and search path still exist. The folder is
        // deleted only after the file utilities have let go of it.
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
        // The level's script, its triggers and its units are set up before the match is created
        // from them. The six values of -1 are the trigger's filter parameters, followed by the
        // function name and an empty trigger name. This order is why the call list of a new match
        // begins with "start".
        useScriptedLevel("fixture.lua", {0, 0, 0, 0});
        level->getTriggerData().emplace_back(TriggerManager::kGameStart, -1, -1, -1, -1, -1, -1, "onStart", "", false,
                                             false);
        level->getTriggerData().emplace_back(TriggerManager::kGameResume, -1, -1, -1, -1, -1, -1, "onResume", "",
                                             false, false);
        writeTwoSideLevel();
        start(GameScene::createWithLevelId(
            test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN, 500), nullptr, false));
        manager = ScriptManager::sharedInstance();
        ASSERT_NE(manager, nullptr);
    }

    // The Lua state belongs to the current match's manager. A loaded match gets a fresh one, so a
    // pointer taken here must not be kept across closeMatch.
    lua_State* state() const { return manager->getScriptEngine()->getLuaStack()->getLuaState(); }

    // Reads the script's global list "calls" from index 1 up to its length. When the script never
    // made the list, lua_istable fails at once and the answer is empty. Each pass pushes one entry
    // and pops it, so index -1 is the table again for the next test of the loop, and the last pop
    // leaves the stack as it was.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> result;
        lua_State* L = state();
        lua_getglobal(L, "calls");
        for (int i = 1; lua_istable(L, -1) && i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            // The pointer from lua_tostring holds only while the value is on the stack, so the
            // text is copied into the vector before the pop.
            result.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return result;
    }

    std::vector<unsigned char> savedBytes() { return GameSceneTest::savedBytes(root + "/written.sav", 8); }

    // Sends through the dispatcher, so the manager gets the event just as any registered receiver
    // does. Tests that call manager->handleEvent instead hand the event to the manager alone and
    // leave the rest of the match untouched.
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
    // tolua files the metatable of a bound type in the registry under the type's name. A table
    // here shows that the Unit interface was opened in this state.
    luaL_getmetatable(L, "Unit");
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pop(L, 1);
    // Units reach trigger functions as objects of the script's "Unit" type.
    TriggerRules::addOnUnitDestroyedTrigger(-1, -1, 3, "onDestroyed", "gone", false);
    // The trigger asks for unit 3, so the event for unit 5 leaves no entry. The event for unit 3
    // logs "destroyed,Unit", because note writes a userdata as its tolua type name.
    manager->handleEvent(UnitMessage(kGameEventUnitDestroyed, 0, 0, Unit::getUnitByID(5)));
    manager->handleEvent(UnitMessage(kGameEventUnitDestroyed, 0, 0, Unit::getUnitByID(3)));
    EXPECT_EQ(calls(), (Calls{"start", "destroyed,Unit"}));
}

TEST_F(ScriptManagerTest, AUnitStepReachesEnterTileAndMovedToTileTriggersWithTheirArguments)
{
    startScripted();
    Unit* tank = Unit::getUnitByID(3);
    // The two triggers that should fire stand on tile (1, 1), where the event for unit 3 takes
    // place. Both ask for side 0 and leave the remaining filters at -1, which lets any value pass.
    TriggerRules::addOnEnterTileTrigger(1, 1, 0, -1, -1, false, "onTile", "tile", false);
    // The fifth argument is a radius. With 1 a trigger is added for (1, 1) and for each neighbour,
    // and the unit's own tile matches just one of them, so "area" is noted once.
    TriggerRules::addOnMovedToTileTrigger(1, 1, 0, -1, 1, false, "onArea", "area", false);
    // Another side's unit, another tile.
    TriggerRules::addOnEnterTileTrigger(1, 1, 1, -1, -1, false, "onTile", "other", false);
    TriggerRules::addOnEnterTileTrigger(2, 2, -1, -1, -1, false, "onTile", "elsewhere", false);
    manager->handleEvent(UnitMessage(kGameEventEnteredTile, 0, 0, tank));
    const std::string unitId = std::to_string(tank->getID());
    // One event serves both kinds of trigger, but with different arguments. onTile gets column,
    // row, side, unit type and unit id; onArea gets column, row, squad id and unit id.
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
    // A two-sided match has no side 2, so this call neither runs the function nor stores it.
    manager->callFunctionForPlayer(2, "onFirst");
    EXPECT_EQ(calls(), (Calls{"start", "last"}));
    // "onFirst" was handed to side 1 twice, and the waiting list still holds it once: a function
    // that already waits is not added again.
    EXPECT_EQ(side(1)->getDelayedScriptFuncList().size(), 1u);

    // The event first runs the matching trigger, which notes "turn,1,...", then the functions that
    // waited for side 1, which note "first". The list is empty afterwards, so the next turn of
    // that side would not repeat them.
    manager->handleEvent(PlayerMessage(kGameEventTurnStarted, 0, 0, side(1)));
    // Turn and round are read from the manager rather than written as numbers, so the expectation
    // does not depend on where the match starts to count.
    const std::string turn = std::to_string(manager->getCurrentTurn());
    const std::string round = std::to_string(manager->getCurrentRound());
    EXPECT_EQ(calls(), (Calls{"start", "last", "turn,1," + turn + "," + round, "first"}));
    EXPECT_TRUE(side(1)->getDelayedScriptFuncList().empty());
}

TEST_F(ScriptManagerTest, TasksAreFiledByKeyAndAKeyInUseRefusesASecondTask)
{
    startScripted();
    // A move is filed as "moveUnit_" and the unit's id. While the task for unit 3 is pending, the
    // second move finds "moveUnit_3" taken and is dropped together with its callback
    // "onMovedAgain".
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
    // The first sleep took number 0, the subtitle's wait number 1 and the second sleep number 2. A
    // separate counter for subtitles would have left "sleep_2" free.
    for (const char* key : {"sleep_0", "sleep_1", "sleep_2"}) {
        EXPECT_FALSE(manager->isTaskIdAvailable(key)) << key;
    }

    // The skip ends the pending tasks and runs their callbacks. "moved" appears once and
    // "movedAgain" not at all, which shows that the refused move left nothing behind.
    manager->skipCutscene();
    EXPECT_EQ(calls(), (Calls{"start", "moved"}));
    EXPECT_TRUE(manager->isTaskIdAvailable("moveUnit_3"));
    EXPECT_TRUE(manager->isTaskIdAvailable("sleep_1"));
    // The counter is not set back when its tasks end. The next timer is "sleep_3", although the
    // numbers 0 to 2 are free again.
    manager->sleep(5.0f, "", 0);
    EXPECT_FALSE(manager->isTaskIdAvailable("sleep_3"));
}

// A handle is the number on which a script waits for a task to end. A task without a callback name
// reports its end through the handle, and the engine forgets a handle once it has fired.
TEST_F(ScriptManagerTest, AnEndedTaskFiresItsHandleWhenItHasNoCallback)
{
    startScripted();
    kite::KTLuaEngine* engine = manager->getScriptEngine();
    manager->sleep(0.1f, "", 7);
    // A sleep registers no handle of its own; a blocking script call does.
    EXPECT_FALSE(manager->isValidHandle(7));
    // The Lua state and the true at the end make this a blocking call, so handle 9 is registered
    // with the engine before the camera moves. The sleep above was given handle 7 but registered
    // nothing.
    manager->moveCamera(2, 2, 1.0f, 0.1f, "", 9, state(), true);
    EXPECT_TRUE(engine->isValidHandle(9));
    // Thirty frames are enough for both tasks of 0.1 seconds to end.
    frames(30);
    EXPECT_FALSE(engine->isValidHandle(9));
    EXPECT_TRUE(manager->isTaskIdAvailable("moveCamera_0"));
    EXPECT_TRUE(manager->isTaskIdAvailable("sleep_0"));
}

TEST_F(ScriptManagerTest, SkippingWithNothingPendingWakesTheWaitersOnceThenRunsTheLastContinuation)
{
    startScripted();
    Context* context = Utility::getApplicationContext();
    // The block count is global and may start above zero, so the test compares with the value it
    // found.
    const int blocks = Utility::getUIBlockCount();
    manager->startCutscene();
    // A second start while the cutscene runs changes nothing. The interface is blocked once, not
    // twice, and the single stopCutscene below takes the count back to where it was.
    manager->startCutscene();
    EXPECT_EQ(context->getInt("cutscene.mode"), 1);
    EXPECT_FLOAT_EQ(context->getFloat("animation.speed"), 1.0f);
    EXPECT_EQ(Utility::getUIBlockCount(), blocks + 1);
    // The function runs to its first yield and notes "waited0". The skip wakes it, and it notes
    // "waited1" and hands over two continuations. The second takes the place of the first, so
    // "last" is noted and "first" is not. Its second yield is not woken by the same skip, so
    // "waited2" stays out.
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
    // The last argument decides whether the capture triggers run. With 0 nothing is noted, and the
    // same event with 1 further down notes both units.
    manager->handleEvent(UnitInteractionMessage(kGameEventCaptureEnded, captor, base, 0));
    // A plain node in the notification layer is enough to count as an open dialog. As long as it
    // is there, gamepad buttons do not reach the script's triggers.
    kite::KTNode* dialog = kite::KTNode::create();
    NotificationManager::sharedInstance()->addChild(dialog);
    send(Message(kGameEventGamepadButtonPressed, 6, 0));
    EXPECT_EQ(calls(), Calls{"start"});

    manager->handleEvent(UnitInteractionMessage(kGameEventCaptureEnded, captor, base, 1));
    // With the node gone the same button event gets through, so the dialog and not the trigger's
    // own filter held it back before.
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
    // Side 1 exists, yet experience given to it does not change the scene's count, while the same
    // call for side 0 below does. The gold calls for 5 and -1 name no side of this match and leave
    // both purses as they were.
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
    // The timer starts while the manager runs, and the popup event comes after it. Thirty frames
    // would outlast 0.1 seconds, so the silence that follows comes from the pause alone.
    manager->sleep(0.1f, "onMoved", 0);
    send(Message(kGameEventPopupShown, 0, 0));
    frames(30);
    EXPECT_EQ(calls(), Calls{"start"});
    // The pause keeps the timer instead of dropping it. Once the popup is hidden, it runs to its
    // end and calls "onMoved" once.
    send(Message(kGameEventPopupHidden, 0, 0));
    frames(30);
    EXPECT_EQ(calls(), (Calls{"start", "moved"}));
}

TEST_F(ScriptManagerTest, StoredValuesComeBackWithTheSaveAndAContinuedMatchResumes)
{
    startScripted();
    EXPECT_EQ(manager->getValue("count"), -1);
    // Storing a key again replaces its value, and deleting removes the key. What goes into the
    // save is "count" with 7 and no "other", so "other" reads as -1 after the load, just like a
    // key never stored.
    manager->storeValue("count", 5);
    manager->storeValue("count", 7);
    manager->storeValue("other", 1);
    manager->deleteValue("other");
    const std::vector<unsigned char> bytes = savedBytes();
    // The manager and its values go with the match, so whatever is read after the load can only
    // come from the saved bytes.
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
    // A key is saved as its length in four bytes, highest byte first, followed by its characters.
    // "marker" has six, hence 0, 0, 0, 6 in front. Searching for length and text together keeps
    // the match from landing inside a longer key.
    const std::vector<unsigned char> entry = {0, 0, 0, 6, 'm', 'a', 'r', 'k', 'e', 'r'};
    auto at = std::search(bytes.begin(), bytes.end(), entry.begin(), entry.end());
    ASSERT_NE(at, bytes.end());
    const std::vector<unsigned char> huge = {0x7f, 0xff, 0xff, 0xff};
    // The section begins with the number of its entries in four bytes. As "marker" is the one
    // stored value, those bytes lie directly before its length. They become 0x7fffffff, a count
    // that the few bytes behind it cannot hold.
    std::copy(huge.begin(), huge.end(), at - 4);
    EXPECT_EQ(load(bytes), nullptr);
    // The failed load leaves autoreleased objects behind. Popping the pool releases them, and
    // pushing a new one gives the following code a pool to work with. The manager can be gone only
    // after this.
    kite::KTPoolManager::sharedPoolManager()->pop();
    kite::KTPoolManager::sharedPoolManager()->push();
    EXPECT_EQ(ScriptManager::sharedInstance(), nullptr);
}

// A save names the functions its triggers and delayed calls run; one naming a library function
// (dofile would run a file of the working folder) or nothing of the script is refused.
TEST_F(ScriptManagerTest, ASaveCallsOnlyFunctionsOfItsLevelsScript)
{
    startScripted();
    // Puts one name of each kind into the save: "onTurn" as a trigger's function and "onLast" as a
    // call that waits for side 1.
    TriggerRules::addOnTurnStartTrigger(-1, -1, -1, "onTurn", "turn", false);
    manager->callFunctionForPlayer(1, "onLast");
    const std::vector<unsigned char> good = savedBytes();
    closeMatch();

    // Copies the good save and writes another name over the first entry of the given one. The
    // length in front stays as it is, so both names must be equally long; those used here have six
    // characters each. The copy differs from a valid save in nothing but that name, so a refusal
    // has a single cause.
    auto renamed = [&](const std::string& from, const std::string& to) {
        std::vector<unsigned char> bytes = good;
        std::vector<unsigned char> entry = {0, 0, 0, static_cast<unsigned char>(from.size())};
        entry.insert(entry.end(), from.begin(), from.end());
        // Looks for length and characters together, so the name is found as a saved string of its
        // own and not as part of another one. The new characters go in four bytes further on,
        // behind the length.
        auto at = std::search(bytes.begin(), bytes.end(), entry.begin(), entry.end());
        EXPECT_NE(at, bytes.end()) << from;
        if (at != bytes.end()) {
            std::copy(to.begin(), to.end(), at + 4);
        }
        return bytes;
    };
    struct Case {
        const char* from;
        const char* to;
    };
    // dofile, select and assert exist as global functions of the Lua library, so it is not enough
    // that a name leads to a function. "onturn" exists nowhere, since Lua tells capitals from
    // small letters. Both places where a name is saved get a library name once.
    const Case cases[] = {
        {"onTurn", "dofile"}, {"onTurn", "select"}, {"onTurn", "onturn"}, {"onLast", "dofile"}, {"onLast", "assert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " as " + c.to);
        EXPECT_EQ(load(renamed(c.from, c.to)), nullptr);
        // Drained after each refused save, so that nothing of one failed load is still alive when
        // the next one is tried.
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
        EXPECT_EQ(ScriptManager::sharedInstance(), nullptr);
    }
    // A function of the script under another trigger's name is fine.
    start(load(renamed("onTurn", "onTile")));
    manager = ScriptManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    const std::vector<LevelDataTrigger*> loaded = TriggerManager::sharedInstance()->getAllTriggers();
    EXPECT_TRUE(std::any_of(loaded.begin(), loaded.end(),
                            [](const LevelDataTrigger* t) { return t->functionName == "onTile"; }));
    // The waiting call of side 1 comes back with the save as well, and it has not been run by the
    // load.
    EXPECT_EQ(side(1)->getDelayedScriptFuncList(), std::vector<std::string>{"onLast"});
}

// The script keeps as many values and triggers as a match of its level holds and no more, so the
// save it leaves always loads; a save holding one value more is refused.
TEST_F(ScriptManagerTest, TheScriptKeepsNoMoreValuesAndTriggersThanAMatchOfItsLevelHolds)
{
    startScripted();
    // Asks the same rules for the bounds as the match does, worked out from this level, so the
    // test follows when the bounds change.
    const MatchLimits limits(*level);
    for (int i = 0; i < limits.scriptValues; ++i) {
        manager->storeValue("value" + std::to_string(i), i);
    }
    // With the section full a new key is dropped without an error, which shows only in getValue
    // answering -1. A key that is already there can still change, as it takes no further room.
    manager->storeValue("onePast", 1);
    EXPECT_EQ(manager->getValue("onePast"), -1);
    manager->storeValue("value0", 7);
    EXPECT_EQ(manager->getValue("value0"), 7) << "a stored key takes a new value";
    TriggerManager* triggers = TriggerManager::sharedInstance();
    // The level brings triggers of its own, such as those for game start and resume, so the loop
    // goes by the present number instead of adding a fixed amount.
    while (static_cast<int>(triggers->getAllTriggers().size()) < limits.triggers) {
        TriggerRules::addOnTurnStartTrigger(-1, -1, -1, "onTurn", "turn", false);
    }
    // One more trigger than allowed is dropped, and the number stays at the limit.
    TriggerRules::addOnTurnStartTrigger(-1, -1, -1, "onTurn", "past", false);
    EXPECT_EQ(static_cast<int>(triggers->getAllTriggers().size()), limits.triggers);
    const std::vector<unsigned char> full = savedBytes();
    closeMatch();

    // A save filled to both limits has to load, since the script could have left it that way
    // itself.
    start(load(full));
    manager = ScriptManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getValue("value0"), 7);
    EXPECT_EQ(static_cast<int>(TriggerManager::sharedInstance()->getAllTriggers().size()), limits.triggers);
    closeMatch();

    // The value section's count, one past the bound, with one more entry behind the others.
    std::vector<unsigned char> bytes = full;
    // "value0" is the first key in the section, so the four bytes before its length are the number
    // of entries.
    const std::vector<unsigned char> first = {0, 0, 0, 6, 'v', 'a', 'l', 'u', 'e', '0'};
    auto at = std::search(bytes.begin(), bytes.end(), first.begin(), first.end());
    ASSERT_NE(at, bytes.end());
    const size_t countAt = static_cast<size_t>(at - bytes.begin()) - 4;
    // The number is written highest byte first, and the two lower bytes are enough for it. A bound
    // of 300, for example, would give 301, which is 0, 0, 1 and 45.
    const std::vector<unsigned char> count = {0, 0, static_cast<unsigned char>((limits.scriptValues + 1) >> 8),
                                              static_cast<unsigned char>(limits.scriptValues + 1)};
    std::copy(count.begin(), count.end(), bytes.begin() + static_cast<long>(countAt));
    // A whole entry in nine bytes: the length 1, the character x and the value 1 in four bytes.
    const std::vector<unsigned char> extra = {0, 0, 0, 1, 'x', 0, 0, 0, 1};
    // The entry goes in right behind the count. Count and contents agree again, so the load is
    // refused because of the bound and not because the section ends too early.
    bytes.insert(bytes.begin() + static_cast<long>(countAt) + 4, extra.begin(), extra.end());
    EXPECT_EQ(load(bytes), nullptr);
    kite::KTPoolManager::sharedPoolManager()->pop();
    kite::KTPoolManager::sharedPoolManager()->push();
    EXPECT_EQ(ScriptManager::sharedInstance(), nullptr);
}

TEST_F(ScriptManagerTest, ALevelWithoutAScriptHasNoManagerAndNoSection)
{
    // Without useScriptedLevel the level names no script. The match then creates no manager, and
    // neither does the match loaded from its save.
    writeTwoSideLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel,
                                       settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN, 500), nullptr, false));
    EXPECT_EQ(ScriptManager::sharedInstance(), nullptr);
    const std::vector<unsigned char> plain = savedBytes();
    closeMatch();
    start(load(plain));
    EXPECT_EQ(ScriptManager::sharedInstance(), nullptr);
}

TEST_F(ScriptManagerTest, AScriptThatDoesNotRunLeavesTheMatchGoingWithoutIt)
{
    // The manager exists although its script failed to compile. The match goes on, and the game
    // start trigger names a function that was never defined without stopping it.
    useScriptedLevel("broken.lua", {0, 0, 0, 0});
    level->getTriggerData().emplace_back(TriggerManager::kGameStart, -1, -1, -1, -1, -1, -1, "onStart", "", false,
                                         false);
    writeTwoSideLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel,
                                       settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN, 500), nullptr, false));
    manager = ScriptManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    // The script sets "calls" when it runs. That the global is nil shows that no part of the file
    // was carried out.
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


// The script interface, called from a coroutine of the match's script state as level scripts call it.
class ScriptInterfaceTest : public ScriptManagerTest {
protected:
    void SetUp() override
    {
        // Subtitles and turn ends of earlier matches leave running actions that keep their nodes,
        // and with them the units they hold, alive.
        kite::KTDirector::sharedDirector()->getActionManager()->removeAllActions();
        // Removing the actions drops their hold on the nodes, and draining the pool releases what
        // was handed to it. Only then does the base SetUp start, so units of an earlier match
        // cannot be found in this one.
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
        ScriptManagerTest::SetUp();
    }

    // Runs the code as the body of a fresh coroutine; answers the error text, empty when none.
    // The coroutine's first result is left in the global "result".
    std::string run(const std::string& code)
    {
        // The code is placed unchanged into a function body, so a return must be its last
        // statement. coroutine.resume catches an error and gives its text as the second value. It
        // also comes back when the code yields, with the yielded number as that value, so "result"
        // holds either what the code returned or what it yielded.
        const std::string chunk = "local routine = coroutine.create(function() " + code +
                                  " end)\n"
                                  "local ok, value = coroutine.resume(routine)\n"
                                  "result = value\n"
                                  "failure = ok and '' or tostring(value)\n";
        lua_State* L = state();
        // Only code that does not compile ends here, as errors while running are caught by the
        // resume. The prefix "chunk: " tells the two apart in a failed expectation.
        if (luaL_dostring(L, chunk.c_str()) != 0) {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "chunk: " + message;
        }
        lua_getglobal(L, "failure");
        // On success the chunk sets "failure" to an empty text, which is what callers compare
        // with.
        std::string failure = lua_isstring(L, -1) ? lua_tostring(L, -1) : "no failure noted";
        lua_pop(L, 1);
        return failure;
    }

    // lua_tonumber gives 0 for a value that is not a number, nil included. Where nil is a possible
    // answer, the tests look at resultType.
    double resultNumber()
    {
        lua_getglobal(state(), "result");
        const double value = lua_tonumber(state(), -1);
        lua_pop(state(), 1);
        return value;
    }

    // luaL_typename points to a constant name, such as "nil" or "boolean", and the name is copied
    // before the value is popped.
    std::string resultType()
    {
        lua_getglobal(state(), "result");
        std::string type = luaL_typename(state(), -1);
        lua_pop(state(), 1);
        return type;
    }
};

// Counts the tasks that reach the object it is registered with and ignores what they carry.
class TaskCounter : public ITaskHandler {
public:
    void handleTask(const TaskData&) override { ++count; }
    int getPriority() override { return 0; }
    int count = 0;
};

// Plain script errors carry the script position in front of their text.
bool endsWith(const std::string& text, const std::string& end)
{
    // The length is compared first, because the sizes are unsigned. Without that test a text of 3
    // and an ending of 5 characters would give a huge start position instead of -2.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The subtitle calls make their final test at argument 5; a test of their own covers them.
constexpr int kOwnTest = -1;

// One function of the interface and a call it must accept. "ScriptManager" and "Unit" are class
// tables, while "unit" in small letters stands for an object, for which the test uses the tank
// with id 3.
struct BindingCase {
    const char* table;
    const char* name;
    // A correct argument list after the class table or the unit; empty for none.
    const char* arguments;
    // The number of leading arguments that are tested; the final test follows them.
    int tested;
    // The text that a wrong call must raise. It is searched for inside the error, because Lua puts
    // the script position in front.
    const char* message;
};

// The arguments pass the tests but do little: units 98 and 99 and side 9 do not exist, nothing
// spawns for 4711, and callbacks are empty. Rows marked kOwnTest are left out of the argument
// test, but their names are still looked up. A new function of the manager needs a row here and a
// higher number in the test that counts the rows.
const BindingCase kBindingCases[] = {
    {"ScriptManager", "prepareMissionText", "", 0, "error in function 'ScriptManager.prepareMissionText'."},
    {"ScriptManager", "addMissionTextParameter", "'KEY', 'value'", 2,
     "error in function 'ScriptManager.addMissionTextParameter'."},
    {"ScriptManager", "createMission", "1, true, 'T_MISSION'", 3, "error in function 'ScriptManager.createMission'."},
    {"ScriptManager", "getMissionStatus", "1", 1, "error in function 'ScriptManager.getMissionStatus'."},
    {"ScriptManager", "setMissionStatus", "1, 2", 2, "error in function 'ScriptManager.setMissionStatus'."},
    {"ScriptManager", "getMissionProgress", "1", 1, "error in function 'ScriptManager.getMissionProgress'."},
    {"ScriptManager", "setMissionProgress", "1, 2", 2, "error in function 'ScriptManager.setMissionProgress'."},
    {"ScriptManager", "setMissionXp", "1, 20", 2, "error in function 'ScriptManager.setMissionXp'."},
    {"ScriptManager", "removeMission", "1", 1, "error in function 'ScriptManager.removeMission()'."},
    {"ScriptManager", "setMedalReward", "10", 1, "error in function 'ScriptManager.setMedalReward'."},
    {"ScriptManager", "removeUnit", "99, ''", 2, "error in function 'ScriptManager.removeUnit'."},
    {"ScriptManager", "moveUnit", "99, 1, 1, ''", 4, "error in function 'ScriptManager.moveUnit'."},
    {"ScriptManager", "attackUnit", "99, 98, ''", 3, "error in function 'ScriptManager.attackUnit'."},
    {"ScriptManager", "captureUnit", "99, 98, ''", 3, "error in function 'ScriptManager.captureUnit'."},
    {"ScriptManager", "supplyUnit", "99, 98, ''", 3, "error in function 'ScriptManager.supplyUnit'."},
    {"ScriptManager", "loadUnitIntoTransporter", "99, 98, ''", 3,
     "error in function 'ScriptManager.loadUnitIntoTransporter'."},
    {"ScriptManager", "unloadUnitFromTransporter", "99, 98, 1, 1, ''", 5,
     "error in function 'ScriptManager.unloadUnitFromTransporter'."},
    {"ScriptManager", "camouflageUnit", "99", 1, "error in function 'ScriptManager.camouflageUnit'."},
    {"ScriptManager", "fortifyUnit", "99", 1, "error in function 'ScriptManager.fortifyUnit'."},
    {"ScriptManager", "wait", "0.5", 1, "error in function 'ScriptManager.wait'."},
    {"ScriptManager", "waitForCompletion", "1", 1, "error in function 'ScriptManager.waitForCompletion'."},
    {"ScriptManager", "attackUnitEx", "99, 98, false", 3, "error in function 'ScriptManager.attackUnitEx'."},
    {"ScriptManager", "captureUnitEx", "99, 98, false", 3, "error in function 'ScriptManager.captureUnitEx'."},
    {"ScriptManager", "displaySubtitleAutoEx", "'T_GAME_PAUSE_MENU', false", 2,
     "error in function 'ScriptManager.displaySubtitleAutoEx'."},
    {"ScriptManager", "moveCameraEx", "1, 1, 1.0, 0.1, false", 5, "error in function 'ScriptManager.moveCameraEx'."},
    {"ScriptManager", "moveUnitEx", "99, 1, 1, false", 4, "error in function 'ScriptManager.moveUnitEx'."},
    {"ScriptManager", "supplyUnitEx", "99, 98, false", 3, "error in function 'ScriptManager.supplyUnitEx'."},
    {"ScriptManager", "removeUnitEx", "99, false", 2, "error in function 'ScriptManager.removeUnitEx'."},
    {"ScriptManager", "loadUnitIntoTransporterEx", "99, 98, false", 3,
     "error in function 'ScriptManager.loadUnitIntoTransporterEx'."},
    {"ScriptManager", "unloadUnitFromTransporterEx", "99, 98, 1, 1, false", 5,
     "error in function 'ScriptManager.unloadUnitFromTransporterEx'."},
    {"ScriptManager", "sleep", "1.0, ''", 2, "error in function 'ScriptManager.sleep'."},
    {"ScriptManager", "moveCamera", "1, 1, 1.0, 0.1, ''", 5, "error in function 'ScriptManager.moveCamera'."},
    {"ScriptManager", "startCutscene", "", 0, "error in function 'ScriptManager.startCutscene'."},
    {"ScriptManager", "stopCutscene", "", 0, "error in function 'ScriptManager.stopCutscene'."},
    {"ScriptManager", "continueAfterCutscene", "''", 1, "error in function 'ScriptManager.continueAfterCutscene'."},
    {"ScriptManager", "runForPlayer", "9, ''", 2, "error in function 'ScriptManager.runForPlayer'."},
    {"ScriptManager", "blockUI", "false", 1, "error in function 'ScriptManager.blockUI'."},
    {"ScriptManager", "setAnimationSpeed", "1.0", 1, "error in function 'ScriptManager.setAnimationSpeed'."},
    {"ScriptManager", "endGame", "", 0, "error in function 'ScriptManager.endGame'."},
    {"ScriptManager", "endTurn", "", 0, "error in function 'ScriptManager.endTurn'."},
    {"ScriptManager", "getCurrentRound", "", 0, "error in function 'ScriptManager.getCurrentRound'."},
    {"ScriptManager", "getCurrentTurn", "", 0, "error in function 'ScriptManager.getCurrentTurn'."},
    {"ScriptManager", "noUnitsLeft", "0", 1, "error in function 'ScriptManager.noUnitsLeft'."},
    {"ScriptManager", "isOutOfForces", "0", 1, "error in function 'ScriptManager.isOutOfForces'."},
    {"ScriptManager", "preparePopupText", "", 0, "error in function 'ScriptManager.preparePopupText'."},
    {"ScriptManager", "addPopupTextParameter", "'KEY', 'value'", 2,
     "error in function 'ScriptManager.addPopupTextParameter'."},
    {"ScriptManager", "displayPopup", "'T_GAME_PAUSE_MENU', '', ''", 3,
     "error in function 'ScriptManager.displayPopup'."},
    {"ScriptManager", "displaySubtitle", "'T_GAME_PAUSE_MENU'", kOwnTest,
     "error in function 'ScriptManager.displaySubtitle'."},
    {"ScriptManager", "dismissSubtitle", "", kOwnTest, "error in function 'ScriptManager.dismissSubtitle'."},
    {"ScriptManager", "displaySubtitleAutoWithCallback", "'T_GAME_PAUSE_MENU', ''", 2,
     "error in function 'ScriptManager.displaySubtitleAutoWithCallback'."},
    {"ScriptManager", "gainGold", "9, 10", 2, "error in function 'ScriptManager.gainGold'."},
    {"ScriptManager", "gainXP", "1, 10", 2, "error in function 'ScriptManager.gainXP'."},
    {"ScriptManager", "revealFogOfWar", "1, 1, 1, true", 4, "error in function 'ScriptManager.revealFogOfWar'."},
    {"ScriptManager", "playSound", "'none'", 1, "error in function 'ScriptManager.playSound'."},
    {"ScriptManager", "enableEndTurnButton", "", 0, "error in function 'ScriptManager.enableEndTurnButton'."},
    {"ScriptManager", "disableEndTurnButton", "", 0, "error in function 'ScriptManager.disableEndTurnButton'."},
    {"ScriptManager", "enableSkipCutsceneButton", "", 0, "error in function 'ScriptManager.enableSkipCutsceneButton'."},
    {"ScriptManager", "disableSkipCutsceneButton", "", 0,
     "error in function 'ScriptManager.disableSkipCutsceneButton'."},
    {"ScriptManager", "enableSkipReplayButton", "", 0, "error in function 'ScriptManager.enableSkipReplayButton'."},
    {"ScriptManager", "disableSkipReplayButton", "", 0, "error in function 'ScriptManager.disableSkipReplayButton'."},
    {"ScriptManager", "enableInteractionButton", "2", 1, "error in function 'ScriptManager.enableInteractionButton'."},
    {"ScriptManager", "disableInteractionButton", "2", 1,
     "error in function 'ScriptManager.disableInteractionButton'."},
    {"ScriptManager", "enableAllInteractionButtons", "", 0,
     "error in function 'ScriptManager.enableAllInteractionButtons'."},
    {"ScriptManager", "disableAllInteractionButtons", "", 0,
     "error in function 'ScriptManager.disableAllInteractionButtons'."},
    {"ScriptManager", "startHighlightingInteractionButton", "2", 1,
     "error in function 'ScriptManager.startHighlightingInteractionButton'."},
    {"ScriptManager", "stopHighlightingInteractionButton", "2", 1,
     "error in function 'ScriptManager.stopHighlightingInteractionButton'."},
    {"ScriptManager", "startHighlightingEndTurnButton", "", 0,
     "error in function 'ScriptManager.startHighlightingEndTurnButton'."},
    {"ScriptManager", "stopHighlightingEndTurnButton", "", 0,
     "error in function 'ScriptManager.stopHighlightingEndTurnButton'."},
    {"ScriptManager", "showMarkerAt", "40, 40", 2, "error in function 'ScriptManager.showMarkerAt'."},
    {"ScriptManager", "hideMarkerAt", "40, 40", 2, "error in function 'ScriptManager.hideMarkerAt'."},
    {"ScriptManager", "removeAllMarkers", "", 0, "error in function 'ScriptManager.removeAllMarkers'."},
    {"ScriptManager", "showFingerAtTile", "40, 40, 0.5", 3, "error in function 'ScriptManager.showFingerAtTile'."},
    {"ScriptManager", "showFingerAtUnit", "99, 0.5", 2, "error in function 'ScriptManager.showFingerAtUnit'."},
    {"ScriptManager", "moveFingerToTile", "40, 40", 2, "error in function 'ScriptManager.moveFingerToTile'."},
    {"ScriptManager", "moveFingerToUnit", "99", 1, "error in function 'ScriptManager.moveFingerToUnit'."},
    {"ScriptManager", "clickFinger", "", 0, "error in function 'ScriptManager.clickFinger'."},
    {"ScriptManager", "loopFingerClicks", "2", 1, "error in function 'ScriptManager.loopFingerClicks'."},
    {"ScriptManager", "stopFingerClicks", "", 0, "error in function 'ScriptManager.stopFingerClicks'."},
    {"ScriptManager", "hideFinger", "", 0, "error in function 'ScriptManager.hideFinger'."},
    {"ScriptManager", "isControllerConnected", "", 0, "error in function 'ScriptManager.isControllerConnected'!"},
    {"ScriptManager", "setControllerCursorEnabled", "false", 1,
     "error in function 'ScriptManager.setControllerCursorEnabled'!"},
    {"ScriptManager", "setControllerCursorPosition", "1, 1", 2,
     "error in function 'ScriptManager.setControllerCursorPosition'!"},
    {"ScriptManager", "showControllerButtonAtTile", "6, 40, 40, 0", 4,
     "error in function 'ScriptManager.showControllerButtonAtTile'!"},
    {"ScriptManager", "showControllerButtonAtUnit", "6, 99, 0", kOwnTest,
     "error in function 'ScriptManager.showControllerButtonAtUnit'!"},
    {"ScriptManager", "hideControllerButton", "", 0, "error in function 'ScriptManager.hideControllerButton'!"},
    {"ScriptManager", "disableAllTilesExcept", "1, 1", 2, "error in function 'ScriptManager.disableAllTilesExcept'."},
    {"ScriptManager", "enableAdditionalTile", "1, 1", 2, "error in function 'ScriptManager.enableAdditionalTile'."},
    {"ScriptManager", "enableAllTiles", "", 0, "error in function 'ScriptManager.enableAllTiles'."},
    {"ScriptManager", "blockTile", "1, 1", 2, "error in function 'ScriptManager.blockTile'."},
    {"ScriptManager", "unblockTile", "1, 1", 2, "error in function 'ScriptManager.unblockTile'."},
    {"ScriptManager", "unblockAllTiles", "", 0, "error in function 'ScriptManager.unblockAllTiles'."},
    {"ScriptManager", "removeTrigger", "'none'", 1, "error in function 'ScriptManager.removeTrigger()'."},
    {"ScriptManager", "removeAllTriggers", "", 0, "error in function 'ScriptManager.removeAllTriggers()'."},
    {"ScriptManager", "storeValue", "'key', 1", 2, "error in function 'ScriptManager.storeValue'."},
    {"ScriptManager", "deleteValue", "'key'", 1, "error in function 'ScriptManager.deleteValue'."},
    {"ScriptManager", "getValue", "'key'", 1, "error in function 'ScriptManager.getValue'."},
    {"ScriptManager", "setTargetTile", "1, 0, 2, 2", 4, "error in function 'ScriptManager.setTargetTile'."},
    {"ScriptManager", "enableAICalculation", "", 0, "error in function 'ScriptManager.enableAICalculation'."},
    {"ScriptManager", "disableAICalculation", "", 0, "error in function 'ScriptManager.disableAICalculation'."},
    {"ScriptManager", "setGuardArea", "9, 0, 2, 2, 1", 5, "error in function 'ScriptManager.setGuardArea'."},
    {"ScriptManager", "removeReinforcementsFromBase", "99, 1", 2,
     "error in function 'ScriptManager.removeReinforcementsFromBase'."},
    {"ScriptManager", "addReinforcementsToBase", "99, 1", 2,
     "error in function 'ScriptManager.addReinforcementsToBase'."},
    {"ScriptManager", "spawnUnit", "0, 4711, 2, 2, 0, 0", 6, "error in function 'ScriptManager.spawnUnit()'."},
    {"ScriptManager", "spawnUnits", "0, 4711, 2, 2, 0, 0, 2", 7, "error in function 'ScriptManager.spawnUnits()'."},
    {"ScriptManager", "addOnGameStartTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnGameStartTrigger'."},
    {"ScriptManager", "addOnGameResumeTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnGameResumeTrigger'."},
    {"ScriptManager", "addOnTurnStartTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnTurnStartTrigger'."},
    {"ScriptManager", "addOnTurnEndTrigger", "", kOwnTest, "error in function 'ScriptManager.addOnTurnEndTrigger'."},
    {"ScriptManager", "addOnEnterTileTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnEnterTileTrigger'."},
    {"ScriptManager", "addOnMovedToTileTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnMovedToTileTrigger'."},
    {"ScriptManager", "addOnTileSelectedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnTileSelectedTrigger'."},
    {"ScriptManager", "addOnTileDeselectedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnTileDeselectedTrigger'."},
    {"ScriptManager", "addOnUnitDestroyedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnUnitDestroyedTrigger'."},
    {"ScriptManager", "addOnUnitCapturedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnUnitCapturedTrigger'."},
    {"ScriptManager", "addOnUnitHasAttackedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnUnitHasAttackedTrigger'."},
    {"ScriptManager", "addOnUnitSightedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnUnitSightedTrigger'."},
    {"ScriptManager", "addOnUnitSelectedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnUnitSelectedTrigger'."},
    {"ScriptManager", "addOnUnitOccupiedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnUnitOccupiedTrigger'."},
    {"ScriptManager", "addOnUnitUnloadedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnUnitUnloadedTrigger'."},
    {"ScriptManager", "addOnUnitPurchasedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnUnitPurchasedTrigger'."},
    {"ScriptManager", "addOnUnitDeselectedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnUnitDeselectedTrigger'."},
    {"ScriptManager", "addOnUnitSuppliedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnUnitSuppliedTrigger'."},
    {"ScriptManager", "addOnUnitInstantSuppliedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnUnitInstantSuppliedTrigger'."},
    {"ScriptManager", "addOnInteractionButtonSelectedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnInteractionButtonSelectedTrigger'."},
    {"ScriptManager", "addOnInteractionButtonDeselectedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnInteractionButtonDeselectedTrigger'."},
    {"ScriptManager", "addOnControllerConnectedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnControllerConnectedTrigger'."},
    {"ScriptManager", "addOnControllerDisconnectedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnControllerDisconnectedTrigger'."},
    {"ScriptManager", "addOnControllerButtonPressedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnControllerButtonPressedTrigger'."},
    {"ScriptManager", "addOnControllerButtonReleasedTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnControllerButtonReleasedTrigger'."},
    {"ScriptManager", "addOnControllerSelectedTileTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnControllerSelectedTileTrigger'."},
    {"ScriptManager", "addOnControllerDeselectedTileTrigger", "", kOwnTest,
     "error in function 'ScriptManager.addOnControllerDeselectedTileTrigger'."},
    {"Unit", "getUnitById", "3", 1, "error in function 'Unit.getUnitById()'."},
    {"Unit", "getUnitAt", "1, 1", 2, "error in function 'Unit.getUnitAt()'."},
    {"Unit", "changeSquadState", "1, 0, 0", 3, "error in function 'Unit.changeSquadState()'."},
    {"unit", "getId", "", 0, "error in function 'Unit.getId()'."},
    {"unit", "getTemplateId", "", 0, "error in function 'Unit.getTemplateId()'."},
    {"unit", "getPlayerId", "", 0, "error in function 'Unit.getPlayerId()'."},
    {"unit", "getActionPoints", "", 0, "error in function 'Unit.getActionPoints()'."},
    {"unit", "setActionPoints", "2", 1, "error in function 'Unit.setActionPoints()'."},
    {"unit", "setMaxActionPoints", "2", 1, "error in function 'Unit.setMaxActionPoints()'."},
    {"unit", "getAmmo", "", 0, "error in function 'Unit.getAmmo()'."},
    {"unit", "setAmmo", "2", 1, "error in function 'Unit.setAmmo()'."},
    {"unit", "getFuel", "", 0, "error in function 'Unit.getFuel()'."},
    {"unit", "setFuel", "20", 1, "error in function 'Unit.setFuel()'."},
    {"unit", "getHealth", "", 0, "error in function 'Unit.getHealth()'."},
    {"unit", "setHealth", "8", 1, "error in function 'Unit.setHealth()'."},
    {"unit", "getAiState", "", 0, "error in function 'Unit.getAiState()'."},
    {"unit", "getSquadId", "", 0, "error in function 'Unit.getSquadId()'."},
    {"unit", "getSupplyLoad", "", 0, "error in function 'Unit.getSupplyLoad()'."},
    {"unit", "setSupplyLoad", "2", 1, "error in function 'Unit.setSupplyLoad()'."},
    {"unit", "getPlaneTurns", "", 0, "error in function 'Unit.getPlaneTurns()'."},
    {"unit", "setPlaneTurns", "2", 1, "error in function 'Unit.setPlaneTurns()'."},
    {"unit", "getX", "", 0, "error in function 'Unit.getX()'."},
    {"unit", "getY", "", 0, "error in function 'Unit.getY()'."},
    {"unit", "hasAttacksLeft", "", 0, "error in function 'Unit.hasAttacksLeft()'."},
    {"unit", "setAttacksPerTurn", "1", 1, "error in function 'Unit.setAttacksPerTurn()'."},
    {"unit", "setIsAttackable", "true", 1, "error in function 'Unit.setIsAttackable()'."},
    {"unit", "setIsAttackableByAI", "true", 1, "error in function 'Unit.setIsAttackableByAI()'."},
    {"unit", "needSupplys", "", 0, "error in function 'Unit.needSupplys()'."},
    {"unit", "getIsHidden", "", 0, "error in function 'Unit.getIsHidden()'."},
};

TEST_F(ScriptInterfaceTest, EveryFunctionTestsItsArgumentsBeforeAnyEffect)
{
    startScripted();
    // The rows run in their order within a single match, so each call meets what the earlier ones
    // have changed. A row must leave the match in a state in which the rows after it can still
    // run.
    for (const BindingCase& c : kBindingCases) {
        if (c.tested == kOwnTest) {
            continue;
        }
        const std::string self = std::string(c.table) == "unit" ? "Unit:getUnitById(3)" : c.table;
        // The closing bracket is left off so that each variant can end the list in its own way.
        // For setHealth the correct call becomes "local self = Unit:getUnitById(3) return
        // self.setHealth(self, 8)".
        const std::string call = "local self = " + self + " return self." + c.name + "(self";
        const std::string args = c.arguments;
        const std::string correct = args.empty() ? call + ")" : call + ", " + args + ")";
        // A surplus argument after the tested ones, explicit nil included.
        const std::string surplus = args.empty() ? call + ", 1)" : call + ", " + args + ", 1)";
        // A nil written out still takes a place among the arguments, so it has to be refused like
        // any other surplus value.
        const std::string nilSurplus = args.empty() ? call + ", nil)" : call + ", " + args + ", nil)";
        // Only the argument error is ruled out. The call may still end in another one, for
        // instance when a function is asked of the wrong kind of unit.
        const std::string correctError = run(correct);
        EXPECT_EQ(correctError.find("error in function"), std::string::npos) << c.name << ": " << correctError;
        for (const std::string& wrong : {surplus, nilSurplus}) {
            EXPECT_NE(run(wrong).find(c.message), std::string::npos) << wrong;
        }
        if (c.tested > 0) {
            // A table passes no test; the last argument missing.
            const std::string wrongType = call + ", {})";
            EXPECT_NE(run(wrongType).find(c.message), std::string::npos) << wrongType;
            // Cuts the list at its last comma, so "1, 2" becomes "1". A single argument has no
            // comma and would stay whole, which is why the next line calls with no argument at all
            // in that case. The last argument of a row must therefore not contain a comma.
            const std::string missing = args.substr(0, args.rfind(','));
            const std::string shorter = c.tested == 1 ? call + ")" : call + ", " + missing + ")";
            const std::string error = run(shorter);
            // A missing number that may be absent is read as its default.
            if (std::string(c.table) != "Unit") {
                EXPECT_NE(error.find(c.message), std::string::npos) << shorter << ": " << error;
            }
        }
    }
}

TEST_F(ScriptInterfaceTest, APopupRunsTheChosenButtonsFunctionAndASecondOneIsIgnored)
{
    // Supplies the pictures that the popups need. It is declared before the match starts, so they
    // are there when the first popup is built.
    test::PopupTestFrames frames;
    startScripted();
    EXPECT_EQ(run("ScriptManager:displayPopup('T_GAME_PAUSE_MENU', 'onFirst', 'onLast')"), "");
    EXPECT_EQ(run("ScriptManager:displayPopup('T_GAME_PAUSE_MENU', 'onMoved', 'onMoved')"), "");
    // The second popup was ignored, so cancelling runs "onLast" of the first one and not
    // "onMoved". The cancel also uses up the answer: the accept that follows finds no function
    // left and adds nothing.
    manager->onPopupCancel();
    manager->onPopupAccept();
    EXPECT_EQ(calls(), (Calls{"start", "last"}));
    // A nil in place of the accept function means none, so pressing accept leaves the list of
    // calls as it was.
    EXPECT_EQ(run("ScriptManager:displayPopup('T_GAME_PAUSE_MENU', nil, 'onLast')"), "");
    manager->onPopupAccept();
    EXPECT_EQ(calls(), (Calls{"start", "last"}));
    // The shown popups leave with the notification layer.
    NotificationManager::sharedInstance()->cleanup();
    NotificationManager::purgeInstance();
    // The count of interface blocks is global. It is set to zero so that nothing left from these
    // popups reaches the next test.
    Utility::resetBlockCount();
}

TEST_F(ScriptInterfaceTest, SubtitleCallsTestOnlyAtArgumentFive)
{
    startScripted();
    // Self is argument 1 and the text argument 2, so the two tables are arguments 3 and 4, which
    // the function does not look at. The call below has one more, reaches argument 5 and fails.
    EXPECT_EQ(run("ScriptManager:displaySubtitle('T_GAME_PAUSE_MENU', {}, {})"), "");
    EXPECT_NE(run("ScriptManager:displaySubtitle('T_GAME_PAUSE_MENU', 1, 2, 3)")
                  .find("error in function 'ScriptManager.displaySubtitle'."),
              std::string::npos);
    EXPECT_NE(run("ScriptManager:displaySubtitle({})").find("error in function 'ScriptManager.displaySubtitle'."),
              std::string::npos);
    // Self and three tables make four arguments and pass. With four values after self, the nil
    // lands at argument 5, and even that is refused.
    EXPECT_EQ(run("ScriptManager:dismissSubtitle({}, {}, {})"), "");
    EXPECT_NE(run("ScriptManager:dismissSubtitle(1, 2, 3, nil)")
                  .find("error in function 'ScriptManager.dismissSubtitle'."),
              std::string::npos);
}

TEST_F(ScriptInterfaceTest, BlockingCallsYieldTheirNegativeHandleWhichRisesAcrossMatches)
{
    startScripted();
    EXPECT_EQ(run("return ScriptManager:removeUnitEx(99, false)"), "");
    // Handles are counted on across matches and tests, so the first number seen here depends on
    // what ran before. The test therefore checks distances from it.
    const int first = static_cast<int>(resultNumber());
    EXPECT_GE(first, 2);
    EXPECT_EQ(run("return ScriptManager:removeUnitEx(99, true)"), "");
    // With true the call blocks and yields the next handle as a negative number. The sign tells it
    // from a time, since ScriptManager:wait yields its seconds as a positive number. If the first
    // handle was 2, this one is yielded as -3.
    EXPECT_EQ(static_cast<int>(resultNumber()), -(first + 1));
    closeMatch();
    startScripted();
    EXPECT_EQ(run("return ScriptManager:moveCameraEx(1, 1, 1.0, 0.1, false)"), "");
    // The new match goes on counting, so the third call gets the third number. A handle kept from
    // an earlier match cannot be mistaken for one of this match.
    EXPECT_EQ(static_cast<int>(resultNumber()), first + 2);
    // Its task has not ended: waiting for it yields; a fired handle returns at once.
    EXPECT_EQ(run("return ScriptManager:waitForCompletion(" + std::to_string(first + 2) + ")"), "");
    // The camera task is still running, so the call yields, again with the handle made negative.
    EXPECT_EQ(static_cast<int>(resultNumber()), -(first + 2));
    // Gives the camera move of 0.1 seconds the time to end and fire its handle.
    frames(30);
    EXPECT_EQ(run("return ScriptManager:waitForCompletion(" + std::to_string(first + 2) + ")"), "");
    // A positive result means that the call returned instead of yielding, as the handle had fired
    // already.
    EXPECT_EQ(static_cast<int>(resultNumber()), first + 2);
}

TEST_F(ScriptInterfaceTest, AScriptWaitsForItsBlockingMoveAndGoesOnWhenTheUnitArrives)
{
    startScripted();
    ASSERT_EQ(run("function mover() note('go') ScriptManager:moveUnitEx(3, 2, 1, true) "
                  "local unit = Unit:getUnitById(3) note('arrived', unit:getX(), unit:getY()) end"),
              "");
    // Started through the engine and not by run(), so that the engine holds the coroutine and can
    // continue it when the move's handle fires.
    manager->getScriptEngine()->executeFunction("mover");
    EXPECT_EQ(calls(), (Calls{"start", "go"}));
    EXPECT_FALSE(manager->isTaskIdAvailable("moveUnit_3"));
    // The move takes as long as its animation. The limit of 600 frames turns a move that never
    // ends into a failed comparison instead of a test that hangs.
    for (int i = 0; i < 600 && calls().size() < 3; ++i) {
        frame();
    }
    EXPECT_EQ(calls(), (Calls{"start", "go", "arrived,2,1"}));
}

TEST_F(ScriptInterfaceTest, WaitYieldsItsTimeAndReturnsAtOnceDuringASkip)
{
    startScripted();
    EXPECT_EQ(run("return ScriptManager:wait(1.5)"), "");
    // A yielded wait passes its seconds on unchanged, so the fraction must not be cut off as it is
    // for whole-number arguments.
    EXPECT_DOUBLE_EQ(resultNumber(), 1.5);
    // The skip wakes the first wait, which would otherwise last 100 seconds. The second wait is
    // called while the skip is still going on. It does not yield but returns its 1.5 at once, and
    // that is the number noted after "again".
    ASSERT_EQ(run("function skipper() ScriptManager:wait(100) note('woken') "
                  "note('again', ScriptManager:wait(1.5)) end"),
              "");
    manager->startCutscene();
    manager->getScriptEngine()->executeFunction("skipper");
    manager->skipCutscene();
    EXPECT_EQ(calls(), (Calls{"start", "woken", "again,1.5"}));
    manager->stopCutscene();
}

TEST_F(ScriptInterfaceTest, CallsConvertTheirArgumentsAndAnswerOneValue)
{
    startScripted();
    // Numbers are truncated toward zero; a nil callback is none.
    EXPECT_EQ(run("ScriptManager:moveUnit(3, 2.9, 1.7, nil)"), "");
    EXPECT_FALSE(manager->isTaskIdAvailable("moveUnit_3"));
    for (int i = 0; i < 600 && !manager->isTaskIdAvailable("moveUnit_3"); ++i) {
        frame();
    }
    // The target (2.9, 1.7) was read as column 2 and row 1. Rounding to the nearest number would
    // have led to (3, 2).
    EXPECT_EQ(Unit::getUnitByID(3)->getMapPositionX(), 2);
    EXPECT_EQ(Unit::getUnitByID(3)->getMapPositionY(), 1);
    // The move has ended and no call was noted: the nil callback ran nothing and raised no error.
    EXPECT_EQ(calls(), Calls{"start"});

    // A function without an answer of its own gives back the table it was called on. The
    // comparison is made in Lua, and only its boolean is read here.
    EXPECT_EQ(run("return ScriptManager:endTurn() == ScriptManager"), "");
    lua_getglobal(state(), "result");
    EXPECT_TRUE(lua_toboolean(state(), -1));
    lua_pop(state(), 1);
    EXPECT_EQ(run("return ScriptManager:getMissionStatus(4711)"), "");
    EXPECT_EQ(resultNumber(), -1);
    EXPECT_EQ(run("return ScriptManager:noUnitsLeft(9)"), "");
    EXPECT_EQ(resultType(), "boolean");
    // The setter answers the amount it was given, here 3, and not the id, which is read as -1.
    EXPECT_EQ(run("return ScriptManager:setMissionXp(-1.7, 3)"), "");
    EXPECT_EQ(resultNumber(), 3);
    // Out of range numbers saturate instead of overflowing.
    EXPECT_EQ(run("ScriptManager:gainGold(1e300, 0/0)"), "");
}

TEST_F(ScriptInterfaceTest, UnitFunctionsReadAndChangeTheNativeUnit)
{
    startScripted();
    Unit* tank = Unit::getUnitByID(3);
    // A missing id raises no error. It is read as a default that belongs to no unit, and the
    // answer is nil.
    EXPECT_EQ(run("return Unit:getUnitById()"), "");
    EXPECT_EQ(resultType(), "nil");
    EXPECT_EQ(run("return Unit:getUnitAt(1, 1):getId()"), "");
    EXPECT_EQ(resultNumber(), 3);
    // Coordinates outside the map are allowed and answer nil, so a script need not test them
    // beforehand.
    EXPECT_EQ(run("return Unit:getUnitAt(-5, 70)"), "");
    EXPECT_EQ(resultType(), "nil");
    EXPECT_EQ(run("return Unit:getUnitById(3):getPlayerId()"), "");
    EXPECT_EQ(resultNumber(), 0);

    // Setters that change what the unit shows refresh it; the maximum of action points does not.
    TaskCounter refreshes;
    // Counts the refresh tasks that the setters send to the tank. From here on the number shows
    // which setter asks for a redraw.
    tank->addTaskHandler(kTaskRefresh, &refreshes);
    EXPECT_EQ(run("Unit:getUnitById(3):setHealth(2.9)"), "");
    // The health of 2.9 arrives as 2, and the count of 1 below shows that the change sent a single
    // refresh.
    EXPECT_EQ(tank->getCurrentHealth(), 2);
    EXPECT_EQ(refreshes.count, 1);
    EXPECT_EQ(run("Unit:getUnitById(3):setMaxActionPoints(7)"), "");
    EXPECT_EQ(refreshes.count, 1);
    // The counter is a local object and the tank outlives this function, so it must be taken off
    // before it goes out of scope.
    tank->removeTaskHandler(&refreshes);
    EXPECT_EQ(run("return Unit:getUnitById(3):getHealth()"), "");
    EXPECT_EQ(resultNumber(), 2);
    EXPECT_EQ(tank->getMaxActionPoints(), 7);

    // The truck carries no weapon and flies no turns.
    EXPECT_TRUE(endsWith(run("Unit:getUnitById(7):getAmmo()"), "invalid call 'Unit.getAmmo() on non-combat unit!'"));
    EXPECT_TRUE(endsWith(run("Unit:getUnitById(7):getPlaneTurns()"),
                         "invalid call 'Unit.getPlaneTurns() on non-airplane unit!'"));
    // Setting the attacks per turn is accepted even for the unarmed truck, while asking for its
    // ammunition is an error.
    EXPECT_EQ(run("Unit:getUnitById(7):setAttacksPerTurn(2)"), "");

    // The human side has no squads to order.
    EXPECT_TRUE(endsWith(run("Unit:changeSquadState(0, 1, 1)"),
                         "invalid call of 'Unit.changeSquadState()' on non-AiPlayer unit!"));
}

TEST_F(ScriptInterfaceTest, AUnitThatDiesWhileTheScriptHoldsItIsAnInvalidSelf)
{
    startScripted();
    ASSERT_EQ(run("held = Unit:getUnitById(3)"), "");
    // Removing the unit is not enough, because pending actions and the pool may still hold it. The
    // frames and the drained pool let it go for good, and the assertion makes sure of that before
    // the script touches its reference.
    UnitFactory::sharedInstance()->removeUnit(Unit::getUnitByID(3));
    frames(2);
    kite::KTPoolManager::sharedPoolManager()->pop();
    kite::KTPoolManager::sharedPoolManager()->push();
    ASSERT_EQ(Unit::getUnitByID(3), nullptr);
    const std::string failure = run("return held:getHealth()");
    // The script's global still holds a userdata, but the unit behind it is gone. The binding
    // notices this through the missing self and raises an error instead of reading freed memory.
    EXPECT_TRUE(endsWith(failure, "invalid 'self' in function 'Unit.getHealth()'")) << failure;
}

TEST_F(ScriptInterfaceTest, AUnitATriggerGaveTheScriptIsAnInvalidSelfOnceItIsGone)
{
    startScripted();
    ASSERT_EQ(run("function keep(unit) kept = unit end"), "");
    // Unlike in the test before, the unit comes to the script as the argument of a trigger
    // function and not as the answer of Unit:getUnitById. Both ways must lose their hold when the
    // unit goes.
    TriggerRules::addOnUnitDestroyedTrigger(-1, -1, 3, "keep", "keep", false);
    // The event only reports a destroyed unit, and the unit itself still exists. That is why the
    // kept reference answers its id 3 until removeUnit is called.
    manager->handleEvent(UnitMessage(kGameEventUnitDestroyed, 0, 0, Unit::getUnitByID(3)));
    EXPECT_EQ(run("return kept:getId()"), "");
    EXPECT_EQ(resultNumber(), 3);
    UnitFactory::sharedInstance()->removeUnit(Unit::getUnitByID(3));
    frames(2);
    kite::KTPoolManager::sharedPoolManager()->pop();
    kite::KTPoolManager::sharedPoolManager()->push();
    ASSERT_EQ(Unit::getUnitByID(3), nullptr);
    EXPECT_TRUE(endsWith(run("return kept:getId()"), "invalid 'self' in function 'Unit.getId()'"));
}

TEST_F(ScriptInterfaceTest, TheInventoryNamesArePresentAfterRequire)
{
    startScripted();
    lua_State* L = state();
    for (const BindingCase& c : kBindingCases) {
        // Rows for "unit" are looked up in the Unit table as well, since the functions called on
        // an object are found in its class table.
        lua_getglobal(L, std::string(c.table) == "ScriptManager" ? "ScriptManager" : "Unit");
        lua_getfield(L, -1, c.name);
        EXPECT_TRUE(lua_isfunction(L, -1)) << c.name;
        // Takes off the function and its table, so the stack does not grow with the number of
        // rows.
        lua_pop(L, 2);
    }
}

TEST_F(ScriptInterfaceTest, TheScriptManagerTableHasAllItsFunctions)
{
    const auto rows = std::count_if(std::begin(kBindingCases), std::end(kBindingCases), [](const BindingCase& c) {
        return std::string(c.table) == "ScriptManager";
    });
    // The interface's 130 functions and isOutOfForces, which the mission library asks.
    EXPECT_EQ(rows, 131);
}

// Every event of the listed numbers that reaches the dispatcher, as "number(first,second)".
class EventLog : public IGameEventReceiver {
public:
    // Registers for each listed number, and the destructor takes the registration back. A log
    // therefore sees just what is sent during its own lifetime, and it has to exist before the
    // call that it observes.
    explicit EventLog(std::initializer_list<int> events)
    {
        for (int event : events) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, static_cast<GameEvent>(event), 0);
        }
    }
    ~EventLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        lines.push_back(std::to_string(message.getEventID()) + "(" + std::to_string(message.getArg1()) + "," +
                        std::to_string(message.getArg2()) + ")");
        // Set anew by each event, and null when the event carries no player. It therefore tells of
        // the last event only and not of the whole list.
        const auto* forPlayer = dynamic_cast<const PlayerMessage*>(&message);
        lastPlayer = forPlayer != nullptr ? forPlayer->getPlayer() : nullptr;
    }
    std::vector<std::string> lines;
    Player* lastPlayer = nullptr;
};

// The tasks of the listed numbers that reach an object, as "number(first,second)".
class TaskLog : public ITaskHandler {
public:
    // Adds itself to the object for each listed task. The destructor calls that object again, so
    // the object must live longer than the log.
    TaskLog(GameObject* owner, std::initializer_list<TaskIdentifier> tasks) : owner(owner)
    {
        for (TaskIdentifier task : tasks) {
            owner->addTaskHandler(task, this);
        }
    }
    ~TaskLog() override { owner->removeTaskHandler(this); }
    void handleTask(const TaskData& task) override
    {
        lines.push_back(std::to_string(task.getTaskId()) + "(" + std::to_string(task.getArg1()) + "," +
                        std::to_string(task.getArg2()) + ")");
    }
    int getPriority() override { return 0; }
    GameObject* owner;
    std::vector<std::string> lines;
};

TEST_F(ScriptInterfaceTest, HudFunctionsSendTheirEventsAtOnce)
{
    startScripted();
    // The first number of the events for interaction buttons is the button. It arrives as a whole
    // number, so 3.7 is sent as 3. The other calls send two zeros.
    const struct {
        const char* call;
        const char* event;
    } cases[] = {
        {"enableEndTurnButton()", "62(0,0)"},
        {"disableEndTurnButton()", "63(0,0)"},
        {"enableSkipCutsceneButton()", "66(0,0)"},
        {"disableSkipCutsceneButton()", "67(0,0)"},
        {"enableSkipReplayButton()", "68(0,0)"},
        {"disableSkipReplayButton()", "69(0,0)"},
        {"enableInteractionButton(3.7)", "72(3,0)"},
        {"disableInteractionButton(4)", "73(4,0)"},
        {"enableAllInteractionButtons()", "74(0,0)"},
        {"disableAllInteractionButtons()", "75(0,0)"},
        {"startHighlightingInteractionButton(5)", "76(5,0)"},
        {"stopHighlightingInteractionButton(5)", "77(5,0)"},
        {"startHighlightingEndTurnButton()", "78(0,0)"},
        {"stopHighlightingEndTurnButton()", "79(0,0)"},
    };
    for (const auto& c : cases) {
        // Listens for all the numbers in the table and not just the expected one, so a call that
        // sends a second or a wrong event fails too.
        EventLog log({62, 63, 66, 67, 68, 69, 72, 73, 74, 75, 76, 77, 78, 79});
        EXPECT_EQ(run(std::string("ScriptManager:") + c.call), "");
        EXPECT_EQ(log.lines, std::vector<std::string>{c.event}) << c.call;
    }
}

TEST_F(ScriptInterfaceTest, TileFiltersReachTheMapAsTasks)
{
    startScripted();
    // disableAllTilesExcept needs two tasks in this order: the first acts on the whole map, and
    // the second then opens the one tile. The other way round the task for the whole map would
    // undo the tile.
    const struct {
        const char* call;
        std::vector<std::string> tasks;
    } cases[] = {
        {"disableAllTilesExcept(2, 3)", {"102(0,0)", "103(2,3)"}},
        {"enableAdditionalTile(4, 1)", {"103(4,1)"}},
        {"enableAllTiles()", {"102(0,0)"}},
        {"blockTile(1, 2)", {"104(1,2)"}},
        {"unblockTile(1, 2)", {"105(1,2)"}},
        {"unblockAllTiles()", {"106(0,0)"}},
    };
    for (const auto& c : cases) {
        // The log is made anew for each call and goes at the end of the pass, so the tasks of one
        // call do not mix with those of the next.
        TaskLog log(HexMap::currentMap, {kTaskEnableAllTiles, kTaskEnableTile, kTaskBlockTile, kTaskUnblockTile,
                                         kTaskUnblockAllTiles});
        EXPECT_EQ(run(std::string("ScriptManager:") + c.call), "");
        EXPECT_EQ(log.lines, c.tasks) << c.call;
    }
}

TEST_F(ScriptInterfaceTest, TriggerFunctionsReadTheIdentifierAndTheReplayFlagAfterTheFunction)
{
    startScripted();
    // After the function may follow an identifier and then the replay flag. A boolean in the
    // identifier's place is taken as the flag and leaves the identifier empty, while a number such
    // as 12 becomes the text "12". A flag that is not a boolean, like 'no', counts as false. The
    // controller button triggers leave the flag false even when true is given.
    const struct {
        const char* call;
        int kind;
        const char* identifier;
        bool replay;
        // The flag that stops the unit stands before the function name, and only the tile and
        // sighting triggers in this table take it.
        bool stop;
    } cases[] = {
        {"addOnTurnStartTrigger(-1, -1, 3, 'onTurn', true)", TriggerManager::kTurnStart, "", true, false},
        {"addOnTurnStartTrigger(-1, -1, 3, 'onTurn', 'named', true)", TriggerManager::kTurnStart, "named", true,
         false},
        // nil in the identifier's place is the flag, and false.
        {"addOnTurnStartTrigger(-1, -1, 3, 'onTurn', nil, true)", TriggerManager::kTurnStart, "", false, false},
        {"addOnTurnEndTrigger(0, 1, 2, 'onTurn', 12)", 5, "12", false, false},
        {"addOnTurnEndTrigger(0, 1, 2, 'onTurn', 'named', 'no', true)", 5, "named", false, false},
        {"addOnControllerButtonPressedTrigger(6, 'onButton', 'pad', true)", 22, "pad", false, false},
        {"addOnControllerButtonReleasedTrigger(6, 'onButton', true)", 23, "", false, false},
        {"addOnEnterTileTrigger(1, 1, 0, -1, -1, true, 'onTile', 'enter')", 0, "enter", false, true},
        {"addOnUnitSightedTrigger(0, -1, -1, true, 'onTile', 'seen', true)", 18, "seen", true, true},
        {"addOnGameResumeTrigger('onResume', 'resume', true, 'surplus')", 19, "resume", true, false},
        {"addOnInteractionButtonSelectedTrigger(0, -1, 3, 2, 'onButton')", 11, "", false, false},
        {"addOnUnitPurchasedTrigger(0, 'onButton', 'buy')", 26, "buy", false, false},
        {"addOnControllerSelectedTileTrigger(2, 3, 'onTile', 'cursor')", 24, "cursor", false, false},
    };
    TriggerManager* triggers = TriggerManager::sharedInstance();
    for (const auto& c : cases) {
        const size_t before = triggers->getAllTriggers().size();
        ASSERT_EQ(run(std::string("ScriptManager:") + c.call), "") << c.call;
        ASSERT_EQ(triggers->getAllTriggers().size(), before + 1) << c.call;
        // A new trigger is added at the end, so the last one belongs to the call just made. The
        // size was checked first, so an ignored call cannot pass by means of an older trigger.
        const LevelDataTrigger* added = triggers->getAllTriggers().back();
        EXPECT_EQ(added->type, c.kind) << c.call;
        EXPECT_EQ(added->triggerName, c.identifier) << c.call;
        EXPECT_EQ(added->firesDuringReplay, c.replay) << c.call;
        EXPECT_EQ(added->stopsUnit, c.stop) << c.call;
    }
    // The table has 13 cases and each added one trigger, so the thirteenth from the end is the one
    // from the first case. Its third filter must be the 3 of that call. A new case in the table
    // needs this number raised.
    const LevelDataTrigger* round = triggers->getAllTriggers()[triggers->getAllTriggers().size() - 13];
    EXPECT_EQ(round->parameters[2], 3);
    EXPECT_EQ(round->functionName, "onTurn");

    // A wrong filter or function fails with the function's message; the stop flag is required.
    EXPECT_NE(run("ScriptManager:addOnTurnStartTrigger(-1, {}, 3, 'onTurn')")
                  .find("error in function 'ScriptManager.addOnTurnStartTrigger'."),
              std::string::npos);
    // The flag is left out, so the function name stands in its place. A text is not a boolean, and
    // the call fails instead of taking the name for a flag.
    EXPECT_NE(run("ScriptManager:addOnEnterTileTrigger(1, 1, 0, -1, -1, 'onTile')")
                  .find("error in function 'ScriptManager.addOnEnterTileTrigger'."),
              std::string::npos);

    // Removal by identifier, then of all.
    EXPECT_EQ(run("ScriptManager:removeTrigger('named')"), "");
    // Two of the cases used the identifier "named", one for a turn start and one for a turn end.
    // One removal takes both, whatever their kind.
    for (const LevelDataTrigger* t : triggers->getAllTriggers()) {
        EXPECT_NE(t->triggerName, "named");
    }
    EXPECT_EQ(run("ScriptManager:removeAllTriggers()"), "");
    EXPECT_TRUE(triggers->getAllTriggers().empty());
}

TEST_F(ScriptInterfaceTest, AMovedToTileTriggerCoversTheTilesWithinItsRadius)
{
    startScripted();
    TriggerManager* triggers = TriggerManager::sharedInstance();
    const size_t before = triggers->getAllTriggers().size();
    // The fifth argument is the radius. With 0 no trigger is added at all, not even for the tile
    // itself, and no error is raised.
    EXPECT_EQ(run("ScriptManager:addOnMovedToTileTrigger(2, 2, 0, 1, 0, false, 'onArea', 'none')"), "");
    EXPECT_EQ(triggers->getAllTriggers().size(), before);
    EXPECT_EQ(run("ScriptManager:addOnMovedToTileTrigger(2, 2, 0, 1, 1, true, 'onArea', 'ring')"), "");
    // Radius 1 on a hex map covers the tile and its six neighbours. Each gets a trigger of its own
    // with the same filters, function and identifier.
    ASSERT_EQ(triggers->getAllTriggers().size(), before + 7);
    for (size_t i = before; i < before + 7; ++i) {
        const LevelDataTrigger* t = triggers->getAllTriggers()[i];
        EXPECT_EQ(t->type, TriggerManager::kMovedToTile);
        // A hex neighbour can differ by one in both column and row, as (3, 1) does from (2, 2), so
        // the two distances may add up to 2.
        EXPECT_LE(std::abs(t->parameters[0] - 2) + std::abs(t->parameters[1] - 2), 2);
        EXPECT_EQ(t->parameters[2], 0);
        EXPECT_EQ(t->parameters[3], 1);
        EXPECT_TRUE(t->stopsUnit);
        EXPECT_EQ(t->triggerName, "ring");
    }
}

TEST_F(ScriptInterfaceTest, StoredValuesAreReadBackOrMinusOne)
{
    startScripted();
    EXPECT_EQ(run("return ScriptManager:getValue('step')"), "");
    EXPECT_EQ(resultNumber(), -1);
    // The second call replaces the 5, and 7.9 is stored as the whole number 7.
    EXPECT_EQ(run("ScriptManager:storeValue('step', 5) ScriptManager:storeValue('step', 7.9)"), "");
    EXPECT_EQ(run("return ScriptManager:getValue('step')"), "");
    EXPECT_EQ(resultNumber(), 7);
    EXPECT_EQ(run("ScriptManager:deleteValue('step')"), "");
    EXPECT_EQ(run("return ScriptManager:getValue('step')"), "");
    EXPECT_EQ(resultNumber(), -1);
}

TEST_F(ScriptInterfaceTest, AMarkerOnACamouflagedUnitEndsItsCamouflage)
{
    test::HintTestFrames hintFrames;
    startScripted();
    // The marker's picture is looked up under the name "Marker01". The test frame "ring1" is
    // registered under that name too, so that a marker can be built.
    kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("ring1"), "Marker01");
    Unit* tank = Unit::getUnitByID(3);
    tank->setIsCamouflaged(true);
    // Made after the tank was camouflaged, so that only a task sent by the marker calls can show
    // up.
    TaskLog log(tank, {kTaskLeaveCamouflage});
    HexMap* map = HexMap::currentMap;
    const unsigned int children = map->getChildrenCount();
    // The free tile (2, 2) gets one marker, which is one more child of the map. The tile (40, 40)
    // lies outside and adds nothing. Neither call concerns the tank.
    EXPECT_EQ(run("ScriptManager:showMarkerAt(2, 2) ScriptManager:showMarkerAt(40, 40)"), "");
    EXPECT_EQ(map->getChildrenCount(), children + 1);
    EXPECT_TRUE(log.lines.empty());
    // This is the tank's own tile. The marker is added as before, and in addition the tank is told
    // to leave its camouflage.
    EXPECT_EQ(run("ScriptManager:showMarkerAt(1, 1)"), "");
    EXPECT_EQ(map->getChildrenCount(), children + 2);
    EXPECT_EQ(log.lines, std::vector<std::string>{"84(1,0)"});
    EXPECT_EQ(run("ScriptManager:hideMarkerAt(1, 1) ScriptManager:removeAllMarkers()"), "");
    // The markers are given 60 frames to leave, since they need not be gone at the moment of the
    // call.
    frames(60);
    EXPECT_EQ(map->getChildrenCount(), children);
}

TEST_F(ScriptInterfaceTest, SpawnUnitAnswersTheFirstUnitOrNil)
{
    startScripted();
    EXPECT_EQ(run("return ScriptManager:spawnUnit(0, 4711, 2, 2, 0, 0)"), "");
    EXPECT_EQ(resultType(), "nil");
    // The answer is a unit that can be used at once, so the script asks it for its side in the
    // same statement.
    EXPECT_EQ(run("return ScriptManager:spawnUnit(1, " + std::to_string(test::kTank) + ", 2, 2, 4, 0):getPlayerId()"),
              "");
    EXPECT_EQ(resultNumber(), 1);
    // Looks at the map itself, to show that the unit stands on the tile and was not just handed to
    // the script.
    const HexTile* tile = HexMap::currentMap->getTile(2, 2);
    ASSERT_NE(tile->getFirstUnit(), nullptr);
    // spawnUnits has a number as its last argument and answers how many units it placed, not a
    // unit.
    EXPECT_EQ(run("return ScriptManager:spawnUnits(0, " + std::to_string(test::kTank) + ", 0, 3, 4, 0, 2)"), "");
    EXPECT_EQ(resultNumber(), 2);
}

TEST_F(ScriptInterfaceTest, ControllerFunctionsTestAtArgumentSixAndReadTheConnection)
{
    startScripted();
    // Self, button, unit, offset and the table are five arguments, and the fifth is not looked at.
    // One more reaches argument six and raises the error.
    EXPECT_EQ(run("ScriptManager:showControllerButtonAtUnit(6, 99, 0, {})"), "");
    EXPECT_NE(run("ScriptManager:showControllerButtonAtUnit(6, 99, 0, {}, 1)")
                  .find("error in function 'ScriptManager.showControllerButtonAtUnit'!"),
              std::string::npos);
    EXPECT_NE(run("ScriptManager:showControllerButtonAtUnit(6, {}, 0)")
                  .find("error in function 'ScriptManager.showControllerButtonAtUnit'!"),
              std::string::npos);
    EXPECT_EQ(run("return ScriptManager:isControllerConnected()"), "");
    lua_getglobal(state(), "result");
    // Asks only for the type, because whether a controller is connected depends on the machine
    // when the test has not set it.
    EXPECT_TRUE(lua_isboolean(state(), -1));
    lua_pop(state(), 1);
}

TEST_F(ScriptInterfaceTest, ForcesFunctionsReachTheComputerSideTheBasesAndTheAiSwitch)
{
    // startScripted plays with people on both sides. This match is started as a campaign instead,
    // so that side 1 is led by the computer, and the two assertions make sure of it before
    // anything is tested.
    useScriptedLevel("fixture.lua", {0, 0, 0, 0});
    writeTwoSideLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_GERMAN, 500),
                                       nullptr, false));
    manager = ScriptManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    Player* human = side(0);
    Player* computer = side(1);
    ASSERT_TRUE(computer->getIsAI());
    ASSERT_FALSE(human->getIsAI());

    // A target for a computer squad, none for the human side or a side that does not exist.
    const size_t squads = computer->getSquadData().size();
    // Three calls, but a single new squad. The human side and the missing side 9 are passed over
    // without an error, so a script need not know who leads a side.
    EXPECT_EQ(run("ScriptManager:setTargetTile(1, 2, 3, 1) ScriptManager:setTargetTile(0, 2, 3, 1) "
                  "ScriptManager:setTargetTile(9, 2, 3, 1)"),
              "");
    EXPECT_EQ(computer->getSquadData().size(), squads + 1);
    EXPECT_TRUE(human->getSquadData().empty());

    // Unit 5 is the base and there is no unit 99. The base notes reinforcement 2 as removed, and
    // adding it again takes it off that list.
    EXPECT_EQ(run("ScriptManager:removeReinforcementsFromBase(5, 2) ScriptManager:removeReinforcementsFromBase(99, 2)"),
              "");
    EXPECT_EQ(Unit::getUnitByID(5)->getRemovedReinforcements(), std::vector<int>{2});
    EXPECT_EQ(run("ScriptManager:addReinforcementsToBase(5, 2)"), "");
    EXPECT_TRUE(Unit::getUnitByID(5)->getRemovedReinforcements().empty());

    // With the human side on turn, switching the computer on starts nothing.
    EventLog log({7});
    EXPECT_EQ(run("ScriptManager:disableAICalculation()"), "");
    // The switch covers the human side as well, not just the one led by the computer.
    EXPECT_FALSE(human->getAiCalculationEnabled());
    EXPECT_FALSE(computer->getAiCalculationEnabled());
    EXPECT_EQ(run("ScriptManager:enableAICalculation()"), "");
    EXPECT_TRUE(human->getAiCalculationEnabled());
    EXPECT_TRUE(computer->getAiCalculationEnabled());
    EXPECT_TRUE(log.lines.empty());
    // With the computer on turn, it is told to start.
    Context* context = Utility::getApplicationContext();
    // Puts the computer on turn without running a real change of turn. The human side is put back
    // right after the call, because the match goes on and is closed with it.
    context->modify("active.player", computer);
    EXPECT_EQ(run("ScriptManager:disableAICalculation() ScriptManager:enableAICalculation()"), "");
    context->modify("active.player", human);
    // One event, although the calculation was switched off and on: switching off sends nothing,
    // and switching on tells the computer to start.
    EXPECT_EQ(log.lines, std::vector<std::string>{"7(0,0)"});
    EXPECT_EQ(log.lastPlayer, computer);
}

// A mission is lost by a side that can no longer field a unit: none left, or only buildings with
// too little gold to buy the level's cheapest reinforcement.
TEST_F(ScriptInterfaceTest, ASideIsOutOfForcesWithoutUnitsOrGoldToBuyOne)
{
    useScriptedLevel("fixture.lua", {0, 0, 0, 0});
    writeTwoSideLevel();
    const int reinforcement = test::kInfantry;
    // The level offers infantry as its one reinforcement. It is therefore the cheapest, and its
    // price alone decides whether a side can still buy a unit.
    level->setReinforcementCount(1);
    level->setReinforcementData(&reinforcement);
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_GERMAN, 500),
                                       nullptr, false));
    manager = ScriptManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    Player* computer = side(1);
    const int price = 150;
    // Set here so that the limit is known to the test: 150 gold buys the unit and 149 does not.
    sUnitData[test::kInfantry].cost = price;
    const std::string ask = "return {ScriptManager:isOutOfForces(0), ScriptManager:isOutOfForces(1), "
                            "ScriptManager:isOutOfForces(9)}";
    // Asks for side 0, side 1 and the missing side 9 in one go. The script answers with a table,
    // whose entries 1 to 3 are read in that order.
    auto answers = [&] {
        EXPECT_EQ(run(ask), "");
        std::vector<bool> found;
        lua_getglobal(state(), "result");
        for (int i = 1; i <= 3; ++i) {
            lua_rawgeti(state(), -1, i);
            found.push_back(lua_toboolean(state(), -1));
            lua_pop(state(), 1);
        }
        lua_pop(state(), 1);
        return found;
    };
    // The computer side keeps a base and an unarmed truck: gold for a purchase keeps it in the match.
    computer->setGoldSilent(price);
    // Takes away the side's other purse, so that the amount set with setGoldSilent is all it has.
    computer->setLocalGold(0);
    EXPECT_EQ(answers(), (std::vector<bool>{false, false, false}));
    // One gold less than the price. The base and the truck are still there but do not count as
    // forces, so the answer for side 1 turns to true.
    computer->setGoldSilent(price - 1);
    EXPECT_EQ(answers(), (std::vector<bool>{false, true, false}));
    // The human side's only unit dies.
    Unit* tank = Unit::getUnitByID(3);
    // Takes all the health the tank has left. Without it side 0 has no unit, and its answer
    // becomes true. Side 9 stays false, since a side that does not exist is never reported as
    // beaten.
    tank->reduceHealth(tank->getCurrentHealth());
    EXPECT_EQ(answers(), (std::vector<bool>{true, true, false}));
}

// The finger, the rings and the controller hint on a running match.
class ScriptHintTest : public ScriptInterfaceTest {
protected:
    // The controller manager does not belong to the match, so one made by connectController would
    // still report a controller in later tests. Without one the pointer is null and there is
    // nothing to do.
    void TearDown() override
    {
        if (ControllerManager* controllers = ControllerManager::sharedInstance()) {
            controllers->dispose();
        }
        ScriptInterfaceTest::TearDown();
    }

    // Sets the flag by hand, so the tests need no real controller.
    static void connectController()
    {
        ControllerManager::createControllerManager();
        ControllerManager::sharedInstance()->connected = true;
    }

    // Moves the scheduler on in steps of a hundredth of a second, so times can be checked to about
    // that accuracy. The number of steps is rounded because a float product may fall just short:
    // 3.15 seconds have to give 315 steps and not 314.
    static void seconds(float time)
    {
        for (int i = 0; i < static_cast<int>(std::lround(time * 100.0f)); ++i) {
            kite::KTDirector::sharedDirector()->getScheduler()->update(0.01f);
        }
    }

    // The rings of a tap: hidden or shown sprites at -10 degrees on the map, not the finger's.
    std::vector<kite::KTSprite*> rings() const
    {
        std::vector<kite::KTSprite*> result;
        kite::KTArray* children = HexMap::currentMap->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            auto* sprite = dynamic_cast<kite::KTSprite*>(children->objectAtIndex(i));
            // The rings are known by their looks, as the manager does not hand them out: tilted by
            // -10 degrees and smaller than full size. The controller hint has the same tilt, so it
            // is kept out by its type.
            if (sprite != nullptr && sprite->getRotation() == -10.0f && sprite->getScale() < 1.0f &&
                dynamic_cast<TutorialController*>(sprite) == nullptr) {
                result.push_back(sprite);
            }
        }
        return result;
    }

    size_t visibleRings() const
    {
        size_t count = 0;
        for (kite::KTSprite* ring : rings()) {
            count += ring->isVisible() ? 1 : 0;
        }
        return count;
    }

    static kite::KTPoint tilePosition(int x, int y) { return HexMap::currentMap->getTile(x, y)->getPosition(); }

    // A finger down and up on the tile's centre, through the window.
    void touch(int column, int row)
    {
        HexMap* map = scene->getMap();
        kite::KTDirector* director = kite::KTDirector::sharedDirector();
        // Follows the way of a real touch backwards, from the tile's centre to the world and on to
        // the coordinates of the interface. The view's scale and offset are then added, because
        // the view takes them off again when a touch comes in. With a scale of 2 and an offset of
        // 10, 100 becomes 210.
        const kite::KTPoint ui = director->convertToUI(map->convertToWorldSpace(tilePosition(column, row)));
        kite::KTEGLViewProtocol* view = director->getOpenGLView();
        float x = ui.x * view->getScaleX() + view->getViewPortRect().origin.x;
        float y = ui.y * view->getScaleY() + view->getViewPortRect().origin.y;
        unsigned long id = 1;
        // Down and up have the same id and the same place, which makes them a tap and not a drag.
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
    }

    // Answers null while nothing is selected.
    static kite::KTObject* selection() { return Utility::getApplicationContext()->get("active.selection"); }

    // A member and not a local object, so the pictures for finger, rings and hint are loaded
    // before the test's match begins.
    test::HintTestFrames hintFrames;
};

TEST_F(ScriptHintTest, ASecondFingerFadesInWhileTheFirstFadesOut)
{
    startScripted();
    EXPECT_EQ(run("ScriptManager:showFingerAtTile(2, 2, 0)"), "");
    kite::KTSprite* first = manager->getFinger();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->getAnchorPoint().x, 0.23f);
    EXPECT_FLOAT_EQ(manager->getFingerShadow()->getScale(), 0.7f);
    // The finger is placed 40 units above the centre of the tile, at which it points.
    EXPECT_TRUE(first->getPosition().equals(tilePosition(2, 2) + kite::KTPoint(0.0f, 40.0f)));
    // One second is more than the fade needs, so the finger is fully visible.
    seconds(1.0f);
    EXPECT_EQ(first->getOpacity(), 255);
    // Taken with the first finger and its shadow in place. The second pair replaces them one for
    // one, so whatever goes beyond this number is a fading copy.
    const unsigned int children = HexMap::currentMap->getChildrenCount();

    EXPECT_EQ(run("ScriptManager:showFingerAtTile(3, 1, 0)"), "");
    kite::KTSprite* second = manager->getFinger();
    ASSERT_NE(second, first);
    // The old finger and shadow gave way to fading copies.
    EXPECT_EQ(HexMap::currentMap->getChildrenCount(), children + 2);
    // About the middle of the fade. The wide range from 60 to 200 asks only that it is under way,
    // and not for an exact curve.
    seconds(0.4f);
    EXPECT_GT(second->getOpacity(), 60);
    EXPECT_LT(second->getOpacity(), 200);
    seconds(0.5f);
    EXPECT_EQ(second->getOpacity(), 255);
    // The copies removed themselves.
    EXPECT_EQ(HexMap::currentMap->getChildrenCount(), children);
    // The shadow's idle pulse made it visible.
    EXPECT_GT(manager->getFingerShadow()->getOpacity(), 0);
    EXPECT_EQ(run("ScriptManager:hideFinger()"), "");
    // Both pointers are cleared at once by the call, without waiting for a fade.
    EXPECT_EQ(manager->getFinger(), nullptr);
    EXPECT_EQ(manager->getFingerShadow(), nullptr);
}

TEST_F(ScriptHintTest, WithAControllerTheFingerIsTheHintForButtonA)
{
    startScripted();
    connectController();
    EXPECT_EQ(run("return ScriptManager:isControllerConnected()"), "");
    lua_getglobal(state(), "result");
    EXPECT_TRUE(lua_toboolean(state(), -1));
    lua_pop(state(), 1);
    EXPECT_EQ(run("ScriptManager:showFingerAtTile(3, 4, 0.5)"), "");
    EXPECT_EQ(manager->getFinger(), nullptr);
    TutorialController* hint = manager->getControllerHint();
    ASSERT_NE(hint, nullptr);
    const kite::KTSize size = hint->getContentSize();
    // The hint stands to the right of the tile's centre by its own width and above it by 0.3 of
    // its height, so that it does not cover the tile.
    EXPECT_TRUE(hint->getPosition().equals(tilePosition(3, 4) + kite::KTPoint(size.width, size.height * 0.3f)));
    EXPECT_FLOAT_EQ(hint->getRotation(), -10.0f);
    ASSERT_NE(hint->getHighlight(), nullptr);
    // Button A is the bottom one.
    EXPECT_LT(hint->getHighlight()->getPositionY(), hint->getMagnifier()->getContentSize().height * 0.5f);
    // The delay given was 0.5 seconds. After 0.4 the hint is still invisible, and after 0.7 its
    // fade has ended.
    seconds(0.4f);
    EXPECT_EQ(hint->getOpacity(), 0);
    seconds(0.3f);
    EXPECT_EQ(hint->getOpacity(), 255);

    // Moving has no finger to move: the hint is shown again where the finger would go.
    EXPECT_EQ(run("ScriptManager:moveFingerToTile(1, 2) ScriptManager:clickFinger()"), "");
    EXPECT_EQ(manager->getFinger(), nullptr);
    ASSERT_NE(manager->getControllerHint(), nullptr);
    // A different object shows that the old hint was replaced and not moved.
    EXPECT_NE(manager->getControllerHint(), hint);

    // A code outside the face buttons only removes the hint shown.
    EXPECT_EQ(run("ScriptManager:showControllerButtonAtTile(9, 1, 1, 0)"), "");
    EXPECT_EQ(manager->getControllerHint(), nullptr);
    // Button 8 is a face button and gets a hint. The text at the end is argument five, which this
    // function leaves unread.
    EXPECT_EQ(run("ScriptManager:showControllerButtonAtUnit(8, 3, 0, 'ignored')"), "");
    ASSERT_NE(manager->getControllerHint(), nullptr);
    // A turn end hides it.
    manager->handleEvent(PlayerMessage(kGameEventTurnEnded, 0, 0, side(0)));
    EXPECT_EQ(manager->getControllerHint(), nullptr);
}

TEST_F(ScriptHintTest, ATapRingsThreeTimesAndALoopTapsEveryIntervalAndAHalf)
{
    startScripted();
    // No finger is shown yet, so there is nothing to tap with. Both calls are accepted and make no
    // rings.
    EXPECT_EQ(run("ScriptManager:clickFinger() ScriptManager:loopFingerClicks(2)"), "");
    EXPECT_TRUE(rings().empty());
    EXPECT_EQ(run("ScriptManager:showFingerAtUnit(3, 0)"), "");
    seconds(1.0f);
    EXPECT_EQ(run("ScriptManager:clickFinger()"), "");
    std::vector<kite::KTSprite*> shown = rings();
    // All three rings are made with the tap, still hidden, and each becomes visible later.
    ASSERT_EQ(shown.size(), 3u);
    for (kite::KTSprite* ring : shown) {
        // A ring removes itself when it is done. The extra hold keeps it readable until the
        // release at the end of the checks.
        ring->retain();
    }
    // Each ring appears after its delay, grows to full size and leaves.
    float appeared[3] = {-1.0f, -1.0f, -1.0f};
    // Holds the largest scale seen for each ring, since its full size lasts only a moment.
    float largest[3] = {0.0f, 0.0f, 0.0f};
    // Seventy steps make 0.7 seconds, enough for the last ring, due at 0.46, to appear, grow and
    // leave.
    for (int step = 1; step <= 70; ++step) {
        seconds(0.01f);
        for (size_t i = 0; i < 3; ++i) {
            // The first step at which a ring is visible is kept, and the negative start value
            // marks one not seen so far.
            if (shown[i]->isVisible() && appeared[i] < 0.0f) {
                appeared[i] = 0.01f * static_cast<float>(step);
            }
            largest[i] = std::max(largest[i], shown[i]->getScale());
        }
    }
    // Sampled every hundredth; an action starts a frame after it is run and shows a frame late.
    const float expected[3] = {0.30f, 0.38f, 0.46f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GE(appeared[i], expected[i] - 0.005f) << i;
        EXPECT_LE(appeared[i], expected[i] + 0.025f) << i;
        // The limits above leave room for a common lateness of all three rings. This one holds
        // their distances tight: the second has to follow the first by 0.08 seconds and the third
        // by 0.16.
        EXPECT_NEAR(appeared[i] - appeared[0], expected[i] - expected[0], 0.005f) << i;
        EXPECT_FLOAT_EQ(largest[i], 1.0f) << i;
        // A ring without a parent has left the map by itself, as nothing in the test removed it.
        EXPECT_EQ(shown[i]->getParent(), nullptr) << i;
        shown[i]->release();
    }
    EXPECT_TRUE(rings().empty());
    // The finger came down to the tile and is back up.
    seconds(0.6f);
    // The finger hovers 40 above the tile's centre, so more than 25 means that it is no longer
    // down at the tile. Unit 3 stands on (1, 1).
    EXPECT_GT(manager->getFinger()->getPositionY(), tilePosition(1, 1).y + 25.0f);

    // An argument of 2 gives a tap about every 3.2 seconds. The checks expect the first rings
    // between 3.15 and 3.25 seconds and the next between 6.35 and 6.45. In between the earlier
    // rings have to be gone.
    EXPECT_EQ(run("ScriptManager:loopFingerClicks(2)"), "");
    seconds(3.15f);
    EXPECT_TRUE(rings().empty());
    seconds(0.1f);
    EXPECT_EQ(rings().size(), 3u);
    seconds(3.1f);
    EXPECT_TRUE(rings().empty());
    seconds(0.1f);
    EXPECT_EQ(rings().size(), 3u);
    EXPECT_EQ(run("ScriptManager:stopFingerClicks()"), "");
    // Longer than the distance between two taps, so a loop that still ran would show rings again.
    seconds(4.0f);
    EXPECT_TRUE(rings().empty());
    // Ending the loop does not leave the finger still: its action with tag 5 is running.
    EXPECT_NE(manager->getFinger()->getActionByTag(5), nullptr);

    // Tapping on when the match ends would keep the manager, its map and its script alive.
    EXPECT_EQ(run("ScriptManager:loopFingerClicks(2)"), "");
    kite::KTSprite* finger = manager->getFinger();
    // Held beyond the end of the match, so that its parent and its actions can still be read. The
    // release at the end gives it back.
    finger->retain();
    closeMatch();
    EXPECT_EQ(ScriptManager::sharedInstance(), nullptr);
    EXPECT_EQ(finger->getParent(), nullptr);
    // A running action would hold its target, and through it the map and the manager. None may be
    // left once the match is closed.
    EXPECT_EQ(finger->numberOfRunningActions(), 0u);
    finger->release();
}

TEST_F(ScriptHintTest, MovingTheFingerGlidesItAndItsShadowToTheUnitsTile)
{
    startScripted();
    // No finger is on the map yet, so there is nothing to move. The call shows one at the unit
    // instead.
    EXPECT_EQ(run("ScriptManager:moveFingerToUnit(3)"), "");
    ASSERT_NE(manager->getFinger(), nullptr);
    EXPECT_EQ(run("ScriptManager:moveFingerToTile(3, 2)"), "");
    seconds(0.8f);
    // The shadow lies exactly on the tile, while the finger is 40 above it and may be off by up to
    // 1.
    EXPECT_TRUE(manager->getFingerShadow()->getPosition().equals(tilePosition(3, 2)));
    EXPECT_EQ(manager->getFinger()->getOpacity(), 255);
    EXPECT_NEAR(manager->getFinger()->getPositionY(), tilePosition(3, 2).y + 40.0f, 1.0f);
    // An automatic sequence hides it.
    manager->handleEvent(Message(kGameEventAutoSequenceStarted, 0, 0));
    EXPECT_EQ(manager->getFinger(), nullptr);
}

TEST_F(ScriptInterfaceTest, SubtitlesWithACallbackDuringASkipEndWithTheSkip)
{
    startScripted();
    // Two functions that run during a skip. The first passes a callback and goes on at once, the
    // second blocks until its subtitle has ended.
    ASSERT_EQ(run("function quiet() ScriptManager:displaySubtitleAutoWithCallback('T_GAME_PAUSE_MENU', 'onFirst') "
                  "note('after') end "
                  "function blocking() ScriptManager:displaySubtitleAutoEx('T_GAME_PAUSE_MENU', true) "
                  "note('resumed') end"),
              "");
    // The function is tied to a long timer. The skip ends the timer and calls the function, so its
    // subtitle begins in the middle of the skip.
    manager->sleep(50.0f, "quiet", 0);
    manager->startCutscene();
    manager->skipCutscene();
    // Not blocking: its callback ran inside the call.
    EXPECT_EQ(calls(), (Calls{"start", "first", "after"}));
    // The cutscene has not been stopped, so it can be skipped a second time. The blocking call
    // then returns within that skip, and "resumed" is noted before skipCutscene comes back.
    manager->sleep(50.0f, "blocking", 0);
    manager->skipCutscene();
    EXPECT_EQ(calls(), (Calls{"start", "first", "after", "resumed"}));
    manager->stopCutscene();
}

// A tutorial step as a level plays it: the step limits the map to the tank's tile, points at
// the tank and waits for its selection; selecting it ends the step.
const char* const kTutorialScript = R"(
require "lua.kit"
function onStart()
    ScriptManager:disableAllTilesExcept(1, 1)
    ScriptManager:showFingerAtUnit(3, 0.5)
    ScriptManager:startHighlightingEndTurnButton()
    ScriptManager:addOnUnitSelectedTrigger(0, -1, 3, "onTankSelected", "step1")
    ScriptManager:storeValue("step", 1)
end
function onTankSelected(unit)
    ScriptManager:hideFinger()
    ScriptManager:removeTrigger("step1")
    ScriptManager:enableAllTiles()
    ScriptManager:stopHighlightingEndTurnButton()
    ScriptManager:storeValue("step", ScriptManager:getValue("step") + unit:getId())
end
)";

TEST_F(ScriptHintTest, ATutorialStepRunsFromItsStartToTheSelectionItWaitsFor)
{
    // Written into the folder that is already on the search path, and before the level that names
    // it is started.
    std::ofstream(root + "/res/lua/tutorial.lua") << kTutorialScript;
    // Made before the match, because the start function sends its highlighting event while the
    // match is being started.
    EventLog hud({78, 79});
    useScriptedLevel("tutorial.lua", {0, 0, 0, 0});
    level->getTriggerData().emplace_back(TriggerManager::kGameStart, -1, -1, -1, -1, -1, -1, "onStart", "", false,
                                         false);
    writeTwoSideLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel,
                                       settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN, 500), nullptr, false));
    manager = ScriptManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    frames(2);
    // When the screen between turns is showing, it is closed first, so that the touches below
    // reach the map.
    if (scene->getTurnHandler()->isCurrentlyVisible()) {
        pressPlay();
    }
    EXPECT_EQ(hud.lines, std::vector<std::string>{"78(0,0)"});
    ASSERT_NE(manager->getFinger(), nullptr);
    // The finger was asked for with a delay of 0.5 seconds. After 1.5 both the delay and the fade
    // are over.
    seconds(1.5f);
    EXPECT_EQ(manager->getFinger()->getOpacity(), 255);
    EXPECT_NEAR(manager->getFingerShadow()->getPositionX(), tilePosition(1, 1).x, 0.01f);

    // Only the tank's tile answers: the enemy base stays unselected.
    touch(3, 3);
    // The step closed all tiles but (1, 1), so the touch selects nothing. The value stays at 1, as
    // the trigger function has not run.
    EXPECT_EQ(selection(), nullptr);
    EXPECT_EQ(manager->getValue("step"), 1);
    // Made after the refused touch, so it records only the tasks sent by the step's ending.
    TaskLog filters(scene->getMap(), {kTaskEnableAllTiles, kTaskEnableTile});
    touch(1, 1);
    EXPECT_EQ(selection(), Unit::getUnitByID(3));
    // The function adds the unit's id to the stored value: 1 and 3 make 4. The sum shows that the
    // trigger ran once and that it received the tank.
    EXPECT_EQ(manager->getValue("step"), 4);
    EXPECT_EQ(manager->getFinger(), nullptr);
    // The highlighting was switched on once at the start and off once at the end, with nothing in
    // between.
    EXPECT_EQ(hud.lines, (std::vector<std::string>{"78(0,0)", "79(0,0)"}));
    for (const LevelDataTrigger* t : TriggerManager::sharedInstance()->getAllTriggers()) {
        EXPECT_NE(t->triggerName, "step1");
    }
    // The step gave the whole map back.
    EXPECT_EQ(filters.lines, (std::vector<std::string>{"102(0,0)"}));
}

} // namespace
} // namespace ashvale
