#ifndef KITE_SCRIPT_KITELUALOADER_H
#define KITE_SCRIPT_KITELUALOADER_H

#include <lua.hpp>

// Searcher of package.loaders: finds a module's ".luac", then ".lua", file along package.path
// through the engine's file utilities and answers its compiled chunk, the compiler's message,
// or nil when no file was found.
int kite_lua_loader(lua_State* L);

#endif
