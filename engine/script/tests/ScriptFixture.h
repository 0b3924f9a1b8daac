#ifndef KITE_SCRIPT_TESTS_SCRIPTFIXTURE_H
#define KITE_SCRIPT_TESTS_SCRIPTFIXTURE_H

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTScriptSupport.h"
#include "engine/script/KTLuaEngine.h"
#include "engine/script/tolua_fix.h"

#include <gtest/gtest.h>

#include <string>

namespace kite {
namespace test {

// A fresh default engine and state per test; the engine dies with the test.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KTPoolManager::purgePoolManager();
        engine = KTLuaEngine::defaultEngine();
        engine->retain();
        stack = engine->getLuaStack();
        L = stack->getLuaState();
    }

    void TearDown() override
    {
        KTScriptEngineManager::purgeSharedManager();
        engine->release();
        KTPoolManager::purgePoolManager();
    }

    // Runs the code, which must compile and return a function, and registers that function.
    int handlerOf(const char* code)
    {
        EXPECT_EQ(luaL_dostring(L, code), 0) << code;
        const int handler = toluafix_ref_function(L, -1, 0);
        lua_settop(L, 0);
        return handler;
    }

    double globalNumber(const char* name)
    {
        lua_getglobal(L, name);
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }

    std::string globalString(const char* name)
    {
        lua_getglobal(L, name);
        const char* value = lua_tostring(L, -1);
        const std::string text = value != nullptr ? value : "<nil>";
        lua_pop(L, 1);
        return text;
    }

    KTLuaEngine* engine = nullptr;
    KTLuaStack* stack = nullptr;
    lua_State* L = nullptr;
};

// Counts non-overlapping occurrences of the part in the text.
inline int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

} // namespace test
} // namespace kite

#endif
