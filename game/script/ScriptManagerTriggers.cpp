/*
 * Lets Lua scripts add and remove triggers and keep named integers between calls. To add a
 * trigger, a script passes filters and the name of one of its functions; the matching tolua_
 * function checks the arguments, reads the filters from fixed stack positions, leaves the name and
 * the optional values after it to triggerTail, and hands the lot to TriggerRules. Removal goes to
 * TriggerManager instead. The integers live in the manager's storedValues map, which takes a
 * limited number of keys. registerTriggerFunctions has to run on a Lua state before its scripts
 * can use these functions.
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

// The identifier is the optional one a script passes after the function name when it adds a
// trigger; a trigger added without one carries an empty string.
void ScriptManager::removeTrigger(const std::string& identifier)
{
    TriggerManager::sharedInstance()->removeTrigger(identifier);
}

void ScriptManager::removeAllTriggers()
{
    TriggerManager::sharedInstance()->removeAllTriggers();
}

// Overwriting an existing key works even at the limit, because it adds nothing to the map. With a
// limit of 3 and the keys a, b and c stored, a new value for b is accepted, while a fourth key d
// is refused and logged.
void ScriptManager::storeValue(const std::string& key, int value)
{
    const auto found = storedValues.find(key);
    if (found != storedValues.end()) {
        found->second = value;
        return;
    }
    // The test is >= because one more key is about to be added: a map that is exactly full has to
    // refuse it.
    if (static_cast<int>(storedValues.size()) >= valueLimit()) {
        kite::KTLog("Error: ScriptManager: the value \"%s\" is not stored: the script holds the %d values a match of "
                    "its level may hold",
                    key.c_str(), static_cast<int>(storedValues.size()));
        // The script is not told of the refusal; the log is the place to look when a later
        // getValue for this key answers -1.
        return;
    }
    storedValues.emplace(key, value);
}

// A missing key gives -1, which a script cannot tell apart from a stored -1, so -1 is a poor
// choice for a value to store.
int ScriptManager::getValue(const std::string& key) const
{
    auto entry = storedValues.find(key);
    return entry != storedValues.end() ? entry->second : -1;
}

void ScriptManager::deleteValue(const std::string& key)
{
    // An unknown key is ignored. Deleting a key frees a place under the limit that storeValue
    // enforces.
    storedValues.erase(key);
}

namespace {

using namespace scriptbindings;

// Triggers: the filters, then the function; after it an optional identifier (a string or a
// number) and an optional replay flag, either in the identifier's place or right after it.

struct TriggerTail {
    std::string function;
    // Empty when the script gave none or put the replay flag in its place. A number is kept as its
    // text.
    std::string identifier;
    // Stays false for the functions that call triggerTail without asking for the flag.
    bool replay;
};

// The kinds cover the required arguments up to and including the function name. The optional ones
// after it are left out, because their types and number vary; triggerTail tells them apart by
// their Lua type.
void checkTrigger(lua_State* L, const char* kinds, const char* message)
{
    checkArguments(L, "ScriptManager", false, kinds, message, false);
}

// `at` is the position of the function name.
TriggerTail triggerTail(lua_State* L, int at, bool withReplay)
{
    // With the function name at index 2, a call with name, identifier and flag has the identifier
    // at 3 and the flag at 4. A call with name and flag alone has the flag at 3, and the
    // identifier stays empty.
    const int k = at + 1;
    // The type is read before lua_tostring runs below, since that call turns a number on the stack
    // into a string in place.
    const int kind = lua_type(L, k);
    // lua_tostring returns null for values that are neither strings nor numbers, and a std::string
    // must not be built from a null pointer, so other types get an empty identifier.
    TriggerTail tail{toString(L, at), kind == LUA_TSTRING || kind == LUA_TNUMBER ? lua_tostring(L, k) : "", false};
    if (!withReplay) {
        return tail;
    }
    // A boolean in the identifier's place is the flag itself. A nil there is treated the same way,
    // so a value after an explicit nil is not read; a script that wants a flag without an
    // identifier puts it directly after the function name.
    if (kind == LUA_TBOOLEAN || kind == LUA_TNIL) {
        tail.replay = toBool(L, k);
    } else {
        // Reached with an identifier at k, and also when nothing follows the function name,
        // because Lua reports an absent argument as LUA_TNONE and not as LUA_TNIL.
        tail.replay = toBool(L, k + 1);
    }
    return tail;
}

int tolua_ScriptManager_addOnGameStartTrigger(lua_State* L)
{
    // There are no filters, so the function name comes first. The position given to triggerTail is
    // the length of the kinds string plus one: s gives 2, nnns gives 5 and nnnnnbs gives 8. A new
    // filter needs the string, the position and the reads changed together; with the old position,
    // the last filter would be read as the function name.
    checkTrigger(L, "s", "#ferror in function 'ScriptManager.addOnGameStartTrigger'.");
    const TriggerTail t = triggerTail(L, 2, true);
    TriggerRules::addOnGameStartTrigger(t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnGameResumeTrigger(lua_State* L)
{
    checkTrigger(L, "s", "#ferror in function 'ScriptManager.addOnGameResumeTrigger'.");
    const TriggerTail t = triggerTail(L, 2, true);
    TriggerRules::addOnGameResumeTrigger(t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnTurnStartTrigger(lua_State* L)
{
    checkTrigger(L, "nnns", "#ferror in function 'ScriptManager.addOnTurnStartTrigger'.");
    // The three numeric filters sit at 2 to 4 and go to TriggerRules in that order. The turn end
    // function below uses the same layout.
    const TriggerTail t = triggerTail(L, 5, true);
    TriggerRules::addOnTurnStartTrigger(toInt(L, 2), toInt(L, 3), toInt(L, 4), t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnTurnEndTrigger(lua_State* L)
{
    checkTrigger(L, "nnns", "#ferror in function 'ScriptManager.addOnTurnEndTrigger'.");
    const TriggerTail t = triggerTail(L, 5, true);
    TriggerRules::addOnTurnEndTrigger(toInt(L, 2), toInt(L, 3), toInt(L, 4), t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnEnterTileTrigger(lua_State* L)
{
    // Five numbers and a boolean come before the function name, which moves it to index 8.
    checkTrigger(L, "nnnnnbs", "#ferror in function 'ScriptManager.addOnEnterTileTrigger'.");
    const TriggerTail t = triggerTail(L, 8, true);
    TriggerRules::addOnEnterTileTrigger(toInt(L, 2), toInt(L, 3), toInt(L, 4), toInt(L, 5), toInt(L, 6), toBool(L, 7),
                                        t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnMovedToTileTrigger(lua_State* L)
{
    // Takes the same argument types in the same positions as the enter tile function; what differs
    // is the rule that TriggerRules adds.
    checkTrigger(L, "nnnnnbs", "#ferror in function 'ScriptManager.addOnMovedToTileTrigger'.");
    const TriggerTail t = triggerTail(L, 8, true);
    TriggerRules::addOnMovedToTileTrigger(toInt(L, 2), toInt(L, 3), toInt(L, 4), toInt(L, 5), toInt(L, 6),
                                          toBool(L, 7), t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnTileSelectedTrigger(lua_State* L)
{
    checkTrigger(L, "nnns", "#ferror in function 'ScriptManager.addOnTileSelectedTrigger'.");
    const TriggerTail t = triggerTail(L, 5, true);
    TriggerRules::addOnTileSelectedTrigger(toInt(L, 2), toInt(L, 3), toInt(L, 4), t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnTileDeselectedTrigger(lua_State* L)
{
    checkTrigger(L, "nnns", "#ferror in function 'ScriptManager.addOnTileDeselectedTrigger'.");
    const TriggerTail t = triggerTail(L, 5, true);
    TriggerRules::addOnTileDeselectedTrigger(toInt(L, 2), toInt(L, 3), toInt(L, 4), t.function, t.identifier,
                                             t.replay);
    return 1;
}

using UnitTriggerAdder = void (*)(int, int, int, const std::string&, const std::string&, bool);

// The triggers filtered by player, unit type and unit id.
int addUnitTrigger(lua_State* L, const char* message, UnitTriggerAdder add)
{
    // The caller supplies the message, so that a bad argument is reported under the name the
    // script used and not under this shared helper.
    checkTrigger(L, "nnns", message);
    const TriggerTail t = triggerTail(L, 5, true);
    // The adder gets three ints, two strings and the flag. A trigger with other filters does not
    // fit UnitTriggerAdder and is written out in full, as the sighted and purchased ones are.
    add(toInt(L, 2), toInt(L, 3), toInt(L, 4), t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnUnitDestroyedTrigger(lua_State* L)
{
    // The adder is passed as a plain function pointer, so it has to stay a static function with
    // exactly the shared parameters; a change to its signature stops the build here.
    return addUnitTrigger(L, "#ferror in function 'ScriptManager.addOnUnitDestroyedTrigger'.",
                          &TriggerRules::addOnUnitDestroyedTrigger);
}

int tolua_ScriptManager_addOnUnitCapturedTrigger(lua_State* L)
{
    return addUnitTrigger(L, "#ferror in function 'ScriptManager.addOnUnitCapturedTrigger'.",
                          &TriggerRules::addOnUnitCapturedTrigger);
}

int tolua_ScriptManager_addOnUnitHasAttackedTrigger(lua_State* L)
{
    return addUnitTrigger(L, "#ferror in function 'ScriptManager.addOnUnitHasAttackedTrigger'.",
                          &TriggerRules::addOnUnitHasAttackedTrigger);
}

int tolua_ScriptManager_addOnUnitSightedTrigger(lua_State* L)
{
    // A boolean follows the three numbers, so the function name is at 6 and addUnitTrigger cannot
    // be used.
    checkTrigger(L, "nnnbs", "#ferror in function 'ScriptManager.addOnUnitSightedTrigger'.");
    const TriggerTail t = triggerTail(L, 6, true);
    TriggerRules::addOnUnitSightedTrigger(toInt(L, 2), toInt(L, 3), toInt(L, 4), toBool(L, 5), t.function,
                                          t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnUnitSelectedTrigger(lua_State* L)
{
    return addUnitTrigger(L, "#ferror in function 'ScriptManager.addOnUnitSelectedTrigger'.",
                          &TriggerRules::addOnUnitSelectedTrigger);
}

int tolua_ScriptManager_addOnUnitOccupiedTrigger(lua_State* L)
{
    return addUnitTrigger(L, "#ferror in function 'ScriptManager.addOnUnitOccupiedTrigger'.",
                          &TriggerRules::addOnUnitOccupiedTrigger);
}

int tolua_ScriptManager_addOnUnitUnloadedTrigger(lua_State* L)
{
    return addUnitTrigger(L, "#ferror in function 'ScriptManager.addOnUnitUnloadedTrigger'.",
                          &TriggerRules::addOnUnitUnloadedTrigger);
}

int tolua_ScriptManager_addOnUnitPurchasedTrigger(lua_State* L)
{
    // One numeric filter, so the function name is at 3.
    checkTrigger(L, "ns", "#ferror in function 'ScriptManager.addOnUnitPurchasedTrigger'.");
    const TriggerTail t = triggerTail(L, 3, true);
    TriggerRules::addOnUnitPurchasedTrigger(toInt(L, 2), t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnUnitDeselectedTrigger(lua_State* L)
{
    return addUnitTrigger(L, "#ferror in function 'ScriptManager.addOnUnitDeselectedTrigger'.",
                          &TriggerRules::addOnUnitDeselectedTrigger);
}

int tolua_ScriptManager_addOnUnitSuppliedTrigger(lua_State* L)
{
    return addUnitTrigger(L, "#ferror in function 'ScriptManager.addOnUnitSuppliedTrigger'.",
                          &TriggerRules::addOnUnitSuppliedTrigger);
}

int tolua_ScriptManager_addOnUnitInstantSuppliedTrigger(lua_State* L)
{
    return addUnitTrigger(L, "#ferror in function 'ScriptManager.addOnUnitInstantSuppliedTrigger'.",
                          &TriggerRules::addOnUnitInstantSuppliedTrigger);
}

int tolua_ScriptManager_addOnInteractionButtonSelectedTrigger(lua_State* L)
{
    // Four numeric filters, one more than addUnitTrigger reads, put the function name at 6. The
    // deselected counterpart below keeps the same layout.
    checkTrigger(L, "nnnns", "#ferror in function 'ScriptManager.addOnInteractionButtonSelectedTrigger'.");
    const TriggerTail t = triggerTail(L, 6, true);
    TriggerRules::addOnInteractionButtonSelectedTrigger(toInt(L, 2), toInt(L, 3), toInt(L, 4), toInt(L, 5),
                                                        t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnInteractionButtonDeselectedTrigger(lua_State* L)
{
    checkTrigger(L, "nnnns", "#ferror in function 'ScriptManager.addOnInteractionButtonDeselectedTrigger'.");
    const TriggerTail t = triggerTail(L, 6, true);
    TriggerRules::addOnInteractionButtonDeselectedTrigger(toInt(L, 2), toInt(L, 3), toInt(L, 4), toInt(L, 5),
                                                          t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnControllerConnectedTrigger(lua_State* L)
{
    checkTrigger(L, "s", "#ferror in function 'ScriptManager.addOnControllerConnectedTrigger'.");
    const TriggerTail t = triggerTail(L, 2, true);
    TriggerRules::addOnControllerConnectedTrigger(t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnControllerDisconnectedTrigger(lua_State* L)
{
    checkTrigger(L, "s", "#ferror in function 'ScriptManager.addOnControllerDisconnectedTrigger'.");
    const TriggerTail t = triggerTail(L, 2, true);
    TriggerRules::addOnControllerDisconnectedTrigger(t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnControllerButtonPressedTrigger(lua_State* L)
{
    checkTrigger(L, "ns", "#ferror in function 'ScriptManager.addOnControllerButtonPressedTrigger'.");
    // Button triggers offer no replay. With withReplay false, a boolean after the function name is
    // neither identifier nor flag and has no effect, and TriggerRules gets a fixed false.
    const TriggerTail t = triggerTail(L, 3, false);
    TriggerRules::addOnControllerButtonPressed(toInt(L, 2), t.function, t.identifier, false);
    return 1;
}

int tolua_ScriptManager_addOnControllerButtonReleasedTrigger(lua_State* L)
{
    checkTrigger(L, "ns", "#ferror in function 'ScriptManager.addOnControllerButtonReleasedTrigger'.");
    // As with button presses, an identifier is accepted and a replay flag is ignored.
    const TriggerTail t = triggerTail(L, 3, false);
    TriggerRules::addOnControllerButtonReleased(toInt(L, 2), t.function, t.identifier, false);
    return 1;
}

int tolua_ScriptManager_addOnControllerSelectedTileTrigger(lua_State* L)
{
    // Two numeric filters put the function name at 4, here and in the deselected function below.
    checkTrigger(L, "nns", "#ferror in function 'ScriptManager.addOnControllerSelectedTileTrigger'.");
    const TriggerTail t = triggerTail(L, 4, true);
    TriggerRules::addOnControllerSelectedTileTrigger(toInt(L, 2), toInt(L, 3), t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnControllerDeselectedTileTrigger(lua_State* L)
{
    checkTrigger(L, "nns", "#ferror in function 'ScriptManager.addOnControllerDeselectedTileTrigger'.");
    const TriggerTail t = triggerTail(L, 4, true);
    TriggerRules::addOnControllerDeselectedTileTrigger(toInt(L, 2), toInt(L, 3), t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_removeTrigger(lua_State* L)
{
    checkManager(L, "s", "#ferror in function 'ScriptManager.removeTrigger()'.");
    // Goes to TriggerManager directly, so it does not depend on manager() being set. A trigger
    // that was added with the number 7 as its identifier carries the text form of 7, and that is
    // the string to pass here.
    TriggerManager::sharedInstance()->removeTrigger(toString(L, 2));
    return 1;
}

int tolua_ScriptManager_removeAllTriggers(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.removeAllTriggers()'.");
    TriggerManager::sharedInstance()->removeAllTriggers();
    return 1;
}

// Stored values.

int tolua_ScriptManager_storeValue(lua_State* L)
{
    checkManager(L, "sn", "#ferror in function 'ScriptManager.storeValue'.");
    // The values belong to the manager object, so without one the call is dropped and the script
    // goes on.
    if (manager() != nullptr) {
        manager()->storeValue(toString(L, 2), toInt(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_deleteValue(lua_State* L)
{
    checkManager(L, "s", "#ferror in function 'ScriptManager.deleteValue'.");
    if (manager() != nullptr) {
        manager()->deleteValue(toString(L, 2));
    }
    return 1;
}

int tolua_ScriptManager_getValue(lua_State* L)
{
    checkManager(L, "s", "#ferror in function 'ScriptManager.getValue'.");
    // For the script, -1 covers three cases: no manager, no such key and a stored -1.
    lua_pushnumber(L, manager() != nullptr ? manager()->getValue(toString(L, 2)) : -1);
    return 1;
}

// The left column holds the names scripts call. A function left out here does not exist for Lua,
// and a script that uses it fails when it reaches the call, not when it is loaded.
const luaL_Reg kTriggerFunctions[] = {
    {"addOnGameStartTrigger", tolua_ScriptManager_addOnGameStartTrigger},
    {"addOnGameResumeTrigger", tolua_ScriptManager_addOnGameResumeTrigger},
    {"addOnTurnStartTrigger", tolua_ScriptManager_addOnTurnStartTrigger},
    {"addOnTurnEndTrigger", tolua_ScriptManager_addOnTurnEndTrigger},
    {"addOnEnterTileTrigger", tolua_ScriptManager_addOnEnterTileTrigger},
    {"addOnMovedToTileTrigger", tolua_ScriptManager_addOnMovedToTileTrigger},
    {"addOnTileSelectedTrigger", tolua_ScriptManager_addOnTileSelectedTrigger},
    {"addOnTileDeselectedTrigger", tolua_ScriptManager_addOnTileDeselectedTrigger},
    {"addOnUnitDestroyedTrigger", tolua_ScriptManager_addOnUnitDestroyedTrigger},
    {"addOnUnitCapturedTrigger", tolua_ScriptManager_addOnUnitCapturedTrigger},
    {"addOnUnitHasAttackedTrigger", tolua_ScriptManager_addOnUnitHasAttackedTrigger},
    {"addOnUnitSightedTrigger", tolua_ScriptManager_addOnUnitSightedTrigger},
    {"addOnUnitSelectedTrigger", tolua_ScriptManager_addOnUnitSelectedTrigger},
    {"addOnUnitOccupiedTrigger", tolua_ScriptManager_addOnUnitOccupiedTrigger},
    {"addOnUnitUnloadedTrigger", tolua_ScriptManager_addOnUnitUnloadedTrigger},
    {"addOnUnitPurchasedTrigger", tolua_ScriptManager_addOnUnitPurchasedTrigger},
    {"addOnUnitDeselectedTrigger", tolua_ScriptManager_addOnUnitDeselectedTrigger},
    {"addOnUnitSuppliedTrigger", tolua_ScriptManager_addOnUnitSuppliedTrigger},
    {"addOnUnitInstantSuppliedTrigger", tolua_ScriptManager_addOnUnitInstantSuppliedTrigger},
    {"addOnInteractionButtonSelectedTrigger", tolua_ScriptManager_addOnInteractionButtonSelectedTrigger},
    {"addOnInteractionButtonDeselectedTrigger", tolua_ScriptManager_addOnInteractionButtonDeselectedTrigger},
    {"addOnControllerConnectedTrigger", tolua_ScriptManager_addOnControllerConnectedTrigger},
    {"addOnControllerDisconnectedTrigger", tolua_ScriptManager_addOnControllerDisconnectedTrigger},
    {"addOnControllerButtonPressedTrigger", tolua_ScriptManager_addOnControllerButtonPressedTrigger},
    {"addOnControllerButtonReleasedTrigger", tolua_ScriptManager_addOnControllerButtonReleasedTrigger},
    {"addOnControllerSelectedTileTrigger", tolua_ScriptManager_addOnControllerSelectedTileTrigger},
    {"addOnControllerDeselectedTileTrigger", tolua_ScriptManager_addOnControllerDeselectedTileTrigger},
    {"removeTrigger", tolua_ScriptManager_removeTrigger},
    {"removeAllTriggers", tolua_ScriptManager_removeAllTriggers},
    {"storeValue", tolua_ScriptManager_storeValue},
    {"deleteValue", tolua_ScriptManager_deleteValue},
    {"getValue", tolua_ScriptManager_getValue},
};

} // namespace

void scriptbindings::registerTriggerFunctions(lua_State* L)
{
    // std::size takes the count from the array itself, so the table needs no closing null entry,
    // and new rows are picked up without a number to keep in step.
    registerFunctions(L, kTriggerFunctions, std::size(kTriggerFunctions));
}

} // namespace ashvale
