/*
 * Carries out what mission scripts ask for: missions, cutscenes, animation speed, UI blocking and
 * turn flow. Lua calls land in the tolua_ functions, which check their arguments, read them from
 * the stack and pass them to ScriptManager methods or straight to singletons such as
 * MissionManager. The cutscene mode and the animation speed are shared through the application
 * context under string keys. Starting and stopping a cutscene must pair up, because both move the
 * UI block count that blockUI uses too. Skipping drains the running tasks and holds back the
 * follow-up function until it is done.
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
#include "game/core/IPlayerProfile.h"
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

// There is one speed value, not a stack of them: the last writer wins, whether that is a script, a
// cutscene or a skip.
void ScriptManager::setAnimationSpeed(float speed)
{
    Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(speed));
}

void ScriptManager::restoreAnimationSpeed()
{
    // The profile value is inverted here: a stored 0.25 gives a speed of 0.75, and a stored 1
    // gives 0, the value skipLoop uses.
    setAnimationSpeed(1.0f - IPlayerProfile::shared()->getAnimationSpeed());
}

// Does nothing when a cutscene is already on, so a script that calls it twice still adds one block
// and sends one start message. This matters because stopCutscene takes away a single block.
void ScriptManager::startCutscene()
{
    Context* context = Utility::getApplicationContext();
    if (context->getInt("cutscene.mode") != 0) {
        return;
    }
    Utility::incrementBlockCount();
    context->setInt("cutscene.mode", 1);
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventAutoSequenceStarted, 0, 0));
    setAnimationSpeed(1.0f);
}

// Acts only on mode 1. A stop without a start, or a second stop, returns early and so cannot take
// away a block that belongs to blockUI.
void ScriptManager::stopCutscene()
{
    Context* context = Utility::getApplicationContext();
    if (context->getInt("cutscene.mode") != 1) {
        return;
    }
    // The mode is cleared before the message so that listeners see the cutscene as over. The UI
    // block is held until the speed has been restored.
    context->setInt("cutscene.mode", 0);
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventAutoSequenceEnded, 0, 0));
    restoreAnimationSpeed();
    Utility::decrementBlockCount();
}

// Finishes the running tasks one by one until the map is empty, including tasks added while the
// loop runs. Each pass takes the first entry afresh instead of holding an iterator, because
// finishing a task can change the map.
void ScriptManager::skipLoop()
{
    while (!tasks.empty()) {
        // Set again on each pass, because code run by the previous pass may have changed it, as
        // startCutscene does when it sets 1.0.
        setAnimationSpeed(0.0f);
        // The key is copied, since the map entry may be gone after instantFinish and the lookup
        // below still needs it.
        const std::string key = tasks.begin()->first;
        AbstractScriptTask* task = tasks.begin()->second;
        task->instantFinish();
        // A task that does not report its end must not hold the skip forever.
        auto entry = tasks.find(key);
        // The pointer is compared as well as the key: if a new task now sits under the same key,
        // it must stay for a later pass. The old pointer is not followed here, as its task may no
        // longer exist.
        if (entry != tasks.end() && entry->second == task) {
            finishAndRemoveTask(key);
        }
        scriptEngine->skipEngine();
    }
}

// Rushes through the running cutscene. A function name that reaches continueAfterCutscene
// meanwhile is kept and executed at the very end, after the speed is back to the profile's, so
// that it does not run at the skip speed of 0.
void ScriptManager::skipCutscene()
{
    skipping = true;
    if (IGlobalHud* hud = GameScene::getGlobalHud()) {
        hud->dismissSubtitle();
    }
    // The order depends on what is waiting. With tasks in the map, the loop finishes them before
    // the last engine step. With an empty map the loop would end at once, so the engine is stepped
    // first and the loop then finishes whatever tasks that has started.
    if (!tasks.empty()) {
        skipLoop();
        scriptEngine->skipEngine();
    } else {
        scriptEngine->skipEngine();
        skipLoop();
    }
    // The flag goes down before the continuation runs, so that a continueAfterCutscene call made
    // by that function is executed directly instead of being stored.
    skipping = false;
    restoreAnimationSpeed();
    if (!pendingContinuation.empty()) {
        // Copied and cleared before the call: the function may lead to another skip, which would
        // run a name still stored here a second time.
        const std::string function = pendingContinuation;
        pendingContinuation.clear();
        execute(function);
    }
}

// Runs the function now, or leaves it to skipCutscene while a skip is in progress. There is a
// single slot: of two names given during one skip the later one is run, and an empty name clears
// the slot.
void ScriptManager::continueAfterCutscene(const std::string& function)
{
    if (skipping) {
        pendingContinuation = function;
    } else if (!function.empty()) {
        execute(function);
    }
}

// Looks up a player by zero-based index. The result is null when the list is missing, the index is
// out of range or the entry is not a Player, so callers have to check it. With two players, -1 and
// 2 both give null.
Player* ScriptManager::playerAt(int index)
{
    auto* players = dynamic_cast<kite::KTArray*>(Utility::getApplicationContext()->get("player.list"));
    if (players == nullptr || index < 0 || static_cast<unsigned int>(index) >= players->count()) {
        return nullptr;
    }
    return dynamic_cast<Player*>(players->objectAtIndex(static_cast<unsigned int>(index)));
}

// Executes the function at once if it is the player's turn; otherwise its name joins that player's
// delayed list. An empty name or an unknown player is ignored.
void ScriptManager::callFunctionForPlayer(int playerIndex, const std::string& function)
{
    Player* player = playerAt(playerIndex);
    if (function.empty() || player == nullptr) {
        return;
    }
    if (player->isMyTurn()) {
        execute(function);
        return;
    }
    const std::vector<std::string>& delayed = player->getDelayedScriptFuncList();
    // A name is queued once: three requests for the same function before the player's turn leave
    // one entry.
    if (std::find(delayed.begin(), delayed.end(), function) == delayed.end()) {
        player->addDelayedScriptFunc(function);
    }
}

// Blocks are counted, so calls with true and false must balance. After two blocks and one release
// the UI is still blocked and the buttons stay hidden; the second release shows them, unless
// something else, such as a cutscene, still holds a block.
void ScriptManager::blockUI(bool block)
{
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    if (block) {
        Utility::incrementBlockCount();
        for (GameEvent event : {kGameEventHideMenuButton, kGameEventHideEndTurnButton, kGameEventHideZoomButtons}) {
            dispatcher->sendMessage(Message(event, 0, 0));
        }
        return;
    }
    Utility::decrementBlockCount();
    if (!Utility::isUIBlocked()) {
        for (GameEvent event : {kGameEventShowMenuButton, kGameEventShowEndTurnButton, kGameEventShowZoomButtons}) {
            dispatcher->sendMessage(Message(event, 0, 0));
        }
    }
}

void ScriptManager::createMission(int id, bool primary, const std::string& textKey)
{
    MissionManager::sharedInstance()->createAndAddMission(id, primary, textKey);
}

void ScriptManager::prepareMissionText()
{
    MissionManager::sharedInstance()->prepareMissionText();
}

void ScriptManager::addMissionTextParameter(const std::string& key, const std::string& value)
{
    MissionManager::sharedInstance()->addTextParameter(key, value);
}

void ScriptManager::removeMission(int id)
{
    MissionManager::sharedInstance()->removeMission(id);
}

// Answers -1 for an id without a mission, so a script may ask about one that has been removed.
int ScriptManager::getMissionStatus(int id) const
{
    ScriptMission* mission = MissionManager::sharedInstance()->getMissionById(id);
    return mission != nullptr ? mission->getStatus() : -1;
}

int ScriptManager::getMissionProgress(int id) const
{
    ScriptMission* mission = MissionManager::sharedInstance()->getMissionById(id);
    return mission != nullptr ? mission->getProgress() : -1;
}

// An unknown id is ignored without a message. The number is cast to the enum unchanged, so the
// caller has to pass a value that ScriptMissionStatus defines.
void ScriptManager::setMissionStatus(int id, int status)
{
    if (ScriptMission* mission = MissionManager::sharedInstance()->getMissionById(id)) {
        mission->setStatus(static_cast<ScriptMissionStatus>(status));
    }
}

void ScriptManager::setMissionProgress(int id, int progress)
{
    if (ScriptMission* mission = MissionManager::sharedInstance()->getMissionById(id)) {
        mission->setProgress(progress);
    }
}

void ScriptManager::setMissionXp(int id, int xp)
{
    if (ScriptMission* mission = MissionManager::sharedInstance()->getMissionById(id)) {
        mission->setXp(xp);
    }
}

int ScriptManager::getCurrentRound() const
{
    return gameScene != nullptr && gameScene->getTurnHandler() != nullptr ? gameScene->getTurnHandler()->getRound()
                                                                          : 0;
}

int ScriptManager::getCurrentTurn() const
{
    return gameScene != nullptr && gameScene->getTurnHandler() != nullptr
               ? gameScene->getTurnHandler()->getTurnCount()
               : 0;
}

namespace {

using namespace scriptbindings;

// Missions.

int tolua_ScriptManager_prepareMissionText(lua_State* L)
{
    // The kinds string lists the script's arguments in order: n for a number, s for a string and b
    // for a boolean. They are read from stack index 2 on, because index 1 holds the ScriptManager
    // the function is called on.
    checkManager(L, "", "#ferror in function 'ScriptManager.prepareMissionText'.");
    MissionManager::sharedInstance()->prepareMissionText();
    // Nothing is pushed here, so Lua hands back whatever is on top of the stack. Scripts get a
    // meaningful result from the functions that push one, such as the getters.
    return 1;
}

int tolua_ScriptManager_addMissionTextParameter(lua_State* L)
{
    checkManager(L, "ss", "#ferror in function 'ScriptManager.addMissionTextParameter'.");
    MissionManager::sharedInstance()->addTextParameter(toString(L, 2), toString(L, 3));
    return 1;
}

int tolua_ScriptManager_createMission(lua_State* L)
{
    checkManager(L, "nbs", "#ferror in function 'ScriptManager.createMission'.");
    MissionManager::sharedInstance()->createAndAddMission(toInt(L, 2), toBool(L, 3), toString(L, 4));
    return 1;
}

int tolua_ScriptManager_getMissionStatus(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.getMissionStatus'.");
    // Without a manager the answer is -1, the same as for an unknown mission, so a script has one
    // failure value to handle.
    lua_pushnumber(L, manager() != nullptr ? manager()->getMissionStatus(toInt(L, 2)) : -1);
    return 1;
}

int tolua_ScriptManager_setMissionStatus(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.setMissionStatus'.");
    if (manager() != nullptr) {
        manager()->setMissionStatus(toInt(L, 2), toInt(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_getMissionProgress(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.getMissionProgress'.");
    lua_pushnumber(L, manager() != nullptr ? manager()->getMissionProgress(toInt(L, 2)) : -1);
    return 1;
}

int tolua_ScriptManager_setMissionProgress(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.setMissionProgress'.");
    if (manager() != nullptr) {
        manager()->setMissionProgress(toInt(L, 2), toInt(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_setMissionXp(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.setMissionXp'.");
    if (manager() != nullptr) {
        manager()->setMissionXp(toInt(L, 2), toInt(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_removeMission(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.removeMission()'.");
    MissionManager::sharedInstance()->removeMission(toInt(L, 2));
    return 1;
}

int tolua_ScriptManager_setMedalReward(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.setMedalReward'.");
    MissionManager::sharedInstance()->setMedalXPOverride(toInt(L, 2));
    return 1;
}

// Camera, cutscenes and flow.

int tolua_ScriptManager_moveCamera(lua_State* L)
{
    checkManager(L, "nnnns", "#ferror in function 'ScriptManager.moveCamera'.");
    if (manager() != nullptr) {
        manager()->moveCamera(toInt(L, 2), toInt(L, 3), toFloat(L, 4), toFloat(L, 5), toString(L, 6), 0, nullptr,
                              false);
    }
    return 1;
}

int tolua_ScriptManager_startCutscene(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.startCutscene'.");
    if (manager() != nullptr) {
        manager()->startCutscene();
    }
    return 1;
}

int tolua_ScriptManager_stopCutscene(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.stopCutscene'.");
    if (manager() != nullptr) {
        manager()->stopCutscene();
    }
    return 1;
}

int tolua_ScriptManager_continueAfterCutscene(lua_State* L)
{
    checkManager(L, "s", "#ferror in function 'ScriptManager.continueAfterCutscene'.");
    if (manager() != nullptr) {
        manager()->continueAfterCutscene(toString(L, 2));
    }
    return 1;
}

int tolua_ScriptManager_runForPlayer(lua_State* L)
{
    checkManager(L, "ns", "#ferror in function 'ScriptManager.runForPlayer'.");
    if (manager() != nullptr) {
        manager()->callFunctionForPlayer(toInt(L, 2), toString(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_blockUI(lua_State* L)
{
    checkManager(L, "b", "#ferror in function 'ScriptManager.blockUI'.");
    if (manager() != nullptr) {
        manager()->blockUI(toBool(L, 2));
    }
    return 1;
}

int tolua_ScriptManager_setAnimationSpeed(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.setAnimationSpeed'.");
    ScriptManager::setAnimationSpeed(toFloat(L, 2));
    return 1;
}

int tolua_ScriptManager_endGame(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.endGame'.");
    if (Utility::getApplicationContext()->getInt("game.state") == 1) {
        GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventGameOver, 1, 0));
    }
    return 1;
}

int tolua_ScriptManager_endTurn(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.endTurn'.");
    auto* player = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventEndTurnRequested, 0, 0, player));
    // A speed the script has set for its own moves must not carry over into the next turn, so the
    // profile's speed is put back.
    ScriptManager::restoreAnimationSpeed();
    return 1;
}

int tolua_ScriptManager_getCurrentRound(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.getCurrentRound'.");
    lua_pushnumber(L, manager() != nullptr ? manager()->getCurrentRound() : 0);
    return 1;
}

int tolua_ScriptManager_getCurrentTurn(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.getCurrentTurn'.");
    lua_pushnumber(L, manager() != nullptr ? manager()->getCurrentTurn() : 0);
    return 1;
}

int tolua_ScriptManager_noUnitsLeft(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.noUnitsLeft'.");
    Player* player = ScriptManager::playerAt(toInt(L, 2));
    // An index without a player gives false, so a wrong index cannot make a script believe that a
    // side is beaten.
    lua_pushboolean(L, player != nullptr && player->noUnitsLeft());
    return 1;
}

// Beaten for a mission: no unit left, or only buildings and too little gold to buy from them.
int tolua_ScriptManager_isOutOfForces(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.isOutOfForces'.");
    Player* player = ScriptManager::playerAt(toInt(L, 2));
    // The purchase test matters only when just the base is left: with gold for one unit the result
    // is false, with too little it is true. A player without units is out whatever the gold, and a
    // missing player gives false.
    lua_pushboolean(L, player != nullptr &&
                           (player->noUnitsLeft() || (player->onlyBaseLeft() && !player->canBuyAnyUnit())));
    return 1;
}

// Gold, experience, fog and sound.

int tolua_ScriptManager_gainGold(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.gainGold'.");
    if (manager() != nullptr) {
        manager()->gainGold(toInt(L, 2), toInt(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_gainXP(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.gainXP'.");
    if (manager() != nullptr) {
        manager()->gainXP(toInt(L, 2), toInt(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_revealFogOfWar(lua_State* L)
{
    checkManager(L, "nnnb", "#ferror in function 'ScriptManager.revealFogOfWar'.");
    if (manager() != nullptr) {
        manager()->revealFogOfWar(toInt(L, 2), toInt(L, 3), toInt(L, 4), toBool(L, 5));
    }
    return 1;
}

int tolua_ScriptManager_playSound(lua_State* L)
{
    checkManager(L, "s", "#ferror in function 'ScriptManager.playSound'.");
    SoundSystem::sharedInstance()->playSound(toString(L, 2));
    return 1;
}

// Maps the names scripts use to the functions above. They need not match the methods behind them:
// runForPlayer leads to callFunctionForPlayer. Renaming an entry breaks the scripts that call it.
const luaL_Reg kMissionFunctions[] = {
    {"prepareMissionText", tolua_ScriptManager_prepareMissionText},
    {"addMissionTextParameter", tolua_ScriptManager_addMissionTextParameter},
    {"createMission", tolua_ScriptManager_createMission},
    {"getMissionStatus", tolua_ScriptManager_getMissionStatus},
    {"setMissionStatus", tolua_ScriptManager_setMissionStatus},
    {"getMissionProgress", tolua_ScriptManager_getMissionProgress},
    {"setMissionProgress", tolua_ScriptManager_setMissionProgress},
    {"setMissionXp", tolua_ScriptManager_setMissionXp},
    {"removeMission", tolua_ScriptManager_removeMission},
    {"setMedalReward", tolua_ScriptManager_setMedalReward},
    {"moveCamera", tolua_ScriptManager_moveCamera},
    {"startCutscene", tolua_ScriptManager_startCutscene},
    {"stopCutscene", tolua_ScriptManager_stopCutscene},
    {"continueAfterCutscene", tolua_ScriptManager_continueAfterCutscene},
    {"runForPlayer", tolua_ScriptManager_runForPlayer},
    {"blockUI", tolua_ScriptManager_blockUI},
    {"setAnimationSpeed", tolua_ScriptManager_setAnimationSpeed},
    {"endGame", tolua_ScriptManager_endGame},
    {"endTurn", tolua_ScriptManager_endTurn},
    {"getCurrentRound", tolua_ScriptManager_getCurrentRound},
    {"getCurrentTurn", tolua_ScriptManager_getCurrentTurn},
    {"noUnitsLeft", tolua_ScriptManager_noUnitsLeft},
    {"isOutOfForces", tolua_ScriptManager_isOutOfForces},
    {"gainGold", tolua_ScriptManager_gainGold},
    {"gainXP", tolua_ScriptManager_gainXP},
    {"revealFogOfWar", tolua_ScriptManager_revealFogOfWar},
    {"playSound", tolua_ScriptManager_playSound},
};

} // namespace

// The functions and their table have internal linkage, so this is how other files get them into a
// Lua state.
void scriptbindings::registerMissionFunctions(lua_State* L)
{
    registerFunctions(L, kMissionFunctions, std::size(kMissionFunctions));
}

} // namespace ashvale
