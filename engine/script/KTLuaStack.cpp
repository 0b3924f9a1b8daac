/*
 * Runs one Lua state for the engine: opens it with reduced libraries, moves native values onto its
 * stack and calls chunks and functions under lua_pcall. A handler id becomes a function through
 * pushFunctionByHandler, goes below its arguments and passes through executeFunction to
 * protectedCall, which adds a message handler and opens a Call. While a Call is open, the count
 * hook adds up instructions in the stack's shared counters and raises an error once the budget is
 * passed. Most methods depend on exact stack positions, so each push has to be matched by the pops
 * that follow.
 */
#include "engine/script/KTLuaStack.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTBool.h"
#include "engine/base/KTDouble.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/script/KTLuaObjcBridge.h"
#include "engine/script/KiteLuaLoader.h"
#include "engine/script/LuaKite.h"
#include "engine/script/LuaKiteManual.h"
#include "engine/script/tolua_fix.h"
#include "engine/script/xxtea.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace kite {

namespace {

// The registry key under which a state finds the stack that owns it.
const char kStackKey = 0;
// Shared by all states of the process; atomic, so states running on different threads can add to
// it.
std::atomic<uint64_t> sBudgetStops{0};

// Scripts may not write to standard output.
int silentPrint(lua_State*)
{
    return 0;
}

// Message handler of protected calls when the script defines none: the message with the
// stack of the failed call, while that stack still exists.
int tracebackHandler(lua_State* L)
{
    lua_getglobal(L, "debug");
    // Without a usable debug.traceback the original message is left on top and returned unchanged.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    lua_getfield(L, -1, "traceback");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return 1;
    }
    lua_pushvalue(L, 1);
    // Level 2 leaves this handler and traceback itself out of the report, so it begins at the code
    // that failed.
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

void clearField(lua_State* L, int table, const char* name)
{
    // The nil pushed next would shift a relative index, so it is made absolute first: -1 on a
    // stack of five becomes 5. Pseudo-indices such as LUA_GLOBALSINDEX do not survive this sum and
    // must not be passed.
    const int absolute = table < 0 ? lua_gettop(L) + table + 1 : table;
    lua_pushnil(L);
    lua_setfield(L, absolute, name);
}

// Mission scripts run next to saves and match files that come from outside: the state gets no
// way to files, processes, the debugger or native code. The script's own code comes only from
// the bundle, through the module loader added after this. Only debug.traceback is kept, for
// error reports.
void closeOutsideAccess(lua_State* L)
{
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    // The replacement table is slid under the traceback function, so that lua_setfield can store
    // the function into it.
    lua_newtable(L);
    lua_insert(L, -2);
    lua_setfield(L, -2, "traceback");
    lua_setglobal(L, "debug");
    lua_pop(L, 1);

    // Pushes the globals as an ordinary stack value, because clearField cannot take the
    // pseudo-index.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    for (const char* name : {"os", "io", "dofile", "loadfile", "loadstring", "load"}) {
        clearField(L, -1, name);
    }
    lua_pop(L, 1);

    lua_getglobal(L, "package");
    const int package = lua_gettop(L);
    clearField(L, package, "loadlib");
    lua_pushliteral(L, "");
    lua_setfield(L, package, "path");
    lua_pushliteral(L, "");
    lua_setfield(L, package, "cpath");
    // A cached library would still answer require.
    lua_getfield(L, package, "loaded");
    clearField(L, -1, "os");
    clearField(L, -1, "io");
    // The reduced table also replaces the cached library, or require("debug") would still hand out
    // the full one.
    lua_getglobal(L, "debug");
    lua_setfield(L, -2, "debug");
    lua_pop(L, 1);
    // The preload searcher stays; the file and native searchers go.
    lua_getfield(L, package, "loaders");
    lua_newtable(L);
    // Entry 1 of package.loaders is the preload searcher in Lua 5.1. The list is rebuilt from it
    // alone, so a loader added before this point would be lost.
    lua_rawgeti(L, -2, 1);
    lua_rawseti(L, -2, 1);
    lua_setfield(L, package, "loaders");
    lua_pop(L, 2);
}

void logScriptError(lua_State* L, int index)
{
    // An error object can be any Lua value; one that is neither a string nor a number is logged by
    // its type name only.
    if (lua_isstring(L, index)) {
        KTLog("Error: %s", lua_tostring(L, index));
    } else {
        KTLog("Error: (error object is a %s value)", luaL_typename(L, index));
    }
}

} // namespace

KTLuaStack* KTLuaStack::create()
{
    KTLuaStack* stack = new KTLuaStack();
    stack->init();
    stack->autorelease();
    return stack;
}

KTLuaStack* KTLuaStack::attach(lua_State* L)
{
    // Takes the state over, since the destructor closes it, so nobody else may close it too.
    // Unlike init, this installs no libraries, hook or loader: the state is used as it comes.
    KTLuaStack* stack = new KTLuaStack();
    stack->initWithLuaState(L);
    stack->autorelease();
    return stack;
}

KTLuaStack::~KTLuaStack()
{
    cleanupXXTEAKeyAndSign();
    if (state != nullptr) {
        // The bridge has to let go of the state first, or its shared pointer would name a closed
        // state.
        KTLuaObjcBridge::luaclose_luaoc(state);
        lua_close(state);
    }
}

bool KTLuaStack::initWithLuaState(lua_State* L)
{
    state = L;
    return true;
}

bool KTLuaStack::init()
{
    state = luaL_newstate();
    if (state == nullptr) {
        KTLog("Error: %s", "can not create a lua state");
        return false;
    }
    // The address of kStackKey serves as the key, so no script string can collide with it.
    // budgetHook reads this entry to get from any thread of the state back to this object.
    lua_pushlightuserdata(state, const_cast<char*>(&kStackKey));
    lua_pushlightuserdata(state, this);
    lua_rawset(state, LUA_REGISTRYINDEX);
    // Threads take the hook of the state they are made from.
    lua_sethook(state, budgetHook, LUA_MASKCOUNT, kBudgetCheckInterval);
    luaL_openlibs(state);
    // Must follow luaL_openlibs, which creates the tables trimmed here, and precede addLuaLoader,
    // whose entry the rebuilt loader list would drop.
    closeOutsideAccess(state);
    tolua_Kite_open(state);
    toluafix_open(state);
    const luaL_Reg globalFunctions[] = {{"print", silentPrint}, {nullptr, nullptr}};
    luaL_register(state, "_G", globalFunctions);
    // luaL_register leaves the globals table on the stack.
    lua_pop(state, 1);
    KTLuaObjcBridge::luaopen_luaoc(state);
    register_all_kite_manual(state);
    addLuaLoader(kite_lua_loader);
    return true;
}

void KTLuaStack::addSearchPath(const char* path)
{
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "path");
    const char* current = lua_tostring(state, -1);
    // Appends, so directories added earlier keep their precedence: "x/?.lua" followed by adding
    // "a" gives "x/?.lua;a/?.lua".
    lua_pushfstring(state, "%s;%s/?.lua", current != nullptr ? current : "", path);
    lua_setfield(state, -3, "path");
    lua_pop(state, 2);
}

void KTLuaStack::addLuaLoader(lua_CFunction loader)
{
    if (loader == nullptr) {
        return;
    }
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "loaders");
    lua_pushcfunction(state, loader);
    // Moves entries up from the end to free position 2, right after the preload searcher. With {p,
    // a, b} the loop copies b to 4 and a to 3, and the result is {p, loader, a, b}: the loader
    // added last is asked before the earlier ones.
    for (int i = static_cast<int>(lua_objlen(state, -2)) + 1; i > 2; --i) {
        lua_rawgeti(state, -2, i - 1);
        lua_rawseti(state, -3, i);
    }
    lua_rawseti(state, -2, 2);
    lua_pop(state, 2);
}

void KTLuaStack::removeScriptObjectByKTObject(KTObject* object)
{
    toluafix_remove_ktobject_by_refid(state, object->scriptId);
}

void KTLuaStack::removeScriptHandler(int handler)
{
    toluafix_remove_function_by_refid(state, handler);
}

int KTLuaStack::reallocateScriptHandler(int handler)
{
    // Gives the same function a second id; -1 means that the handler no longer names a function.
    if (!pushFunctionByHandler(handler)) {
        return -1;
    }
    return toluafix_ref_function(state, lua_gettop(state), 0);
}

int KTLuaStack::executeString(const char* code)
{
    if (luaL_loadstring(state, code) != 0) {
        logScriptError(state, -1);
    }
    // After a failed load the error message lies where the function should be; executeFunction
    // sees that it is no function, pops it and answers 0.
    return executeFunction(0);
}

int KTLuaStack::executeScriptFile(const char* file)
{
    const std::string fullPath = KTFileUtils::sharedFileUtils()->fullPathForFilename(file);
    // Opened before loading, so the chunk's whole run counts as one call. No message handler is
    // given to lua_pcall here, so the logged error carries no traceback.
    const Call call(this);
    ++callDepth;
    int status = luaL_loadfile(state, fullPath.c_str());
    if (status == 0) {
        status = lua_pcall(state, 0, LUA_MULTRET, 0);
    }
    --callDepth;
    if (status != 0) {
        logScriptError(state, -1);
        lua_pop(state, 1);
        // Here 1 means failure and 0 success, whether loading or running failed; the function
        // calls below answer the script's own result instead.
        return 1;
    }
    return 0;
}

int KTLuaStack::executeGlobalFunction(const char* name)
{
    lua_getglobal(state, name);
    if (!lua_isfunction(state, -1)) {
        lua_pop(state, 1);
        // A missing function is not an error, and its 0 looks the same as a function that returned
        // 0.
        return 0;
    }
    return executeFunction(0);
}

void KTLuaStack::clean()
{
    lua_settop(state, 0);
}

void KTLuaStack::pushInt(int value)
{
    lua_pushinteger(state, value);
}

void KTLuaStack::pushFloat(float value)
{
    lua_pushnumber(state, value);
}

void KTLuaStack::pushBoolean(bool value)
{
    lua_pushboolean(state, value);
}

void KTLuaStack::pushString(const char* value)
{
    // A null pointer is pushed as nil, and the text ends at its first zero byte; the overload with
    // a length keeps such bytes.
    lua_pushstring(state, value);
}

void KTLuaStack::pushString(const char* value, int length)
{
    lua_pushlstring(state, value, length);
}

void KTLuaStack::pushNil()
{
    lua_pushnil(state);
}

void KTLuaStack::pushKTObject(KTObject* object, const char* typeName)
{
    if (object == nullptr) {
        lua_pushnil(state);
        return;
    }
    // The script id is passed by address so that the binding can record it in the object;
    // removeScriptObjectByKTObject later uses that id to drop the entry.
    toluafix_pushusertype_ktobject(state, static_cast<int>(object->objectId), &object->scriptId, object, typeName);
}

void KTLuaStack::pushKTLuaValue(const KTLuaValue& value)
{
    // Each case pushes exactly one value, containers included, which lets the table builders below
    // store it with a single raw set. Dictionaries and arrays come back here for their elements,
    // so nesting works to any depth the stack allows.
    switch (value.getType()) {
    case KTLuaValueTypeInt:
        pushInt(value.intValue());
        break;
    case KTLuaValueTypeFloat:
        pushFloat(value.floatValue());
        break;
    case KTLuaValueTypeBoolean:
        pushBoolean(value.booleanValue());
        break;
    case KTLuaValueTypeString:
        pushString(value.stringValue().c_str(), static_cast<int>(value.stringValue().size()));
        break;
    case KTLuaValueTypeDict:
        pushKTLuaValueDict(value.dictValue());
        break;
    case KTLuaValueTypeArray:
        pushKTLuaValueArray(value.arrayValue());
        break;
    case KTLuaValueTypeKTObject:
        pushKTObject(value.ktobjectValue(), value.getKTObjectTypename().c_str());
        break;
    }
}

void KTLuaStack::pushKTLuaValueDict(const KTLuaValueDict& dict)
{
    lua_newtable(state);
    for (const auto& entry : dict) {
        pushString(entry.first.c_str(), static_cast<int>(entry.first.size()));
        pushKTLuaValue(entry.second);
        lua_rawset(state, -3);
    }
}

void KTLuaStack::pushKTLuaValueArray(const KTLuaValueArray& array)
{
    lua_newtable(state);
    // Lua arrays start at 1, so the first native element becomes t[1].
    int index = 1;
    for (const KTLuaValue& value : array) {
        pushKTLuaValue(value);
        lua_rawseti(state, -2, index++);
    }
}

bool KTLuaStack::pushFunctionByHandler(int handler)
{
    // On success the function is left on top for the caller; on failure the stack is as it was
    // before.
    toluafix_get_function_by_refid(state, handler);
    if (!lua_isfunction(state, -1)) {
        lua_pop(state, 1);
        return false;
    }
    return true;
}

int KTLuaStack::protectedCall(int numArgs, int numResults)
{
    // With the function at 1 and two arguments at 2 and 3, the top is 3 and this gives 1.
    // Inserting the message handler there moves the function to 2 and the arguments to 3 and 4, so
    // the same index names the handler for lua_pcall.
    const int functionIndex = lua_gettop(state) - numArgs;
    lua_getglobal(state, "__SCRIPT_TRACEBACK__");
    const bool scriptReports = lua_isfunction(state, -1);
    if (!scriptReports) {
        lua_pop(state, 1);
        lua_pushcfunction(state, tracebackHandler);
    }
    lua_insert(state, functionIndex);
    int status = 0;
    {
        // The inner block closes the Call as soon as lua_pcall returns, so the budget's count and
        // hook are settled before any error is logged.
        const Call call(this);
        ++callDepth;
        status = lua_pcall(state, numArgs, numResults, functionIndex);
        --callDepth;
    }
    if (status != 0) {
        // A script's own handler has reported the error already.
        if (!scriptReports) {
            logScriptError(state, -1);
        }
        // lua_pcall has consumed the function and arguments; the message and the handler below it
        // remain to be removed.
        lua_pop(state, 2);
    }
    return status;
}

int KTLuaStack::executeFunction(int numArgs)
{
    if (!lua_isfunction(state, -(numArgs + 1))) {
        // Removes the arguments together with whatever stood in the function's place, so the stack
        // stays balanced for the caller.
        lua_pop(state, numArgs + 1);
        return 0;
    }
    if (protectedCall(numArgs, 1) != 0) {
        return 0;
    }
    int result = 0;
    // lua_isnumber also accepts numeric strings, so "7" answers 7, and fractions are cut: 2.9
    // answers 2. True gives 1; nil, tables and other values give 0, just like a failed call.
    if (lua_isnumber(state, -1)) {
        result = static_cast<int>(lua_tonumber(state, -1));
    } else if (lua_isboolean(state, -1)) {
        result = lua_toboolean(state, -1) ? 1 : 0;
    }
    // Removes the result and the message handler that protectedCall left below it.
    lua_pop(state, 2);
    return result;
}

int KTLuaStack::executeFunctionByHandler(int handler, int numArgs)
{
    int result = 0;
    if (pushFunctionByHandler(handler)) {
        if (numArgs > 0) {
            // The caller pushed the arguments first, so the function has to go under them: a, b, f
            // becomes f, a, b.
            lua_insert(state, -(numArgs + 1));
        }
        result = executeFunction(numArgs);
    }
    // Empties the entire stack, which also discards the arguments when the handler was not found.
    // Callers cannot keep values of their own there across this call.
    lua_settop(state, 0);
    return result;
}

int KTLuaStack::executeFunctionReturnArray(int handler, int numArgs, int numResults, KTArray* results)
{
    if (results == nullptr) {
        return 0;
    }
    if (pushFunctionByHandler(handler) && numArgs > 0) {
        lua_insert(state, -(numArgs + 1));
        if (protectedCall(numArgs, numResults) != 0) {
            return 0;
        }
        if (numResults < 1) {
            lua_pop(state, 1);
            return 0;
        }
        // tolua++'s checks take absolute indices only.
        tolua_Error err;
        // Results are taken from the top, so the array gets them in reverse: a function returning
        // 1, 2 fills it with 2, 1. Lua pads missing results with nil, which adds nothing, so the
        // array may end up shorter than numResults.
        for (int i = 0; i < numResults; ++i) {
            KTObject* value = nullptr;
            if (lua_isboolean(state, -1)) {
                value = KTBool::create(lua_toboolean(state, -1) != 0);
            } else if (lua_type(state, -1) == LUA_TNUMBER) {
                value = KTDouble::create(lua_tonumber(state, -1));
            } else if (lua_type(state, -1) == LUA_TSTRING) {
                size_t length = 0;
                const char* text = lua_tolstring(state, -1, &length);
                value = KTString::createWithData(reinterpret_cast<const unsigned char*>(text), length);
            } else if (tolua_isusertype(state, lua_gettop(state), "KTObject", 0, &err)) {
                value = static_cast<KTObject*>(tolua_tousertype(state, lua_gettop(state), nullptr));
            }
            // Other values, and objects whose native side is gone, have nothing to add: the
            // user data of other kinds hold no engine object.
            if (value != nullptr) {
                results->addObject(value);
            }
            lua_pop(state, 1);
        }
        // What is left after the results is the message handler.
        lua_pop(state, 1);
    }
    lua_settop(state, 0);
    return 1;
}

uint64_t KTLuaStack::getBudgetStopCount()
{
    return sBudgetStops.load();
}

KTLuaStack::Call::Call(KTLuaStack* owner) : stack(owner)
{
    // Only the outermost call resets the count; native code that calls back into scripts goes on
    // spending the same budget.
    if (stack->budgetDepth++ == 0) {
        stack->spent = 0;
        stack->exhausted = false;
    }
}

KTLuaStack::Call::~Call()
{
    if (--stack->budgetDepth != 0) {
        return;
    }
    stack->longestCall = std::max(stack->longestCall, stack->spent);
    if (stack->exhausted) {
        stack->exhausted = false;
        // The stop set this hook to fire on every instruction; the usual interval must return
        // before the next call. Threads stopped the same way are put right by budgetHook itself.
        lua_sethook(stack->state, budgetHook, LUA_MASKCOUNT, kBudgetCheckInterval);
        KTLog("Error: KTLuaStack: a script call ran past its budget of %lld instructions and was stopped",
              static_cast<long long>(stack->budget));
    }
}

void KTLuaStack::budgetHook(lua_State* L, lua_Debug*)
{
    // L may be a coroutine, but threads share the registry of their state, so the lookup finds the
    // owner from any of them.
    lua_pushlightuserdata(L, const_cast<char*>(&kStackKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* stack = static_cast<KTLuaStack*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // The hook fires once per interval, so its own interval is the number of instructions to
    // charge.
    const int ran = lua_gethookcount(L);
    if (stack == nullptr || stack->budgetDepth == 0 || !stack->exhausted) {
        // A thread left at the stop's interval of one instruction goes back to the usual one.
        if (ran != kBudgetCheckInterval) {
            lua_sethook(L, budgetHook, LUA_MASKCOUNT, kBudgetCheckInterval);
        }
        // Outside a Call nothing is charged, so library setup in init, for one, uses up no budget.
        if (stack == nullptr || stack->budgetDepth == 0) {
            return;
        }
        stack->spent += ran;
        // With the default budget of 1000000 and steps of 1000, the 1000th charge reaches the
        // limit exactly and passes; the next makes 1001000 and stops the call.
        if (stack->spent <= stack->budget) {
            return;
        }
        stack->exhausted = true;
        // Counted once per stopped call: exhausted stays set until the outermost Call ends, and
        // repeated firings skip this part.
        ++sBudgetStops;
    }
    // Every further instruction of the call fails as well: a pcall of the script's own cannot
    // carry it on past the stop.
    lua_sethook(L, budgetHook, LUA_MASKCOUNT, 1);
    // Does not return: control jumps to the nearest protected call. The cast is there because
    // Lua's formatter takes a plain int for %d.
    luaL_error(L, "stopped: the call ran past its budget of %d instructions", static_cast<int>(stack->budget));
}

bool KTLuaStack::handleAssert(const char* message)
{
    // luaL_error needs a protected call to land in; with none running, Lua would end the process.
    // False leaves the assertion to the caller.
    if (callDepth == 0) {
        return false;
    }
    // Jumps out to the enclosing lua_pcall, so the failed assertion ends the script call and the
    // code that asserted does not continue.
    luaL_error(state, "ASSERT FAILED ON LUA EXECUTE: %s", message != nullptr ? message : "unknown");
    return true;
}

void KTLuaStack::setXXTEAKeyAndSign(const char* key, int keyLength, const char* sign, int signLength)
{
    cleanupXXTEAKeyAndSign();
    // An absent or empty key or sign switches decryption off, and chunks then load as they are.
    if (key == nullptr || keyLength <= 0 || sign == nullptr || signLength <= 0) {
        xxteaEnabled = false;
        return;
    }
    // Both buffers are copied, so the caller keeps ownership of its own.
    xxteaKey = static_cast<char*>(malloc(keyLength));
    memcpy(xxteaKey, key, keyLength);
    xxteaKeyLength = keyLength;
    xxteaSign = static_cast<char*>(malloc(signLength));
    memcpy(xxteaSign, sign, signLength);
    xxteaSignLength = signLength;
    xxteaEnabled = true;
}

void KTLuaStack::cleanupXXTEAKeyAndSign()
{
    free(xxteaKey);
    xxteaKey = nullptr;
    xxteaKeyLength = 0;
    free(xxteaSign);
    xxteaSign = nullptr;
    xxteaSignLength = 0;
}

int KTLuaStack::luaLoadBuffer(lua_State* L, const char* chunk, int size, const char* chunkName)
{
    // Only a chunk that begins with the sign is decrypted; others, including those shorter than
    // the sign, load unchanged. With a 4 byte sign and a size of 100, the 96 bytes from offset 4
    // are decrypted.
    if (xxteaEnabled && size >= xxteaSignLength && strncmp(chunk, xxteaSign, xxteaSignLength) == 0) {
        unsigned plainLength = 0;
        unsigned char* plain = xxtea_decrypt(
            reinterpret_cast<unsigned char*>(const_cast<char*>(chunk)) + xxteaSignLength,
            static_cast<unsigned>(size - xxteaSignLength), reinterpret_cast<unsigned char*>(xxteaKey),
            static_cast<unsigned>(xxteaKeyLength), &plainLength);
        // Loads into the L passed in, not the stack's own state, so the chunk or the error message
        // lands on the stack of the thread that asked for it.
        const int status = luaL_loadbuffer(L, plain != nullptr ? reinterpret_cast<const char*>(plain) : "",
                                           plainLength, chunkName);
        // The text is fully parsed when luaL_loadbuffer returns, so the decrypted copy is no
        // longer needed.
        free(plain);
        return status;
    }
    return luaL_loadbuffer(L, chunk, size, chunkName);
}

} // namespace kite
