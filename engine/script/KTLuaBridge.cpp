/*
 * Keeps Lua functions alive for native code under integer ids with retain counts. Two registry
 * tables do the work: one maps a function to its id, the other maps the id to its count.
 * retainLuaFunction fills both through the state it is given, while the calls by id go through the
 * shared s_luaState and answer 0 while that is null. Both entries of a function are dropped when
 * its last retain is released.
 */
#include "engine/script/KTLuaBridge.h"

#include "engine/script/KTLuaEngine.h"

namespace kite {

lua_State* KTLuaBridge::s_luaState = nullptr;
// Raised before use, so the first function gets id 1.
int KTLuaBridge::s_newFunctionId = 0;

namespace {

// Pushes the registry table of that name, creating it when missing.
void pushBridgeTable(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, name);
        // A second reference to the new table is stored, so one stays on top for the caller after
        // lua_rawset takes its key and value.
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
}

// Pushes the registry table of that name; false (nothing pushed) when it does not exist.
bool pushExistingTable(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        return true;
    }
    lua_pop(L, 1);
    return false;
}

// Walks the function table at ids for the function whose id this is; when found, leaves the
// function on top and answers true, otherwise leaves nothing.
bool pushFunctionOfId(lua_State* L, int ids, int functionId)
{
    // The table is keyed by function, so finding an id takes a linear walk. ids must be an
    // absolute index, because lua_next keeps moving the stack top.
    lua_pushnil(L);
    while (lua_next(L, ids) != 0) {
        if (lua_isnumber(L, -1) && lua_tointeger(L, -1) == functionId) {
            // Dropping only the value leaves the key, which is the function itself.
            lua_pop(L, 1);
            return true;
        }
        lua_pop(L, 1);
    }
    return false;
}

} // namespace

KTLuaStack* KTLuaBridge::getStack()
{
    return KTLuaEngine::defaultEngine()->getLuaStack();
}

int KTLuaBridge::retainLuaFunction(lua_State* L, int functionIndex, int* retainCountOut)
{
    const int top = lua_gettop(L);
    // Makes a relative index absolute before the two tables are pushed: with 5 values on the
    // stack, -1 becomes 5. Pseudo-indices, at or below LUA_REGISTRYINDEX, stay as they are.
    const int function = functionIndex < 0 && functionIndex > LUA_REGISTRYINDEX ? top + functionIndex + 1
                                                                                 : functionIndex;
    pushBridgeTable(L, LUA_BRIDGE_REGISTRY_FUNCTION);
    pushBridgeTable(L, LUA_BRIDGE_REGISTRY_RETAIN);
    const int ids = top + 1;
    const int counts = top + 2;

    lua_pushvalue(L, function);
    lua_rawget(L, ids);
    int functionId = 0;
    if (lua_isnumber(L, -1)) {
        functionId = static_cast<int>(lua_tointeger(L, -1));
    } else {
        functionId = ++s_newFunctionId;
        lua_pushvalue(L, function);
        lua_pushinteger(L, functionId);
        lua_rawset(L, ids);
    }
    lua_pop(L, 1);

    lua_pushinteger(L, functionId);
    lua_rawget(L, counts);
    // A missing count reads as 0, so the first retain gives 1 and a second one of the same
    // function gives 2.
    const int retainCount = (lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0) + 1;
    lua_pop(L, 1);
    lua_pushinteger(L, functionId);
    lua_pushinteger(L, retainCount);
    lua_rawset(L, counts);

    lua_settop(L, top);
    if (retainCountOut != nullptr) {
        *retainCountOut = retainCount;
    }
    return functionId;
}

int KTLuaBridge::retainLuaFunctionById(int functionId)
{
    lua_State* L = s_luaState;
    if (L == nullptr || !pushExistingTable(L, LUA_BRIDGE_REGISTRY_RETAIN)) {
        return 0;
    }
    lua_pushinteger(L, functionId);
    lua_rawget(L, -2);
    if (!lua_isnumber(L, -1)) {
        lua_pop(L, 2);
        return 0;
    }
    const int retainCount = static_cast<int>(lua_tointeger(L, -1)) + 1;
    lua_pop(L, 1);
    lua_pushinteger(L, functionId);
    lua_pushinteger(L, retainCount);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return retainCount;
}

int KTLuaBridge::releaseLuaFunctionById(int functionId)
{
    lua_State* L = s_luaState;
    if (L == nullptr) {
        return 0;
    }
    const int top = lua_gettop(L);
    if (!pushExistingTable(L, LUA_BRIDGE_REGISTRY_FUNCTION)) {
        return 0;
    }
    if (!pushExistingTable(L, LUA_BRIDGE_REGISTRY_RETAIN)) {
        lua_settop(L, top);
        return 0;
    }
    const int ids = top + 1;
    const int counts = top + 2;
    lua_pushinteger(L, functionId);
    lua_rawget(L, counts);
    if (!lua_isnumber(L, -1)) {
        lua_settop(L, top);
        return 0;
    }
    const int retainCount = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    if (retainCount > 1) {
        lua_pushinteger(L, functionId);
        lua_pushinteger(L, retainCount - 1);
        lua_rawset(L, counts);
        lua_settop(L, top);
        return retainCount - 1;
    }
    // Last retain: storing nil removes both entries, after which Lua may collect the function if
    // nothing else refers to it.
    lua_pushinteger(L, functionId);
    lua_pushnil(L);
    lua_rawset(L, counts);
    if (pushFunctionOfId(L, ids, functionId)) {
        // The function left on top serves as the key, so pushing nil completes the pair for
        // lua_rawset.
        lua_pushnil(L);
        lua_rawset(L, ids);
    }
    lua_settop(L, top);
    return 0;
}

int KTLuaBridge::pushLuaFunctionById(int functionId)
{
    lua_State* L = s_luaState;
    if (L == nullptr) {
        return 0;
    }
    const int top = lua_gettop(L);
    if (!pushExistingTable(L, LUA_BRIDGE_REGISTRY_FUNCTION)) {
        return 0;
    }
    if (pushFunctionOfId(L, top + 1, functionId)) {
        // Two values stay behind, the table and the function above it, so the caller has to take
        // both off the stack.
        return -1;
    }
    lua_settop(L, top);
    return 0;
}

} // namespace kite
