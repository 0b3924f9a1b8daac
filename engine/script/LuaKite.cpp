/*
 * Exposes engine classes to Lua through tolua, so that scripts can create nodes, keep them alive,
 * attach handlers, work with points and ask for the platform. tolua_Kite_open declares the types,
 * then fills a module per class with the C functions above it. A method call arrives with self at
 * index 1: the function checks types and argument count, fetches the C++ pointer, calls the engine
 * and returns the number of results it pushed. KTObject descendants go through the toluafix
 * helpers, while KTPoint and KTApplication are plain tolua pointers.
 */
#include "engine/script/LuaKite.h"

#include "engine/base/KTGeometry.h"
#include "engine/base/KTNode.h"
#include "engine/menus/KTMenuItem.h"
#include "engine/platform/KTApplication.h"
#include "engine/script/tolua_fix.h"

#include <cstdio>

// Every binding checks its arguments before it touches anything, and raises its error with no
// C++ object alive in its frame: Lua unwinds errors with longjmp. Engine objects are stored in
// their user data as KTObject pointers.

namespace kite {

void KTLuaLog(const char* text)
{
    printf("%s\n", text);
    // Standard output may be buffered, so without the flush the last lines could be lost if the
    // process dies.
    fflush(stdout);
}

} // namespace kite

using namespace kite;

namespace {

void pushEngineObject(lua_State* L, KTObject* object, const char* typeName)
{
    // A null object reaches the script as nil, which it can test for, instead of a user datum that
    // points nowhere.
    if (object == nullptr) {
        lua_pushnil(L);
        return;
    }
    // The address of scriptId is passed so that the helper can note on the object itself that Lua
    // knows it.
    toluafix_pushusertype_ktobject(L, static_cast<int>(object->objectId), &object->scriptId, object, typeName);
}

int KTObject_retain(lua_State* L)
{
    tolua_Error err;
    // Index 1 is self and index 2 must be empty, so obj:retain() passes while obj:retain(1) is an
    // error.
    if (!tolua_isusertype(L, 1, "KTObject", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'retain'.", &err);
        return 0;
    }
    // A user datum whose object has already died still passes the type check, but the pointer
    // inside it is null, so that needs a test of its own.
    KTObject* self = toluafix_toktobject<KTObject>(L, 1);
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in function 'retain'", nullptr);
        return 0;
    }
    self->retain();
    return 0;
}

int KTObject_release(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "KTObject", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'release'.", &err);
        return 0;
    }
    KTObject* self = toluafix_toktobject<KTObject>(L, 1);
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in function 'release'", nullptr);
        return 0;
    }
    // This may drop the last reference and destroy the object, so self isn't used afterwards.
    self->release();
    return 0;
}

int KTNode_create(lua_State* L)
{
    tolua_Error err;
    // The call is made on the class, as in KTNode:create(), so index 1 must be the class table and
    // not an instance.
    if (!tolua_isusertable(L, 1, "KTNode", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'create'.", &err);
        return 0;
    }
    pushEngineObject(L, KTNode::create(), "KTNode");
    return 1;
}

int KTNode_getTag(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "KTNode", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'getTag'.", &err);
        return 0;
    }
    KTNode* self = toluafix_toktobject<KTNode>(L, 1);
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in function 'getTag'", nullptr);
        return 0;
    }
    lua_pushinteger(L, self->getTag());
    return 1;
}

int KTNode_setTag(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "KTNode", 0, &err) || !tolua_isnumber(L, 2, 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'setTag'.", &err);
        return 0;
    }
    KTNode* self = toluafix_toktobject<KTNode>(L, 1);
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in function 'setTag'", nullptr);
        return 0;
    }
    // The cast drops the fraction, so 4.7 arrives as 4.
    self->setTag(static_cast<int>(tolua_tonumber(L, 2, 0)));
    return 0;
}

int KTNode_registerScriptHandler(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "KTNode", 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &err);
        return 0;
    }
    KTNode* self = toluafix_toktobject<KTNode>(L, 1);
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in function 'registerScriptHandler'", nullptr);
        return 0;
    }
    // C++ can't hold a Lua function directly, so the node gets an integer handle to it. The handle
    // is made after the checks, so a rejected call leaves no reference behind.
    self->registerScriptHandler(toluafix_ref_function(L, 2, 0));
    return 0;
}

int KTNode_unregisterScriptHandler(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "KTNode", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'unregisterScriptHandler'.", &err);
        return 0;
    }
    KTNode* self = toluafix_toktobject<KTNode>(L, 1);
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in function 'unregisterScriptHandler'", nullptr);
        return 0;
    }
    self->unregisterScriptHandler();
    return 0;
}

int KTMenuItem_registerScriptTapHandler(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "KTMenuItem", 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'registerScriptTapHandler'.", &err);
        return 0;
    }
    KTMenuItem* self = toluafix_toktobject<KTMenuItem>(L, 1);
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in function 'registerScriptTapHandler'", nullptr);
        return 0;
    }
    // The item receives a handle in the same way as a node does in KTNode_registerScriptHandler.
    self->registerScriptTapHandler(toluafix_ref_function(L, 2, 0));
    return 0;
}

int KTMenuItem_unregisterScriptTapHandler(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "KTMenuItem", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'unregisterScriptTapHandler'.", &err);
        return 0;
    }
    KTMenuItem* self = toluafix_toktobject<KTMenuItem>(L, 1);
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in function 'unregisterScriptTapHandler'", nullptr);
        return 0;
    }
    self->unregisterScriptTapHandler();
    return 0;
}

int KTPoint_collect(lua_State* L)
{
    // tolua calls this when a point made by KTPoint_new is collected; deleting a null pointer does
    // nothing.
    delete static_cast<KTPoint*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

int KTPoint_new(lua_State* L)
{
    tolua_Error err;
    // The 1 marks x and y as optional, and a missing one is read as 0 below, so KTPoint:new(3)
    // gives (3, 0).
    if (!tolua_isusertable(L, 1, "KTPoint", 0, &err) || !tolua_isnumber(L, 2, 1, &err) ||
        !tolua_isnumber(L, 3, 1, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'new'.", &err);
        return 0;
    }
    KTPoint* point = new KTPoint(static_cast<float>(tolua_tonumber(L, 2, 0)),
                                 static_cast<float>(tolua_tonumber(L, 3, 0)));
    tolua_pushusertype(L, point, "KTPoint");
    // Hands ownership to Lua: without this entry KTPoint_collect wouldn't run for the point and it
    // would leak. The value to register is the one just pushed, hence the stack top.
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int KTPoint_getX(lua_State* L)
{
    KTPoint* self = static_cast<KTPoint*>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in accessing variable 'x'", nullptr);
        return 0;
    }
    // The float widens to a Lua number, so a coordinate set to 0.1 reads back as the nearest float
    // and doesn't compare equal to 0.1.
    lua_pushnumber(L, self->x);
    return 1;
}

int KTPoint_setX(lua_State* L)
{
    tolua_Error err;
    KTPoint* self = static_cast<KTPoint*>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr || !tolua_isnumber(L, 2, 0, &err)) {
        tolua_error(L, "#vinvalid type in variable assignment.", nullptr);
        return 0;
    }
    self->x = static_cast<float>(tolua_tonumber(L, 2, 0));
    return 0;
}

int KTPoint_getY(lua_State* L)
{
    KTPoint* self = static_cast<KTPoint*>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in accessing variable 'y'", nullptr);
        return 0;
    }
    lua_pushnumber(L, self->y);
    return 1;
}

int KTPoint_setY(lua_State* L)
{
    tolua_Error err;
    KTPoint* self = static_cast<KTPoint*>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr || !tolua_isnumber(L, 2, 0, &err)) {
        tolua_error(L, "#vinvalid type in variable assignment.", nullptr);
        return 0;
    }
    self->y = static_cast<float>(tolua_tonumber(L, 2, 0));
    return 0;
}

int KTApplication_sharedApplication(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "KTApplication", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'sharedApplication'.", &err);
        return 0;
    }
    // Pushed without tolua_register_gc, so Lua doesn't delete the shared application.
    tolua_pushusertype(L, KTApplication::sharedApplication(), "KTApplication");
    return 1;
}

int KTApplication_getTargetPlatform(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "KTApplication", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'getTargetPlatform'.", &err);
        return 0;
    }
    // KTApplication isn't registered under KTObject, so its pointer is read with the plain tolua
    // call that matches the push in KTApplication_sharedApplication.
    KTApplication* self = static_cast<KTApplication*>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr) {
        tolua_error(L, "invalid 'self' in function 'getTargetPlatform'", nullptr);
        return 0;
    }
    lua_pushinteger(L, self->getTargetPlatform());
    return 1;
}

int luaLog(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isstring(L, 1, 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'KTLuaLog'.", &err);
        return 0;
    }
    // The string check accepts numbers too, so KTLuaLog(5) prints 5.
    KTLuaLog(tolua_tostring(L, 1, nullptr));
    return 0;
}

} // namespace

int tolua_Kite_open(lua_State* L)
{
    // Sets up the registry tables that the tolua calls below rely on, so it has to come first.
    tolua_open(L);
    for (const char* type : {"KTObject", "KTNode", "KTMenuItem", "KTPoint", "KTApplication", "KTLens3D",
                             "KTRipple3D", "KTTwirl"}) {
        // Creates the metatables before a class is declared, since tolua_cclass looks them up by
        // name.
        tolua_usertype(L, type);
    }
    // A null name stands for the globals table, so what is declared directly in this module
    // becomes global.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);

    tolua_cclass(L, "KTObject", "KTObject", "", nullptr);
    tolua_beginmodule(L, "KTObject");
    tolua_function(L, "retain", KTObject_retain);
    tolua_function(L, "release", KTObject_release);
    tolua_endmodule(L);

    // Bases come before derived classes because tolua copies the known ancestors of the base at
    // this point. KTMenuItem thus counts as a KTNode and a KTObject, which lets retain accept it.
    tolua_cclass(L, "KTNode", "KTNode", "KTObject", nullptr);
    tolua_beginmodule(L, "KTNode");
    tolua_function(L, "create", KTNode_create);
    tolua_function(L, "getTag", KTNode_getTag);
    tolua_function(L, "setTag", KTNode_setTag);
    tolua_function(L, "registerScriptHandler", KTNode_registerScriptHandler);
    tolua_function(L, "unregisterScriptHandler", KTNode_unregisterScriptHandler);
    tolua_endmodule(L);

    tolua_cclass(L, "KTMenuItem", "KTMenuItem", "KTNode", nullptr);
    tolua_beginmodule(L, "KTMenuItem");
    tolua_function(L, "registerScriptTapHandler", KTMenuItem_registerScriptTapHandler);
    tolua_function(L, "unregisterScriptTapHandler", KTMenuItem_unregisterScriptTapHandler);
    tolua_endmodule(L);

    // KTPoint has a collector because KTPoint_new allocates with new; the other classes pass null.
    tolua_cclass(L, "KTPoint", "KTPoint", "", KTPoint_collect);
    tolua_beginmodule(L, "KTPoint");
    tolua_function(L, "new", KTPoint_new);
    tolua_variable(L, "x", KTPoint_getX, KTPoint_setX);
    tolua_variable(L, "y", KTPoint_getY, KTPoint_setY);
    tolua_endmodule(L);

    tolua_cclass(L, "KTApplication", "KTApplication", "", nullptr);
    tolua_beginmodule(L, "KTApplication");
    tolua_function(L, "sharedApplication", KTApplication_sharedApplication);
    tolua_function(L, "getTargetPlatform", KTApplication_getTargetPlatform);
    tolua_endmodule(L);

    // Grid effects whose positions the hand-written bindings set.
    for (const char* effect : {"KTLens3D", "KTRipple3D", "KTTwirl"}) {
        // These classes get no methods of their own here. register_all_kite_manual needs their
        // metatables to exist, so it has to run after this function.
        tolua_cclass(L, effect, effect, "KTObject", nullptr);
    }

    tolua_function(L, "KTLuaLog", luaLog);
    tolua_endmodule(L);
    return 1;
}
