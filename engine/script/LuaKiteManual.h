#ifndef KITE_SCRIPT_LUAKITEMANUAL_H
#define KITE_SCRIPT_LUAKITEMANUAL_H

#include <lua.hpp>

// Replaces the bindings of a few engine methods with ones that also accept plain numbers.
int register_all_kite_manual(lua_State* L);

#endif
