/*
 * Runs scripted unit, camera, subtitle and sleep actions as tasks registered under string keys,
 * and exposes them to Lua. An action method builds a key from unit ids or a counter, creates a
 * task that holds a finish handler, registers it, and then lets finishWhileSkipping look at it.
 * When the task reports back, the handler rebuilds the same key from the numbers it receives and
 * removes the task, so both sides must build their keys alike. Plain task bindings pass a callback
 * name and handle 0, while the Ex bindings pass a fresh handle, the Lua state and a block flag.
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

// The parameter type fixes the handler's signature before the cast, so a ScriptManager method that
// takes anything but one int is rejected at compile time. The resulting pointer may only be called
// on a ScriptManager, which is why it is handed over together with this.
AbstractScriptTask::SingleIdCallback single(void (ScriptManager::*callback)(int))
{
    return static_cast<AbstractScriptTask::SingleIdCallback>(callback);
}

// Counterpart of single for actions identified by two ids. The handler gets both numbers back
// because it needs both to rebuild the key.
AbstractScriptTask::PairIdCallback pair(void (ScriptManager::*callback)(int, int))
{
    return static_cast<AbstractScriptTask::PairIdCallback>(callback);
}

// Order matters: ids 12 and 7 with prefix "attackUnit_" give "attackUnit_12_7", while 7 and 12
// give "attackUnit_7_12". The underscore between the ids keeps 1 and 23 ("1_23") apart from 12 and
// 3 ("12_3"), which would otherwise both read "123".
std::string pairKey(const char* prefix, int first, int second)
{
    return prefix + std::to_string(first) + "_" + std::to_string(second);
}

} // namespace

// The key holds the unit id but not the destination, so a unit has one registered move at a time.
// While "moveUnit_5" is taken, a further move of unit 5 is dropped, even if it names another tile.
// The coordinates could not simply be added to the key, since onMoveUnitFinished receives the unit
// id alone.
void ScriptManager::moveUnit(int unitId, int x, int y, const std::string& callback, int handle, lua_State* state,
                             bool block)
{
    const std::string key = "moveUnit_" + std::to_string(unitId);
    if (!isTaskIdAvailable(key)) {
        return;
    }
    AbstractScriptTask* task = ScriptMoveUnit::createWithUnitTarget(unitId, x, y, this,
                                                                    single(&ScriptManager::onMoveUnitFinished),
                                                                    callback, handle);
    // A task that startTask turned down is left alone; finishWhileSkipping is meant for registered
    // tasks.
    if (startTask(key, task, handle, state)) {
        finishWhileSkipping(task, block);
    }
}

// Works like moveUnit up to the start of the task, then takes a shortcut when the active player is
// an AI: the task is told to finish at once, whatever block says.
void ScriptManager::removeUnit(int unitId, const std::string& callback, int handle, lua_State* state, bool block)
{
    const std::string key = "removeUnit_" + std::to_string(unitId);
    if (!isTaskIdAvailable(key)) {
        return;
    }
    AbstractScriptTask* task = ScriptRemoveUnit::createWithUnitTarget(
        unitId, this, single(&ScriptManager::onRemoveUnitFinished), callback, handle);
    if (!startTask(key, task, handle, state)) {
        return;
    }
    // The computer's turn shows no fade.
    auto* activePlayer = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    // The cast gives null when no Player is stored under "active.player"; that case is treated
    // like a human turn and takes the normal path.
    if (activePlayer != nullptr && activePlayer->getIsAI()) {
        task->instantFinish();
        // Returning here keeps finishWhileSkipping from being handed a task that has just been
        // finished.
        return;
    }
    finishWhileSkipping(task, block);
}

// The key covers attacker and target, so attacks by one unit on two targets are separate tasks:
// "attackUnit_3_8" and "attackUnit_3_9" can both be registered. Only a repeat of the same pair is
// dropped while its key is taken.
void ScriptManager::attackUnit(int attackerId, int targetId, const std::string& callback, int handle,
                               lua_State* state, bool block)
{
    const std::string key = pairKey("attackUnit_", attackerId, targetId);
    if (!isTaskIdAvailable(key)) {
        return;
    }
    AbstractScriptTask* task = ScriptAttackUnit::createWithUnitIds(
        attackerId, targetId, this, pair(&ScriptManager::onAttackUnitFinished), callback, handle);
    if (startTask(key, task, handle, state)) {
        finishWhileSkipping(task, block);
    }
}

// Keyed by captor and base in that order, which onCaptureUnitFinished must receive unchanged to
// find the task again.
void ScriptManager::captureUnit(int captorId, int baseId, const std::string& callback, int handle, lua_State* state,
                                bool block)
{
    const std::string key = pairKey("captureUnit_", captorId, baseId);
    if (!isTaskIdAvailable(key)) {
        return;
    }
    AbstractScriptTask* task = ScriptCaptureUnit::createWithUnitIds(
        captorId, baseId, this, pair(&ScriptManager::onCaptureUnitFinished), callback, handle);
    if (startTask(key, task, handle, state)) {
        finishWhileSkipping(task, block);
    }
}

// The direction is part of the key: unit 2 supplying unit 6 uses "supplyUnit_2_6" and does not
// stand in the way of unit 6 supplying unit 2.
void ScriptManager::supplyUnit(int supplierId, int targetId, const std::string& callback, int handle,
                               lua_State* state, bool block)
{
    const std::string key = pairKey("supplyUnit_", supplierId, targetId);
    if (!isTaskIdAvailable(key)) {
        return;
    }
    AbstractScriptTask* task = ScriptSupplyUnit::createWithUnitIds(
        supplierId, targetId, this, pair(&ScriptManager::onSupplyUnitFinished), callback, handle);
    if (startTask(key, task, handle, state)) {
        finishWhileSkipping(task, block);
    }
}

// The loaded unit comes first here, whereas unloadUnitFromTransporter takes the transporter first.
// Keep that in mind when comparing keys: loading 5 with 9 as the other id gives
// "transportLoadUnit_5_9", and unloading 5 from 9 gives "transportUnloadUnit_9_5".
void ScriptManager::loadUnitIntoTransporter(int unitId, int otherId, const std::string& callback, int handle,
                                            lua_State* state, bool block)
{
    const std::string key = pairKey("transportLoadUnit_", unitId, otherId);
    if (!isTaskIdAvailable(key)) {
        return;
    }
    AbstractScriptTask* task = ScriptTransportLoadUnit::createWithUnitIds(
        unitId, otherId, this, pair(&ScriptManager::onLoadUnitIntoTransporterFinished), callback, handle);
    if (startTask(key, task, handle, state)) {
        finishWhileSkipping(task, block);
    }
}

// The target tile goes to the task but not into the key, because the finish handler gets only the
// two ids. A second unload of the same pair is therefore dropped while the first is registered,
// even for a different tile.
void ScriptManager::unloadUnitFromTransporter(int transporterId, int unitId, int x, int y,
                                              const std::string& callback, int handle, lua_State* state, bool block)
{
    const std::string key = pairKey("transportUnloadUnit_", transporterId, unitId);
    if (!isTaskIdAvailable(key)) {
        return;
    }
    AbstractScriptTask* task = ScriptTransportUnloadUnit::createWithUnitIds(
        transporterId, unitId, x, y, this, pair(&ScriptManager::onUnloadUnitFromTransporterFinished), callback,
        handle);
    if (startTask(key, task, handle, state)) {
        finishWhileSkipping(task, block);
    }
}

// A camera move has no unit id to name it, so a running number does that job. With cameraCounter
// at 4 the key is "moveCamera_4", the task is given 4 and the counter goes to 5; later
// onMoveCameraFinished(4) rebuilds "moveCamera_4".
void ScriptManager::moveCamera(int x, int y, float zoom, float duration, const std::string& callback, int handle,
                               lua_State* state, bool block)
{
    const std::string key = "moveCamera_" + std::to_string(cameraCounter);
    if (!isTaskIdAvailable(key)) {
        return;
    }
    ScriptMoveCamera* task = ScriptMoveCamera::createWithCoords(
        x, y, zoom, duration, this, single(&ScriptManager::onMoveCameraFinished), callback, cameraCounter, handle);
    // Must come after both the key and the task have read the counter. Raising it between the two
    // would give the task a number that does not match its key, and the finish handler would look
    // for the wrong entry.
    ++cameraCounter;
    if (!startTask(key, task, handle, state)) {
        return;
    }
    // The camera action is started separately, and only once the task is registered, so that its
    // finish handler has an entry to remove. It also runs before finishWhileSkipping, which thus
    // sees a task already under way.
    task->runCameraAction();
    finishWhileSkipping(task, block);
}

// Differs from the other actions in registering through addTask, without a Lua state or a prior
// check of the key, and in having no block flag, so finishWhileSkipping gets a fixed false.
void ScriptManager::sleep(float seconds, const std::string& callback, int handle)
{
    const std::string key = "sleep_" + std::to_string(sleepCounter);
    ScriptSleep* task = ScriptSleep::createWithDuration(seconds, this, single(&ScriptManager::onSleepFinished),
                                                        callback, sleepCounter, handle);
    // displaySubtitleAutoWithCallback draws from the same counter and uses the same "sleep_"
    // prefix. Each of the two must raise the counter after creating a task, or their keys would
    // collide.
    ++sleepCounter;
    if (!addTask(key, task)) {
        return;
    }
    task->runSleepAction(this);
    finishWhileSkipping(task, false);
}

// Shows a subtitle and runs a sleep task of the same length beside it, so that the end of the
// sleep marks the end of the display time.
void ScriptManager::displaySubtitleAutoWithCallback(const std::string& textKey, const std::string& callback,
                                                    int handle, lua_State* state, bool block)
{
    // Built on the first call and kept for later ones.
    static TextLengthCalculator calculator;
    // The time is worked out from the translated text, so it can differ between languages for the
    // same key.
    const float displayTime = calculator.getDisplaytimeForString(Utility::getLanguageString(textKey));
    const std::string key = "sleep_" + std::to_string(sleepCounter);
    if (isTaskIdAvailable(key)) {
        ScriptSleep* task = ScriptSleep::createWithDuration(
            displayTime, this, single(&ScriptManager::onDisplaySubtitleWithCallbackFinished), callback, sleepCounter,
            handle);
        ++sleepCounter;
        if (startTask(key, task, handle, state)) {
            task->runSleepAction(this);
            finishWhileSkipping(task, block);
        }
    }
    // Stands outside the checks above: the subtitle is requested even if the key was taken or the
    // task did not start. It takes the text key, not the translated string used for the timing.
    showSubtitle(textKey, displayTime);
}

// Must produce exactly the key moveUnit registered, prefix included; a change to one needs the
// same change in the other. The same holds for the handlers below and their action methods.
void ScriptManager::onMoveUnitFinished(int unitId)
{
    finishAndRemoveTask("moveUnit_" + std::to_string(unitId));
}

void ScriptManager::onRemoveUnitFinished(int unitId)
{
    finishAndRemoveTask("removeUnit_" + std::to_string(unitId));
}

void ScriptManager::onAttackUnitFinished(int attackerId, int targetId)
{
    finishAndRemoveTask(pairKey("attackUnit_", attackerId, targetId));
}

void ScriptManager::onCaptureUnitFinished(int captorId, int baseId)
{
    finishAndRemoveTask(pairKey("captureUnit_", captorId, baseId));
}

void ScriptManager::onSupplyUnitFinished(int supplierId, int targetId)
{
    finishAndRemoveTask(pairKey("supplyUnit_", supplierId, targetId));
}

// The ids arrive in the order given to createWithUnitIds, with the loaded unit first.
void ScriptManager::onLoadUnitIntoTransporterFinished(int unitId, int otherId)
{
    finishAndRemoveTask(pairKey("transportLoadUnit_", unitId, otherId));
}

// Here the transporter comes first, matching the key built in unloadUnitFromTransporter.
void ScriptManager::onUnloadUnitFromTransporterFinished(int transporterId, int unitId)
{
    finishAndRemoveTask(pairKey("transportUnloadUnit_", transporterId, unitId));
}

// The number is the counter value the task was created with, not the current cameraCounter, which
// has already moved on.
void ScriptManager::onMoveCameraFinished(int number)
{
    finishAndRemoveTask("moveCamera_" + std::to_string(number));
}

void ScriptManager::onSleepFinished(int number)
{
    finishAndRemoveTask("sleep_" + std::to_string(number));
}

// Uses the "sleep_" prefix because the subtitle's timer is an ordinary ScriptSleep registered
// under that name.
void ScriptManager::onDisplaySubtitleWithCallbackFinished(int number)
{
    finishAndRemoveTask("sleep_" + std::to_string(number));
}

namespace {

using namespace scriptbindings;

// Scripted unit actions.

int tolua_ScriptManager_removeUnit(lua_State* L)
{
    // The letters describe the script's arguments from stack slot 2 upwards: here a number, read
    // by toInt(L, 2), and a string, read by toString(L, 3). Slot 1 holds the object the method is
    // called on. When arguments change, the letters and the slot numbers have to change together.
    checkManager(L, "ns", "#ferror in function 'ScriptManager.removeUnit'.");
    // With no manager the request is skipped without an error; the other bindings here guard their
    // calls the same way.
    if (manager() != nullptr) {
        manager()->removeUnit(toInt(L, 2), toString(L, 3), 0, nullptr, false);
    }
    return 1;
}

int tolua_ScriptManager_moveUnit(lua_State* L)
{
    checkManager(L, "nnns", "#ferror in function 'ScriptManager.moveUnit'.");
    if (manager() != nullptr) {
        // Handle 0 and a null state mark the form without a handle: the script names a callback
        // instead, and this binding does not yield.
        manager()->moveUnit(toInt(L, 2), toInt(L, 3), toInt(L, 4), toString(L, 5), 0, nullptr, false);
    }
    return 1;
}

int tolua_ScriptManager_attackUnit(lua_State* L)
{
    checkManager(L, "nns", "#ferror in function 'ScriptManager.attackUnit'.");
    if (manager() != nullptr) {
        manager()->attackUnit(toInt(L, 2), toInt(L, 3), toString(L, 4), 0, nullptr, false);
    }
    return 1;
}

int tolua_ScriptManager_captureUnit(lua_State* L)
{
    checkManager(L, "nns", "#ferror in function 'ScriptManager.captureUnit'.");
    if (manager() != nullptr) {
        manager()->captureUnit(toInt(L, 2), toInt(L, 3), toString(L, 4), 0, nullptr, false);
    }
    return 1;
}

int tolua_ScriptManager_supplyUnit(lua_State* L)
{
    checkManager(L, "nns", "#ferror in function 'ScriptManager.supplyUnit'.");
    if (manager() != nullptr) {
        manager()->supplyUnit(toInt(L, 2), toInt(L, 3), toString(L, 4), 0, nullptr, false);
    }
    return 1;
}

int tolua_ScriptManager_loadUnitIntoTransporter(lua_State* L)
{
    checkManager(L, "nns", "#ferror in function 'ScriptManager.loadUnitIntoTransporter'.");
    if (manager() != nullptr) {
        manager()->loadUnitIntoTransporter(toInt(L, 2), toInt(L, 3), toString(L, 4), 0, nullptr, false);
    }
    return 1;
}

int tolua_ScriptManager_unloadUnitFromTransporter(lua_State* L)
{
    checkManager(L, "nnnns", "#ferror in function 'ScriptManager.unloadUnitFromTransporter'.");
    if (manager() != nullptr) {
        manager()->unloadUnitFromTransporter(toInt(L, 2), toInt(L, 3), toInt(L, 4), toInt(L, 5), toString(L, 6), 0,
                                             nullptr, false);
    }
    return 1;
}

// Unlike the bindings above, this one calls the manager with just the unit id, so the script gets
// neither a callback nor a handle to wait on. fortifyUnit works the same way.
int tolua_ScriptManager_camouflageUnit(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.camouflageUnit'.");
    if (manager() != nullptr) {
        manager()->camouflageUnit(toInt(L, 2));
    }
    return 1;
}

int tolua_ScriptManager_fortifyUnit(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.fortifyUnit'.");
    if (manager() != nullptr) {
        manager()->fortifyUnit(toInt(L, 2));
    }
    return 1;
}

// Waits and blocking-capable calls.

int tolua_ScriptManager_wait(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.wait'.");
    // Pushed before the check because both ways out need it on top of the stack, either as the
    // return value or as the value passed to lua_yield.
    lua_pushnumber(L, tolua_tonumber(L, 2, 0.0));
    // While a cutscene is being skipped the script carries on at once with the number as an
    // ordinary result instead of being suspended.
    if (manager() != nullptr && manager()->isSkippingCutscene()) {
        return 1;
    }
    kite::KTLog("Yield on state: %p", static_cast<void*>(L));
    // lua_yield suspends the calling coroutine and hands one value to whoever resumed it. It has
    // to be the return expression of the C function, so no work can follow it.
    return lua_yield(L, 1);
}

// Suspends the script on a handle obtained earlier from an Ex call. A handle the script engine no
// longer considers valid does not yield, so waiting on it returns immediately.
int tolua_ScriptManager_waitForCompletion(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.waitForCompletion'.");
    const int handle = toInt(L, 2);
    if (manager() != nullptr && manager()->getScriptEngine()->isValidHandle(handle)) {
        // The sign tells the resuming side which kind of wait this is: waitForCompletion(7) yields
        // -7, whereas wait(7) yields 7.
        lua_pushnumber(L, -handle);
        return lua_yield(L, 1);
    }
    lua_pushnumber(L, handle);
    return 1;
}

// Pattern of the Ex bindings: take a handle, read the block flag, start the action with handle and
// state, then let answerHandle produce the result. The handle is drawn before the manager is
// checked, so one is used up even if no action starts.
int tolua_ScriptManager_attackUnitEx(lua_State* L)
{
    checkManager(L, "nnb", "#ferror in function 'ScriptManager.attackUnitEx'.");
    const int handle = nextHandle();
    const bool block = toBool(L, 4);
    if (manager() != nullptr) {
        manager()->attackUnit(toInt(L, 2), toInt(L, 3), "", handle, L, block);
    }
    if (block) {
        kite::KTLog("Block for attackUnitEx: %i", handle);
    }
    // Comes last because the action must have been given its handle before the script is answered,
    // and its result has to be this function's own return value.
    return answerHandle(L, handle, block);
}

int tolua_ScriptManager_captureUnitEx(lua_State* L)
{
    checkManager(L, "nnb", "#ferror in function 'ScriptManager.captureUnitEx'.");
    const int handle = nextHandle();
    const bool block = toBool(L, 4);
    if (manager() != nullptr) {
        manager()->captureUnit(toInt(L, 2), toInt(L, 3), "", handle, L, block);
    }
    return answerHandle(L, handle, block);
}

int tolua_ScriptManager_displaySubtitleAutoEx(lua_State* L)
{
    checkManager(L, "sb", "#ferror in function 'ScriptManager.displaySubtitleAutoEx'.");
    const int handle = nextHandle();
    // The flag follows the action's own arguments, so its slot varies: 3 here after one argument,
    // 4 after two ids, 5 in moveUnitEx and 6 in moveCameraEx.
    const bool block = toBool(L, 3);
    if (manager() != nullptr) {
        manager()->displaySubtitleAutoWithCallback(toString(L, 2), "", handle, L, block);
    }
    return answerHandle(L, handle, block);
}

int tolua_ScriptManager_moveCameraEx(lua_State* L)
{
    checkManager(L, "nnnnb", "#ferror in function 'ScriptManager.moveCameraEx'.");
    const int handle = nextHandle();
    const bool block = toBool(L, 6);
    if (manager() != nullptr) {
        // Tile coordinates are read as integers, while zoom and duration are read as floats and
        // keep their fractions.
        manager()->moveCamera(toInt(L, 2), toInt(L, 3), toFloat(L, 4), toFloat(L, 5), "", handle, L, block);
    }
    return answerHandle(L, handle, block);
}

int tolua_ScriptManager_moveUnitEx(lua_State* L)
{
    checkManager(L, "nnnb", "#ferror in function 'ScriptManager.moveUnitEx'.");
    const int handle = nextHandle();
    const bool block = toBool(L, 5);
    if (manager() != nullptr) {
        manager()->moveUnit(toInt(L, 2), toInt(L, 3), toInt(L, 4), "", handle, L, block);
    }
    if (block) {
        kite::KTLog("Block for moveUnitEx: %i", handle);
    }
    return answerHandle(L, handle, block);
}

int tolua_ScriptManager_supplyUnitEx(lua_State* L)
{
    checkManager(L, "nnb", "#ferror in function 'ScriptManager.supplyUnitEx'.");
    const int handle = nextHandle();
    const bool block = toBool(L, 4);
    if (manager() != nullptr) {
        manager()->supplyUnit(toInt(L, 2), toInt(L, 3), "", handle, L, block);
    }
    return answerHandle(L, handle, block);
}

// During an AI turn removeUnit calls instantFinish on the task before it returns, so that happens
// before answerHandle is reached.
int tolua_ScriptManager_removeUnitEx(lua_State* L)
{
    checkManager(L, "nb", "#ferror in function 'ScriptManager.removeUnitEx'.");
    const int handle = nextHandle();
    const bool block = toBool(L, 3);
    if (manager() != nullptr) {
        manager()->removeUnit(toInt(L, 2), "", handle, L, block);
    }
    return answerHandle(L, handle, block);
}

int tolua_ScriptManager_loadUnitIntoTransporterEx(lua_State* L)
{
    checkManager(L, "nnb", "#ferror in function 'ScriptManager.loadUnitIntoTransporterEx'.");
    const int handle = nextHandle();
    const bool block = toBool(L, 4);
    if (manager() != nullptr) {
        manager()->loadUnitIntoTransporter(toInt(L, 2), toInt(L, 3), "", handle, L, block);
    }
    return answerHandle(L, handle, block);
}

// Slots 2 to 5 hold transporter, unit, x and y; swapping the first two would also change the key
// under which the task is registered.
int tolua_ScriptManager_unloadUnitFromTransporterEx(lua_State* L)
{
    checkManager(L, "nnnnb", "#ferror in function 'ScriptManager.unloadUnitFromTransporterEx'.");
    const int handle = nextHandle();
    const bool block = toBool(L, 6);
    if (manager() != nullptr) {
        manager()->unloadUnitFromTransporter(toInt(L, 2), toInt(L, 3), toInt(L, 4), toInt(L, 5), "", handle, L,
                                             block);
    }
    return answerHandle(L, handle, block);
}

// Does not suspend the script as wait does: it starts a sleep task and returns, and the named
// callback is what reports the end.
int tolua_ScriptManager_sleep(lua_State* L)
{
    checkManager(L, "ns", "#ferror in function 'ScriptManager.sleep'.");
    if (manager() != nullptr) {
        manager()->sleep(toFloat(L, 2), toString(L, 3), 0);
    }
    return 1;
}

// Pairs the names scripts use with their bindings; a new binding needs a row here to be
// registered. The list has no closing null entry, so it cannot be given to functions such as
// luaL_register that search for one.
const luaL_Reg kUnitActionFunctions[] = {
    {"removeUnit", tolua_ScriptManager_removeUnit},
    {"moveUnit", tolua_ScriptManager_moveUnit},
    {"attackUnit", tolua_ScriptManager_attackUnit},
    {"captureUnit", tolua_ScriptManager_captureUnit},
    {"supplyUnit", tolua_ScriptManager_supplyUnit},
    {"loadUnitIntoTransporter", tolua_ScriptManager_loadUnitIntoTransporter},
    {"unloadUnitFromTransporter", tolua_ScriptManager_unloadUnitFromTransporter},
    {"camouflageUnit", tolua_ScriptManager_camouflageUnit},
    {"fortifyUnit", tolua_ScriptManager_fortifyUnit},
    {"wait", tolua_ScriptManager_wait},
    {"waitForCompletion", tolua_ScriptManager_waitForCompletion},
    {"attackUnitEx", tolua_ScriptManager_attackUnitEx},
    {"captureUnitEx", tolua_ScriptManager_captureUnitEx},
    {"displaySubtitleAutoEx", tolua_ScriptManager_displaySubtitleAutoEx},
    {"moveCameraEx", tolua_ScriptManager_moveCameraEx},
    {"moveUnitEx", tolua_ScriptManager_moveUnitEx},
    {"supplyUnitEx", tolua_ScriptManager_supplyUnitEx},
    {"removeUnitEx", tolua_ScriptManager_removeUnitEx},
    {"loadUnitIntoTransporterEx", tolua_ScriptManager_loadUnitIntoTransporterEx},
    {"unloadUnitFromTransporterEx", tolua_ScriptManager_unloadUnitFromTransporterEx},
    {"sleep", tolua_ScriptManager_sleep},
};

} // namespace

void scriptbindings::registerUnitActionFunctions(lua_State* L)
{
    // Passes the length explicitly in place of an end marker; std::size takes it from the array,
    // so added rows are counted without further edits.
    registerFunctions(L, kUnitActionFunctions, std::size(kUnitActionFunctions));
}

} // namespace ashvale
