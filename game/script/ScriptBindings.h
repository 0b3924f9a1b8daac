#pragma once

#include <cstddef>

#include <tolua++.h>

namespace ashvale {

class AbstractAttack;
class AirplaneComponent;
class HexTile;
class ScriptManager;
class SupplyComponent;
class Unit;

// What the script function files share: argument tests and conversions for the bindings, and the
// registration of each file's functions in the class table being built.
namespace scriptbindings {

void pushUnit(lua_State* L, Unit* unit);
void checkArguments(lua_State* L, const char* type, bool object, const char* kinds, const char* message,
                    bool finalTest = true);
void checkManager(lua_State* L, const char* kinds, const char* message);
int toInt(lua_State* L, int index, double absent = 0.0);
float toFloat(lua_State* L, int index);
const char* toString(lua_State* L, int index);
bool toBool(lua_State* L, int index);
int nextHandle();
int answerHandle(lua_State* L, int handle, bool block);
Unit* selfUnit(lua_State* L, const char* message);
void checkUnit(lua_State* L, const char* kinds, const char* message);
void refresh(Unit* unit);
void reselect();
AbstractAttack* combatOf(Unit* unit);
SupplyComponent* supplyOf(Unit* unit);
AirplaneComponent* airplaneOf(Unit* unit);
ScriptManager* manager();
HexTile* currentTile(int x, int y);
void registerFunctions(lua_State* L, const luaL_Reg* functions, size_t count);

// The ScriptManager table by group, then the Unit table.
void registerMissionFunctions(lua_State* L);
void registerUnitActionFunctions(lua_State* L);
void registerHudFunctions(lua_State* L);
void registerTriggerFunctions(lua_State* L);
void registerForceFunctions(lua_State* L);
void registerUnitFunctions(lua_State* L);

} // namespace scriptbindings

} // namespace ashvale
