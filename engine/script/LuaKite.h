#ifndef KITE_SCRIPT_LUAKITE_H
#define KITE_SCRIPT_LUAKITE_H

#include <lua.hpp>

namespace kite {

// Writes the text and a newline to standard output.
void KTLuaLog(const char* text);

} // namespace kite

// Registers the engine classes scripts use ("KTObject", "KTNode", "KTMenuItem", "KTPoint",
// "KTApplication", "KTLens3D", "KTRipple3D", "KTTwirl") and the function KTLuaLog.
int tolua_Kite_open(lua_State* L);

#endif
