#ifndef ASHVALE_MATCH_ACTIONRECORDER_H
#define ASHVALE_MATCH_ACTIONRECORDER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/KTNode.h"
#include "game/core/IGameEventReceiver.h"
#include "game/model/MatchRecord.h"
#include "game/model/Order.h"
#include "game/model/RecordActionData.h"
#include "game/model/SerializableUnit.h"

namespace ashvale {

class DataInputStream;
class DataOutputStream;
class HexMap;
class Player;
class Unit;

// Records the actions of the turn being played, with every unit's snapshot and the random state
// at the turn's start, so that the next player can watch the turn. One per match; the recording
// travels in every save game and so in the turn data of an online match.
class ActionRecorder : public kite::KTNode, public IGameEventReceiver {
public:
    static ActionRecorder* sharedInstance();
    static void purgeInstance();
    // MatchState::agreedHash of the match when the recorded turn started; 0 when unknown (a turn
    // loaded from a state written without it).
    uint64_t getStartHash() const { return startHash; }
    void setStartHash(uint64_t hash) { startHash = hash; }
    // The script engine reports each run of script code: what a run changes in units outside
    // the recorded actions is recorded as script state, so that a replay does it too.
    static void noteScriptRun(bool starting);
    // A computer squad's target changed outside the recorded actions (a script or an order of the
    // side's own): recorded as script state of its leader, so that a replay ends on the same target.
    static void noteSquadTarget(Unit* leader);
    // A level's script gave a side gold (or took it): recorded, so that the turn's orders played
    // on values from its start end on the same purse.
    static void noteScriptGold(int playerIndex, int gold);
    // Whether the match records no change of the computer's plans, as a person's copy records
    // none (MatchModes::computerPlansHidden); the match being played sets it.
    void setComputerPlansHidden(bool hidden) { plansHidden = hidden; }
    // Whether a recorded turn is being replayed, as the game service's reports ask it: the
    // recorder of the running match answers it while it lives, and a test may put its own
    // answer in place (null: none, false).
    static bool isTurnReplaying();
    static void setReplayQuery(std::function<bool()> query);

    ActionRecorder();
    ~ActionRecorder() override;
    bool init() override;

    void handleEvent(const Message& message) override;

    void recordAction(const RecordActionData& action);
    bool isReplaying() const { return replaying; }
    bool isSkipping() const { return skipping; }
    bool hasActions() const { return !nothingLeft(); }
    bool hasActionsRecorded() const { return !nothingLeft(); }
    // Null when nothing is recorded.
    Player* getRecordedPlayer() const;
    // The side whose turn is being replayed, up to the replay's last action; null outside a replay.
    Player* getReplayedPlayer() const { return replaying ? recordedPlayer : nullptr; }
    // The actions not yet replayed; read outside a replay step.
    const std::vector<RecordActionData>& getActions() const { return actions; }
    const std::vector<SerializableUnit>& getSnapshots() const { return snapshots; }
    uint64_t getRandomState() const { return randomState; }
    int getNewUnitCount() const { return newUnitCount; }
    int getAwaitedEvent() const { return awaitedEvent; }
    // Whether an order of the turn being recorded has begun and not yet ended (a walk under way,
    // an end event awaited).
    bool isOrderUnderway() const { return awaitedEvent != -1 || !walking.empty(); }
    // Told, while a turn is recorded, each time an order has ended and none is under way; the
    // checks of autoplay compare the match there.
    void setOrderEndListener(std::function<void()> listener) { orderEnded = std::move(listener); }

    void saveCurrentState();
    void restoreCurrentState();
    void resetNewlyCreatedUnits() { newUnitCount = 0; }

    // Replays the front of the list until an action waits for its end, the camera or a pause, or
    // no action is left, in a loop (never a call per action); the end events and delays call it
    // again.
    void replayNextRecordedAction();
    // Performs the rest of the running replay without waiting.
    void skip();
    bool checkForAtLeastOneVisibleAction(Player* player) const;
    // The first action the player may see; the end of the list when none.
    std::vector<RecordActionData>::const_iterator getFirstVisibleAction(Player* player) const;
    bool checkIfActionIsVisible(Player* player, const RecordActionData& action) const;
    float calculateTargetScale(Unit* unit, kite::KTNode* node, float scale) const;

    void write(DataOutputStream* stream, int version) const;
    // False, after one logged error, when the record is cut short or a count does not fit the
    // data left; the recording is then left empty.
    bool read(DataInputStream* stream, int version);
    // The recording as a save holds it (the actions still to replay), and back.
    RecordedTurn toRecord() const;
    void takeRecord(const RecordedTurn& record);

private:
    bool plansHidden = false;
    void startReplay(Player* watchingPlayer, Player* previous);
    // Starts or ends the replay, and tells the match's map (the one most recently built, else the
    // scene's), which the recorder holds while it replays.
    void setReplaying(bool on);
    void tellMap();
    // One step of that; whether the next may follow at once.
    bool replayStep();
    // Whether the rules allow the front action (a walk taken whole) for the side whose turn it is;
    // logs why not.
    bool allowedByRules();
    // The order the replay allowed last: a counter-fire follows its target's combat.
    Order previousOrder;
    // Performs the first action and takes it off the list; whether it awaits an end event.
    bool performAction(const RecordActionData& action, bool& visible);
    void moveCameraTo(const RecordActionData& action, float duration);
    void scheduleNextStep(float delay);
    void setCurrentUnits(Unit* unit, Unit* other);
    // Records the action and awaits the event that ends it, as the table of order kinds names it.
    void recordUnitAction(int type, Unit* active, Unit* passive, Unit* squadSource, int player, int x, int y);
    void clearRecording();
    // The replay reads the list from the front through a cursor: the actions it has taken stay
    // in the list until its step ends, when they go at once (taking each off the front alone
    // would move the whole list every time).
    bool nothingLeft() const { return played >= actions.size(); }
    const RecordActionData& nextAction() const { return actions[played]; }
    // Takes `count` actions off the front; the list is empty once the last is taken.
    void dropPlayed(size_t count);
    void compactPlayed();
    void scriptStarting();
    void scriptEnded();
    // Records the AI state of each unit made in the turn that has changed since it was made.
    void recordNewUnitStates();
    // Applies the run of script state records of one unit at the front of the list.
    void applyScriptState();
    // What the event to record begins: a step of a walk or an action, which a unit takes only by
    // an order of its own, or neither.
    enum class Start { kNone, kWalk, kAction };
    // Whether an action of `actor` may be recorded now: nothing is replayed and nothing awaited.
    bool mayRecord(Unit* actor, Start start = Start::kNone);
    // Waits for the end event of the action just performed, within a limit: an action whose end
    // never comes counts as refused and the replay goes on.
    void awaitEnd();
    void onAwaitTimedOut();
    void noteRefused(const RecordActionData& action);

    bool recordingEnabled;
    bool replaying;
    bool skipping;
    HexMap* replayMap = nullptr;
    Player* recordedPlayer;
    std::vector<RecordActionData> actions;
    // How many actions at the front of `actions` the running replay step has taken.
    size_t played = 0;
    Player* watcher;
    Player* previousPlayer;
    Unit* currentUnit;
    Unit* currentOtherUnit;
    float replayStartScale;
    bool cameraStep;
    int32_t awaitedEvent;
    std::vector<SerializableUnit> snapshots;
    uint64_t randomState;
    uint64_t startHash = 0;
    int32_t newUnitCount;
    // The units of the action whose end is awaited.
    int32_t awaitedActive;
    int32_t awaitedPassive;
    // Whether the replayed unit's walk started; a walk the rules refuse never ends.
    bool walkStarted;
    // The units walking in the turn being recorded.
    std::set<int32_t> walking;
    std::function<void()> orderEnded;
    // The recorded actions of the running replay that could not be played again.
    int32_t refusedActions;
    RecordActionData awaitedAction;
    // While script code runs in a recorded turn: the units' records before it and the number of
    // actions recorded then.
    bool scriptRunning;
    std::map<int32_t, SerializableUnit> beforeScript;
    size_t actionsBeforeScript;
};

} // namespace ashvale

#endif
