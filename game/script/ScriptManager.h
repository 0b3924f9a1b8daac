#ifndef ASHVALE_SCRIPT_SCRIPTMANAGER_H
#define ASHVALE_SCRIPT_SCRIPTMANAGER_H

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/KTNode.h"
#include "game/core/IGameEventReceiver.h"

struct lua_State;

namespace kite {
class KTLuaEngine;
class KTLuaStack;
class KTSprite;
}

namespace ashvale {

class AbstractScriptTask;
class DataInputStream;
class DataOutputStream;
class GameScene;
class HexMap;
class HexTile;
class LevelDataTrigger;
class Player;
class IScriptPopup;
class TutorialController;
class Unit;

// The native half of a campaign mission, one per match of a level with a script: it runs the
// level's script in a fresh Lua state, turns game events into the callbacks of matching triggers,
// files the scripted actions the script starts under text keys and reports their end, runs and
// skips cutscenes, and keeps the script's named values, which it saves with the match.
// It is never put into the node tree: the match scene passes its own enter and exit on, which
// is what lets the manager's timers and camera moves run.
class ScriptManager : public kite::KTNode, public IGameEventReceiver {
public:
    // Does nothing and answers true when a manager exists; else makes the shared one and answers
    // whether its script ran.
    static bool createInstanceWithGameScene(GameScene* scene, bool resumed);
    static ScriptManager* sharedInstance();
    static void purgeInstance();
    // Adds the folder above the script's "/lua/" to the module path and runs it.
    static bool executeScriptFile(const std::string& path, kite::KTLuaStack* stack);
    // The Lua functions among the globals once the level's script (a file of the bundle's "lua"
    // folder) has run in a state of its own; none when it does not run.
    static std::set<std::string> functionsOfScript(const std::string& scriptFilename);

    ~ScriptManager() override;

    void handleEvent(const Message& message) override;

    kite::KTLuaEngine* getScriptEngine() const { return scriptEngine; }

    // Scripted actions: callback is a global script function, empty for none; handle 0 and no
    // state for none. A key in use or a task that cannot start starts nothing.
    void moveUnit(int unitId, int x, int y, const std::string& callback, int handle, lua_State* state, bool block);
    void removeUnit(int unitId, const std::string& callback, int handle, lua_State* state, bool block);
    void attackUnit(int attackerId, int targetId, const std::string& callback, int handle, lua_State* state,
                    bool block);
    void captureUnit(int captorId, int baseId, const std::string& callback, int handle, lua_State* state, bool block);
    void supplyUnit(int supplierId, int targetId, const std::string& callback, int handle, lua_State* state,
                    bool block);
    void loadUnitIntoTransporter(int unitId, int otherId, const std::string& callback, int handle, lua_State* state,
                                 bool block);
    void unloadUnitFromTransporter(int transporterId, int unitId, int x, int y, const std::string& callback,
                                   int handle, lua_State* state, bool block);
    void moveCamera(int x, int y, float zoom, float duration, const std::string& callback, int handle,
                    lua_State* state, bool block);
    void sleep(float seconds, const std::string& callback, int handle);
    // Shows the text key as a subtitle until it is dismissed; nothing while skipping a cutscene.
    void displaySubtitle(const std::string& textKey);
    // Shows the text key as a subtitle for its display time, then calls back.
    void displaySubtitleAutoWithCallback(const std::string& textKey, const std::string& callback, int handle,
                                         lua_State* state, bool block);

    // A popup with the text key whose buttons run the named functions; nothing while a script popup
    // is open.
    void displayPopup(const std::string& textKey, const std::string& acceptFunction,
                      const std::string& cancelFunction);
    void onPopupAccept();
    void onPopupCancel();
    // The script popup's controller hand-over to and from the match's display.
    void resumeHudControls();
    void suspendHudControls();
    // The popup open for the script, or null.
    IScriptPopup* getCurrentPopup() const { return currentPopup; }
    void preparePopupText();
    void addPopupTextParameter(const std::string& key, const std::string& value);

    // The tutorial finger with its shadow on a tile of the map; while a game controller is
    // connected the controller hint for button A takes its place. The unit forms point at the
    // unit's tile, or its transporter's.
    void showFingerAtTile(int x, int y, float delay);
    void showFingerAtUnit(int unitId, float delay);
    void moveFingerToTile(int x, int y);
    void moveFingerToUnit(int unitId);
    void clickFinger();
    // Taps every interval + 1.2 seconds until stopFingerClicks.
    void loopFingerClicks(float interval);
    void stopFingerClicks();
    void startFingerAnimation();
    void hideFinger();
    kite::KTSprite* getFinger() const { return finger; }
    kite::KTSprite* getFingerShadow() const { return fingerShadow; }

    // The controller picture for button codes 5 to 8 on a tile; any other code shows nothing.
    void showControllerButtonAtTile(int button, int x, int y, float delay);
    void showControllerButtonAtUnit(int button, int unitId, float delay);
    void hideControllerButton();
    TutorialController* getControllerHint() const { return controllerHint; }

    bool isTaskIdAvailable(const std::string& key) const;
    bool addTask(const std::string& key, AbstractScriptTask* task);
    void finishAndRemoveTask(const std::string& key);
    bool isValidHandle(int handle) const;
    void fireHandleFinished(int handle);

    // The end callbacks of the tasks.
    void onMoveUnitFinished(int unitId);
    void onRemoveUnitFinished(int unitId);
    void onAttackUnitFinished(int attackerId, int targetId);
    void onCaptureUnitFinished(int captorId, int baseId);
    void onSupplyUnitFinished(int supplierId, int targetId);
    void onLoadUnitIntoTransporterFinished(int unitId, int otherId);
    void onUnloadUnitFromTransporterFinished(int transporterId, int unitId);
    void onMoveCameraFinished(int number);
    void onSleepFinished(int number);
    void onDisplaySubtitleWithCallbackFinished(int number);

    void startCutscene();
    void stopCutscene();
    void skipCutscene();
    void continueAfterCutscene(const std::string& function);
    bool isSkippingCutscene() const { return skipping; }
    void callFunctionForPlayer(int playerIndex, const std::string& function);
    void blockUI(bool block);

    void createMission(int id, bool primary, const std::string& textKey);
    void prepareMissionText();
    void addMissionTextParameter(const std::string& key, const std::string& value);
    void removeMission(int id);
    int getMissionStatus(int id) const;
    int getMissionProgress(int id) const;
    void setMissionStatus(int id, int status);
    void setMissionProgress(int id, int progress);
    void setMissionXp(int id, int xp);

    // The adding operations of the trigger kinds are those of TriggerRules.
    void removeTrigger(const std::string& identifier);
    void removeAllTriggers();

    // A new key past the values a match of the level may hold is refused.
    void storeValue(const std::string& key, int value);
    // -1 when the key was never stored.
    int getValue(const std::string& key) const;
    void deleteValue(const std::string& key);

    void gainGold(int playerIndex, int gold);
    void gainXP(int playerIndex, int xp);
    void revealFogOfWar(int x, int y, int radius, bool reveal);
    void camouflageUnit(int unitId);
    void fortifyUnit(int unitId);
    void removeReinforcementsFromBase(int baseId, int index);
    void addReinforcementsToBase(int baseId, int index);
    // Our scripts never guard column or row 0: a tile there sets no zone.
    void setGuardArea(int playerIndex, int squadId, int x, int y, int radius);
    void setControllerCursorEnabled(bool enabled);
    void setControllerCursorPosition(int x, int y);
    int getCurrentRound() const;
    int getCurrentTurn() const;

    // The application context's "animation.speed"; restoring sets the profile's setting.
    static void setAnimationSpeed(float speed);
    static void restoreAnimationSpeed();
    // The player at that index of the context's "player.list", or null.
    static Player* playerAt(int index);

    const std::map<std::string, int32_t>& getStoredValues() const { return storedValues; }
    // False, after one logged error, for a cut short or corrupt section; the values are then empty.
    bool load(DataInputStream* stream, int version);
    // A save's stored values and, in saves before player-held calls, its delayed calls with
    // their player index, which go to the players.
    void takeStoredValues(const std::map<std::string, int>& values,
                          const std::vector<std::pair<std::string, int>>& delayed);
    // Whether the name is a function the mission script defined (a Lua function among the
    // globals): saves and match files may name nothing else, no library function of Lua.
    bool definesFunction(const std::string& name) const;
    // The stored values a match of the running level may hold; without a match, any number.
    int valueLimit() const;

private:
    ScriptManager();
    bool initWithGameScene(GameScene* scene, bool resumed);

    void registerEvents();
    // Walks a copy of the trigger list under the lock and runs the function of each record the
    // test passes, after queueing its arguments with `queue`.
    // Whether the events come from a replay of a recorded turn, as the match's map says.
    bool replaying() const;
    void runTriggers(const std::function<bool(const LevelDataTrigger&)>& test,
                     const std::function<void(const LevelDataTrigger&)>& queue);
    void onGameResume();
    void onTurnStart(Player* player, int turn, int round);
    void onTurnEnd(Player* player, int turn, int round);
    void onUnitTrigger(int kind, Unit* unit);
    void onUnitPairTrigger(int kind, Unit* active, Unit* passive);
    void onEnterTile(Unit* unit);
    void onTileTrigger(int kind, int x, int y);
    void onInteractionButton(int kind, Unit* unit, int button);
    void onControllerTrigger(int kind, int value);
    void onPopupShown();
    void onPopupHidden();

    void queueUnit(Unit* unit);
    void execute(const std::string& function);
    // Files a created task and starts what it waits for; false when nothing was filed.
    bool startTask(const std::string& key, AbstractScriptTask* task, int handle, lua_State* state);
    void finishWhileSkipping(AbstractScriptTask* task, bool block);
    // Forgets the open popup and runs the chosen button's function.
    void closePopup(bool accepted);
    // A display time of -1 keeps the subtitle until it is dismissed.
    void showSubtitle(const std::string& textKey, float displayTime);
    void skipLoop();
    HexTile* tileAt(int x, int y) const;
    // The unit, or the transporter that carries it; null when no unit has the id.
    static Unit* visibleUnit(int unitId);
    void hideHints();
    // Takes the hints off the map at once and lets them go.
    void dropHints();

    kite::KTLuaEngine* scriptEngine;
    GameScene* gameScene;
    std::string pendingContinuation;
    std::map<std::string, int32_t> storedValues;
    std::map<std::string, AbstractScriptTask*> tasks;
    int32_t sleepCounter;
    int32_t cameraCounter;
    bool skipping;
    bool updateRunning;
    HexMap* map;
    IScriptPopup* currentPopup;
    kite::KTSprite* finger;
    kite::KTSprite* fingerShadow;
    TutorialController* controllerHint;

    static ScriptManager* sInstance;
};

// Opens the mission script interface in a Lua state: the types "ScriptManager", "Unit" and
// "GameObject" and their class tables. Installed as a package loader, it answers the module name
// it was given, so that the search goes on to the file loaders.
int tolua_Loader(lua_State* L);

} // namespace ashvale

#endif
