/*
 * Checks how engine objects, Lua functions and static method calls cross between C++ and Lua. Some
 * tests push nodes and read tolua's tables directly, to see that a dead object leaves no entry
 * behind and that the script's user datum is emptied. Others follow the reference counts of Lua
 * functions through KTLuaBridge, including across a second Lua state. The last registers a C++
 * function as a static method and calls it from a script.
 */
#include "engine/base/KTBool.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTInteger.h"
#include "engine/base/KTNode.h"
#include "engine/base/KTString.h"
#include "engine/script/KTLuaObjcBridge.h"
#include "engine/script/tests/ScriptFixture.h"

namespace kite {
namespace test {
namespace {

class LuaBridgeTest : public ScriptTest {
protected:
    void TearDown() override
    {
        // Static methods are registered outside the Lua state, so they could otherwise remain for
        // the next test.
        KTLuaObjcBridge::removeAllStaticMethods();
        ScriptTest::TearDown();
    }

    // The value stored under the key in the registry table of that name, as text ("nil" when none).
    std::string registryEntry(const char* table, void* key)
    {
        lua_getfield(L, LUA_REGISTRYINDEX, table);
        lua_pushlightuserdata(L, key);
        lua_rawget(L, -2);
        // This is the name of the value's type, such as string or userdata, not the value itself.
        const std::string type = luaL_typename(L, -1);
        lua_pop(L, 2);
        return type;
    }

    std::string registryEntry(const char* table, int key)
    {
        lua_getfield(L, LUA_REGISTRYINDEX, table);
        lua_rawgeti(L, -1, key);
        const std::string type = luaL_typename(L, -1);
        lua_pop(L, 2);
        return type;
    }
};

TEST_F(LuaBridgeTest, PushedObjectsKeepOneUserDatumUntilTheyDie)
{
    KTNode* node = new KTNode();
    node->init();
    stack->pushKTObject(node, "KTNode");
    // The second push names another type, yet must give back the same user datum and leave the
    // recorded type at KTNode.
    stack->pushKTObject(node, "KTObject");
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    const int scriptId = node->scriptId;
    EXPECT_EQ(scriptId, static_cast<int>(node->objectId));
    lua_getfield(L, LUA_REGISTRYINDEX, TOLUA_REFID_TYPE_MAPPING);
    lua_rawgeti(L, -1, scriptId);
    EXPECT_STREQ(lua_tostring(L, -1), "KTNode");
    lua_pop(L, 2);
    lua_setglobal(L, "held");
    lua_settop(L, 0);
    EXPECT_EQ(engine->executeString("held:setTag(4) return held:getTag()"), 4);

    KTScriptEngineManager::sharedManager()->setScriptEngine(engine);
    // Taken before the release, because the node can't be used after it.
    void* address = static_cast<KTObject*>(node);
    node->release();
    EXPECT_EQ(registryEntry(TOLUA_REFID_PTR_MAPPING, scriptId), "nil");
    EXPECT_EQ(registryEntry(TOLUA_REFID_TYPE_MAPPING, scriptId), "nil");
    EXPECT_EQ(registryEntry(TOLUA_VALUE_ROOT, address), "nil");
    luaL_getmetatable(L, "KTNode");
    // tolua looks up existing user data by address in this table, so a stale entry could be handed
    // to a new object at the same address.
    lua_getfield(L, -1, "tolua_ubox");
    lua_pushlightuserdata(L, address);
    lua_rawget(L, -2);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);

    // The script still holds the user datum; calls on it fail instead of reaching freed memory.
    lua_getglobal(L, "held");
    EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, -1)), nullptr);
    lua_settop(L, 0);
    ASSERT_NE(luaL_dostring(L, "held:setAnchorPoint(0.5, 0.5)"), 0);
    // A search is used because Lua may put the chunk name and line in front of the message.
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("invalid 'self' in function 'setAnchorPoint'"),
              std::string::npos);
    lua_settop(L, 0);
}

// An object that outlives a match is cut loose in the next match's state too.
TEST_F(LuaBridgeTest, ObjectsPushedIntoAnEarlierStateAreRecordedAgain)
{
    KTNode* node = new KTNode();
    node->init();
    stack->pushKTObject(node, "KTNode");
    engine->release();
    KTPoolManager::purgePoolManager();

    // The fixture's members are replaced as well, so that the rest of the test and the teardown
    // use the new state.
    engine = KTLuaEngine::defaultEngine();
    engine->retain();
    stack = engine->getLuaStack();
    L = stack->getLuaState();
    stack->pushKTObject(node, "KTNode");
    lua_setglobal(L, "held");
    KTScriptEngineManager::sharedManager()->setScriptEngine(engine);
    node->release();
    lua_getglobal(L, "held");
    EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, -1)), nullptr);
    lua_settop(L, 0);
}

TEST_F(LuaBridgeTest, FunctionReferencesAndRetainCounts)
{
    ASSERT_EQ(luaL_dostring(L, "return function() end"), 0);
    const int first = toluafix_ref_function(L, -1, 0);
    // The same function gets a new handle on each call here, whereas retainLuaFunction below
    // answers one id and counts.
    const int second = toluafix_ref_function(L, -1, 0);
    EXPECT_NE(first, 0);
    EXPECT_NE(first, second);

    int count = 0;
    const int id = KTLuaBridge::retainLuaFunction(L, -1, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(KTLuaBridge::retainLuaFunction(L, -1, &count), id);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(lua_gettop(L), 1);
    // Releasing answers the references left, so 2 goes to 1 and then 0, after which the id no
    // longer finds a function.
    EXPECT_EQ(KTLuaBridge::releaseLuaFunctionById(id), 1);
    EXPECT_EQ(KTLuaBridge::releaseLuaFunctionById(id), 0);
    EXPECT_EQ(KTLuaBridge::pushLuaFunctionById(id), 0);
    lua_settop(L, 0);
}

// A state made for a moment (say to list a script's functions) and closed again leaves the bridge
// serving the state that was open before it.
TEST_F(LuaBridgeTest, ClosingAnotherStateLeavesTheBridgeWithTheStateBeforeIt)
{
    ASSERT_EQ(luaL_dostring(L, "return function() end"), 0);
    const int id = KTLuaBridge::retainLuaFunction(L, -1, nullptr);
    lua_settop(L, 0);
    KTLuaStack* other = KTLuaStack::create();
    // This reference keeps the stack alive while the pool is popped, so that the release below is
    // what closes its state.
    other->retain();
    KTPoolManager::sharedPoolManager()->pop();
    KTPoolManager::sharedPoolManager()->push();
    other->release();
    // Finds the count of 1 from before and raises it to 2, which shows that the bridge is back on
    // the first state.
    EXPECT_EQ(KTLuaBridge::retainLuaFunctionById(id), 2);
    EXPECT_EQ(KTLuaBridge::releaseLuaFunctionById(id), 1);
    EXPECT_EQ(KTLuaBridge::releaseLuaFunctionById(id), 0);
}

KTObject* answerProfile(KTDictionary* arguments)
{
    KTDictionary* answer = KTDictionary::create();
    KTString* name = arguments != nullptr ? dynamic_cast<KTString*>(arguments->objectForKey("name")) : nullptr;
    answer->setObject(KTString::create(name != nullptr ? name->getCString() : "?"), "name");
    // A Lua function passed in the table is expected to arrive as an integer id.
    answer->setObject(KTBool::create(dynamic_cast<KTInteger*>(arguments->objectForKey("callback")) != nullptr),
                      "called");
    return answer;
}

TEST_F(LuaBridgeTest, StaticMethodCallsAnswerAFlagAndAValue)
{
    KTLuaObjcBridge::registerStaticMethod("Profile", "describe:", answerProfile);
    ASSERT_EQ(luaL_dostring(L, R"(
        okTwo, codeTwo = KTLuaObjcBridge.callStaticMethod('Profile', 'describe:')
        okClass, codeClass = KTLuaObjcBridge.callStaticMethod('Nothing', 'describe', {})
        okCall, answer = KTLuaObjcBridge.callStaticMethod('Profile', 'describe', {name = 'ash', callback = function() end})
        result = tostring(okTwo) .. codeTwo .. ' ' .. tostring(okClass) .. codeClass .. ' ' ..
                 tostring(okCall) .. ' ' .. answer.name .. ' ' .. type(answer.called) .. ' ' .. tostring(answer.called)
    )"),
              0)
        << lua_tostring(L, -1);
    // Leaving out the argument table gives -1 and an unknown class gives -2. The method is
    // registered with a trailing colon, yet the call without it is matched too.
    EXPECT_EQ(globalString("result"), "false-1 false-2 true ash boolean true");
}

} // namespace
} // namespace test
} // namespace kite
