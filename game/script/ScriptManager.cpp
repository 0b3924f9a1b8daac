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
#include "engine/platform/KTLog.h"
#include "engine/script/KTLuaEngine.h"
#include "engine/script/tolua_fix.h"
#include "game/core/Context.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/Float.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/LevelData.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/hud/ControllerManager.h"
#include "game/hud/GlobalHud.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/ActionRecorder.h"
#include "game/match/AiPlayer.h"
#include "game/match/GameScene.h"
#include "game/match/IGlobalHud.h"
#include "game/match/Player.h"
#include "game/match/SquadLeader.h"
#include "game/match/TurnHandler.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/NotificationManager.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptAttackUnit.h"
#include "game/script/ScriptCaptureUnit.h"
#include "game/script/ScriptMission.h"
#include "game/script/ScriptMoveCamera.h"
#include "game/script/ScriptMoveUnit.h"
#include "game/script/ScriptPopup.h"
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
#include "game/ui/PopupManager.h"
#include "game/units/AbstractAttack.h"
#include "game/units/AirplaneComponent.h"
#include "game/units/SupplyComponent.h"
#include "game/units/UnitFactory.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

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

// The smallest stored value: an empty name and the value.
constexpr int kStoredValueMinBytes = 8;
// The smallest delayed function of an old save: an empty name and the player index.
constexpr int kDelayedFunctionMinBytes = 8;
// Saves from this version on keep the delayed functions with their players.
constexpr int kFirstVersionWithPlayerFunctions = 3;
constexpr SubtitleType kScriptSubtitleType = 2;
// The tutorial finger: its z-orders on the tile, its height over the tile, the length of its
// steps and the tags of its idle animation and of its repeated taps.
constexpr int kFingerZOrder = 10;
constexpr int kShadowZOrder = 4;
constexpr float kFingerLift = 40.0f;
constexpr float kFingerStep = 0.75f;
constexpr uint8_t kShadowRestOpacity = 50;
constexpr int kFingerIdleTag = 5;
constexpr int kFingerLoopTag = 4;

AbstractScriptTask::SingleIdCallback single(void (ScriptManager::*callback)(int))
{
    return static_cast<AbstractScriptTask::SingleIdCallback>(callback);
}

AbstractScriptTask::PairIdCallback pair(void (ScriptManager::*callback)(int, int))
{
    return static_cast<AbstractScriptTask::PairIdCallback>(callback);
}

std::string pairKey(const char* prefix, int first, int second)
{
    return prefix + std::to_string(first) + "_" + std::to_string(second);
}

int playerIndexOf(Unit* unit)
{
    Player* owner = unit != nullptr ? unit->getPlayer() : nullptr;
    return owner != nullptr ? owner->getPlayerIndex() : -1;
}

// Keeps a unit of an event alive while the script functions of its triggers run.
class HeldUnits {
public:
    HeldUnits(Unit* first, Unit* second) : units{first, second}
    {
        for (Unit* unit : units) {
            if (unit != nullptr) {
                unit->retain();
            }
        }
    }
    ~HeldUnits()
    {
        for (Unit* unit : units) {
            if (unit != nullptr) {
                unit->release();
            }
        }
    }
    HeldUnits(const HeldUnits&) = delete;
    HeldUnits& operator=(const HeldUnits&) = delete;

private:
    Unit* units[2];
};

} // namespace

ScriptManager* ScriptManager::sInstance = nullptr;

ScriptManager::ScriptManager()
    : scriptEngine(nullptr), gameScene(nullptr), sleepCounter(0), cameraCounter(0), skipping(false),
      updateRunning(false), map(nullptr), currentPopup(nullptr), finger(nullptr), fingerShadow(nullptr),
      controllerHint(nullptr)
{
}

ScriptManager::~ScriptManager()
{
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    for (auto& entry : tasks) {
        entry.second->release();
    }
    tasks.clear();
    storedValues.clear();
    pendingContinuation.clear();
    if (scriptEngine != nullptr) {
        kite::KTScriptEngineManager* engines = kite::KTScriptEngineManager::sharedManager();
        if (engines->getScriptEngine() == scriptEngine) {
            engines->removeScriptEngine();
        }
        scriptEngine->release();
    }
    if (map != nullptr) {
        map->release();
    }
    if (currentPopup != nullptr) {
        currentPopup->release();
    }
    dropHints();
}

bool ScriptManager::createInstanceWithGameScene(GameScene* scene, bool resumed)
{
    if (sInstance != nullptr) {
        return true;
    }
    sInstance = new ScriptManager();
    return sInstance->initWithGameScene(scene, resumed);
}

ScriptManager* ScriptManager::sharedInstance()
{
    return sInstance;
}

void ScriptManager::purgeInstance()
{
    if (sInstance == nullptr) {
        return;
    }
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->getActionManager()->removeAllActionsFromTarget(sInstance);
    director->getScheduler()->unscheduleAllForTarget(sInstance);
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(sInstance);
    // The finger's repeated taps call the manager back: left on the map, they would keep it alive.
    sInstance->dropHints();
    ScriptManager* instance = sInstance;
    sInstance = nullptr;
    instance->release();
}

bool ScriptManager::initWithGameScene(GameScene* scene, bool resumed)
{
    if (!init()) {
        return false;
    }
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    gameScene = scene;
    scriptEngine = kite::KTLuaEngine::defaultEngine();
    scriptEngine->retain();
    kite::KTScriptEngineManager::sharedManager()->setScriptEngine(scriptEngine);
    // What the script does to units in a recorded turn goes into the recording.
    scriptEngine->setRunObserver(&ActionRecorder::noteScriptRun);
    scriptEngine->addLuaLoader(tolua_Loader);

    const LevelData* level = scene != nullptr ? LevelData::getLevelDataById(scene->getLevelId()) : nullptr;
    const std::string path = "lua/" + (level != nullptr ? level->getScriptFilename() : std::string());
    if (!executeScriptFile(path, scriptEngine)) {
        // The match goes on without its mission: no trigger runs, but the values are still saved.
        kite::KTLog("Error: ScriptManager: the mission script %s did not run; the match goes on without it",
                    path.c_str());
        return false;
    }
    registerEvents();
    if (!resumed) {
        for (const LevelDataTrigger& trigger : level->getTriggerData()) {
            if (trigger.type == TriggerManager::kGameStart) {
                scriptEngine->executeFunction(trigger.functionName);
            }
        }
    }
    return true;
}

bool ScriptManager::executeScriptFile(const std::string& path, kite::KTLuaEngine* engine)
{
    const std::string fullPath = kite::KTFileUtils::sharedFileUtils()->fullPathForFilename(path.c_str());
    const size_t at = fullPath.find("/lua/");
    engine->addSearchPath((at == std::string::npos ? fullPath : fullPath.substr(0, at)).c_str());
    return engine->executeScriptFile(fullPath.c_str()) == 0;
}

void ScriptManager::registerEvents()
{
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    for (int event : {1, 94, 95, 6, 9, 4, 2, 39, 97, 44, 34, 42, 83, 46, 48, 25, 22, 13, 14, 15, 16, 18, 19, 60, 61,
                      100, 101, 102, 103, 104, 105, 17}) {
        // Turn ends reach the script after the match's own handlers.
        dispatcher->registerEventReceiver(this, static_cast<GameEvent>(event), event == 9 ? -100 : 500);
    }
}

void ScriptManager::handleEvent(const Message& message)
{
    const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
    const auto* interaction = dynamic_cast<const UnitInteractionMessage*>(&message);
    const auto* playerMessage = dynamic_cast<const PlayerMessage*>(&message);
    Unit* unit = unitMessage != nullptr ? unitMessage->getUnit() : nullptr;
    Unit* active = interaction != nullptr ? interaction->getActiveUnit() : nullptr;
    Unit* passive = interaction != nullptr ? interaction->getPassiveUnit() : nullptr;
    switch (message.getEventID()) {
    case kGameEventMatchStarted:
        if (message.getArg1() == 1) {
            onGameResume();
        }
        break;
    case kGameEventTurnStarted:
        if (playerMessage != nullptr && playerMessage->getPlayer() != nullptr) {
            onTurnStart(playerMessage->getPlayer(), getCurrentTurn(), getCurrentRound());
        }
        break;
    case kGameEventReplayStarted:
    case kGameEventAutoSequenceStarted:
        hideHints();
        break;
    case kGameEventTurnEnded:
        hideHints();
        if (playerMessage != nullptr && playerMessage->getPlayer() != nullptr) {
            onTurnEnd(playerMessage->getPlayer(), getCurrentTurn(), getCurrentRound());
        }
        break;
    case kGameEventUnitSelected:
    case kGameEventActionTargetsShown:
        onUnitTrigger(TriggerManager::kUnitSelected, unit);
        break;
    case kGameEventUnitUnselected:
    case kGameEventActionTargetsCleared:
        onUnitTrigger(TriggerManager::kUnitDeselected, unit);
        break;
    case kGameEventUnitBought: {
        HeldUnits held(unit, nullptr);
        onUnitTrigger(TriggerManager::kUnitPurchased, unit);
        break;
    }
    case kGameEventPathTargetChosen:
        onTileTrigger(TriggerManager::kTileSelected, message.getArg1(), message.getArg2());
        break;
    case kGameEventPathCleared:
        onTileTrigger(TriggerManager::kTileDeselected, message.getArg1(), message.getArg2());
        break;
    case kGameEventUnitDestroyed:
        onUnitTrigger(TriggerManager::kUnitDestroyed, unit);
        break;
    case kGameEventEnemySighted:
        onUnitPairTrigger(TriggerManager::kUnitSighted, active, passive);
        break;
    case kGameEventCombatEnded:
        onUnitPairTrigger(TriggerManager::kUnitHasAttacked, active, passive);
        break;
    case kGameEventEnteredTile:
    case kGameEventUnitUnloaded:
        if (unit != nullptr) {
            onEnterTile(unit);
        }
        break;
    case kGameEventSupplyEnded:
        onUnitPairTrigger(TriggerManager::kUnitSupplied, active, passive);
        break;
    case kGameEventCaptureEnded:
        if (interaction != nullptr && interaction->getMeta() == 1) {
            onUnitPairTrigger(TriggerManager::kUnitCaptured, active, passive);
        }
        break;
    case kGameEventLoadingFinished:
        onUnitPairTrigger(TriggerManager::kUnitOccupied, active, passive);
        break;
    case kGameEventUnloadingFinished:
        onUnitPairTrigger(TriggerManager::kUnitUnloaded, active, passive);
        break;
    case kGameEventInteractionModeEntered:
        onInteractionButton(TriggerManager::kInteractionButtonSelected, unit, message.getArg1());
        break;
    case kGameEventInteractionModeLeft:
        onInteractionButton(TriggerManager::kInteractionButtonDeselected, unit, message.getArg1());
        break;
    case kGameEventInstantSupply:
        onUnitTrigger(TriggerManager::kUnitInstantSupplied, unit);
        break;
    case kGameEventPopupShown:
        onPopupShown();
        break;
    case kGameEventPopupHidden:
        onPopupHidden();
        break;
    case kGameEventScriptControllerConnected:
        onControllerTrigger(TriggerManager::kControllerConnected, 0);
        break;
    case kGameEventScriptControllerDisconnected:
        onControllerTrigger(TriggerManager::kControllerDisconnected, 0);
        break;
    case kGameEventGamepadButtonPressed:
    case kGameEventGamepadButtonReleased:
        // Keys that a dialog of the notification layer takes are not the map's.
        if (!NotificationManager::sharedInstance()->isActive()) {
            onControllerTrigger(message.getEventID() == kGameEventGamepadButtonPressed
                                    ? TriggerManager::kControllerButtonPressed
                                    : TriggerManager::kControllerButtonReleased,
                                message.getArg1());
        }
        break;
    case kGameEventCursorEnteredTile:
        onTileTrigger(TriggerManager::kControllerSelectedTile, message.getArg1(), message.getArg2());
        break;
    case kGameEventCursorLeftTile:
        onTileTrigger(TriggerManager::kControllerDeselectedTile, message.getArg1(), message.getArg2());
        break;
    default:
        break;
    }
}

void ScriptManager::runTriggers(const std::function<bool(const LevelDataTrigger&)>& test,
                                const std::function<void(const LevelDataTrigger&)>& queue)
{
    TriggerManager* triggers = TriggerManager::sharedInstance();
    triggers->lock();
    const std::vector<LevelDataTrigger*> walk = triggers->getAllTriggers();
    for (const LevelDataTrigger* trigger : walk) {
        if (test(*trigger)) {
            queue(*trigger);
            execute(trigger->functionName);
        }
    }
    triggers->unlock();
}

void ScriptManager::onGameResume()
{
    runTriggers([](const LevelDataTrigger& t) { return t.type == TriggerManager::kGameResume && !t.removed; },
                [](const LevelDataTrigger&) {});
}

void ScriptManager::onTurnStart(Player* player, int turn, int round)
{
    const int index = player->getPlayerIndex();
    runTriggers([&](const LevelDataTrigger& t) { return TriggerRules::checkTurnStartTrigger(t, index, turn, round); },
                [&](const LevelDataTrigger&) {
                    scriptEngine->addIntegerParameter(index);
                    scriptEngine->addIntegerParameter(turn);
                    scriptEngine->addIntegerParameter(round);
                });
    const std::vector<std::string> delayed = player->getDelayedScriptFuncList();
    player->clearDelayedScriptFuncList();
    for (const std::string& function : delayed) {
        execute(function);
    }
}

void ScriptManager::onTurnEnd(Player* player, int turn, int round)
{
    const int index = player->getPlayerIndex();
    runTriggers([&](const LevelDataTrigger& t) { return TriggerRules::checkTurnEndTrigger(t, index, turn, round); },
                [&](const LevelDataTrigger&) {
                    scriptEngine->addIntegerParameter(index);
                    scriptEngine->addIntegerParameter(turn);
                    scriptEngine->addIntegerParameter(round);
                });
}

void ScriptManager::onUnitTrigger(int kind, Unit* unit)
{
    runTriggers(
        [&](const LevelDataTrigger& t) {
            switch (kind) {
            case TriggerManager::kUnitSelected:
                return TriggerRules::checkUnitSelectedTrigger(t, unit);
            case TriggerManager::kUnitDeselected:
                return TriggerRules::checkUnitDeselectedTrigger(t, unit);
            case TriggerManager::kUnitPurchased:
                return TriggerRules::checkUnitPurchasedTrigger(t, unit);
            case TriggerManager::kUnitDestroyed:
                return TriggerRules::checkUnitDestroyedTrigger(t, unit);
            case TriggerManager::kUnitInstantSupplied:
                return TriggerRules::checkUnitInstantSuppliedTrigger(t, unit);
            default:
                return false;
            }
        },
        [&](const LevelDataTrigger&) { queueUnit(unit); });
}

void ScriptManager::onUnitPairTrigger(int kind, Unit* active, Unit* passive)
{
    HeldUnits held(active, passive);
    runTriggers(
        [&](const LevelDataTrigger& t) {
            switch (kind) {
            case TriggerManager::kUnitSighted:
                return TriggerRules::checkUnitSightedTrigger(t, active, passive);
            case TriggerManager::kUnitHasAttacked:
                return TriggerRules::checkUnitHasAttackedTrigger(t, active, passive);
            case TriggerManager::kUnitSupplied:
                return TriggerRules::checkUnitSuppliedTrigger(t, active, passive);
            case TriggerManager::kUnitCaptured:
                return TriggerRules::checkUnitCapturedTrigger(t, active, passive);
            case TriggerManager::kUnitOccupied:
                return TriggerRules::checkUnitOccupiedTrigger(t, active, passive);
            case TriggerManager::kUnitUnloaded:
                return TriggerRules::checkUnitUnloadedTrigger(t, active, passive);
            default:
                return false;
            }
        },
        [&](const LevelDataTrigger& t) {
            if (kind == TriggerManager::kUnitSighted && t.stopsUnit && active != nullptr) {
                active->scheduleTask(TaskData(kTaskStopMovement, 0, 0));
            }
            queueUnit(active);
            queueUnit(passive);
        });
}

void ScriptManager::onEnterTile(Unit* unit)
{
    const int x = unit->getMapPositionX();
    const int y = unit->getMapPositionY();
    const int player = playerIndexOf(unit);
    TriggerManager* triggers = TriggerManager::sharedInstance();
    triggers->lock();
    const std::vector<LevelDataTrigger*> walk = triggers->getAllTriggers();
    for (const LevelDataTrigger* trigger : walk) {
        const bool enters = TriggerRules::checkEnterTileTrigger(*trigger, x, y, unit, map);
        if (enters || TriggerRules::checkMovedToTileTrigger(*trigger, x, y, unit, map)) {
            if (trigger->stopsUnit) {
                unit->scheduleTask(TaskData(kTaskStopMovement, 0, 0));
            }
            scriptEngine->addIntegerParameter(x);
            scriptEngine->addIntegerParameter(y);
            if (enters) {
                scriptEngine->addIntegerParameter(player);
                scriptEngine->addIntegerParameter(unit->getTemplateID());
            } else {
                scriptEngine->addIntegerParameter(unit->getSquadId());
            }
            scriptEngine->addIntegerParameter(unit->getID());
            execute(trigger->functionName);
        }
    }
    triggers->unlock();
}

void ScriptManager::onTileTrigger(int kind, int x, int y)
{
    if (kind == TriggerManager::kControllerSelectedTile || kind == TriggerManager::kControllerDeselectedTile) {
        runTriggers(
            [&](const LevelDataTrigger& t) {
                return kind == TriggerManager::kControllerSelectedTile
                           ? TriggerRules::checkControllerSelectedTile(t, x, y)
                           : TriggerRules::checkControllerDeselectedTile(t, x, y);
            },
            [&](const LevelDataTrigger&) {
                scriptEngine->addIntegerParameter(x);
                scriptEngine->addIntegerParameter(y);
            });
        return;
    }
    Player* activePlayer = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    const int player = activePlayer != nullptr ? activePlayer->getPlayerIndex() : -1;
    runTriggers(
        [&](const LevelDataTrigger& t) {
            return kind == TriggerManager::kTileSelected ? TriggerRules::checkTileSelectedTrigger(t, x, y, player)
                                                         : TriggerRules::checkTileDeselectedTrigger(t, x, y, player);
        },
        [&](const LevelDataTrigger&) {
            scriptEngine->addIntegerParameter(x);
            scriptEngine->addIntegerParameter(y);
            scriptEngine->addIntegerParameter(player);
        });
}

void ScriptManager::onInteractionButton(int kind, Unit* unit, int button)
{
    runTriggers(
        [&](const LevelDataTrigger& t) {
            return kind == TriggerManager::kInteractionButtonSelected
                       ? TriggerRules::checkInteractionButtonSelectedTrigger(t, unit, button)
                       : TriggerRules::checkInteractionButtonDeselectedTrigger(t, unit, button);
        },
        [&](const LevelDataTrigger&) {
            scriptEngine->addIntegerParameter(button);
            queueUnit(unit);
        });
}

void ScriptManager::onControllerTrigger(int kind, int value)
{
    runTriggers(
        [&](const LevelDataTrigger& t) {
            switch (kind) {
            case TriggerManager::kControllerConnected:
                return TriggerRules::checkControllerConnectedTrigger(t);
            case TriggerManager::kControllerDisconnected:
                return TriggerRules::checkControllerDisconnectedTrigger(t);
            case TriggerManager::kControllerButtonPressed:
                return TriggerRules::checkControllerButtonPressedTrigger(t, value);
            default:
                return TriggerRules::checkControllerButtonReleasedTrigger(t, value);
            }
        },
        [&](const LevelDataTrigger&) {
            if (kind == TriggerManager::kControllerButtonPressed || kind == TriggerManager::kControllerButtonReleased) {
                scriptEngine->addIntegerParameter(value);
            }
        });
}

void ScriptManager::onPopupShown()
{
    updateRunning = false;
    pauseSchedulerAndActions();
    unscheduleUpdate();
}

void ScriptManager::onPopupHidden()
{
    if (updateRunning) {
        return;
    }
    resumeSchedulerAndActions();
    updateRunning = true;
    scheduleUpdate();
}

void ScriptManager::queueUnit(Unit* unit)
{
    // A script may keep the unit it is given; pushing it once as a unit object lets its death
    // reach the script.
    lua_State* L = scriptEngine->getLuaStack()->getLuaState();
    pushUnit(L, unit);
    lua_pop(L, 1);
    scriptEngine->addObjectParameter(unit, "Unit");
}

void ScriptManager::execute(const std::string& function)
{
    scriptEngine->executeFunction(function);
}

bool ScriptManager::isTaskIdAvailable(const std::string& key) const
{
    return tasks.find(key) == tasks.end();
}

bool ScriptManager::addTask(const std::string& key, AbstractScriptTask* task)
{
    if (task == nullptr) {
        return false;
    }
    task->retain();
    if (!tasks.emplace(key, task).second) {
        task->release();
    }
    return true;
}

bool ScriptManager::startTask(const std::string& key, AbstractScriptTask* task, int handle, lua_State* state)
{
    if (!addTask(key, task)) {
        return false;
    }
    if (handle != 0 && state != nullptr) {
        scriptEngine->addHandle(handle, state);
    }
    return true;
}

void ScriptManager::finishWhileSkipping(AbstractScriptTask* task, bool block)
{
    if (skipping && !block) {
        task->instantFinish();
    }
}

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
    if (startTask(key, task, handle, state)) {
        finishWhileSkipping(task, block);
    }
}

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
    if (activePlayer != nullptr && activePlayer->getIsAI()) {
        task->instantFinish();
        return;
    }
    finishWhileSkipping(task, block);
}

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

void ScriptManager::moveCamera(int x, int y, float zoom, float duration, const std::string& callback, int handle,
                               lua_State* state, bool block)
{
    const std::string key = "moveCamera_" + std::to_string(cameraCounter);
    if (!isTaskIdAvailable(key)) {
        return;
    }
    ScriptMoveCamera* task = ScriptMoveCamera::createWithCoords(
        x, y, zoom, duration, this, single(&ScriptManager::onMoveCameraFinished), callback, cameraCounter, handle);
    ++cameraCounter;
    if (!startTask(key, task, handle, state)) {
        return;
    }
    task->runCameraAction();
    finishWhileSkipping(task, block);
}

void ScriptManager::sleep(float seconds, const std::string& callback, int handle)
{
    const std::string key = "sleep_" + std::to_string(sleepCounter);
    ScriptSleep* task = ScriptSleep::createWithDuration(seconds, this, single(&ScriptManager::onSleepFinished),
                                                        callback, sleepCounter, handle);
    ++sleepCounter;
    if (!addTask(key, task)) {
        return;
    }
    task->runSleepAction(this);
    finishWhileSkipping(task, false);
}

void ScriptManager::displaySubtitleAutoWithCallback(const std::string& textKey, const std::string& callback,
                                                    int handle, lua_State* state, bool block)
{
    static TextLengthCalculator calculator;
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
    showSubtitle(textKey, displayTime);
}

void ScriptManager::displaySubtitle(const std::string& textKey)
{
    showSubtitle(textKey, -1.0f);
}

void ScriptManager::showSubtitle(const std::string& textKey, float displayTime)
{
    if (skipping) {
        return;
    }
    IGlobalHud* hud = GameScene::getGlobalHud();
    Subtitle* subtitle = PopupManager::sharedInstance()->createSubtitle(textKey, kScriptSubtitleType);
    if (hud != nullptr && subtitle != nullptr) {
        hud->showSubtitle(subtitle, displayTime, 0.0f);
    }
    if (Utility::getApplicationContext()->getInt("cutscene.mode") == 0) {
        GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventMapTileTouched, -1, -1));
    }
}

void ScriptManager::displayPopup(const std::string& textKey, const std::string& acceptFunction,
                                 const std::string& cancelFunction)
{
    if (currentPopup != nullptr) {
        // Its buttons' functions would never run.
        kite::KTLog("ScriptManager::displayPopup: %s ignored, a script popup is open", textKey.c_str());
        return;
    }
    currentPopup = PopupManager::sharedInstance()->createPopup(
        textKey, this, static_cast<kite::SEL_CallFunc>(&ScriptManager::onPopupAccept),
        static_cast<kite::SEL_CallFunc>(&ScriptManager::onPopupCancel), acceptFunction, cancelFunction);
    if (currentPopup == nullptr) {
        return;
    }
    currentPopup->retain();
    if (gameScene != nullptr && gameScene->getControlerActive()) {
        currentPopup->setControlerCallbacks(gameScene, static_cast<kite::SEL_CallFunc>(&GameScene::startControler),
                                            static_cast<kite::SEL_CallFunc>(&GameScene::stopControler));
    } else if (auto* hud = dynamic_cast<GlobalHud*>(GameScene::getGlobalHud())) {
        currentPopup->setControlerCallbacks(hud, static_cast<kite::SEL_CallFunc>(&GlobalHud::startControlHandler),
                                            static_cast<kite::SEL_CallFunc>(&GlobalHud::stopControlHandler));
    }
    currentPopup->show(false);
}

void ScriptManager::onPopupAccept()
{
    closePopup(true);
}

void ScriptManager::onPopupCancel()
{
    closePopup(false);
}

void ScriptManager::closePopup(bool accepted)
{
    if (currentPopup == nullptr) {
        return;
    }
    const std::string function =
        accepted ? currentPopup->getScriptAcceptFuncname() : currentPopup->getScriptCancelFuncname();
    currentPopup->release();
    currentPopup = nullptr;
    if (!function.empty()) {
        scriptEngine->executeFunction(function);
    }
}

void ScriptManager::preparePopupText()
{
    PopupManager::sharedInstance()->preparePopupText();
}

void ScriptManager::addPopupTextParameter(const std::string& key, const std::string& value)
{
    PopupManager::sharedInstance()->addTextParameter(key, value);
}

HexTile* ScriptManager::tileAt(int x, int y) const
{
    return map != nullptr ? map->getTile(x, y) : nullptr;
}

Unit* ScriptManager::visibleUnit(int unitId)
{
    Unit* unit = Unit::getUnitByID(unitId);
    if (unit != nullptr && unit->getTransportingUnit() != nullptr) {
        return unit->getTransportingUnit();
    }
    return unit;
}

void ScriptManager::dropHints()
{
    const auto drop = [](auto*& hint) {
        if (hint != nullptr) {
            hint->removeFromParentAndCleanup(true);
            hint->release();
            hint = nullptr;
        }
    };
    drop(finger);
    drop(fingerShadow);
    drop(controllerHint);
}

void ScriptManager::hideHints()
{
    hideFinger();
    hideControllerButton();
}

void ScriptManager::showFingerAtTile(int x, int y, float delay)
{
    if (finger != nullptr || fingerShadow != nullptr) {
        hideFinger();
    }
    ControllerManager* controllers = ControllerManager::sharedInstance();
    if (controllers != nullptr && controllers->connected) {
        showControllerButtonAtTile(qvutil::InputTypes::KEY_BUTTON_A, x, y, delay);
        return;
    }
    if (tileAt(x, y) == nullptr) {
        return;
    }
    finger = kite::KTSprite::createWithSpriteFrameName("Finger");
    fingerShadow = kite::KTSprite::createWithSpriteFrameName("fingerShadow");
    if (finger == nullptr || fingerShadow == nullptr) {
        kite::KTLog("Error: ScriptManager: the finger hint's frames are missing");
        finger = nullptr;
        fingerShadow = nullptr;
        return;
    }
    finger->retain();
    fingerShadow->retain();
    finger->setAnchorPoint(kite::KTPoint(0.23f, 0.06f));
    fingerShadow->setAnchorPoint(kite::KTPoint(0.23f, 0.14f));
    fingerShadow->setScale(0.7f);
    map->addOnTile(x, y, finger, kFingerZOrder);
    map->addOnTile(x, y, fingerShadow, kShadowZOrder);
    finger->setOpacity(0);
    finger->setPosition(finger->getPosition() + kite::KTPoint(0.0f, kFingerLift));
    finger->runAction(kite::KTSequence::create(
        kite::KTDelayTime::create(delay),
        kite::KTSpawn::create(kite::KTFadeIn::create(kFingerStep),
                              kite::KTCallFunc::create(
                                  this, static_cast<kite::SEL_CallFunc>(&ScriptManager::startFingerAnimation)),
                              nullptr),
        nullptr));
    // The idle animation fades the shadow in.
    fingerShadow->setOpacity(0);
}

void ScriptManager::showFingerAtUnit(int unitId, float delay)
{
    if (Unit* unit = visibleUnit(unitId)) {
        showFingerAtTile(unit->getMapPositionX(), unit->getMapPositionY(), delay);
    }
}

void ScriptManager::startFingerAnimation()
{
    if (finger != nullptr) {
        kite::KTAction* bob = kite::KTRepeatForever::create(kite::KTSequence::create(
            kite::KTEaseSineInOut::create(kite::KTMoveBy::create(kFingerStep, kite::KTPoint(0.0f, -10.0f))),
            kite::KTEaseSineInOut::create(kite::KTMoveBy::create(kFingerStep, kite::KTPoint(0.0f, 10.0f))), nullptr));
        bob->setTag(kFingerIdleTag);
        finger->runAction(bob);
    }
    if (fingerShadow != nullptr) {
        kite::KTAction* pulse = kite::KTRepeatForever::create(kite::KTSequence::create(
            kite::KTEaseSineInOut::create(kite::KTFadeTo::create(kFingerStep, 100)),
            kite::KTEaseSineInOut::create(kite::KTFadeTo::create(kFingerStep, kShadowRestOpacity)), nullptr));
        pulse->setTag(kFingerIdleTag);
        fingerShadow->runAction(pulse);
    }
}

void ScriptManager::moveFingerToTile(int x, int y)
{
    if (finger == nullptr || fingerShadow == nullptr) {
        showFingerAtTile(x, y, 0.0f);
    }
    HexTile* tile = tileAt(x, y);
    // With a controller connected the hint took the finger's place.
    if (finger == nullptr || fingerShadow == nullptr || tile == nullptr) {
        return;
    }
    finger->stopAllActions();
    fingerShadow->stopAllActions();
    const kite::KTPoint target = tile->getPosition();
    finger->runAction(kite::KTSequence::create(
        kite::KTEaseSineInOut::create(kite::KTMoveTo::create(kFingerStep, target + kite::KTPoint(0.0f, kFingerLift))),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&ScriptManager::startFingerAnimation)),
        nullptr));
    if (finger->getOpacity() != 255) {
        finger->runAction(kite::KTFadeTo::create(kFingerStep, 255));
    }
    fingerShadow->runAction(
        kite::KTSpawn::create(kite::KTEaseSineInOut::create(kite::KTMoveTo::create(kFingerStep, target)),
                              kite::KTEaseSineInOut::create(kite::KTFadeTo::create(kFingerStep, kShadowRestOpacity)),
                              nullptr));
}

void ScriptManager::moveFingerToUnit(int unitId)
{
    if (finger == nullptr || fingerShadow == nullptr) {
        showFingerAtUnit(unitId, 0.0f);
    }
    Unit* unit = visibleUnit(unitId);
    if (unit != nullptr) {
        moveFingerToTile(unit->getMapPositionX(), unit->getMapPositionY());
    }
}

void ScriptManager::clickFinger()
{
    if (finger == nullptr || fingerShadow == nullptr || map == nullptr) {
        return;
    }
    const kite::KTPoint at = map->getTileCoordinates(fingerShadow->getPositionX(), fingerShadow->getPositionY());
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    HexTile* tile = tileAt(x, y);
    if (tile == nullptr) {
        return;
    }
    finger->stopActionByTag(kFingerIdleTag);
    fingerShadow->stopActionByTag(kFingerIdleTag);
    const kite::KTPoint target = tile->getPosition();
    finger->runAction(kite::KTSequence::create(
        kite::KTEaseSineIn::create(kite::KTMoveTo::create(0.3f, target)), kite::KTDelayTime::create(0.2f),
        kite::KTEaseSineInOut::create(kite::KTMoveTo::create(0.6f, target + kite::KTPoint(0.0f, kFingerLift))),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&ScriptManager::startFingerAnimation)),
        nullptr));
    fingerShadow->runAction(kite::KTSequence::create(
        kite::KTEaseSineIn::create(kite::KTFadeTo::create(0.3f, 200)), kite::KTDelayTime::create(0.2f),
        kite::KTEaseSineInOut::create(kite::KTFadeTo::create(0.6f, kShadowRestOpacity)), nullptr));
    for (int i = 1; i <= 3; ++i) {
        kite::KTSprite* ring = kite::KTSprite::createWithSpriteFrameName(("ring" + std::to_string(i)).c_str());
        if (ring == nullptr) {
            continue;
        }
        ring->setRotation(-10.0f);
        map->addOnTile(x, y, ring, kShadowZOrder);
        ring->setScale(0.75f);
        ring->setVisible(false);
        ring->runAction(kite::KTSequence::create(kite::KTDelayTime::create(0.22f + 0.08f * static_cast<float>(i)),
                                                 kite::KTShow::create(), kite::KTScaleTo::create(0.08f, 1.0f),
                                                 kite::KTRemoveSelf::create(), nullptr));
    }
}

void ScriptManager::loopFingerClicks(float interval)
{
    if (finger == nullptr || fingerShadow == nullptr) {
        return;
    }
    finger->stopActionByTag(kFingerLoopTag);
    kite::KTAction* loop = kite::KTRepeatForever::create(kite::KTSequence::create(
        kite::KTDelayTime::create(interval + 1.2f),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&ScriptManager::clickFinger)), nullptr));
    loop->setTag(kFingerLoopTag);
    finger->runAction(loop);
}

void ScriptManager::stopFingerClicks()
{
    for (kite::KTSprite* sprite : {finger, fingerShadow}) {
        if (sprite != nullptr) {
            sprite->stopAllActions();
        }
    }
    startFingerAnimation();
}

void ScriptManager::hideFinger()
{
    // A copy fades out in the old one's place, so that a new finger can be shown at once.
    const std::pair<kite::KTSprite**, const char*> sprites[] = {{&finger, "Finger"}, {&fingerShadow, "fingerShadow"}};
    for (const auto& entry : sprites) {
        kite::KTSprite* old = *entry.first;
        if (old == nullptr) {
            continue;
        }
        old->stopAllActions();
        kite::KTNode* parent = old->getParent();
        kite::KTSprite* copy = kite::KTSprite::createWithSpriteFrameName(entry.second);
        if (parent != nullptr && copy != nullptr) {
            copy->setAnchorPoint(old->getAnchorPoint());
            copy->setPosition(old->getPosition());
            copy->setOpacity(old->getOpacity());
            copy->setScale(old->getScale());
            parent->addChild(copy, old->getZOrder());
            copy->runAction(kite::KTSequence::create(kite::KTFadeTo::create(kFingerStep, 0),
                                                     kite::KTRemoveSelf::create(), nullptr));
        }
        old->removeFromParentAndCleanup(true);
        old->release();
        *entry.first = nullptr;
    }
}

void ScriptManager::showControllerButtonAtTile(int button, int x, int y, float delay)
{
    if (controllerHint != nullptr) {
        hideControllerButton();
    }
    if (button < qvutil::InputTypes::KEY_BUTTON_Y || button > qvutil::InputTypes::KEY_BUTTON_B ||
        tileAt(x, y) == nullptr) {
        return;
    }
    controllerHint = TutorialController::create();
    if (controllerHint == nullptr) {
        kite::KTLog("Error: ScriptManager: the controller hint's frames are missing");
        return;
    }
    controllerHint->retain();
    controllerHint->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    controllerHint->setRotation(-10.0f);
    map->addOnTile(x, y, controllerHint, kFingerZOrder);
    const kite::KTSize size = controllerHint->getContentSize();
    controllerHint->setPosition(controllerHint->getPosition() + kite::KTPoint(size.width, size.height * 0.3f));
    controllerHint->showWithButton(static_cast<qvutil::InputTypes::KeyCodes>(button), delay);
}

void ScriptManager::showControllerButtonAtUnit(int button, int unitId, float delay)
{
    if (Unit* unit = visibleUnit(unitId)) {
        showControllerButtonAtTile(button, unit->getMapPositionX(), unit->getMapPositionY(), delay);
    }
}

void ScriptManager::hideControllerButton()
{
    if (controllerHint == nullptr) {
        return;
    }
    controllerHint->hideAndRemoveFromParent();
    controllerHint->release();
    controllerHint = nullptr;
}

void ScriptManager::finishAndRemoveTask(const std::string& key)
{
    auto entry = tasks.find(key);
    if (entry == tasks.end()) {
        return;
    }
    const std::string callback = entry->second->getScriptCallbackName();
    const int handle = entry->second->getTaskHandle();
    AbstractScriptTask* task = entry->second;
    tasks.erase(entry);
    task->release();
    if (!callback.empty()) {
        execute(callback);
    } else if (handle != 0) {
        fireHandleFinished(handle);
    }
}

bool ScriptManager::isValidHandle(int handle) const
{
    return scriptEngine->isValidHandle(handle);
}

void ScriptManager::fireHandleFinished(int handle)
{
    scriptEngine->fireHandleFinished(handle);
}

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

void ScriptManager::onLoadUnitIntoTransporterFinished(int unitId, int otherId)
{
    finishAndRemoveTask(pairKey("transportLoadUnit_", unitId, otherId));
}

void ScriptManager::onUnloadUnitFromTransporterFinished(int transporterId, int unitId)
{
    finishAndRemoveTask(pairKey("transportUnloadUnit_", transporterId, unitId));
}

void ScriptManager::onMoveCameraFinished(int number)
{
    finishAndRemoveTask("moveCamera_" + std::to_string(number));
}

void ScriptManager::onSleepFinished(int number)
{
    finishAndRemoveTask("sleep_" + std::to_string(number));
}

void ScriptManager::onDisplaySubtitleWithCallbackFinished(int number)
{
    finishAndRemoveTask("sleep_" + std::to_string(number));
}

void ScriptManager::setAnimationSpeed(float speed)
{
    Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(speed));
}

void ScriptManager::restoreAnimationSpeed()
{
    setAnimationSpeed(1.0f - PlayerProfile::sharedInstance()->getAnimationSpeed());
}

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

void ScriptManager::stopCutscene()
{
    Context* context = Utility::getApplicationContext();
    if (context->getInt("cutscene.mode") != 1) {
        return;
    }
    context->setInt("cutscene.mode", 0);
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventAutoSequenceEnded, 0, 0));
    restoreAnimationSpeed();
    Utility::decrementBlockCount();
}

void ScriptManager::skipLoop()
{
    while (!tasks.empty()) {
        setAnimationSpeed(0.0f);
        const std::string key = tasks.begin()->first;
        AbstractScriptTask* task = tasks.begin()->second;
        task->instantFinish();
        // A task that does not report its end must not hold the skip forever.
        auto entry = tasks.find(key);
        if (entry != tasks.end() && entry->second == task) {
            finishAndRemoveTask(key);
        }
        scriptEngine->skipEngine();
    }
}

void ScriptManager::skipCutscene()
{
    skipping = true;
    if (IGlobalHud* hud = GameScene::getGlobalHud()) {
        hud->dismissSubtitle();
    }
    if (!tasks.empty()) {
        skipLoop();
        scriptEngine->skipEngine();
    } else {
        scriptEngine->skipEngine();
        skipLoop();
    }
    skipping = false;
    restoreAnimationSpeed();
    if (!pendingContinuation.empty()) {
        const std::string function = pendingContinuation;
        pendingContinuation.clear();
        execute(function);
    }
}

void ScriptManager::continueAfterCutscene(const std::string& function)
{
    if (skipping) {
        pendingContinuation = function;
    } else if (!function.empty()) {
        execute(function);
    }
}

Player* ScriptManager::playerAt(int index)
{
    auto* players = dynamic_cast<kite::KTArray*>(Utility::getApplicationContext()->get("player.list"));
    if (players == nullptr || index < 0 || static_cast<unsigned int>(index) >= players->count()) {
        return nullptr;
    }
    return dynamic_cast<Player*>(players->objectAtIndex(static_cast<unsigned int>(index)));
}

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
    if (std::find(delayed.begin(), delayed.end(), function) == delayed.end()) {
        player->addDelayedScriptFunc(function);
    }
}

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

void ScriptManager::removeTrigger(const std::string& identifier)
{
    TriggerManager::sharedInstance()->removeTrigger(identifier);
}

void ScriptManager::removeAllTriggers()
{
    TriggerManager::sharedInstance()->removeAllTriggers();
}

void ScriptManager::storeValue(const std::string& key, int value)
{
    storedValues[key] = value;
}

int ScriptManager::getValue(const std::string& key) const
{
    auto entry = storedValues.find(key);
    return entry != storedValues.end() ? entry->second : -1;
}

void ScriptManager::deleteValue(const std::string& key)
{
    storedValues.erase(key);
}

void ScriptManager::gainGold(int playerIndex, int gold)
{
    if (Player* player = playerAt(playerIndex)) {
        player->addLocalGold(gold);
    }
}

void ScriptManager::gainXP(int playerIndex, int xp)
{
    if (playerIndex == 0 && gameScene != nullptr) {
        gameScene->addXp(xp);
    }
}

void ScriptManager::revealFogOfWar(int x, int y, int radius, bool reveal)
{
    if (map != nullptr) {
        map->setAreaHasFogOfWar(x, y, radius, !reveal, true);
    }
}

void ScriptManager::camouflageUnit(int unitId)
{
    if (Unit* unit = Unit::getUnitByID(unitId)) {
        unit->scheduleTask(TaskData(kTaskCamouflage, 0, 0));
    }
}

void ScriptManager::fortifyUnit(int unitId)
{
    if (Unit* unit = Unit::getUnitByID(unitId)) {
        unit->scheduleTask(TaskData(kTaskFortify, 0, 0));
    }
}

void ScriptManager::removeReinforcementsFromBase(int baseId, int index)
{
    if (Unit* base = Unit::getUnitByID(baseId)) {
        base->removeReinforcements(index);
    }
}

void ScriptManager::addReinforcementsToBase(int baseId, int index)
{
    if (Unit* base = Unit::getUnitByID(baseId)) {
        base->removeReinforcementsFromRemovedList(index);
    }
}

void ScriptManager::setGuardArea(int playerIndex, int squadId, int x, int y, int radius)
{
    auto* computer = dynamic_cast<AiPlayer*>(playerAt(playerIndex));
    if (computer == nullptr || !computer->getIsAI()) {
        return;
    }
    Unit* leader = computer->getSquadLeader(squadId);
    auto* squad = leader != nullptr ? dynamic_cast<SquadLeader*>(leader->getSquadLeaderComp()) : nullptr;
    if (squad == nullptr || x < 1 || y < 1 || HexMap::currentMap == nullptr) {
        return;
    }
    kite::KTLog("ScriptManager::setGuardArea, defendedTile(%i/%i), radius: %i", x, y, radius);
    squad->setDefenseZone(HexMap::currentMap->getTile(x, y), radius);
}

void ScriptManager::setControllerCursorEnabled(bool enabled)
{
    if (gameScene != nullptr) {
        gameScene->setControllerCursorEnabled(enabled);
    }
}

void ScriptManager::setControllerCursorPosition(int x, int y)
{
    if (gameScene != nullptr) {
        gameScene->setControllerCursorPosition(x, y);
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

void ScriptManager::save(DataOutputStream* stream) const
{
    stream->writeInt32(static_cast<int32_t>(storedValues.size()));
    for (const auto& entry : storedValues) {
        stream->writeSizedString(entry.first);
        stream->writeInt32(entry.second);
    }
}

bool ScriptManager::load(DataInputStream* stream, int version)
{
    storedValues.clear();
    const int count = stream->readInt32();
    if (stream->hasFailed() || count < 0 || count > stream->remaining() / kStoredValueMinBytes) {
        kite::KTLog("Error: ScriptManager: save game with %d stored script values", count);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const std::string key = stream->readSizedString();
        const int value = stream->readInt32();
        if (stream->hasFailed()) {
            storedValues.clear();
            kite::KTLog("Error: ScriptManager: save game with a cut short stored script value %d", i);
            return false;
        }
        storedValues.emplace(key, value);
    }
    if (version >= kFirstVersionWithPlayerFunctions) {
        return true;
    }
    const int functions = stream->readInt32();
    if (stream->hasFailed() || functions < 0 || functions > stream->remaining() / kDelayedFunctionMinBytes) {
        storedValues.clear();
        kite::KTLog("Error: ScriptManager: save game with %d delayed script functions", functions);
        return false;
    }
    for (int i = 0; i < functions; ++i) {
        const std::string function = stream->readSizedString();
        const int playerIndex = stream->readInt32();
        if (stream->hasFailed()) {
            storedValues.clear();
            kite::KTLog("Error: ScriptManager: save game with a cut short delayed script function %d", i);
            return false;
        }
        if (Player* player = playerAt(playerIndex)) {
            player->addDelayedScriptFunc(function);
        }
    }
    return true;
}

bool ScriptManager::definesFunction(const std::string& name) const
{
    if (scriptEngine == nullptr || name.empty()) {
        return false;
    }
    lua_State* L = scriptEngine->getLuaStack()->getLuaState();
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, LUA_GLOBALSINDEX);
    const bool defined = lua_isfunction(L, -1) && !lua_iscfunction(L, -1);
    lua_pop(L, 1);
    return defined;
}

namespace {

// The handle of the last blocking-capable call; handles are never reused, not across matches either.
int32_t asyncHandle = 1;

// Lua unwinds an error with longjmp, so the bindings test every argument before anything with a
// destructor exists in their frames and before any effect. Argument 1 is the class table, or a unit
// object when `object` is set; `kinds` lists the arguments after it: n number, o number that may be
// absent, s string (nil allowed), b boolean (nil allowed), - not tested. Unless `finalTest` is
// cleared, nothing may follow them.
void checkArguments(lua_State* L, const char* type, bool object, const char* kinds, const char* message,
                    bool finalTest = true)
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
int toInt(lua_State* L, int index, double absent = 0.0)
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

// Missions.

int tolua_ScriptManager_prepareMissionText(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.prepareMissionText'.");
    MissionManager::sharedInstance()->prepareMissionText();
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

// Scripted unit actions.

int tolua_ScriptManager_removeUnit(lua_State* L)
{
    checkManager(L, "ns", "#ferror in function 'ScriptManager.removeUnit'.");
    if (manager() != nullptr) {
        manager()->removeUnit(toInt(L, 2), toString(L, 3), 0, nullptr, false);
    }
    return 1;
}

int tolua_ScriptManager_moveUnit(lua_State* L)
{
    checkManager(L, "nnns", "#ferror in function 'ScriptManager.moveUnit'.");
    if (manager() != nullptr) {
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
    lua_pushnumber(L, tolua_tonumber(L, 2, 0.0));
    if (manager() != nullptr && manager()->isSkippingCutscene()) {
        return 1;
    }
    kite::KTLog("Yield on state: %p", static_cast<void*>(L));
    return lua_yield(L, 1);
}

int tolua_ScriptManager_waitForCompletion(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.waitForCompletion'.");
    const int handle = toInt(L, 2);
    if (manager() != nullptr && manager()->getScriptEngine()->isValidHandle(handle)) {
        lua_pushnumber(L, -handle);
        return lua_yield(L, 1);
    }
    lua_pushnumber(L, handle);
    return 1;
}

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

int tolua_ScriptManager_sleep(lua_State* L)
{
    checkManager(L, "ns", "#ferror in function 'ScriptManager.sleep'.");
    if (manager() != nullptr) {
        manager()->sleep(toFloat(L, 2), toString(L, 3), 0);
    }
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
    lua_pushboolean(L, player != nullptr && player->noUnitsLeft());
    return 1;
}

// Popups and subtitles.

int tolua_ScriptManager_preparePopupText(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.preparePopupText'.");
    if (manager() != nullptr) {
        manager()->preparePopupText();
    }
    return 1;
}

int tolua_ScriptManager_addPopupTextParameter(lua_State* L)
{
    checkManager(L, "ss", "#ferror in function 'ScriptManager.addPopupTextParameter'.");
    if (manager() != nullptr) {
        manager()->addPopupTextParameter(toString(L, 2), toString(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_displayPopup(lua_State* L)
{
    checkManager(L, "sss", "#ferror in function 'ScriptManager.displayPopup'.");
    if (manager() != nullptr) {
        manager()->displayPopup(toString(L, 2), toString(L, 3), toString(L, 4));
    }
    return 1;
}

int tolua_ScriptManager_displaySubtitle(lua_State* L)
{
    checkManager(L, "s--", "#ferror in function 'ScriptManager.displaySubtitle'.");
    if (manager() != nullptr) {
        manager()->displaySubtitle(toString(L, 2));
    }
    return 1;
}

int tolua_ScriptManager_dismissSubtitle(lua_State* L)
{
    checkManager(L, "---", "#ferror in function 'ScriptManager.dismissSubtitle'.");
    if (IGlobalHud* hud = GameScene::getGlobalHud()) {
        hud->dismissSubtitle();
    }
    return 1;
}

int tolua_ScriptManager_displaySubtitleAutoWithCallback(lua_State* L)
{
    checkManager(L, "ss", "#ferror in function 'ScriptManager.displaySubtitleAutoWithCallback'.");
    if (manager() != nullptr) {
        manager()->displaySubtitleAutoWithCallback(toString(L, 2), toString(L, 3), 0, nullptr, false);
    }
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

// HUD buttons: each sends its game event at once.

int sendHudEvent(lua_State* L, const char* kinds, const char* message, GameEvent event)
{
    checkManager(L, kinds, message);
    const int button = kinds[0] == 'n' ? toInt(L, 2) : 0;
    GameEventDispatcher::sharedInstance()->sendMessage(Message(event, button, 0));
    return 1;
}

int tolua_ScriptManager_enableEndTurnButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.enableEndTurnButton'.",
                        kGameEventShowEndTurnButton);
}

int tolua_ScriptManager_disableEndTurnButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.disableEndTurnButton'.",
                        kGameEventHideEndTurnButton);
}

int tolua_ScriptManager_enableSkipCutsceneButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.enableSkipCutsceneButton'.",
                        kGameEventShowSkipCutsceneButton);
}

int tolua_ScriptManager_disableSkipCutsceneButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.disableSkipCutsceneButton'.",
                        kGameEventHideSkipCutsceneButton);
}

int tolua_ScriptManager_enableSkipReplayButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.enableSkipReplayButton'.",
                        kGameEventShowSkipReplayButton);
}

int tolua_ScriptManager_disableSkipReplayButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.disableSkipReplayButton'.",
                        kGameEventHideSkipReplayButton);
}

int tolua_ScriptManager_enableInteractionButton(lua_State* L)
{
    return sendHudEvent(L, "n", "#ferror in function 'ScriptManager.enableInteractionButton'.",
                        kGameEventEnableInteractionButton);
}

int tolua_ScriptManager_disableInteractionButton(lua_State* L)
{
    return sendHudEvent(L, "n", "#ferror in function 'ScriptManager.disableInteractionButton'.",
                        kGameEventDisableInteractionButton);
}

int tolua_ScriptManager_enableAllInteractionButtons(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.enableAllInteractionButtons'.",
                        kGameEventEnableAllInteractionButtons);
}

int tolua_ScriptManager_disableAllInteractionButtons(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.disableAllInteractionButtons'.",
                        kGameEventDisableAllInteractionButtons);
}

int tolua_ScriptManager_startHighlightingInteractionButton(lua_State* L)
{
    return sendHudEvent(L, "n", "#ferror in function 'ScriptManager.startHighlightingInteractionButton'.",
                        kGameEventStartHighlightInteractionButton);
}

int tolua_ScriptManager_stopHighlightingInteractionButton(lua_State* L)
{
    return sendHudEvent(L, "n", "#ferror in function 'ScriptManager.stopHighlightingInteractionButton'.",
                        kGameEventStopHighlightInteractionButton);
}

int tolua_ScriptManager_startHighlightingEndTurnButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.startHighlightingEndTurnButton'.",
                        kGameEventStartHighlightEndTurnButton);
}

int tolua_ScriptManager_stopHighlightingEndTurnButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.stopHighlightingEndTurnButton'.",
                        kGameEventStopHighlightEndTurnButton);
}

// Tile markers.

HexTile* currentTile(int x, int y)
{
    return HexMap::currentMap != nullptr ? HexMap::currentMap->getTile(x, y) : nullptr;
}

int tolua_ScriptManager_showMarkerAt(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.showMarkerAt'.");
    HexTile* tile = currentTile(toInt(L, 2), toInt(L, 3));
    if (tile == nullptr) {
        return 1;
    }
    tile->showHighlightMarker();
    // A marked unit must be seen.
    auto* unit = dynamic_cast<Unit*>(tile->getFirstUnit());
    if (unit != nullptr && unit->getIsCamouflaged()) {
        unit->scheduleTask(TaskData(kTaskLeaveCamouflage, 1, 0));
    }
    return 1;
}

int tolua_ScriptManager_hideMarkerAt(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.hideMarkerAt'.");
    if (HexTile* tile = currentTile(toInt(L, 2), toInt(L, 3))) {
        tile->hideHighlightMarker();
    }
    return 1;
}

int tolua_ScriptManager_removeAllMarkers(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.removeAllMarkers'.");
    HexMap* map = HexMap::currentMap;
    for (int x = 0; map != nullptr && x < map->getMapWidth(); ++x) {
        for (int y = 0; y < map->getMapHeight(); ++y) {
            if (HexTile* tile = map->getTile(x, y)) {
                tile->hideHighlightMarker();
            }
        }
    }
    return 1;
}

// Tutorial finger and controller hints.

int tolua_ScriptManager_showFingerAtTile(lua_State* L)
{
    checkManager(L, "nnn", "#ferror in function 'ScriptManager.showFingerAtTile'.");
    if (manager() != nullptr) {
        manager()->showFingerAtTile(toInt(L, 2), toInt(L, 3), toFloat(L, 4));
    }
    return 1;
}

int tolua_ScriptManager_showFingerAtUnit(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.showFingerAtUnit'.");
    if (manager() != nullptr) {
        manager()->showFingerAtUnit(toInt(L, 2), toFloat(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_moveFingerToTile(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.moveFingerToTile'.");
    if (manager() != nullptr) {
        manager()->moveFingerToTile(toInt(L, 2), toInt(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_moveFingerToUnit(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.moveFingerToUnit'.");
    if (manager() != nullptr) {
        manager()->moveFingerToUnit(toInt(L, 2));
    }
    return 1;
}

int tolua_ScriptManager_clickFinger(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.clickFinger'.");
    if (manager() != nullptr) {
        manager()->clickFinger();
    }
    return 1;
}

int tolua_ScriptManager_loopFingerClicks(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.loopFingerClicks'.");
    if (manager() != nullptr) {
        manager()->loopFingerClicks(toFloat(L, 2));
    }
    return 1;
}

int tolua_ScriptManager_stopFingerClicks(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.stopFingerClicks'.");
    if (manager() != nullptr) {
        manager()->stopFingerClicks();
    }
    return 1;
}

int tolua_ScriptManager_hideFinger(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.hideFinger'.");
    if (manager() != nullptr) {
        manager()->hideFinger();
    }
    return 1;
}

int tolua_ScriptManager_isControllerConnected(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.isControllerConnected'!");
    ControllerManager* controllers = ControllerManager::sharedInstance();
    lua_pushboolean(L, controllers != nullptr && controllers->connected);
    return 1;
}

int tolua_ScriptManager_setControllerCursorEnabled(lua_State* L)
{
    checkManager(L, "b", "#ferror in function 'ScriptManager.setControllerCursorEnabled'!");
    if (manager() != nullptr) {
        manager()->setControllerCursorEnabled(toBool(L, 2));
    }
    return 1;
}

int tolua_ScriptManager_setControllerCursorPosition(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.setControllerCursorPosition'!");
    if (manager() != nullptr) {
        manager()->setControllerCursorPosition(toInt(L, 2), toInt(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_showControllerButtonAtTile(lua_State* L)
{
    checkManager(L, "nnnn", "#ferror in function 'ScriptManager.showControllerButtonAtTile'!");
    if (manager() != nullptr) {
        manager()->showControllerButtonAtTile(toInt(L, 2), toInt(L, 3), toInt(L, 4), toFloat(L, 5));
    }
    return 1;
}

int tolua_ScriptManager_showControllerButtonAtUnit(lua_State* L)
{
    // Scripts pass a fifth value that means nothing here.
    checkManager(L, "nnn-", "#ferror in function 'ScriptManager.showControllerButtonAtUnit'!");
    if (manager() != nullptr) {
        manager()->showControllerButtonAtUnit(toInt(L, 2), toInt(L, 3), toFloat(L, 4));
    }
    return 1;
}

int tolua_ScriptManager_hideControllerButton(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.hideControllerButton'!");
    if (manager() != nullptr) {
        manager()->hideControllerButton();
    }
    return 1;
}

// Tile filters: tasks to the current map, whose control component keeps the lists.

int sendTileTask(lua_State* L, const char* kinds, const char* message, std::initializer_list<TaskIdentifier> tasks)
{
    checkManager(L, kinds, message);
    const int x = kinds[0] == 'n' ? toInt(L, 2) : 0;
    const int y = kinds[0] == 'n' ? toInt(L, 3) : 0;
    if (HexMap* map = HexMap::currentMap) {
        for (TaskIdentifier task : tasks) {
            map->scheduleTask(task == kTaskEnableAllTiles || task == kTaskUnblockAllTiles ? TaskData(task, 0, 0)
                                                                                           : TaskData(task, x, y));
        }
    }
    return 1;
}

int tolua_ScriptManager_disableAllTilesExcept(lua_State* L)
{
    return sendTileTask(L, "nn", "#ferror in function 'ScriptManager.disableAllTilesExcept'.",
                        {kTaskEnableAllTiles, kTaskEnableTile});
}

int tolua_ScriptManager_enableAdditionalTile(lua_State* L)
{
    return sendTileTask(L, "nn", "#ferror in function 'ScriptManager.enableAdditionalTile'.", {kTaskEnableTile});
}

int tolua_ScriptManager_enableAllTiles(lua_State* L)
{
    return sendTileTask(L, "", "#ferror in function 'ScriptManager.enableAllTiles'.", {kTaskEnableAllTiles});
}

int tolua_ScriptManager_blockTile(lua_State* L)
{
    return sendTileTask(L, "nn", "#ferror in function 'ScriptManager.blockTile'.", {kTaskBlockTile});
}

int tolua_ScriptManager_unblockTile(lua_State* L)
{
    return sendTileTask(L, "nn", "#ferror in function 'ScriptManager.unblockTile'.", {kTaskUnblockTile});
}

int tolua_ScriptManager_unblockAllTiles(lua_State* L)
{
    return sendTileTask(L, "", "#ferror in function 'ScriptManager.unblockAllTiles'.", {kTaskUnblockAllTiles});
}

// Triggers: the filters, then the function; after it an optional identifier (a string or a
// number) and an optional replay flag, either in the identifier's place or right after it.

struct TriggerTail {
    std::string function;
    std::string identifier;
    bool replay;
};

void checkTrigger(lua_State* L, const char* kinds, const char* message)
{
    checkArguments(L, "ScriptManager", false, kinds, message, false);
}

// `at` is the position of the function name.
TriggerTail triggerTail(lua_State* L, int at, bool withReplay)
{
    const int k = at + 1;
    const int kind = lua_type(L, k);
    TriggerTail tail{toString(L, at), kind == LUA_TSTRING || kind == LUA_TNUMBER ? lua_tostring(L, k) : "", false};
    if (!withReplay) {
        return tail;
    }
    if (kind == LUA_TBOOLEAN || kind == LUA_TNIL) {
        tail.replay = toBool(L, k);
    } else {
        tail.replay = toBool(L, k + 1);
    }
    return tail;
}

int tolua_ScriptManager_addOnGameStartTrigger(lua_State* L)
{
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
    checkTrigger(L, "nnnnnbs", "#ferror in function 'ScriptManager.addOnEnterTileTrigger'.");
    const TriggerTail t = triggerTail(L, 8, true);
    TriggerRules::addOnEnterTileTrigger(toInt(L, 2), toInt(L, 3), toInt(L, 4), toInt(L, 5), toInt(L, 6), toBool(L, 7),
                                        t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnMovedToTileTrigger(lua_State* L)
{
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
    checkTrigger(L, "nnns", message);
    const TriggerTail t = triggerTail(L, 5, true);
    add(toInt(L, 2), toInt(L, 3), toInt(L, 4), t.function, t.identifier, t.replay);
    return 1;
}

int tolua_ScriptManager_addOnUnitDestroyedTrigger(lua_State* L)
{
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
    const TriggerTail t = triggerTail(L, 3, false);
    TriggerRules::addOnControllerButtonPressed(toInt(L, 2), t.function, t.identifier, false);
    return 1;
}

int tolua_ScriptManager_addOnControllerButtonReleasedTrigger(lua_State* L)
{
    checkTrigger(L, "ns", "#ferror in function 'ScriptManager.addOnControllerButtonReleasedTrigger'.");
    const TriggerTail t = triggerTail(L, 3, false);
    TriggerRules::addOnControllerButtonReleased(toInt(L, 2), t.function, t.identifier, false);
    return 1;
}

int tolua_ScriptManager_addOnControllerSelectedTileTrigger(lua_State* L)
{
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
    lua_pushnumber(L, manager() != nullptr ? manager()->getValue(toString(L, 2)) : -1);
    return 1;
}

// Computer opponent and forces.

int tolua_ScriptManager_setTargetTile(lua_State* L)
{
    checkManager(L, "nnnn", "#ferror in function 'ScriptManager.setTargetTile'.");
    auto* computer = dynamic_cast<AiPlayer*>(ScriptManager::playerAt(toInt(L, 2)));
    if (computer == nullptr || !computer->getIsAI()) {
        return 1;
    }
    const int squad = toInt(L, 3);
    const int x = toInt(L, 4);
    const int y = toInt(L, 5);
    computer->setTargetTile(squad, currentTile(x, y));
    computer->addSquadData(squad, x, y);
    return 1;
}

kite::KTArray* playerList()
{
    return dynamic_cast<kite::KTArray*>(Utility::getApplicationContext()->get("player.list"));
}

int tolua_ScriptManager_enableAICalculation(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.enableAICalculation'.");
    kite::KTArray* players = playerList();
    for (unsigned int i = 0; players != nullptr && i < players->count(); ++i) {
        if (auto* player = dynamic_cast<Player*>(players->objectAtIndex(i))) {
            player->enableAICalculation();
        }
    }
    auto* active = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    if (active != nullptr && active->getIsAI()) {
        GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventStartAiCalculation, 0, 0, active));
    }
    return 1;
}

int tolua_ScriptManager_disableAICalculation(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.disableAICalculation'.");
    kite::KTArray* players = playerList();
    for (unsigned int i = 0; players != nullptr && i < players->count(); ++i) {
        if (auto* player = dynamic_cast<Player*>(players->objectAtIndex(i))) {
            player->disableAICalculation();
        }
    }
    return 1;
}

int tolua_ScriptManager_setGuardArea(lua_State* L)
{
    checkManager(L, "nnnnn", "#ferror in function 'ScriptManager.setGuardArea'.");
    if (manager() != nullptr) {
        manager()->setGuardArea(toInt(L, 2), toInt(L, 3), toInt(L, 4), toInt(L, 5), toInt(L, 6));
    }
    return 1;
}

int tolua_ScriptManager_removeReinforcementsFromBase(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.removeReinforcementsFromBase'.");
    if (manager() != nullptr) {
        manager()->removeReinforcementsFromBase(toInt(L, 2), toInt(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_addReinforcementsToBase(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.addReinforcementsToBase'.");
    if (manager() != nullptr) {
        manager()->addReinforcementsToBase(toInt(L, 2), toInt(L, 3));
    }
    return 1;
}

std::vector<Unit*> spawn(lua_State* L, int count)
{
    return UnitFactory::sharedInstance()->createPlayerUnitsWithUnitTemplate(
        count, toInt(L, 3), toInt(L, 2), toInt(L, 4), toInt(L, 5), toInt(L, 6), toInt(L, 7));
}

int tolua_ScriptManager_spawnUnit(lua_State* L)
{
    checkManager(L, "nnnnnn", "#ferror in function 'ScriptManager.spawnUnit()'.");
    Unit* first = nullptr;
    {
        const std::vector<Unit*> units = spawn(L, 1);
        first = units.empty() ? nullptr : units.front();
    }
    pushUnit(L, first);
    return 1;
}

int tolua_ScriptManager_spawnUnits(lua_State* L)
{
    checkManager(L, "nnnnnnn", "#ferror in function 'ScriptManager.spawnUnits()'.");
    spawn(L, toInt(L, 8));
    return 1;
}

// The unit table's class functions.

int tolua_Unit_getUnitById(lua_State* L)
{
    checkArguments(L, "Unit", false, "o", "#ferror in function 'Unit.getUnitById()'.");
    pushUnit(L, Unit::getUnitByID(toInt(L, 2, -1)));
    return 1;
}

int tolua_Unit_getUnitAt(lua_State* L)
{
    checkArguments(L, "Unit", false, "oo", "#ferror in function 'Unit.getUnitAt()'.");
    HexTile* tile = HexMap::currentMap != nullptr ? HexMap::currentMap->getTile(toInt(L, 2, -1), toInt(L, 3, -1))
                                                  : nullptr;
    pushUnit(L, tile != nullptr ? dynamic_cast<Unit*>(tile->getFirstUnit()) : nullptr);
    return 1;
}

int tolua_Unit_changeSquadState(lua_State* L)
{
    checkArguments(L, "Unit", false, "ooo", "#ferror in function 'Unit.changeSquadState()'.");
    auto* computer = dynamic_cast<AiPlayer*>(ScriptManager::playerAt(toInt(L, 2, 0)));
    if (computer == nullptr) {
        tolua_error(L, "invalid call of 'Unit.changeSquadState()' on non-AiPlayer unit!", nullptr);
    }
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
    lua_pushnumber(L, player != nullptr ? player->getIndex() : -1);
    return 1;
}

int tolua_Unit_getActionPoints(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getActionPoints()'.");
    lua_pushnumber(L, selfUnit(L, "invalid 'self' in function 'Unit.getActionPoints()'")->getCurrentActionPoints());
    return 1;
}

int tolua_Unit_setActionPoints(lua_State* L)
{
    checkUnit(L, "n", "#ferror in function 'Unit.setActionPoints()'.");
    Unit* unit = selfUnit(L, "invalid 'self' in function 'Unit.setActionPoints()'");
    unit->setCurrentActionPoints(toInt(L, 2));
    refresh(unit);
    return 1;
}

int tolua_Unit_setMaxActionPoints(lua_State* L)
{
    checkUnit(L, "n", "#ferror in function 'Unit.setMaxActionPoints()'.");
    selfUnit(L, "invalid 'self' in function 'Unit.setMaxActionPoints()'")->setMaxActionPoints(toInt(L, 2));
    return 1;
}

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
    lua_pushboolean(L, combat != nullptr && combat->getCurrentNumAttacks() > 0);
    return 1;
}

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

int tolua_Unit_setIsAttackable(lua_State* L)
{
    checkUnit(L, "b", "#ferror in function 'Unit.setIsAttackable()'.");
    selfUnit(L, "invalid 'self' in function 'Unit.setIsAttackable()'")->setIsAttackable(toBool(L, 2));
    reselect();
    return 1;
}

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
    lua_pushboolean(L, unit->checkForSupplyAvailability(true));
    return 1;
}

int tolua_Unit_getIsHidden(lua_State* L)
{
    checkUnit(L, "", "#ferror in function 'Unit.getIsHidden()'.");
    lua_pushboolean(L, selfUnit(L, "invalid 'self' in function 'Unit.getIsHidden()'")->getIsHidden());
    return 1;
}

const luaL_Reg kScriptManagerFunctions[] = {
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
    {"preparePopupText", tolua_ScriptManager_preparePopupText},
    {"addPopupTextParameter", tolua_ScriptManager_addPopupTextParameter},
    {"displayPopup", tolua_ScriptManager_displayPopup},
    {"displaySubtitle", tolua_ScriptManager_displaySubtitle},
    {"dismissSubtitle", tolua_ScriptManager_dismissSubtitle},
    {"displaySubtitleAutoWithCallback", tolua_ScriptManager_displaySubtitleAutoWithCallback},
    {"gainGold", tolua_ScriptManager_gainGold},
    {"gainXP", tolua_ScriptManager_gainXP},
    {"revealFogOfWar", tolua_ScriptManager_revealFogOfWar},
    {"playSound", tolua_ScriptManager_playSound},
    {"enableEndTurnButton", tolua_ScriptManager_enableEndTurnButton},
    {"disableEndTurnButton", tolua_ScriptManager_disableEndTurnButton},
    {"enableSkipCutsceneButton", tolua_ScriptManager_enableSkipCutsceneButton},
    {"disableSkipCutsceneButton", tolua_ScriptManager_disableSkipCutsceneButton},
    {"enableSkipReplayButton", tolua_ScriptManager_enableSkipReplayButton},
    {"disableSkipReplayButton", tolua_ScriptManager_disableSkipReplayButton},
    {"enableInteractionButton", tolua_ScriptManager_enableInteractionButton},
    {"disableInteractionButton", tolua_ScriptManager_disableInteractionButton},
    {"enableAllInteractionButtons", tolua_ScriptManager_enableAllInteractionButtons},
    {"disableAllInteractionButtons", tolua_ScriptManager_disableAllInteractionButtons},
    {"startHighlightingInteractionButton", tolua_ScriptManager_startHighlightingInteractionButton},
    {"stopHighlightingInteractionButton", tolua_ScriptManager_stopHighlightingInteractionButton},
    {"startHighlightingEndTurnButton", tolua_ScriptManager_startHighlightingEndTurnButton},
    {"stopHighlightingEndTurnButton", tolua_ScriptManager_stopHighlightingEndTurnButton},
    {"showMarkerAt", tolua_ScriptManager_showMarkerAt},
    {"hideMarkerAt", tolua_ScriptManager_hideMarkerAt},
    {"removeAllMarkers", tolua_ScriptManager_removeAllMarkers},
    {"showFingerAtTile", tolua_ScriptManager_showFingerAtTile},
    {"showFingerAtUnit", tolua_ScriptManager_showFingerAtUnit},
    {"moveFingerToTile", tolua_ScriptManager_moveFingerToTile},
    {"moveFingerToUnit", tolua_ScriptManager_moveFingerToUnit},
    {"clickFinger", tolua_ScriptManager_clickFinger},
    {"loopFingerClicks", tolua_ScriptManager_loopFingerClicks},
    {"stopFingerClicks", tolua_ScriptManager_stopFingerClicks},
    {"hideFinger", tolua_ScriptManager_hideFinger},
    {"isControllerConnected", tolua_ScriptManager_isControllerConnected},
    {"setControllerCursorEnabled", tolua_ScriptManager_setControllerCursorEnabled},
    {"setControllerCursorPosition", tolua_ScriptManager_setControllerCursorPosition},
    {"showControllerButtonAtTile", tolua_ScriptManager_showControllerButtonAtTile},
    {"showControllerButtonAtUnit", tolua_ScriptManager_showControllerButtonAtUnit},
    {"hideControllerButton", tolua_ScriptManager_hideControllerButton},
    {"disableAllTilesExcept", tolua_ScriptManager_disableAllTilesExcept},
    {"enableAdditionalTile", tolua_ScriptManager_enableAdditionalTile},
    {"enableAllTiles", tolua_ScriptManager_enableAllTiles},
    {"blockTile", tolua_ScriptManager_blockTile},
    {"unblockTile", tolua_ScriptManager_unblockTile},
    {"unblockAllTiles", tolua_ScriptManager_unblockAllTiles},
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
    {"setTargetTile", tolua_ScriptManager_setTargetTile},
    {"enableAICalculation", tolua_ScriptManager_enableAICalculation},
    {"disableAICalculation", tolua_ScriptManager_disableAICalculation},
    {"setGuardArea", tolua_ScriptManager_setGuardArea},
    {"removeReinforcementsFromBase", tolua_ScriptManager_removeReinforcementsFromBase},
    {"addReinforcementsToBase", tolua_ScriptManager_addReinforcementsToBase},
    {"spawnUnit", tolua_ScriptManager_spawnUnit},
    {"spawnUnits", tolua_ScriptManager_spawnUnits},
};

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

void registerFunctions(lua_State* L, const luaL_Reg* functions, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        tolua_function(L, functions[i].name, functions[i].func);
    }
}

} // namespace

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
    registerFunctions(L, kScriptManagerFunctions, std::size(kScriptManagerFunctions));
    tolua_endmodule(L);
    tolua_cclass(L, "GameObject", "GameObject", "KTNode", nullptr);
    tolua_beginmodule(L, "GameObject");
    tolua_endmodule(L);
    tolua_cclass(L, "Unit", "Unit", "GameObject", nullptr);
    tolua_beginmodule(L, "Unit");
    registerFunctions(L, kUnitFunctions, std::size(kUnitFunctions));
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

} // namespace ashvale
