/*
 * Lets Lua scripts call native functions registered under a class and a method name. A script call
 * enters callObjcStaticMethod, which checks the arguments, finds the function through findMethod,
 * turns the argument table into a dictionary and hands the result to pushValue. Bad arguments and
 * failed lookups come back as false and a code, not as a Lua error. The registry serves all states
 * of the process alike, while the list of open states decides which one the bridge's shared state
 * pointer names. A state has to leave that list before it is closed.
 */
#include "engine/script/KTLuaObjcBridge.h"

#include "engine/base/KTBool.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTDouble.h"
#include "engine/base/KTFloat.h"
#include "engine/base/KTInteger.h"
#include "engine/base/KTString.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace kite {

namespace {

typedef std::map<std::string, std::map<std::string, KTLuaObjcBridge::StaticMethod>> MethodRegistry;

// The states open with the bridge, the newest last: it serves the newest, and when a state made
// for a moment closes, the one before it again.
std::vector<lua_State*>& openStates()
{
    static std::vector<lua_State*> states;
    return states;
}

MethodRegistry& registry()
{
    // Built on first use, so a static initializer elsewhere can register a method whatever the
    // order of initialization.
    static MethodRegistry methods;
    return methods;
}

// Looks the selector up: the method name, followed by ":" when the method takes the table.
int findMethod(const char* className, const char* methodName, bool takesArguments,
               KTLuaObjcBridge::StaticMethod* method)
{
    const auto found = registry().find(className);
    if (found == registry().end()) {
        return -2;
    }
    // With a table, a call to "open" looks for "open:"; without one, for "open". The two are
    // separate entries, so a method registered only as "open:" answers -3 to a call without a
    // table.
    const auto selector = found->second.find(std::string(methodName) + (takesArguments ? ":" : ""));
    if (selector == found->second.end()) {
        return -3;
    }
    // A name registered with a null function is found but cannot be called, hence a code of its
    // own.
    if (selector->second == nullptr) {
        return -5;
    }
    *method = selector->second;
    return 0;
}

void setEntry(KTDictionary* dictionary, KTObject* value, const char* key)
{
    dictionary->setObject(value, key);
}

// The argument table as a dictionary; functions become retained bridge ids.
KTDictionary* argumentsOf(lua_State* L, int table)
{
    // The table index must be absolute: the key, value and key copy pushed during the walk would
    // shift a relative one.
    KTDictionary* arguments = KTDictionary::create();
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        // A copy of the key is converted, so the walk keeps its own key untouched.
        lua_pushvalue(L, -2);
        const char* key = lua_tostring(L, -1);
        // Only string and number keys convert, the number 1 to "1"; entries under other keys are
        // left out.
        if (key != nullptr) {
            switch (lua_type(L, -2)) {
            case LUA_TBOOLEAN:
                setEntry(arguments, KTBool::create(lua_toboolean(L, -2) != 0), key);
                break;
            case LUA_TNUMBER:
                // Numbers narrow to float, so whole numbers past 2^24 may change: 16777217 arrives
                // as 16777216.
                setEntry(arguments, KTFloat::create(static_cast<float>(lua_tonumber(L, -2))), key);
                break;
            case LUA_TSTRING:
                setEntry(arguments, KTString::create(lua_tostring(L, -2)), key);
                break;
            case LUA_TFUNCTION:
                setEntry(arguments, KTInteger::create(KTLuaBridge::retainLuaFunction(L, -2, nullptr)), key);
                break;
            // Nested tables, user data and the like are dropped without an error.
            default:
                break;
            }
        }
        // Removes the key copy and the value; the original key stays on top, where lua_next
        // expects it.
        lua_pop(L, 2);
    }
    return arguments;
}

} // namespace

void KTLuaObjcBridge::registerStaticMethod(const std::string& className, const std::string& methodName,
                                           StaticMethod method)
{
    // Registering the same name again replaces the earlier function.
    registry()[className][methodName] = method;
}

void KTLuaObjcBridge::removeAllStaticMethods()
{
    registry().clear();
}

void KTLuaObjcBridge::luaopen_luaoc(lua_State* L)
{
    openStates().push_back(L);
    s_luaState = L;
    lua_newtable(L);
    lua_pushstring(L, "callStaticMethod");
    lua_pushcfunction(L, callObjcStaticMethod);
    lua_rawset(L, -3);
    lua_setglobal(L, "KTLuaObjcBridge");
}

void KTLuaObjcBridge::luaclose_luaoc(lua_State* L)
{
    std::vector<lua_State*>& states = openStates();
    // With A and B opened in that order, closing B brings A back, while closing A first leaves B
    // served.
    states.erase(std::remove(states.begin(), states.end(), L), states.end());
    s_luaState = states.empty() ? nullptr : states.back();
}

int KTLuaObjcBridge::callObjcStaticMethod(lua_State* L)
{
    // The count must be exactly three, so a script without arguments for the method still passes
    // nil. Anything but a table in third place counts as no table.
    if (lua_gettop(L) != 3 || !lua_isstring(L, 1) || !lua_isstring(L, 2)) {
        lua_pushboolean(L, 0);
        lua_pushinteger(L, kLuaBridgeErrorInvalidParameters);
        return 2;
    }
    const char* className = lua_tostring(L, 1);
    const char* methodName = lua_tostring(L, 2);
    if (className == nullptr || methodName == nullptr) {
        lua_pushboolean(L, 0);
        lua_pushinteger(L, kLuaBridgeErrorInvalidParameters);
        return 2;
    }
    const bool takesArguments = lua_istable(L, 3);
    StaticMethod method = nullptr;
    const int error = findMethod(className, methodName, takesArguments, &method);
    if (error != kLuaBridgeErrorOk) {
        lua_pushboolean(L, 0);
        lua_pushinteger(L, error);
        return 2;
    }
    KTObject* result = method(takesArguments ? argumentsOf(L, 3) : nullptr);
    lua_pushboolean(L, 1);
    pushValue(L, result);
    return 2;
}

// Each branch leaves exactly one value on the stack; the caller's result count and the lua_rawset
// below depend on it.
void KTLuaObjcBridge::pushValue(lua_State* L, KTObject* value)
{
    if (value == nullptr) {
        lua_pushnil(L);
    } else if (auto* flag = dynamic_cast<KTBool*>(value)) {
        lua_pushboolean(L, flag->getValue());
    } else if (auto* integer = dynamic_cast<KTInteger*>(value)) {
        lua_pushinteger(L, integer->getValue());
    } else if (auto* single = dynamic_cast<KTFloat*>(value)) {
        lua_pushnumber(L, single->getValue());
    } else if (auto* number = dynamic_cast<KTDouble*>(value)) {
        lua_pushnumber(L, number->getValue());
    } else if (auto* text = dynamic_cast<KTString*>(value)) {
        lua_pushlstring(L, text->getCString(), text->length());
    } else if (auto* dictionary = dynamic_cast<KTDictionary*>(value)) {
        lua_newtable(L);
        for (KTDictElement* element = dictionary->firstElement(); element != nullptr; element = element->next()) {
            // An element with an empty string key is taken as keyed by integer, and that key
            // becomes text: 5 is read in the script as t["5"], not t[5].
            if (element->getStrKey()[0] != '\0') {
                lua_pushstring(L, element->getStrKey());
            } else {
                lua_pushfstring(L, "%d", static_cast<int>(element->getIntKey()));
            }
            pushValue(L, element->getObject());
            lua_rawset(L, -3);
        }
    } else {
        // Objects of other classes reach the script as a descriptive string, not as something it
        // can call.
        lua_pushfstring(L, "<KTObject %d>", static_cast<int>(value->objectId));
    }
}

} // namespace kite
