/*
 * Checks the Lua stack wrapper and the engine calls built on it: module searchers, what scripts
 * can reach, call answers, error reports, the instruction budget and the life of the state. Most
 * tests leave values on the Lua stack through the wrapper, run a call and then look at the answer
 * and at lua_gettop, because a call has to consume its function and arguments even when it fails.
 * Output is captured around the call to count the errors reported.
 */
#include "engine/base/KTArray.h"
#include "engine/base/KTDouble.h"
#include "engine/base/KTNode.h"
#include "engine/base/KTString.h"
#include "engine/script/KiteLuaLoader.h"
#include "engine/script/tests/ScriptFixture.h"

#include <fstream>
#include <functional>
#include <unistd.h>

namespace kite {
namespace test {
namespace {

// The bodies do not matter: the two loaders are told apart by their addresses alone.
int firstLoader(lua_State*)
{
    return 0;
}

int secondLoader(lua_State*)
{
    return 0;
}

using LuaStackTest = ScriptTest;

TEST_F(LuaStackTest, AddedLoadersComeRightAfterThePreloadSearcher)
{
    stack->addLuaLoader(firstLoader);
    stack->addLuaLoader(secondLoader);
    // A null loader adds no entry, which the length of 4 below confirms.
    stack->addLuaLoader(nullptr);

    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    // Lua's preload searcher, the module loader and the two added here.
    ASSERT_EQ(lua_objlen(L, -1), 4u);
    // Each added loader goes in at entry 2 and pushes the earlier ones back, so the one added last
    // is found first.
    const lua_CFunction expected[] = {secondLoader, firstLoader, kite_lua_loader};
    for (int i = 0; i < 3; ++i) {
        // Lua counts from 1 and entry 1 is the preload searcher, so i = 0 reads entry 2 and i = 2
        // reads entry 4.
        lua_rawgeti(L, -1, i + 2);
        EXPECT_EQ(lua_tocfunction(L, -1), expected[i]) << "entry " << i + 2;
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
}

// Saves and match files name the functions a script runs: whatever a script can reach, it must
// not reach the file system, processes or native code.
TEST_F(LuaStackTest, ScriptsReachNoFilesProcessesOrNativeCode)
{
    const char* const absent[] = {
        "os",
        "io",
        "dofile",
        "loadfile",
        "loadstring",
        "load",
        "package.loadlib",
        "debug.getinfo",
        "debug.sethook",
        "debug.getregistry",
        "package.loaded.os",
        "package.loaded.io",
        "package.loaded.debug.getinfo",
        "package.loaders[3]",
    };
    for (const char* name : absent) {
        SCOPED_TRACE(name);
        // A missing value gives the string "nil" from type(). For a dotted name the table before
        // the dot must still exist, or the chunk itself fails and the assertion stops the test.
        const std::string code = std::string("found = type(") + name + ")";
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0);
        EXPECT_EQ(globalString("found"), "nil");
    }
    for (const char* module : {"os", "io", "ffi", "socket.core"}) {
        SCOPED_TRACE(module);
        // The assignment keeps the first result of pcall, which is false when require raises an
        // error.
        const std::string code = std::string("found = pcall(require, '") + module + "')";
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0);
        lua_getglobal(L, "found");
        EXPECT_FALSE(lua_toboolean(L, -1));
        lua_pop(L, 1);
    }
    ASSERT_EQ(luaL_dostring(L, "paths = package.path .. '|' .. package.cpath "
                               "trace = type(debug.traceback('x')) "
                               "number = math.max(string.len('abc'), #table.concat({'a', 'b'}))"),
              0);
    // Both search paths are empty, so nothing but the separator is left.
    EXPECT_EQ(globalString("paths"), "|");
    EXPECT_EQ(globalString("trace"), "string");
    // The larger of 3, the length of "abc", and 2, the length of "ab"; it shows that the string,
    // table and math libraries still work.
    EXPECT_EQ(globalNumber("number"), 3);
}

TEST_F(LuaStackTest, ProtectedCallsAnswerIntegers)
{
    struct Case {
        const char* code;
        int answer;
    };
    // Booleans become 1 or 0, 7.9 loses its fraction, and a result that is neither boolean nor
    // number counts as 0.
    const Case cases[] = {
        {"return true", 1}, {"return false", 0}, {"return 7.9", 7}, {"return 'text'", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(luaL_loadstring(L, c.code), 0);
        EXPECT_EQ(stack->executeFunction(0), c.answer);
        EXPECT_EQ(lua_gettop(L), 0);
    }

    // A value that is not a function goes with its arguments.
    lua_pushinteger(L, 5);
    stack->pushInt(1);
    stack->pushString("argument");
    // The number 5 sits where the function should be, below two arguments; all three values have
    // to be gone afterwards.
    EXPECT_EQ(stack->executeFunction(2), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackTest, MissingHandlerLeavesAnEmptyStack)
{
    stack->pushInt(1);
    stack->pushInt(2);
    // No function has this id in the fresh state. The two arguments are already pushed, so the
    // call has to drop them itself.
    EXPECT_EQ(stack->executeFunctionByHandler(12345, 2), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackTest, ResultsArriveLastFirst)
{
    const int handler = handlerOf("return function(x) return x + 0.5, 'text' end");
    KTArray* results = KTArray::create();
    stack->pushInt(4);
    // One argument goes in and two results come out. They are taken from the top of the stack
    // down, so 'text' lands at index 0 and 4.5 at index 1.
    EXPECT_EQ(stack->executeFunctionReturnArray(handler, 1, 2, results), 1);
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(results->count(), 2u);
    KTString* text = dynamic_cast<KTString*>(results->objectAtIndex(0));
    KTDouble* number = dynamic_cast<KTDouble*>(results->objectAtIndex(1));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(number, nullptr);
    EXPECT_STREQ(text->getCString(), "text");
    EXPECT_DOUBLE_EQ(number->getValue(), 4.5);

    // User data of other kinds hold no engine object.
    const int fileHandler = handlerOf("return function(x) return newproxy() end");
    KTArray* none = KTArray::create();
    stack->pushInt(1);
    // newproxy() gives a bare user data. The call still counts as done, but the value is left out
    // of the array.
    EXPECT_EQ(stack->executeFunctionReturnArray(fileHandler, 1, 1, none), 1);
    EXPECT_EQ(none->count(), 0u);
}

TEST_F(LuaStackTest, NodeEventsOutsideTheNamedOnesCallNothing)
{
    const int handler = handlerOf("events = {} return function(name) events[#events + 1] = name end");
    KTNode* node = KTNode::create();
    node->registerScriptHandler(handler);
    // Event 5 has no name to hand to the script, so the handler must not run; event 0 arrives as
    // "enter".
    EXPECT_EQ(engine->executeNodeEvent(node, 5), 0);
    EXPECT_EQ(luaL_dostring(L, "count = #events"), 0);
    EXPECT_EQ(globalNumber("count"), 0);
    engine->executeNodeEvent(node, 0);
    EXPECT_EQ(luaL_dostring(L, "first = events[1]"), 0);
    EXPECT_EQ(globalString("first"), "enter");
    EXPECT_EQ(lua_gettop(L), 0);
}

// Failures of script files and protected calls are each reported once, with Lua's message.
TEST_F(LuaStackTest, ScriptFailuresAreLoggedOnce)
{
    char pattern[] = "/tmp/ktluaXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    struct Case {
        const char* what;
        const char* code;
        bool asFile;
        bool scriptReports;
        const char* logged;
    };
    const Case cases[] = {
        {"syntax error in a file", "x = = 1", true, false, "unexpected symbol"},
        {"run-time error in a file", "error('boom in file')", true, false, "boom in file"},
        {"run-time error in a call", "error('boom in call')", false, false, "stack traceback"},
        {"reported by the script", "error('boom reported')", false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.scriptReports) {
            // Once defined, the script's handler stays in the state for later cases, so the case
            // that needs it comes last.
            ASSERT_EQ(luaL_dostring(L, "function __SCRIPT_TRACEBACK__(m) reported = m return m end"), 0);
        }
        testing::internal::CaptureStdout();
        if (c.asFile) {
            const std::string path = folder + "/failing.lua";
            // The temporary stream is closed at the end of this statement, so the text is in the
            // file before the engine opens it.
            std::ofstream(path) << c.code;
            // A failing file answers 1, while a failing string below answers 0.
            EXPECT_EQ(engine->executeScriptFile(path.c_str()), 1);
            std::remove(path.c_str());
        } else {
            EXPECT_EQ(engine->executeString(c.code), 0);
        }
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(lua_gettop(L), 0);
        if (c.logged != nullptr) {
            EXPECT_EQ(occurrences(output, "Error: "), 1) << output;
            EXPECT_NE(output.find(c.logged), std::string::npos) << output;
        } else {
            EXPECT_EQ(output, "");
            EXPECT_NE(globalString("reported").find("boom reported"), std::string::npos);
        }
    }
    // rmdir takes only an empty folder, which is why each case removes its file first.
    rmdir(folder.c_str());
}

// A call that would run forever is stopped by the budget, however it is reached and whatever it
// does to go on, with one error in the log; the state stays usable and a call under the budget
// is never stopped, however many ran before it.
TEST_F(LuaStackTest, ARunawayCallIsStoppedByTheBudgetAndTheStateGoesOn)
{
    char pattern[] = "/tmp/ktluaXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/spin.lua";
    std::ofstream(file) << "while true do end";
    ASSERT_EQ(luaL_dostring(L, R"(
        function spin() while true do end end
        function spinInPcalls() while true do pcall(spin) end end
        function waitThenSpin() coroutine.yield(0) spin() end
        function work(n) local sum = 0 for i = 1, n do sum = sum + i end return sum end
    )"),
              0);
    // Small enough to stop the endless loops quickly, yet above the roughly 40000 instructions of
    // the longest honest call below.
    stack->setInstructionBudget(50000);
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // A plain error could be caught by the script's own pcall and the loop would go on, so
    // spinInPcalls checks that the stop gets through. waitThenSpin yields first, which moves its
    // endless loop from executeFunction into update.
    const Case cases[] = {
        {"a protected call", [&] { EXPECT_EQ(engine->executeString("spin()"), 0); }},
        {"a script's own pcalls", [&] { EXPECT_EQ(engine->executeString("spinInPcalls()"), 0); }},
        {"a file's top level", [&] { EXPECT_EQ(engine->executeScriptFile(file.c_str()), 1); }},
        {"a coroutine", [&] { EXPECT_FALSE(engine->executeFunction("spin")); }},
        {"a resumed coroutine",
         [&] {
             EXPECT_TRUE(engine->executeFunction("waitThenSpin"));
             engine->update(0.1f);
         }},
        {"a script's own message handler",
         [&] {
             ASSERT_EQ(luaL_dostring(L, "function __SCRIPT_TRACEBACK__(m) return m end"), 0);
             EXPECT_EQ(engine->executeString("spinInPcalls()"), 0);
             ASSERT_EQ(luaL_dostring(L, "__SCRIPT_TRACEBACK__ = nil"), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is asked of the class, not of this stack, so the case compares it with the
        // value from just before.
        const uint64_t stops = KTLuaStack::getBudgetStopCount();
        testing::internal::CaptureStdout();
        c.run();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(KTLuaStack::getBudgetStopCount(), stops + 1);
        EXPECT_EQ(occurrences(output, "ran past its budget of 50000 instructions and was stopped"), 1) << output;
        EXPECT_EQ(lua_gettop(L), 0);
        ASSERT_EQ(engine->executeString("return work(10)"), 55);
    }
    // Two instructions a step: each call runs well over half the budget.
    for (int call = 0; call < 5; ++call) {
        EXPECT_EQ(engine->executeString("return work(20000) > 0"), 1) << call;
    }
    EXPECT_GT(stack->getLongestCall(), 25000);
    std::remove(file.c_str());
    rmdir(pattern);
}

TEST_F(LuaStackTest, ReleasedEngineClosesItsStateAndANewOneStartsFresh)
{
    KTScriptEngineManager::sharedManager()->setScriptEngine(engine);
    ASSERT_EQ(luaL_dostring(L, "marker = 1 function waiting() coroutine.yield(30) end"), 0);
    // Leaves a coroutine waiting, so the engine is released while a script is still suspended.
    EXPECT_TRUE(engine->executeFunction("waiting"));
    KTScriptEngineManager::sharedManager()->removeScriptEngine();
    engine->release();
    KTPoolManager::purgePoolManager();

    // The fixture's pointers are replaced because TearDown releases whatever engine they name, and
    // the old one has already been released.
    engine = KTLuaEngine::defaultEngine();
    engine->retain();
    stack = engine->getLuaStack();
    L = stack->getLuaState();
    lua_getglobal(L, "marker");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

} // namespace
} // namespace test
} // namespace kite
