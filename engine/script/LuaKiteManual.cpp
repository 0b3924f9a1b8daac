/*
 * Adds hand-written Lua bindings for setters that take either plain numbers or a point or size
 * object, plus a platform query. register_all_kite_manual looks up class metatables and stores the
 * C functions in them, so it must run after tolua_Kite_open has registered the classes. When a
 * script calls a setter, the arguments are first turned into one KTPoint or KTSize, then self is
 * resolved and the engine method is called. Both call shapes therefore end in the same engine
 * call.
 */
#include "engine/script/LuaKiteManual.h"

#include "engine/actions/KTActionGrid3D.h"
#include "engine/base/KTGeometry.h"
#include "engine/base/KTNode.h"
#include "engine/platform/KTApplication.h"

#include "engine/script/tolua_fix.h"

// Argument checks come first and errors are raised with no C++ object alive in the frame:
// Lua unwinds them with longjmp. Engine objects are stored in their user data as KTObject
// pointers.

using namespace kite;

namespace {

// Reads (self, x, y) or (self, point) into the point; false for any other call shape.
bool pointArguments(lua_State* L, const char* selfType, KTPoint* point, tolua_Error* err)
{
    if (!tolua_isusertype(L, 1, selfType, 0, err)) {
        return false;
    }
    // The count includes self, so node:setAnchorPoint(0.5, 0.5) has 3 entries and
    // node:setAnchorPoint(point) has 2.
    if (lua_gettop(L) == 3) {
        if (!tolua_isnumber(L, 2, 0, err) || !tolua_isnumber(L, 3, 0, err)) {
            return false;
        }
        *point = KTPoint(static_cast<float>(tolua_tonumber(L, 2, 0)), static_cast<float>(tolua_tonumber(L, 3, 0)));
        return true;
    }
    if (lua_gettop(L) == 2 && tolua_isusertype(L, 2, "KTPoint", 0, err)) {
        const KTPoint* value = static_cast<const KTPoint*>(tolua_tousertype(L, 2, nullptr));
        // A user datum of the right type may still hold a null pointer; the call is then rejected
        // like a wrong shape.
        if (value != nullptr) {
            *point = *value;
            return true;
        }
    }
    return false;
}

int KTNode_setAnchorPoint(lua_State* L)
{
    // Zeroed because pointArguments can fail on the argument count alone, without a type check
    // having filled it in.
    tolua_Error err = {};
    KTPoint point;
    if (!pointArguments(L, "KTNode", &point, &err)) {
        tolua_error(L, "#ferror in function 'setAnchorPoint'.", &err);
        return 0;
    }
    KTNode* self = toluafix_toktobject<KTNode>(L, 1);
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in function 'setAnchorPoint'", nullptr);
        return 0;
    }
    self->setAnchorPoint(point);
    return 0;
}

int KTNode_setContentSize(lua_State* L)
{
    tolua_Error err = {};
    KTSize size;
    bool valid = false;
    if (tolua_isusertype(L, 1, "KTNode", 0, &err)) {
        if (lua_gettop(L) == 3 && tolua_isnumber(L, 2, 0, &err) && tolua_isnumber(L, 3, 0, &err)) {
            size = KTSize(static_cast<float>(tolua_tonumber(L, 2, 0)), static_cast<float>(tolua_tonumber(L, 3, 0)));
            valid = true;
        } else if (lua_gettop(L) == 2 && tolua_isusertype(L, 2, "const KTSize", 0, &err) &&
                   tolua_tousertype(L, 2, nullptr) != nullptr) {
            size = *static_cast<const KTSize*>(tolua_tousertype(L, 2, nullptr));
            valid = true;
        }
    }
    if (!valid) {
        tolua_error(L, "#ferror in function 'setContentSize'.", &err);
        return 0;
    }
    KTNode* self = toluafix_toktobject<KTNode>(L, 1);
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in function 'setContentSize'", nullptr);
        return 0;
    }
    self->setContentSize(size);
    return 0;
}

// Shared body for the grid effects. Effect picks the C++ type and typeName the Lua type that is
// checked, so the two must name the same class.
template <class Effect>
int setEffectPosition(lua_State* L, const char* typeName)
{
    tolua_Error err = {};
    KTPoint point;
    if (!pointArguments(L, typeName, &point, &err)) {
        tolua_error(L, "#ferror in function 'setPosition'.", &err);
        return 0;
    }
    Effect* self = toluafix_toktobject<Effect>(L, 1);
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in function 'setPosition'", nullptr);
        return 0;
    }
    self->setPosition(point);
    return 0;
}

int KTLens3D_setPosition(lua_State* L)
{
    return setEffectPosition<KTLens3D>(L, "KTLens3D");
}

int KTRipple3D_setPosition(lua_State* L)
{
    return setEffectPosition<KTRipple3D>(L, "KTRipple3D");
}

int KTTwirl_setPosition(lua_State* L)
{
    return setEffectPosition<KTTwirl>(L, "KTTwirl");
}

int KTApplication_isIOS64bit(lua_State* L)
{
    tolua_Error err = {};
    if (!tolua_isusertype(L, 1, "KTApplication", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'isIOS64bit'.", &err);
        return 0;
    }
    if (tolua_tousertype(L, 1, nullptr) == nullptr) {
        tolua_error(L, "invalid 'self' in function 'isIOS64bit'", nullptr);
        return 0;
    }
    KTApplication* application = KTApplication::sharedApplication();
    // The answer rests on the target platform alone, and a missing application counts as Linux,
    // which gives false.
    const TargetPlatform platform = application != nullptr ? application->getTargetPlatform() : kTargetLinux;
    lua_pushboolean(L, platform == kTargetIphone || platform == kTargetIpad);
    return 1;
}

// Stores the function in the class's metatable when the class is registered.
void replaceMethod(lua_State* L, const char* className, const char* methodName, lua_CFunction function)
{
    // tolua keeps class metatables in the registry under the class name; a class that isn't
    // registered gives nil and is skipped.
    lua_pushstring(L, className);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, methodName);
        lua_pushcfunction(L, function);
        // With the name and the function on top, the metatable sits at -3. The raw write bypasses
        // a __newindex handler.
        lua_rawset(L, -3);
    }
    // Removes the table or the nil, so the stack is as it was before the call.
    lua_pop(L, 1);
}

} // namespace

int register_all_kite_manual(lua_State* L)
{
    if (L == nullptr) {
        return 0;
    }
    // An entry already stored under the same name is overwritten, so running this twice leaves the
    // same bindings.
    replaceMethod(L, "KTNode", "setAnchorPoint", KTNode_setAnchorPoint);
    replaceMethod(L, "KTNode", "setContentSize", KTNode_setContentSize);
    replaceMethod(L, "KTLens3D", "setPosition", KTLens3D_setPosition);
    replaceMethod(L, "KTRipple3D", "setPosition", KTRipple3D_setPosition);
    replaceMethod(L, "KTTwirl", "setPosition", KTTwirl_setPosition);
    replaceMethod(L, "KTApplication", "isIOS64bit", KTApplication_isIOS64bit);
    return 0;
}
