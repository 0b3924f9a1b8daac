/*
 * Ties C++ objects and Lua functions to integer ids through tables in the Lua registry. Pushing an
 * object records its pointer and type under its id and keeps its user data in a root table;
 * removing the id deletes these records and clears the pointer inside the user data. Functions get
 * ids from a counter and stay referenced until their id is removed. toluafix_open has to run on a
 * state before objects or functions are recorded there, because those paths use the tables without
 * checking them.
 */
#include "engine/script/tolua_fix.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Shared by all states, so a new state goes on counting instead of starting over. The first id is
// 1, which leaves 0 free to mean "not a function".
int lastHandlerId = 0;

// Pushes the registry table of that name.
void pushRegistryTable(lua_State* L, const char* name)
{
    // Pushes exactly one value, which is nil when no such table exists; callers that can meet that
    // case test for it.
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void createRegistryTable(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace

void toluafix_open(lua_State* L)
{
    // Puts new empty tables in place, so a second call on the same state would forget what was
    // recorded. The root table is not among them: it is made at the first push that needs it.
    createRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
    createRegistryTable(L, TOLUA_REFID_TYPE_MAPPING);
    createRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
}

// tolua++ pushes nothing at all for an unknown type, which would shift every later value.
void toluafix_pushusertype(lua_State* L, void* value, const char* type)
{
    luaL_getmetatable(L, type);
    const bool known = lua_istable(L, -1);
    // The metatable was fetched just for the test; dropping it leaves exactly one pushed value on
    // either path.
    lua_pop(L, 1);
    if (value == nullptr || !known) {
        lua_pushnil(L);
        return;
    }
    tolua_pushusertype(L, value, type);
}

void tolua_pushusertype_and_addtoroot(lua_State* L, void* value, const char* type)
{
    toluafix_pushusertype(L, value, type);
    // A null object or unknown type has left nil on top, and that is not entered in the root
    // table.
    if (lua_isnil(L, -1)) {
        return;
    }
    pushRegistryTable(L, TOLUA_VALUE_ROOT);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, TOLUA_VALUE_ROOT);
        // The registry takes one reference to the new table and the other stays on the stack, just
        // where an existing table would have been.
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(L, value);
    // The stack now holds the user data, the root table and the key, so -3 is the user data. This
    // strong reference keeps it from being collected until the value is removed from the root.
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void tolua_remove_value_from_root(lua_State* L, void* ptr)
{
    pushRegistryTable(L, TOLUA_VALUE_ROOT);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, ptr);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

int toluafix_pushusertype_ktobject(lua_State* L, int uid, int* scriptId, void* object, const char* typeName)
{
    if (object == nullptr || scriptId == nullptr) {
        lua_pushnil(L);
        return -1;
    }
    // An object keeps the id of its first push: with 0 stored and uid 12 it becomes 12, and a
    // later uid is ignored.
    if (*scriptId == 0) {
        *scriptId = uid;
    }
    // An object first pushed into an earlier state has an id this state has not recorded yet;
    // without the record its user data would not be cut loose when it dies.
    pushRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
    lua_pushinteger(L, *scriptId);
    lua_rawget(L, -2);
    const bool recorded = !lua_isnil(L, -1);
    lua_pop(L, 2);
    // Written once per state and id, so the type name of the first push is the one used at
    // removal.
    if (!recorded) {
        pushRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
        lua_pushinteger(L, *scriptId);
        lua_pushlightuserdata(L, object);
        lua_rawset(L, -3);
        lua_pop(L, 1);

        pushRegistryTable(L, TOLUA_REFID_TYPE_MAPPING);
        lua_pushinteger(L, *scriptId);
        lua_pushstring(L, typeName);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    // Leaves one value on the stack. An unregistered type gives nil here and the function still
    // returns 0.
    tolua_pushusertype_and_addtoroot(L, object, typeName);
    return 0;
}

int toluafix_remove_ktobject_by_refid(lua_State* L, int scriptId)
{
    if (scriptId == 0) {
        return -1;
    }
    // Every exit below goes back to this height, whatever has been pushed by then.
    const int top = lua_gettop(L);

    pushRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
    lua_pushinteger(L, scriptId);
    lua_rawget(L, -2);
    // The record is deleted further down, so a second removal of the same id ends here with -2.
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return -2;
    }
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    lua_pushinteger(L, scriptId);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    pushRegistryTable(L, TOLUA_REFID_TYPE_MAPPING);
    lua_pushinteger(L, scriptId);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        printf("[LUA ERROR] remove KTObject with NULL type, refid: %d, ptr: %p\n", scriptId, ptr);
        lua_settop(L, top);
        return -1;
    }
    // Copied because the string belongs to Lua and may be collected once its record is gone.
    char typeName[256];
    snprintf(typeName, sizeof(typeName), "%s", lua_tostring(L, -1));
    lua_pop(L, 1);
    lua_pushinteger(L, scriptId);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    luaL_getmetatable(L, typeName);
    lua_pushstring(L, "tolua_ubox");
    if (lua_istable(L, -2)) {
        lua_rawget(L, -2);
    } else {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    // A type without its own table of user data falls back to the one in the registry.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        pushRegistryTable(L, "tolua_ubox");
    }

    // Done before the checks below, so the root reference is dropped even when the function leaves
    // with -3.
    tolua_remove_value_from_root(L, ptr);

    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    void** storage = static_cast<void**>(lua_touserdata(L, -1));
    if (storage == nullptr) {
        printf("[LUA ERROR] remove KTObject with NULL userdata, refid: %d, ptr: %p, type: %s\n", scriptId, ptr,
               typeName);
        lua_settop(L, top);
        return -1;
    }
    // Fields a script stored on the object go with it; the pointer left behind is null.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    // tolua++ reads the registry as environment to mean that the object has no table of script
    // fields.
    lua_setfenv(L, -2);
    *storage = nullptr;
    lua_pop(L, 1);
    // The entry is keyed by address; if it stayed, a new object at the same address would find the
    // dead user data.
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_settop(L, top);
    return 0;
}

int toluafix_ref_function(lua_State* L, int index, int)
{
    if (!lua_isfunction(L, index)) {
        return 0;
    }
    // The pushes below move the top, so a relative index is made absolute first: with three
    // values, -1 becomes 3. Pseudo-indices are left as they are.
    const int functionIndex = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    const int id = ++lastHandlerId;
    pushRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    lua_pushinteger(L, id);
    lua_pushvalue(L, functionIndex);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return id;
}

void toluafix_get_function_by_refid(lua_State* L, int id)
{
    pushRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    if (lua_istable(L, -1)) {
        lua_pushinteger(L, id);
        lua_rawget(L, -2);
    } else {
        // Stands in for the lookup result, so the lua_remove below leaves exactly one value in
        // both cases.
        lua_pushnil(L);
    }
    lua_remove(L, -2);
}

void toluafix_remove_function_by_refid(lua_State* L, int id)
{
    pushRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    if (lua_istable(L, -1)) {
        lua_pushinteger(L, id);
        // Storing nil deletes the entry, and for an unknown id it changes nothing. The function
        // can then be collected if nothing else refers to it.
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

int toluafix_isfunction(lua_State* L, int index, const char*, int, tolua_Error* err)
{
    // The height is compared first, so an index beyond the stack, such as -3 with two values, is
    // refused without being read.
    if (lua_gettop(L) >= abs(index) && lua_isfunction(L, index)) {
        return 1;
    }
    err->index = index;
    err->array = 0;
    err->type = "[not function]";
    return 0;
}

int toluafix_totable(lua_State*, int index, int)
{
    // The table is handed on as its stack position, so it is usable only while it stays there.
    return index;
}

int toluafix_istable(lua_State* L, int index, const char*, int def, tolua_Error* err)
{
    return tolua_istable(L, index, def, err);
}

void toluafix_stack_dump(lua_State* L, const char* label)
{
    const int top = lua_gettop(L);
    printf("Total [%d] in lua stack: %s\n", top, label != nullptr ? label : "");
    // Walks from the top value at -1 down to the bottom one at -top; an empty stack skips the
    // loop.
    for (int i = -1; i >= -top; --i) {
        const int type = lua_type(L, i);
        switch (type) {
        case LUA_TBOOLEAN:
            printf("  [%02d] boolean %s\n", i, lua_toboolean(L, i) ? "true" : "false");
            break;
        case LUA_TNUMBER:
            printf("  [%02d] number %g\n", i, lua_tonumber(L, i));
            break;
        case LUA_TSTRING:
            // Reached for real strings only. On a number lua_tostring would turn the stack slot
            // itself into a string.
            printf("  [%02d] string %s\n", i, lua_tostring(L, i));
            break;
        default:
            printf("  [%02d] %s\n", i, lua_typename(L, type));
            break;
        }
    }
    printf("\n");
}
