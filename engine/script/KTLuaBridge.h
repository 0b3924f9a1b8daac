#ifndef KITE_SCRIPT_KTLUABRIDGE_H
#define KITE_SCRIPT_KTLUABRIDGE_H

#include <lua.hpp>

namespace kite {

class KTLuaStack;

#define LUA_BRIDGE_REGISTRY_FUNCTION "lua_bridge_function_id"
#define LUA_BRIDGE_REGISTRY_RETAIN "lua_bridge_function_id_retain"

// Script functions handed to native code as retained bridge ids.
class KTLuaBridge {
public:
    static KTLuaStack* getStack();
    // Answers the function's id (the same for the same function) and raises its retain count.
    static int retainLuaFunction(lua_State* L, int functionIndex, int* retainCountOut);
    // The new retain count, or 0 when the id is unknown.
    static int retainLuaFunctionById(int functionId);
    // The new retain count; at 0 the function is forgotten.
    static int releaseLuaFunctionById(int functionId);
    // -1 with the function left on the stack above the function table; 0 when not found.
    static int pushLuaFunctionById(int functionId);

protected:
    static lua_State* s_luaState;
    static int s_newFunctionId;
};

} // namespace kite

#endif
