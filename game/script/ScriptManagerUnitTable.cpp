/*
 * Gives Lua mission scripts a table of functions that read and change units. A script call arrives
 * through kUnitFunctions at a C function, which checks the arguments against a short type string,
 * fetches the unit where it works on one, calls the model and, for a query, pushes the answer onto
 * the Lua stack. The script's own values start at stack slot 2, as slot 1 holds the receiver of
 * the call. Scripts first look a unit up and then call methods on the object they got. Nothing is
 * kept here between calls; the state lives in the units, the map and the application context.
 */
#include "game/script/ScriptManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <vector>

#include <tolua++.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTActionManager.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/render/KTSprite.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/script/KTLuaEngine.h"
#include "engine/script/tolua_fix.h"
#include "game/core/Context.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/Float.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/LevelData.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/ActionRecorder.h"
#include "game/match/AiPlayer.h"
#include "game/match/GameScene.h"
#include "game/core/IGlobalHud.h"
#include "game/units/Player.h"
#include "game/match/SquadLeader.h"
#include "game/match/TurnHandler.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptAttackUnit.h"
#include "game/script/ScriptCaptureUnit.h"
#include "game/script/ScriptMission.h"
#include "game/script/ScriptMoveCamera.h"
#include "game/script/ScriptMoveUnit.h"
#include "game/script/ScriptRemoveUnit.h"
#include "game/script/ScriptSleep.h"
#include "game/script/ScriptSupplyUnit.h"
#include "game/script/Subtitle.h"
#include "game/script/ScriptTransportLoadUnit.h"
#include "game/script/ScriptTransportUnloadUnit.h"
#include "game/script/TextLengthCalculator.h"
#include "game/script/TriggerManager.h"
#include "game/script/TriggerRules.h"
#include "game/script/TutorialController.h"
#include "game/script/ScriptBindings.h"
#include "game/sound/SoundSystem.h"
#include "game/script/PopupManager.h"
#include "game/units/AbstractAttack.h"
#include "game/units/AirplaneComponent.h"
#include "game/units/SupplyComponent.h"
#include "game/units/UnitFactory.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

using namespace scriptbindings;

// The unit table's class functions.

int tolua_Unit_getUnitById(lua_State* L)
{
    // The id comes from slot 2, with -1 as the fallback. An id that matches no unit reaches
    // pushUnit() as null, and no error is raised here.
    checkArguments(L, "Unit", false, "o", "#ferror in function 'Unit.getUnitById()'.");
    pushUnit(L, Unit::getUnitByID(toInt(L, 2, -1)));
    return 1;
}

int tolua_Unit_getUnitAt(lua_State* L)
{
    checkArguments(L, "Unit", false, "oo", "#ferror in function 'Unit.getUnitAt()'.");
    // There may be no current map, and the map may have no tile at these coordinates; both cases
    // end as a null tile. In a call with (4, 7), slot 2 gives 4 as the first coordinate and slot 3
    // gives 7 as the second.
    HexTile* tile = HexMap::currentMap != nullptr ? HexMap::currentMap->getTile(toInt(L, 2, -1), toInt(L, 3, -1))
                                                  : nullptr;
    // Only the first unit of the tile is looked at. The cast yields null for an empty tile as well
    // as for a first entry that is not a Unit, and pushUnit() gets that null.
    pushUnit(L, tile != nullptr ? dynamic_cast<Unit*>(tile->getFirstUnit()) : nullptr);
    return 1;
}

// Slot 2 picks the player, and slots 3 and 4 are handed to it unchanged and in that order. A call
// with (1, 3, 2) therefore asks player 1 for the change (3, 2).
int tolua_Unit_changeSquadState(lua_State* L)
{
    checkArguments(L, "Unit", false, "ooo", "#ferror in function 'Unit.changeSquadState()'.");
    // The cast gives null for a player of another type and for no player at all, so the single
    // test below covers both.
    auto* computer = dynamic_cast<AiPlayer*>(ScriptManager::playerAt(toInt(L, 2, 0)));
    if (computer == nullptr) {
        // tolua_error() raises a Lua error and does not return, so the code after it can rely on a
        // non-null pointer. The message must not begin with '#': tolua reads the error record for
        // such messages, and that record is null here.
        tolua_error(L, "invalid call of 'Unit.changeSquadState()' on non-AiPlayer unit!", nullptr);
    }
    // The active player's squads are changed through the async variant, those of a waiting player
    // directly. The choice is made anew at each call, so the same script line can take either
    // route as the turns go round.
    if (Utility::getApplicationContext()->get("active.player") == computer) {
        computer->changeSquadStateAsync(toInt(L, 3, 0), toInt(L, 4, 0));
    } else {
        computer->changeSquadState(toInt(L, 3, 0), toInt(L, 4, 0));
    }
    return 1;
}

// The unit methods.

int tolua_Unit_getId(lua_State* L)
{
    // The type string names the arguments after the unit: empty for a getter, "n" for a number,
    // "b" for a boolean. The check stands before selfUnit(), so bad arguments are reported under
    // this function's name before the unit is used.
    checkUnit(L, "", "#ferror in function 'Unit.getId()'.");
    lua_pushnumber(L, selfUnit(L, "invalid 'self' in function 'Unit.getId()'")->getID());
    return 1;
}

int tolua_Unit_getTemplateId(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getTemplateId()'.");
    lua_pushnumber(L, selfUnit(L, "invalid 'self' in function 'Unit.getTemplateId()'")->getTemplateID());
    return 1;
}

int tolua_Unit_getPlayerId(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getPlayerId()'.");
    Player* player = selfUnit(L, "invalid 'self' in function 'Unit.getPlayerId()'")->getPlayer();
    // A unit without a player answers -1, so a script can compare the result with a player index
    // without asking first whether there is an owner.
    lua_pushnumber(L, player != nullptr ? player->getIndex() : -1);
    return 1;
}

int tolua_Unit_getActionPoints(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getActionPoints()'.");
    lua_pushnumber(L, selfUnit(L, "invalid 'self' in function 'Unit.getActionPoints()'")->getCurrentActionPoints());
    return 1;
}

// The value is written first and refresh() follows, so that the refresh works from the new number;
// the other numeric setters that refresh keep this order. No range check is made here, so any
// limit has to come from the unit itself.
int tolua_Unit_setActionPoints(lua_State* L)
{
    checkUnit(L, "n", "#ferror in function 'Unit.setActionPoints()'.");
    Unit* unit = selfUnit(L, "invalid 'self' in function 'Unit.setActionPoints()'");
    unit->setCurrentActionPoints(toInt(L, 2));
    refresh(unit);
    return 1;
}

// No refresh() follows here. A script that changes the maximum and wants one can call
// setActionPoints() afterwards, which ends with it.
int tolua_Unit_setMaxActionPoints(lua_State* L)
{
    checkUnit(L, "n", "#ferror in function 'Unit.setMaxActionPoints()'.");
    selfUnit(L, "invalid 'self' in function 'Unit.setMaxActionPoints()'")->setMaxActionPoints(toInt(L, 2));
    return 1;
}

// Ammunition belongs to the attack component, not to the unit. When combatOf() finds none, the
// call ends in a Lua error and not in an answer of 0, so a script has to know that the unit can
// fight before it asks.
int tolua_Unit_getAmmo(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getAmmo()'.");
    AbstractAttack* combat = combatOf(selfUnit(L, "invalid 'self' in function 'Unit.getAmmo()'"));
    if (combat == nullptr) {
        tolua_error(L, "invalid call 'Unit.getAmmo() on non-combat unit!'", nullptr);
    }
    lua_pushnumber(L, combat->getCurrentAmmunition());
    return 1;
}

// The unit gets its own variable because the number is written to the component while refresh()
// needs the whole unit. The null test comes before the write, so a refused call changes nothing.
int tolua_Unit_setAmmo(lua_State* L)
{
    checkUnit(L, "n", "#ferror in function 'Unit.setAmmo()'.");
    Unit* unit = selfUnit(L, "invalid 'self' in function 'Unit.setAmmo()'");
    AbstractAttack* combat = combatOf(unit);
    if (combat == nullptr) {
        tolua_error(L, "invalid call 'Unit.setAmmo() on non-combat unit!'", nullptr);
    }
    combat->setCurrentAmmunition(toInt(L, 2));
    refresh(unit);
    return 1;
}

int tolua_Unit_getFuel(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getFuel()'.");
    lua_pushnumber(L, selfUnit(L, "invalid 'self' in function 'Unit.getFuel()'")->getCurrentFuel());
    return 1;
}

// Fuel is held by the unit itself, so there is no component to look up and no error that depends
// on the kind of unit.
int tolua_Unit_setFuel(lua_State* L)
{
    checkUnit(L, "n", "#ferror in function 'Unit.setFuel()'.");
    Unit* unit = selfUnit(L, "invalid 'self' in function 'Unit.setFuel()'");
    unit->setCurrentFuel(toInt(L, 2));
    refresh(unit);
    return 1;
}

int tolua_Unit_getHealth(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getHealth()'.");
    lua_pushnumber(L, selfUnit(L, "invalid 'self' in function 'Unit.getHealth()'")->getCurrentHealth());
    return 1;
}

// Has no step of its own for a value of 0. Taking a unit off the map by script is the work of
// ScriptRemoveUnit.
int tolua_Unit_setHealth(lua_State* L)
{
    checkUnit(L, "n", "#ferror in function 'Unit.setHealth()'.");
    Unit* unit = selfUnit(L, "invalid 'self' in function 'Unit.setHealth()'");
    unit->setCurrentHealth(toInt(L, 2));
    refresh(unit);
    return 1;
}

int tolua_Unit_getAiState(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getAiState()'.");
    lua_pushnumber(L, selfUnit(L, "invalid 'self' in function 'Unit.getAiState()'")->getAiState());
    return 1;
}

int tolua_Unit_getSquadId(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getSquadId()'.");
    lua_pushnumber(L, selfUnit(L, "invalid 'self' in function 'Unit.getSquadId()'")->getSquadId());
    return 1;
}

// A unit without a supply component raises a Lua error, so a script cannot mistake it for a supply
// unit whose load is 0.
int tolua_Unit_getSupplyLoad(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getSupplyLoad()'.");
    SupplyComponent* supply = supplyOf(selfUnit(L, "invalid 'self' in function 'Unit.getSupplyLoad()'"));
    if (supply == nullptr) {
        tolua_error(L, "invalid call 'Unit.getSupplyLoad() on non-supply unit!'", nullptr);
    }
    lua_pushnumber(L, supply->getCurrentSupplyLoad());
    return 1;
}

// Works as setAmmo() does, on the supply component: look up, refuse null, write, refresh. Moving
// the write above the test would use a null pointer for units that carry no supplies.
int tolua_Unit_setSupplyLoad(lua_State* L)
{
    checkUnit(L, "n", "#ferror in function 'Unit.setSupplyLoad()'.");
    Unit* unit = selfUnit(L, "invalid 'self' in function 'Unit.setSupplyLoad()'");
    SupplyComponent* supply = supplyOf(unit);
    if (supply == nullptr) {
        tolua_error(L, "invalid call 'Unit.setSupplyLoad() on non-supply unit!'", nullptr);
    }
    supply->setCurrentSupplyLoad(toInt(L, 2));
    refresh(unit);
    return 1;
}

// The remaining turns are kept by the airplane component, so asking any other kind of unit raises
// a Lua error.
int tolua_Unit_getPlaneTurns(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getPlaneTurns()'.");
    AirplaneComponent* airplane = airplaneOf(selfUnit(L, "invalid 'self' in function 'Unit.getPlaneTurns()'"));
    if (airplane == nullptr) {
        tolua_error(L, "invalid call 'Unit.getPlaneTurns() on non-airplane unit!'", nullptr);
    }
    lua_pushnumber(L, airplane->getTurnsLeft());
    return 1;
}

// The new count goes to the component as given, and refresh() then gets the unit that owns it.
int tolua_Unit_setPlaneTurns(lua_State* L)
{
    checkUnit(L, "n", "#ferror in function 'Unit.setPlaneTurns()'.");
    Unit* unit = selfUnit(L, "invalid 'self' in function 'Unit.setPlaneTurns()'");
    AirplaneComponent* airplane = airplaneOf(unit);
    if (airplane == nullptr) {
        tolua_error(L, "invalid call 'Unit.setPlaneTurns() on non-airplane unit!'", nullptr);
    }
    airplane->setTurnsLeft(toInt(L, 2));
    refresh(unit);
    return 1;
}

int tolua_Unit_getX(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getX()'.");
    lua_pushnumber(L, selfUnit(L, "invalid 'self' in function 'Unit.getX()'")->getMapPositionX());
    return 1;
}

int tolua_Unit_getY(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getY()'.");
    lua_pushnumber(L, selfUnit(L, "invalid 'self' in function 'Unit.getY()'")->getMapPositionY());
    return 1;
}

int tolua_Unit_hasAttacksLeft(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.hasAttacksLeft()'.");
    AbstractAttack* combat = combatOf(selfUnit(L, "invalid 'self' in function 'Unit.hasAttacksLeft()'"));
    // A unit without an attack component answers false and raises no error, so scripts may ask
    // this of any unit. The null test has to stay first, since && stops there. With a component, 1
    // attack left gives true and 0 gives false.
    lua_pushboolean(L, combat != nullptr && combat->getCurrentNumAttacks() > 0);
    return 1;
}

// Writes the current number of attacks, not a separate limit per turn. A unit without an attack
// component is passed over silently, where setAmmo() would raise an error; refresh() is skipped
// too, as nothing has changed.
int tolua_Unit_setAttacksPerTurn(lua_State* L)
{
    checkUnit(L, "n", "#ferror in function 'Unit.setAttacksPerTurn()'.");
    Unit* unit = selfUnit(L, "invalid 'self' in function 'Unit.setAttacksPerTurn()'");
    if (AbstractAttack* combat = combatOf(unit)) {
        combat->setCurrentNumAttacks(toInt(L, 2));
        refresh(unit);
    }
    return 1;
}

// reselect() runs after the flag is stored, so it works with the new value. It takes no unit, so
// it is called whether or not the changed unit is the selected one.
int tolua_Unit_setIsAttackable(lua_State* L)
{
    checkUnit(L, "b", "#ferror in function 'Unit.setIsAttackable()'.");
    selfUnit(L, "invalid 'self' in function 'Unit.setIsAttackable()'")->setIsAttackable(toBool(L, 2));
    reselect();
    return 1;
}

// This flag is written separately from the one of setIsAttackable(). A script that wants both
// changed has to call both functions.
int tolua_Unit_setIsAttackableByAI(lua_State* L)
{
    checkUnit(L, "b", "#ferror in function 'Unit.setIsAttackableByAI()'.");
    selfUnit(L, "invalid 'self' in function 'Unit.setIsAttackableByAI()'")->setIsAttackableByAI(toBool(L, 2));
    reselect();
    return 1;
}

int tolua_Unit_needSupplys(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.needSupplys()'.");
    Unit* unit = selfUnit(L, "invalid 'self' in function 'Unit.needSupplys()'");
    // The script gets the result of checkForSupplyAvailability() unchanged, so a change to what
    // that check returns changes the answer of this function as well.
    lua_pushboolean(L, unit->checkForSupplyAvailability(true));
    return 1;
}

int tolua_Unit_getIsHidden(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getIsHidden()'.");
    lua_pushboolean(L, selfUnit(L, "invalid 'self' in function 'Unit.getIsHidden()'")->getIsHidden());
    return 1;
}

// The strings are the names scripts call, so renaming one breaks the scripts that use it. The
// table has no closing null entry, as its length is passed along with it; a function missing here
// cannot be reached from the unit table.
const luaL_Reg kUnitFunctions[] = {
    {"getUnitById", tolua_Unit_getUnitById},
    {"getUnitAt", tolua_Unit_getUnitAt},
    {"changeSquadState", tolua_Unit_changeSquadState},
    {"getId", tolua_Unit_getId},
    {"getTemplateId", tolua_Unit_getTemplateId},
    {"getPlayerId", tolua_Unit_getPlayerId},
    {"getActionPoints", tolua_Unit_getActionPoints},
    {"setActionPoints", tolua_Unit_setActionPoints},
    {"setMaxActionPoints", tolua_Unit_setMaxActionPoints},
    {"getAmmo", tolua_Unit_getAmmo},
    {"setAmmo", tolua_Unit_setAmmo},
    {"getFuel", tolua_Unit_getFuel},
    {"setFuel", tolua_Unit_setFuel},
    {"getHealth", tolua_Unit_getHealth},
    {"setHealth", tolua_Unit_setHealth},
    {"getAiState", tolua_Unit_getAiState},
    {"getSquadId", tolua_Unit_getSquadId},
    {"getSupplyLoad", tolua_Unit_getSupplyLoad},
    {"setSupplyLoad", tolua_Unit_setSupplyLoad},
    {"getPlaneTurns", tolua_Unit_getPlaneTurns},
    {"setPlaneTurns", tolua_Unit_setPlaneTurns},
    {"getX", tolua_Unit_getX},
    {"getY", tolua_Unit_getY},
    {"hasAttacksLeft", tolua_Unit_hasAttacksLeft},
    {"setAttacksPerTurn", tolua_Unit_setAttacksPerTurn},
    {"setIsAttackable", tolua_Unit_setIsAttackable},
    {"setIsAttackableByAI", tolua_Unit_setIsAttackableByAI},
    {"needSupplys", tolua_Unit_needSupplys},
    {"getIsHidden", tolua_Unit_getIsHidden},
};

} // namespace

// The only entry point with outside linkage, since the functions and their table sit in an unnamed
// namespace. std::size() takes the length from the array itself, so a new row needs no count to be
// adjusted.
void scriptbindings::registerUnitFunctions(lua_State* L)
{
    registerFunctions(L, kUnitFunctions, std::size(kUnitFunctions));
}

} // namespace ashvale
