#ifndef KITE_SCRIPT_TOLUA_FIX_H
#define KITE_SCRIPT_TOLUA_FIX_H

#include <tolua++.h>

// Object ids and function references of the script state, kept in registry tables so that
// native objects that die cut their user data loose and native code calls script functions
// by number.

#define TOLUA_REFID_PTR_MAPPING "toluafix_refid_ptr_mapping"
#define TOLUA_REFID_TYPE_MAPPING "toluafix_refid_type_mapping"
#define TOLUA_REFID_FUNCTION_MAPPING "toluafix_refid_function_mapping"
#define TOLUA_VALUE_ROOT "tolua_value_root"

void toluafix_open(lua_State* L);
int toluafix_pushusertype_ktobject(lua_State* L, int uid, int* scriptId, void* object, const char* typeName);
int toluafix_remove_ktobject_by_refid(lua_State* L, int scriptId);
int toluafix_ref_function(lua_State* L, int index, int def);
void toluafix_get_function_by_refid(lua_State* L, int id);
void toluafix_remove_function_by_refid(lua_State* L, int id);
int toluafix_isfunction(lua_State* L, int index, const char* typeName, int def, tolua_Error* err);
int toluafix_totable(lua_State* L, int index, int def);
int toluafix_istable(lua_State* L, int index, const char* typeName, int def, tolua_Error* err);
void toluafix_stack_dump(lua_State* L, const char* label);

// tolua++'s push of a user type, nil for a null object or a type the bindings do not know.
void toluafix_pushusertype(lua_State* L, void* value, const char* type);
// The engine object a user datum holds (engine objects are stored as KTObject pointers), or
// null when its native object is gone or the value holds none.
template <class T>
T* toluafix_toktobject(lua_State* L, int index);

// tolua++'s push of a user type that also anchors the user data under the object's address
// in the registry table "tolua_value_root"; an unregistered type pushes nil.
void tolua_pushusertype_and_addtoroot(lua_State* L, void* value, const char* type);
void tolua_remove_value_from_root(lua_State* L, void* ptr);

namespace kite {
class KTObject;
}

template <class T>
T* toluafix_toktobject(lua_State* L, int index)
{
    return dynamic_cast<T*>(static_cast<kite::KTObject*>(tolua_tousertype(L, index, nullptr)));
}

#endif
