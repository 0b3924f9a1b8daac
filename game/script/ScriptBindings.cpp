#include "game/script/ScriptBindings.h"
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
#include "game/sound/SoundSystem.h"
#include "game/script/PopupManager.h"
#include "game/units/AbstractAttack.h"
#include "game/units/AirplaneComponent.h"
#include "game/units/SupplyComponent.h"
#include "game/units/UnitFactory.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// The handle of the last blocking-capable call; handles are never reused, not across matches either.
int32_t asyncHandle = 1;

} // namespace

namespace scriptbindings {

// Pushes a unit object, nil for none.
void pushUnit(lua_State* L, Unit* unit)
{
    if (unit == nullptr) {
        lua_pushnil(L);
        return;
    }
    // Recording the object's id cuts the user data loose when the unit dies.
    toluafix_pushusertype_ktobject(L, static_cast<int>(unit->objectId), &unit->scriptId,
                                   static_cast<kite::KTObject*>(unit), "Unit");
}

// Lua unwinds an error with longjmp, so the bindings test every argument before anything with a
// destructor exists in their frames and before any effect. Argument 1 is the class table, or a unit
// object when `object` is set; `kinds` lists the arguments after it: n number, o number that may be
// absent, s string (nil allowed), b boolean (nil allowed), - not tested. Unless `finalTest` is
// cleared, nothing may follow them.
void checkArguments(lua_State* L, const char* type, bool object, const char* kinds, const char* message,
                    bool finalTest)
{
    tolua_Error error;
    bool valid = object ? tolua_isusertype(L, 1, type, 0, &error) != 0 : tolua_isusertable(L, 1, type, 0, &error) != 0;
    int index = 2;
    for (const char* kind = kinds; valid && *kind != '\0'; ++kind, ++index) {
        switch (*kind) {
        case 'n':
            valid = tolua_isnumber(L, index, 0, &error) != 0;
            break;
        case 'o':
            valid = tolua_isnumber(L, index, 1, &error) != 0;
            break;
        case 's':
            valid = tolua_isstring(L, index, 0, &error) != 0;
            break;
        case 'b':
            valid = tolua_isboolean(L, index, 0, &error) != 0;
            break;
        default:
            break;
        }
    }
    if (valid && finalTest && tolua_isnoobj(L, index, &error) == 0) {
        valid = false;
    }
    if (!valid) {
        tolua_error(L, message, &error);
    }
}

void checkManager(lua_State* L, const char* kinds, const char* message)
{
    checkArguments(L, "ScriptManager", false, kinds, message);
}

// A script number as an int, truncated toward zero; values out of range saturate and not-a-number
// gives 0, where a plain conversion would be undefined.
int toInt(lua_State* L, int index, double absent)
{
    const double value = tolua_tonumber(L, index, absent);
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(value, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

float toFloat(lua_State* L, int index)
{
    const double value = tolua_tonumber(L, index, 0.0);
    if (std::isnan(value)) {
        return 0.0f;
    }
    return static_cast<float>(std::clamp(value, static_cast<double>(-FLT_MAX), static_cast<double>(FLT_MAX)));
}

// nil, absent or not, gives the empty string.
const char* toString(lua_State* L, int index)
{
    const char* text = lua_tostring(L, index);
    return text != nullptr ? text : "";
}

bool toBool(lua_State* L, int index)
{
    return lua_isboolean(L, index) && lua_toboolean(L, index) != 0;
}

int nextHandle()
{
    asyncHandle = asyncHandle == INT32_MAX ? 2 : asyncHandle + 1;
    return asyncHandle;
}

// The result of a blocking-capable call: its handle, or, when it blocks, a yield of the negative
// handle, which the coroutine runner reads as a wait for that handle.
int answerHandle(lua_State* L, int handle, bool block)
{
    if (!block) {
        lua_pushnumber(L, handle);
        return 1;
    }
    lua_pushnumber(L, -handle);
    return lua_yield(L, 1);
}

// The unit a method is called on; a plain script error when its native unit is gone.
Unit* selfUnit(lua_State* L, const char* message)
{
    Unit* unit = toluafix_toktobject<Unit>(L, 1);
    if (unit == nullptr) {
        tolua_error(L, message, nullptr);
    }
    return unit;
}

void checkUnit(lua_State* L, const char* kinds, const char* message)
{
    checkArguments(L, "Unit", true, kinds, message);
}

void refresh(Unit* unit)
{
    unit->scheduleTask(TaskData(kTaskRefresh, 0, 0));
}

// The selected unit works out its shown targets again.
void reselect()
{
    if (auto* selected = dynamic_cast<Unit*>(Utility::getApplicationContext()->get("active.selection"))) {
        selected->scheduleTask(TaskData(kTaskSelected, 0, 0));
    }
}

AbstractAttack* combatOf(Unit* unit)
{
    return dynamic_cast<AbstractAttack*>(unit->getCombatComp());
}

SupplyComponent* supplyOf(Unit* unit)
{
    return dynamic_cast<SupplyComponent*>(unit->getSupplyComp());
}

AirplaneComponent* airplaneOf(Unit* unit)
{
    return dynamic_cast<AirplaneComponent*>(unit->getAirplaneComp());
}

ScriptManager* manager()
{
    return ScriptManager::sharedInstance();
}

HexTile* currentTile(int x, int y)
{
    return HexMap::currentMap != nullptr ? HexMap::currentMap->getTile(x, y) : nullptr;
}

void registerFunctions(lua_State* L, const luaL_Reg* functions, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        tolua_function(L, functions[i].name, functions[i].func);
    }
}

} // namespace scriptbindings

int tolua_Loader(lua_State* L)
{
    tolua_open(L);
    for (const char* type : {"ScriptManager", "Unit", "GameObject"}) {
        tolua_usertype(L, type);
    }
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "ScriptManager", "ScriptManager", "KTObject", nullptr);
    tolua_beginmodule(L, "ScriptManager");
    scriptbindings::registerMissionFunctions(L);
    scriptbindings::registerUnitActionFunctions(L);
    scriptbindings::registerHudFunctions(L);
    scriptbindings::registerTriggerFunctions(L);
    scriptbindings::registerForceFunctions(L);
    tolua_endmodule(L);
    tolua_cclass(L, "GameObject", "GameObject", "KTNode", nullptr);
    tolua_beginmodule(L, "GameObject");
    tolua_endmodule(L);
    tolua_cclass(L, "Unit", "Unit", "GameObject", nullptr);
    tolua_beginmodule(L, "Unit");
    scriptbindings::registerUnitFunctions(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

} // namespace ashvale
