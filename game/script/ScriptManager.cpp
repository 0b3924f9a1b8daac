/*
 * Runs a match's Lua mission script and connects it to the game. Game events arrive in
 * handleEvent, which passes them to handlers that test the triggers and call the script function
 * named by each one that matches, with its parameters queued in the engine beforehand. Longer
 * script actions are kept as tasks under string keys; when one finishes, it calls a named function
 * or reports its handle. MatchMission at the end is how the match starts, saves, restores and ends
 * all this, and it sets up the triggers before it makes the manager.
 */
#include "game/script/ScriptManager.h"

#include <algorithm>
#include <cfloat>
#include <climits>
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
#include "game/match/IMissionScript.h"
#include "game/model/MatchLimits.h"
#include "game/model/MatchRecord.h"
#include "game/core/IGlobalHud.h"
#include "game/units/Player.h"
#include "game/match/SquadLeader.h"
#include "game/match/TurnHandler.h"
#include "game/core/INotificationLayer.h"
#include "game/core/IScriptPopup.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptBindings.h"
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

using scriptbindings::pushUnit;

namespace {

// Gives -1 both for a missing unit and for a unit without an owner, so a script function gets a
// number in either case.
int playerIndexOf(Unit* unit)
{
    Player* owner = unit != nullptr ? unit->getPlayer() : nullptr;
    return owner != nullptr ? owner->getPlayerIndex() : -1;
}

// Keeps a unit of an event alive while the script functions of its triggers run.
class HeldUnits {
public:
    // Either pointer may be null, for an event that names one unit or none. The same unit in both
    // places is retained twice and released twice, so its count still balances.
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
    // A copy would release the units again without having retained them.
    HeldUnits(const HeldUnits&) = delete;
    HeldUnits& operator=(const HeldUnits&) = delete;

private:
    Unit* units[2];
};

} // namespace

// Owns the reference that new gives. It is null while no mission runs, which the methods of
// MatchMission test for.
ScriptManager* ScriptManager::sInstance = nullptr;

// The pointers start null because the destructor tests them: an instance whose init stopped early
// has no engine or map to release.
ScriptManager::ScriptManager()
    : scriptEngine(nullptr), gameScene(nullptr), sleepCounter(0), cameraCounter(0), skipping(false),
      updateRunning(false), map(nullptr), currentPopup(nullptr), finger(nullptr), fingerShadow(nullptr),
      controllerHint(nullptr)
{
}

ScriptManager::~ScriptManager()
{
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    // The map owns one reference to each task, taken in addTask. The tasks are dropped here
    // without calling their callbacks or reporting their handles, unlike in finishAndRemoveTask.
    for (auto& entry : tasks) {
        entry.second->release();
    }
    tasks.clear();
    storedValues.clear();
    pendingContinuation.clear();
    if (scriptEngine != nullptr) {
        // How near the missions come to the budget (shown with --verbose).
        const kite::KTLuaStack* stack = scriptEngine->getLuaStack();
        kite::KTLog("ScriptManager: the longest script call ran %lld instructions, within a budget of %lld",
                    static_cast<long long>(stack->getLongestCall()),
                    static_cast<long long>(stack->getInstructionBudget()));
        kite::KTScriptEngineManager* engines = kite::KTScriptEngineManager::sharedManager();
        // Just this manager's own engine is taken out; if a different one has been set since, it
        // stays registered.
        if (engines->getScriptEngine() == scriptEngine) {
            engines->removeScriptEngine();
        }
        scriptEngine->release();
    }
    if (map != nullptr) {
        map->release();
    }
    if (currentPopup != nullptr) {
        currentPopup->getPopupObject()->release();
    }
    dropHints();
}

// An existing instance is kept as it is, and then neither scene nor resumed is looked at. A false
// result does not mean that there is no manager: sInstance is set by then, and
// MatchMission::restore relies on this when it hands the saved values to sharedInstance without a
// test.
bool ScriptManager::createInstanceWithGameScene(GameScene* scene, bool resumed)
{
    if (sInstance != nullptr) {
        return true;
    }
    // The pointer is set before the init because the init runs the mission script, and the
    // script's bindings reach the manager through sharedInstance.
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
    // Actions, scheduled calls and events are cut off first, so that none of them calls into the
    // manager once it has been let go.
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->getActionManager()->removeAllActionsFromTarget(sInstance);
    director->getScheduler()->unscheduleAllForTarget(sInstance);
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(sInstance);
    // The finger's repeated taps call the manager back: left on the map, they would keep it alive.
    sInstance->dropHints();
    // The pointer is cleared before the release, so code reached from the destructor finds no
    // instance rather than one half destroyed. The release gives up only the reference from new;
    // anyone else who retained the manager still keeps it alive.
    ScriptManager* instance = sInstance;
    sInstance = nullptr;
    instance->release();
}

// Takes the map and the engine, runs the mission script, and only then registers for events and
// calls the game start functions. The script has to come first because running its top level is
// what defines the functions that triggers name.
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

    // Without a match (benchmarks, fuzzers) the manager runs only what it is handed: no mission.
    if (scene == nullptr) {
        return true;
    }
    const LevelData* level = LevelData::getLevelDataById(scene->getLevelId());
    const std::string path = "lua/" + (level != nullptr ? level->getScriptFilename() : std::string());
    if (!executeScriptFile(path, scriptEngine->getLuaStack())) {
        // The match goes on without its mission: no trigger runs, but the values are still saved.
        kite::KTLog("Error: ScriptManager: the mission script %s did not run; the match goes on without it",
                    path.c_str());
        return false;
    }
    // Reached only when the script has run. Without it the manager gets no events from here, so no
    // trigger tries to call a function that was never defined.
    registerEvents();
    // A resumed match does not run its game start functions a second time. Its kGameResume
    // triggers run instead, when the match started event arrives with argument 1. The game start
    // triggers are read straight from the level data, not from the trigger manager.
    if (!resumed) {
        for (const LevelDataTrigger& trigger : level->getTriggerData()) {
            if (trigger.type == TriggerManager::kGameStart) {
                scriptEngine->executeFunction(trigger.functionName);
            }
        }
    }
    return true;
}

// Runs the file on the given stack, which is the match's own or a separate one from
// functionsOfScript. The stack is cleaned after a failed run too.
bool ScriptManager::executeScriptFile(const std::string& path, kite::KTLuaStack* stack)
{
    const std::string fullPath = kite::KTFileUtils::sharedFileUtils()->fullPathForFilename(path.c_str());
    // The folder that holds the first "/lua/" becomes the search path. For "/data/lua/m1.lua" the
    // match is at 5, so the path added is "/data". When there is no such folder in the path, the
    // full file path is added unchanged.
    const size_t at = fullPath.find("/lua/");
    stack->addSearchPath((at == std::string::npos ? fullPath : fullPath.substr(0, at)).c_str());
    const bool ran = stack->executeScriptFile(fullPath.c_str()) == 0;
    stack->clean();
    return ran;
}

// An event needs both its number in this list and a case in handleEvent before it can reach a
// trigger; either one alone has no effect.
void ScriptManager::registerEvents()
{
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    for (int event : {1, 94, 95, 6, 9, 4, 2, 39, 97, 44, 34, 42, 83, 46, 48, 25, 22, 13, 14, 15, 16, 18, 19, 60, 61,
                      100, 101, 102, 103, 104, 105, 17}) {
        // Turn ends reach the script after the match's own handlers.
        dispatcher->registerEventReceiver(this, static_cast<GameEvent>(event), event == 9 ? -100 : 500);
    }
}

// The casts give null when the message is of another kind, so unit, active and passive can each be
// null in the cases below. Cases that read from the player, the unit or the interaction themselves
// test it first; the others pass the pointers on to the trigger tests.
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
        // Argument 1 set to 1 marks a resumed match. For a new match this event does nothing here,
        // as initWithGameScene has called the start functions already.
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
    // Being unloaded onto a tile counts as entering it, so both events share the handler.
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
        // Only an end with meta 1 sets off capture triggers; one with another value passes without
        // a script call.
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
    case kGameEventGamepadButtonReleased: {
        // Keys that a dialog of the notification layer takes are not the map's.
        INotificationLayer* layer = INotificationLayer::shared();
        if (layer == nullptr || !layer->isActive()) {
            onControllerTrigger(message.getEventID() == kGameEventGamepadButtonPressed
                                    ? TriggerManager::kControllerButtonPressed
                                    : TriggerManager::kControllerButtonReleased,
                                message.getArg1());
        }
        break;
    }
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

// Without a map there is nothing to replay, so the answer is false.
bool ScriptManager::replaying() const
{
    return map != nullptr && map->isReplaying();
}

// The common walk behind the event handlers, apart from onEnterTile, which has its own. For each
// trigger that passes the test, queue first puts the parameters into the engine and execute then
// calls the function with them, so queue must not add parameters for a trigger that will not run.
// A trigger is tested only when its turn comes, so a change made by an earlier function in the
// same walk, such as setting removed, still counts.
void ScriptManager::runTriggers(const std::function<bool(const LevelDataTrigger&)>& test,
                                const std::function<void(const LevelDataTrigger&)>& queue)
{
    TriggerManager* triggers = TriggerManager::sharedInstance();
    triggers->lock();
    // This is a copy of the list, so a trigger that a script function adds during the walk does
    // not join it and cannot upset the iteration. The manager stays locked until the last function
    // has returned.
    const std::vector<LevelDataTrigger*> walk = triggers->getAllTriggers();
    for (const LevelDataTrigger* trigger : walk) {
        if (test(*trigger)) {
            queue(*trigger);
            execute(trigger->functionName);
        }
    }
    triggers->unlock();
}

// Unlike the other handlers, this one does not ask whether a replay is running, and its functions
// get no parameters.
void ScriptManager::onGameResume()
{
    runTriggers([](const LevelDataTrigger& t) { return t.type == TriggerManager::kGameResume && !t.removed; },
                [](const LevelDataTrigger&) {});
}

void ScriptManager::onTurnStart(Player* player, int turn, int round)
{
    const int index = player->getPlayerIndex();
    // The script function receives player index, turn and round in this order, the same as at a
    // turn end. Script functions take their parameters by position, so changing the order breaks
    // the missions.
    runTriggers(
        [&](const LevelDataTrigger& t) {
            return TriggerRules::checkTurnStartTrigger(t, index, turn, round, replaying());
        },
        [&](const LevelDataTrigger&) {
            scriptEngine->addIntegerParameter(index);
            scriptEngine->addIntegerParameter(turn);
            scriptEngine->addIntegerParameter(round);
        });
    // The list is read after the triggers have run, so a function that one of them delayed for
    // this player still runs now. It is copied and cleared before the loop, so a function that
    // delays another leaves it for the player's next turn start instead of extending this loop.
    // Delayed functions get no parameters.
    const std::vector<std::string> delayed = player->getDelayedScriptFuncList();
    player->clearDelayedScriptFuncList();
    for (const std::string& function : delayed) {
        execute(function);
    }
}

void ScriptManager::onTurnEnd(Player* player, int turn, int round)
{
    const int index = player->getPlayerIndex();
    runTriggers(
        [&](const LevelDataTrigger& t) {
            return TriggerRules::checkTurnEndTrigger(t, index, turn, round, replaying());
        },
        [&](const LevelDataTrigger&) {
            scriptEngine->addIntegerParameter(index);
            scriptEngine->addIntegerParameter(turn);
            scriptEngine->addIntegerParameter(round);
        });
}

// The kind selects the test, and a kind without a case matches no trigger. A new kind of
// single-unit trigger therefore needs a case here as well as one in handleEvent.
void ScriptManager::onUnitTrigger(int kind, Unit* unit)
{
    runTriggers(
        [&](const LevelDataTrigger& t) {
            switch (kind) {
            case TriggerManager::kUnitSelected:
                return TriggerRules::checkUnitSelectedTrigger(t, unit, replaying());
            case TriggerManager::kUnitDeselected:
                return TriggerRules::checkUnitDeselectedTrigger(t, unit, replaying());
            case TriggerManager::kUnitPurchased:
                return TriggerRules::checkUnitPurchasedTrigger(t, unit, replaying());
            case TriggerManager::kUnitDestroyed:
                return TriggerRules::checkUnitDestroyedTrigger(t, unit, replaying());
            case TriggerManager::kUnitInstantSupplied:
                return TriggerRules::checkUnitInstantSuppliedTrigger(t, unit, replaying());
            default:
                return false;
            }
        },
        [&](const LevelDataTrigger&) { queueUnit(unit); });
}

// Both units stay held through the whole walk, because the function of one trigger may remove a
// unit that the next trigger's test and parameters still use. The script function gets the active
// unit first, then the passive one.
void ScriptManager::onUnitPairTrigger(int kind, Unit* active, Unit* passive)
{
    HeldUnits held(active, passive);
    runTriggers(
        [&](const LevelDataTrigger& t) {
            switch (kind) {
            case TriggerManager::kUnitSighted:
                return TriggerRules::checkUnitSightedTrigger(t, active, passive, replaying());
            case TriggerManager::kUnitHasAttacked:
                return TriggerRules::checkUnitHasAttackedTrigger(t, active, passive, replaying());
            case TriggerManager::kUnitSupplied:
                return TriggerRules::checkUnitSuppliedTrigger(t, active, passive, replaying());
            case TriggerManager::kUnitCaptured:
                return TriggerRules::checkUnitCapturedTrigger(t, active, passive, replaying());
            case TriggerManager::kUnitOccupied:
                return TriggerRules::checkUnitOccupiedTrigger(t, active, passive, replaying());
            case TriggerManager::kUnitUnloaded:
                return TriggerRules::checkUnitUnloadedTrigger(t, active, passive, replaying());
            default:
                return false;
            }
        },
        [&](const LevelDataTrigger& t) {
            // Among the pair triggers only a sighting can halt movement, and it halts the active
            // unit. For the other kinds stopsUnit has no effect here.
            if (kind == TriggerManager::kUnitSighted && t.stopsUnit && active != nullptr) {
                active->scheduleTask(TaskData(kTaskStopMovement, 0, 0));
            }
            queueUnit(active);
            queueUnit(passive);
        });
}

void ScriptManager::onEnterTile(Unit* unit)
{
    // Position and owner are read once, before any script function runs. If the first function
    // moves the unit or changes its owner, later triggers are still tested and called for the tile
    // that was entered.
    const int x = unit->getMapPositionX();
    const int y = unit->getMapPositionY();
    const int player = playerIndexOf(unit);
    TriggerManager* triggers = TriggerManager::sharedInstance();
    triggers->lock();
    const std::vector<LevelDataTrigger*> walk = triggers->getAllTriggers();
    for (const LevelDataTrigger* trigger : walk) {
        const bool enters = TriggerRules::checkEnterTileTrigger(*trigger, x, y, unit, map, replaying());
        // A trigger runs once at most per entered tile, and the enter test goes first. The two
        // sorts take different parameters: for tile 4, 7 an enter trigger gets 4, 7, player index,
        // template id and unit id, while a moved-to trigger gets 4, 7, squad id and unit id.
        if (enters || TriggerRules::checkMovedToTileTrigger(*trigger, x, y, unit, map, replaying())) {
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

// Serves two pairs of triggers. The controller pair passes the script only the tile, as x and y;
// the path target pair adds the index of the active player, or -1 when there is none. With player
// 1 active and tile 4, 7 chosen, the function gets 4, 7, 1.
void ScriptManager::onTileTrigger(int kind, int x, int y)
{
    if (kind == TriggerManager::kControllerSelectedTile || kind == TriggerManager::kControllerDeselectedTile) {
        runTriggers(
            [&](const LevelDataTrigger& t) {
                return kind == TriggerManager::kControllerSelectedTile
                           ? TriggerRules::checkControllerSelectedTile(t, x, y, replaying())
                           : TriggerRules::checkControllerDeselectedTile(t, x, y, replaying());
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
            return kind == TriggerManager::kTileSelected
                       ? TriggerRules::checkTileSelectedTrigger(t, x, y, player, replaying())
                       : TriggerRules::checkTileDeselectedTrigger(t, x, y, player, replaying());
        },
        [&](const LevelDataTrigger&) {
            scriptEngine->addIntegerParameter(x);
            scriptEngine->addIntegerParameter(y);
            scriptEngine->addIntegerParameter(player);
        });
}

// The script function gets the button before the unit, the reverse of the order in which this
// method takes them.
void ScriptManager::onInteractionButton(int kind, Unit* unit, int button)
{
    runTriggers(
        [&](const LevelDataTrigger& t) {
            return kind == TriggerManager::kInteractionButtonSelected
                       ? TriggerRules::checkInteractionButtonSelectedTrigger(t, unit, button, replaying())
                       : TriggerRules::checkInteractionButtonDeselectedTrigger(t, unit, button, replaying());
        },
        [&](const LevelDataTrigger&) {
            scriptEngine->addIntegerParameter(button);
            queueUnit(unit);
        });
}

// The value matters only for the two button kinds, where it is tested and passed to the script.
// For connecting and disconnecting it is neither. The default case stands for a released button,
// so a new controller kind needs its own case before it.
void ScriptManager::onControllerTrigger(int kind, int value)
{
    runTriggers(
        [&](const LevelDataTrigger& t) {
            switch (kind) {
            case TriggerManager::kControllerConnected:
                return TriggerRules::checkControllerConnectedTrigger(t, replaying());
            case TriggerManager::kControllerDisconnected:
                return TriggerRules::checkControllerDisconnectedTrigger(t, replaying());
            case TriggerManager::kControllerButtonPressed:
                return TriggerRules::checkControllerButtonPressedTrigger(t, value, replaying());
            default:
                return TriggerRules::checkControllerButtonReleasedTrigger(t, value, replaying());
            }
        },
        [&](const LevelDataTrigger&) {
            if (kind == TriggerManager::kControllerButtonPressed || kind == TriggerManager::kControllerButtonReleased) {
                scriptEngine->addIntegerParameter(value);
            }
        });
}

// While a popup is shown the manager's scheduled calls, actions and update all stand still.
// Clearing updateRunning is what allows onPopupHidden to start them again.
void ScriptManager::onPopupShown()
{
    updateRunning = false;
    pauseSchedulerAndActions();
    unscheduleUpdate();
}

void ScriptManager::onPopupHidden()
{
    // A second hidden message, or one that comes while the update is running, must not schedule
    // the update again.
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
    // Exactly one value is left on the Lua stack, nil for a null unit, so the pop that follows
    // keeps the stack balanced in both cases.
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
    // The map gets a reference of its own, so the task outlives the one the caller holds. When the
    // key is taken, emplace stores nothing and the extra reference is given back;
    // isTaskIdAvailable tells beforehand whether a key is free.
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
    // Handle 0 stands for no handle. It cannot clash with a real one, since nextHandle starts at 2
    // and wraps round to 2.
    if (handle != 0 && state != nullptr) {
        scriptEngine->addHandle(handle, state);
    }
    return true;
}

// Ends a newly started task at once during a skipped cutscene, but only when the script does not
// block on it. A blocking task is left as it is here.
void ScriptManager::finishWhileSkipping(AbstractScriptTask* task, bool block)
{
    if (skipping && !block) {
        task->instantFinish();
    }
}

// An unknown key is ignored, so a task may be reported finished twice without harm. A task with a
// callback name calls that function and does not report its handle; the handle is reported only
// when the name is empty.
void ScriptManager::finishAndRemoveTask(const std::string& key)
{
    auto entry = tasks.find(key);
    if (entry == tasks.end()) {
        return;
    }
    // Name and handle are copied out first because the release below may destroy the task.
    const std::string callback = entry->second->getScriptCallbackName();
    const int handle = entry->second->getTaskHandle();
    AbstractScriptTask* task = entry->second;
    // The entry goes before the callback runs, so the called function can start a new task under
    // the same key.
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

// Reads into locals first, so a section that fails part way adds no delayed function to any
// player. The failure does empty the stored values, so none from before the load remain.
bool ScriptManager::load(DataInputStream* stream, int version)
{
    std::map<std::string, int> values;
    std::vector<std::pair<std::string, int>> delayed;
    if (!MatchRecord::readScriptValues(stream, version, valueLimit(), values, delayed)) {
        storedValues.clear();
        return false;
    }
    takeStoredValues(values, delayed);
    return true;
}

void ScriptManager::takeStoredValues(const std::map<std::string, int>& values,
                                     const std::vector<std::pair<std::string, int>>& delayed)
{
    // The values replace what was stored, while the delayed functions are added to those the
    // players already have. Each pair holds a function name and a player index; an index that has
    // no player is skipped.
    storedValues = values;
    for (const auto& function : delayed) {
        if (Player* player = playerAt(function.second)) {
            player->addDelayedScriptFunc(function.first);
        }
    }
}

// Without a scene or a known level there are no limits to take the number from, so INT_MAX leaves
// the count of values open.
int ScriptManager::valueLimit() const
{
    const LevelData* level = gameScene != nullptr ? LevelData::getLevelDataById(gameScene->getLevelId()) : nullptr;
    return level != nullptr ? MatchLimits(*level).scriptValues : INT_MAX;
}

// Lists the global functions that a script file defines, without a running match. The result is
// empty when the file does not run, which looks the same as a script that defines none; only the
// log tells them apart.
std::set<std::string> ScriptManager::functionsOfScript(const std::string& scriptFilename)
{
    // A state of its own: running the script's top level defines its functions and touches
    // nothing of a match.
    std::set<std::string> functions;
    kite::KTLuaStack* stack = kite::KTLuaStack::create();
    stack->addLuaLoader(tolua_Loader);
    if (!executeScriptFile("lua/" + scriptFilename, stack)) {
        kite::KTLog("Error: ScriptManager: the mission script %s did not run", scriptFilename.c_str());
        return functions;
    }
    lua_State* L = stack->getLuaState();
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        // The key's type is tested before lua_tostring, which would turn a number key into a
        // string in place and confuse the next lua_next. Leaving out C functions drops library
        // functions such as print, so that only functions written in Lua remain.
        if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1) && !lua_iscfunction(L, -1)) {
            functions.insert(lua_tostring(L, -2));
        }
        // Removes the value and leaves the key, from which lua_next goes on.
        lua_pop(L, 1);
    }
    return functions;
}

// Applies the same test as functionsOfScript, but to the match's live state, so functions defined
// since the script was loaded count too. An empty name is never defined.
bool ScriptManager::definesFunction(const std::string& name) const
{
    if (scriptEngine == nullptr || name.empty()) {
        return false;
    }
    lua_State* L = scriptEngine->getLuaStack()->getLuaState();
    lua_pushlstring(L, name.data(), name.size());
    // The raw read bypasses metamethods, so asking for a missing name runs no script code and
    // gives nil. Either way one value is left, and it is popped below.
    lua_rawget(L, LUA_GLOBALSINDEX);
    const bool defined = lua_isfunction(L, -1) && !lua_iscfunction(L, -1);
    lua_pop(L, 1);
    return defined;
}

namespace {

// The match's mission as the scripts hold it: the objectives of the mission manager, the trigger
// manager's triggers and the script manager's script. The managers are made on their first use,
// as the match's direct calls made them.
class MatchMission : public IMissionScript {
public:
    // The single object at the end of this class is built during static initialization, which
    // registers it as the mission script before a match can ask for one. Its destructor takes the
    // registration back, so no pointer to a destroyed object remains.
    MatchMission() { IMissionScript::install(this); }
    ~MatchMission() override { IMissionScript::install(nullptr); }

    void start(GameScene* scene, int levelId) override
    {
        // The triggers must be set for the level before the manager is made, because making it
        // runs the script and its game start functions, which may already work with triggers.
        TriggerManager::sharedInstance()->initWithLevelId(levelId);
        ScriptManager::createInstanceWithGameScene(scene, false);
    }

    void restore(GameScene* scene, int levelId, const MatchRecord& record) override
    {
        // The objectives of the save alone, not those of a match before it.
        MissionManager::purgeInstance();
        MissionManager::sharedInstance()->takeObjectives(record.medalXp, record.objectives);
        // The save's triggers replace the level's.
        TriggerManager* triggers = TriggerManager::sharedInstance();
        triggers->initWithLevelId(levelId);
        triggers->takeTriggers(record.triggers);
        // Without script values in the save no manager is made, so runs is false and the match
        // continues with objectives and triggers but no script. With them the manager is made as
        // resumed, and the values go in last, replacing any that the script's top level stored
        // while it was loading.
        if (record.hasScriptValues) {
            ScriptManager::createInstanceWithGameScene(scene, true);
            ScriptManager::sharedInstance()->takeStoredValues(record.scriptValues, record.delayedCalls);
        }
    }

    void save(MatchRecord& record) override
    {
        MissionManager* missions = MissionManager::sharedInstance();
        record.medalXp = missions->getMedalXPOverride();
        record.objectives = missions->getObjectives();
        record.triggers = TriggerManager::sharedInstance()->getTriggerRecords();
        // The flag is set even when the script has stored no values, because it is what makes
        // restore create the manager again.
        if (ScriptManager* script = ScriptManager::sharedInstance()) {
            record.hasScriptValues = true;
            record.scriptValues = script->getStoredValues();
        }
    }

    void end() override
    {
        MissionManager::purgeInstance();
        TriggerManager::purgeInstance();
        ScriptManager::purgeInstance();
    }

    bool runs() override { return ScriptManager::sharedInstance() != nullptr; }

    void enter() override
    {
        if (ScriptManager* script = ScriptManager::sharedInstance()) {
            script->onEnter();
        }
    }

    void exit() override
    {
        if (ScriptManager* script = ScriptManager::sharedInstance()) {
            script->onExit();
        }
    }

    std::set<std::string> functionsOfScript(const std::string& scriptFilename) override
    {
        return ScriptManager::functionsOfScript(scriptFilename);
    }

    void skipCutscene() override
    {
        // A skip that is already under way is not started again.
        ScriptManager* script = ScriptManager::sharedInstance();
        if (script != nullptr && !script->isSkippingCutscene()) {
            script->skipCutscene();
        }
    }

    bool showsPopup() override
    {
        ScriptManager* script = ScriptManager::sharedInstance();
        return script != nullptr && script->getCurrentPopup() != nullptr;
    }

    void acceptPopup() override
    {
        ScriptManager* script = ScriptManager::sharedInstance();
        if (IScriptPopup* popup = script != nullptr ? script->getCurrentPopup() : nullptr) {
            popup->accept();
        }
    }

    int getValue(const std::string& key) override
    {
        ScriptManager* script = ScriptManager::sharedInstance();
        // With no manager the answer is -1.
        return script != nullptr ? script->getValue(key) : -1;
    }

    int getCurrentRound() override
    {
        ScriptManager* script = ScriptManager::sharedInstance();
        // With no manager the answer is round 0.
        return script != nullptr ? script->getCurrentRound() : 0;
    }

    std::vector<Objective> openObjectives() override
    {
        std::vector<Objective> open;
        // Only objectives in progress are open; those accomplished or failed are left out. The map
        // is ordered by id, so the result is in ascending order: with 3 in progress, 1
        // accomplished and 2 in progress, it lists 2 and then 3.
        for (const auto& entry : MissionManager::sharedInstance()->getMissions()) {
            ScriptMission* mission = entry.second;
            if (mission != nullptr && mission->getStatus() == SCRIPT_MISSION_IN_PROGRESS) {
                Objective objective;
                objective.id = entry.first;
                objective.primary = mission->getIsPrimary();
                open.push_back(objective);
            }
        }
        return open;
    }

    bool allPrimaryObjectivesDone() override { return MissionManager::sharedInstance()->allPrimaryMissionsDone(); }

    void failOpenObjectives() override
    {
        // getMissions returns a copy of the map, so the loop stays valid even if a status change
        // leads to objectives being added to or removed from the manager.
        for (const auto& entry : MissionManager::sharedInstance()->getMissions()) {
            // This is wider than openObjectives: whatever is not accomplished becomes failed,
            // whether or not it was in progress.
            if (entry.second->getStatus() != SCRIPT_MISSION_ACCOMPLISHED) {
                entry.second->setStatus(SCRIPT_MISSION_FAILED);
            }
        }
    }
} matchMission;

} // namespace

} // namespace ashvale
