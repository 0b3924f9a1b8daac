/*
 * Records the actions of a turn from game events and plays them back to a watching player. At the
 * turn's start saveCurrentState keeps the random seed and a snapshot of the units; handleEvent
 * then appends actions as orders begin. startReplay restores that snapshot, and
 * replayNextRecordedAction works through the queue, pausing for the camera, for a delay or for the
 * event that ends an order. The replaying flag keeps replayed actions from being recorded again,
 * while awaitedEvent marks the order underway in both modes. toRecord and takeRecord move a turn
 * out of and into the recorder.
 */
#include "game/match/ActionRecorder.h"
#include "game/units/UnitOrders.h"
#include "game/units/MapMatch.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <utility>

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "game/model/Order.h"
#include "game/model/OrderKinds.h"
#include "game/model/OrderPrices.h"
#include "game/model/OrderRules.h"
#include "game/core/IGlobalHud.h"
#include "game/core/Context.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/Float.h"
#include "game/core/LambdaDelayedAction.h"
#include "game/core/TaskIdentifier.h"
#include "game/core/TwoPlayerMessage.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IPlayerProfile.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TargetedUnitInteractionMessage.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/match/AiState.h"
#include "game/match/GameScene.h"
#include "game/model/MatchState.h"
#include "game/units/Player.h"
#include "game/match/SquadLeader.h"
#include "game/units/AbstractAttack.h"
#include "game/units/SupplyComponent.h"
#include "game/units/BuyComponent.h"
#include "game/units/TransportComponent.h"
#include "game/units/Unit.h"
#include "game/units/UnitCamouflage.h"
#include "game/units/UnitFactory.h"
#include "game/model/UnitUtils.h"

namespace ashvale {

namespace {

// Made on the first call of sharedInstance, whose reference purgeInstance gives up. The static
// note functions only look at it and never create a recorder.
ActionRecorder* sInstance = nullptr;
// The map of the scene that holds the recorder.
HexMap* matchMap(kite::KTNode* recorder);

// The recorder that answers the question whether a turn is being replayed, and the answer.
ActionRecorder* sAnswering = nullptr;
std::function<bool()> sReplayQuery;

// Only the recorder that installed the query may clear it. A purged recorder can be destroyed
// after its successor was initialised, and must then leave the successor's query in place.
void stopAnswering(ActionRecorder* recorder)
{
    if (sAnswering == recorder) {
        sAnswering = nullptr;
        ActionRecorder::setReplayQuery(nullptr);
    }
}

// The camouflage asks for the side whose turn is replayed; the recorder is made on its first question.
struct ReplayedSide {
    ReplayedSide()
    {
        // The lambda captures nothing and looks the recorder up at each call, so it stays valid
        // when purgeInstance drops one recorder and another is made.
        UnitCamouflage::setReplayedSideSource(
            []() -> Player* { return ActionRecorder::sharedInstance()->getReplayedPlayer(); });
    }
    ~ReplayedSide() { UnitCamouflage::setReplayedSideSource(nullptr); }
} replayedSide;

// The longest a replayed action may take to end (the longest walks take a few seconds).
const float kAwaitLimit = 30.0f;
// Marks the time limit of an awaited end, so that it can be stopped without stopping the other
// actions that run on the recorder.
const int kAwaitTag = 0x5e11;

// The event that ends the showing of a recorded order; -1 for a record shown at once.
int awaitedEndOf(int type)
{
    const OrderKind* kind = OrderKinds::ofRecord(type);
    return kind != nullptr ? kind->end : -1;
}

Unit* unitOf(const Message& message)
{
    const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
    return unitMessage != nullptr ? unitMessage->getUnit() : nullptr;
}

int playerIndexOf(Unit* unit)
{
    return unit != nullptr && unit->getPlayer() != nullptr ? unit->getPlayer()->getPlayerIndex() : -1;
}

// Turns a member of the unit record into its number in the list of script fields, the form in
// which a kScriptState action names a field in passiveId.
int numberField(int32_t SerializableUnit::*member)
{
    return SerializableUnit::scriptFieldOf(member);
}

const int kScriptTileColumnField = numberField(&SerializableUnit::scriptTileColumn);
const int kScriptTileRowField = numberField(&SerializableUnit::scriptTileRow);

// Upper bound for field numbers: applyScriptState refuses a record at or above it before the
// number is used as an index.
const int kFieldCount = static_cast<int>(SerializableUnit::scriptFields().size());
// A list field longer than this in a recording is refused: the lists hold sides and bases.
const int32_t kMaxListLength = 256;

std::vector<int32_t> fieldValues(const SerializableUnit& record, int field)
{
    return record.valuesOf(*SerializableUnit::scriptFields()[static_cast<size_t>(field)]);
}

void setField(SerializableUnit& record, int field, const std::vector<int32_t>& values)
{
    record.setValues(*SerializableUnit::scriptFields()[static_cast<size_t>(field)], values);
}

} // namespace

ActionRecorder* ActionRecorder::sharedInstance()
{
    if (sInstance == nullptr) {
        sInstance = new ActionRecorder();
        sInstance->init();
    }
    return sInstance;
}

void ActionRecorder::purgeInstance()
{
    if (sInstance != nullptr) {
        ActionRecorder* instance = sInstance;
        // Cleared before the teardown, so that the note functions find no recorder if something
        // reached from here calls them.
        sInstance = nullptr;
        // A replay's next step is an action that holds the recorder: stopped here, or the recorder
        // of a match left mid-replay would outlive it and replay its turn into the next match.
        instance->stopAllActions();
        // Let go mid-replay, the recorder replays nothing more: the match's map is told so.
        if (instance->replayMap != nullptr) {
            instance->replayMap->setReplay(HexMap::Replay::kNone);
            instance->replayMap->release();
            instance->replayMap = nullptr;
        }
        // The query holds a bare pointer to the recorder, and a scene that still owns the node can
        // keep it alive after this. The query therefore goes now and not just in the destructor.
        stopAnswering(instance);
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(instance);
        instance->release();
    }
}

// The map chosen when a replay starts is retained and used until the replay ends, so the map that
// was told of the start is also told of the end, even if currentMap has changed by then.
void ActionRecorder::setReplaying(bool on)
{
    replaying = on;
    if (on && replayMap == nullptr) {
        // The units and sides take the map most recently built as theirs, also while a scene
        // built before it still holds the recorder.
        replayMap = HexMap::currentMap != nullptr ? HexMap::currentMap : matchMap(this);
        if (replayMap != nullptr) {
            replayMap->retain();
        }
    }
    // Comes before the release below, since tellMap needs replayMap to report the end.
    tellMap();
    if (!on && replayMap != nullptr) {
        replayMap->release();
        replayMap = nullptr;
    }
}

void ActionRecorder::tellMap()
{
    if (replayMap != nullptr) {
        replayMap->setReplay(replaying ? HexMap::Replay::kReplaying : HexMap::Replay::kNone);
    }
}

void ActionRecorder::noteScriptRun(bool starting)
{
    if (sInstance == nullptr) {
        return;
    }
    if (starting) {
        sInstance->scriptStarting();
    } else {
        sInstance->scriptEnded();
    }
}

// Keeps the amount in x and the side in player. The record is passed over when the turn is
// replayed, so it serves only to carry what the script gave.
void ActionRecorder::noteScriptGold(int playerIndex, int gold)
{
    if (sInstance == nullptr || !sInstance->recordingEnabled || sInstance->replaying || gold == 0) {
        return;
    }
    RecordActionData given;
    given.type = RecordActionData::kScriptGold;
    given.player = playerIndex;
    given.x = gold;
    sInstance->recordAction(given);
}

// Writes the leader's target as two state records, one for each coordinate, in the layout
// scriptEnded uses: passiveId the field, y the list length, x the position, player the value. A
// target at column 12, row 5 gives records with player 12 and player 5; being neighbours in the
// queue for one unit, they are applied together.
void ActionRecorder::noteSquadTarget(Unit* leader)
{
    if (sInstance == nullptr || leader == nullptr || !sInstance->recordingEnabled || sInstance->replaying ||
        sInstance->plansHidden) {
        return;
    }
    const SerializableUnit record = leader->toSerializable();
    RecordActionData change;
    change.type = RecordActionData::kScriptState;
    change.activeId = leader->getID();
    change.y = 1;
    change.x = 0;
    change.squadId = record.squadId;
    change.aiState = record.aiState;
    for (int field : {kScriptTileColumnField, kScriptTileRowField}) {
        change.passiveId = field;
        change.player = fieldValues(record, field).front();
        sInstance->recordAction(change);
    }
}

bool ActionRecorder::isTurnReplaying()
{
    // An empty query means that no recorder answers, which counts as no replay; calling it
    // untested would throw.
    return sReplayQuery && sReplayQuery();
}

void ActionRecorder::setReplayQuery(std::function<bool()> query)
{
    sReplayQuery = std::move(query);
}

ActionRecorder::ActionRecorder()
    : recordingEnabled(false), replaying(false), skipping(false), recordedPlayer(nullptr), watcher(nullptr),
      previousPlayer(nullptr), currentUnit(nullptr), currentOtherUnit(nullptr), replayStartScale(1.0f),
      cameraStep(false), awaitedEvent(-1),
      randomState(0), newUnitCount(0), awaitedActive(-1), awaitedPassive(-1), walkStarted(false),
      refusedActions(0), scriptRunning(false),
      actionsBeforeScript(0)
{
}

ActionRecorder::~ActionRecorder()
{
    // Gives back the references that setCurrentUnits took on the units of the last replayed
    // action.
    setCurrentUnits(nullptr, nullptr);
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    stopAnswering(this);
    if (replayMap != nullptr) {
        replayMap->setReplay(HexMap::Replay::kNone);
        replayMap->release();
    }
}

bool ActionRecorder::init()
{
    if (!KTNode::init()) {
        return false;
    }
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    for (GameEvent event : {1, 32, 9, 35, 39, 40, 33, 34, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
                            56, 36, 84, 83, 30, 21}) {
        dispatcher->registerEventReceiver(this, event, 0);
    }
    dispatcher->registerEventReceiver(this, kGameEventMovementStarted, 0);
    dispatcher->registerEventReceiver(this, kGameEventReplayStarted, -100);
    dispatcher->registerEventReceiver(this, kGameEventTurnStarted, 50);
    dispatcher->registerEventReceiver(this, kGameEventUnitDestroyedItself, -100);
    dispatcher->registerEventReceiver(this, kGameEventUnitRemoved, -50);
    // After the turn's own handlers, before the turn's end is looked at or saved.
    dispatcher->registerEventReceiver(this, kGameEventTurnEnded, 100);
    // The recorder initialised last takes over the answers; an older one then fails the comparison
    // in stopAnswering.
    sAnswering = this;
    setReplayQuery([this]() { return replaying; });
    return true;
}

// Gives null once the queue holds nothing more to play. The member itself stays set, and toRecord
// still writes its index.
Player* ActionRecorder::getRecordedPlayer() const
{
    return nothingLeft() ? nullptr : recordedPlayer;
}

void ActionRecorder::recordAction(const RecordActionData& action)
{
    actions.push_back(action);
}

// The three values belong together: played and actionsBeforeScript are positions in actions and
// mean nothing once it is emptied.
void ActionRecorder::clearRecording()
{
    actions.clear();
    played = 0;
    actionsBeforeScript = 0;
}

// Keeps a copy of each unit and the length of the queue. scriptEnded compares the units with the
// copies and looks at the actions added since to find what the script changed by itself.
void ActionRecorder::scriptStarting()
{
    if (!recordingEnabled || replaying) {
        return;
    }
    scriptRunning = true;
    actionsBeforeScript = actions.size();
    beforeScript.clear();
    for (const auto& entry : Unit::getUnitList()) {
        if (entry.second != nullptr) {
            beforeScript.emplace(entry.first, entry.second->toSerializable());
        }
    }
}

// Compares each unit with its copy field by field and records just the fields that differ. A
// number that became 7 gives one record with y 1, x 0 and player 7; a list that became {1, 3}
// gives two with y 2, x 0 and 1, and player 1 and 3.
void ActionRecorder::scriptEnded()
{
    if (!scriptRunning) {
        return;
    }
    scriptRunning = false;
    // A unit that acted in a recorded action during the run replays that action; its record
    // would put the action's effects in place before the action.
    std::set<int32_t> acting;
    // The queue may have been cleared during the run and be shorter than the noted position, hence
    // the smaller of the two as the start.
    for (size_t i = std::min(actionsBeforeScript, actions.size()); i < actions.size(); ++i) {
        if (!RecordActionData::makesUnit(actions[i].type) && !RecordActionData::isScriptDeed(actions[i].type)) {
            acting.insert(actions[i].activeId);
            acting.insert(actions[i].passiveId);
        }
    }
    for (const auto& entry : Unit::getUnitList()) {
        // A unit without an earlier copy has nothing to be compared with. Units made during the
        // run do have one, which handleEvent adds when they are created.
        auto before = beforeScript.find(entry.first);
        if (entry.second == nullptr || before == beforeScript.end() || acting.count(entry.first) != 0) {
            continue;
        }
        const SerializableUnit now = entry.second->toSerializable();
        for (int field = 0; field < kFieldCount; ++field) {
            const std::vector<int32_t> values = fieldValues(now, field);
            if (values == fieldValues(before->second, field)) {
                continue;
            }
            RecordActionData change;
            change.type = RecordActionData::kScriptState;
            change.activeId = entry.first;
            change.passiveId = field;
            change.y = static_cast<int32_t>(values.size());
            change.squadId = now.squadId;
            change.aiState = now.aiState;
            // An emptied list has no element to write but still needs a record, whose length of 0
            // tells the replay to empty the field.
            if (values.empty()) {
                recordAction(change);
            }
            for (size_t i = 0; i < values.size(); ++i) {
                change.player = values[i];
                change.x = static_cast<int32_t>(i);
                recordAction(change);
            }
        }
    }
    beforeScript.clear();
}

// Takes the whole run of state records of one unit from the front of the queue and applies it in
// one go, so the unit never stands with half of a changed list or target. The caller must have
// seen a kScriptState record in front.
void ActionRecorder::applyScriptState()
{
    // Copied out, because dropPlayed below may empty the queue that holds the record.
    const int32_t id = nextAction().activeId;
    std::map<int, std::vector<int32_t>> fields;
    size_t count = played;
    bool sound = true;
    while (count < actions.size() && actions[count].type == RecordActionData::kScriptState && actions[count].activeId == id) {
        const RecordActionData& change = actions[count++];
        // One bad record spoils the whole run: sound stays false from there on, the remaining
        // records are still counted, and the unit keeps its state.
        sound = sound && change.passiveId >= 0 && change.passiveId < kFieldCount && change.y >= 0 &&
                change.y <= kMaxListLength && change.x < change.y;
        if (sound) {
            std::vector<int32_t>& values = fields[change.passiveId];
            // Each record repeats the full length, so the elements need no order: y 3, x 2 and
            // player 9 put 9 in the third of three places, and the places not named stay 0.
            values.resize(static_cast<size_t>(change.y));
            if (change.x >= 0) {
                values[static_cast<size_t>(change.x)] = change.player;
            }
        }
    }
    // Dropped before the checks that may return. replayStep goes straight on after this call and
    // would meet the same records again without end.
    dropPlayed(count - played);
    Unit* unit = Unit::getUnitByID(id);
    if (unit == nullptr || !sound) {
        kite::KTLog("Error: ActionRecorder: a script state record of unit %d cannot be applied", id);
        return;
    }
    // Starts from the unit's present state and overwrites only the recorded fields, so what the
    // replay has changed so far is kept.
    SerializableUnit record = unit->toSerializable();
    for (const auto& field : fields) {
        setField(record, field.first, field.second);
    }
    // The old carrier must let the unit go before the new record is put in place, or its hold
    // would still list a unit that is now elsewhere.
    Unit* carrier = unit->getTransportingUnit();
    if (carrier != nullptr && carrier->getID() != record.carrierId) {
        if (auto* hold = dynamic_cast<TransportComponent*>(carrier->getTransportComp())) {
            hold->unloadUnit(unit);
        }
    }
    unit->fromSerializable(record);
    if (record.carrierId != -1 && unit->getTransportingUnit() != Unit::getUnitByID(record.carrierId)) {
        TransportComponent::placeAboard(unit, Unit::getUnitByID(record.carrierId));
    }
    // The computer's units act on the state their component holds.
    const int aiStateField = numberField(&SerializableUnit::aiState);
    if (fields.count(aiStateField) != 0 && unit->getAiStateComp() != nullptr && unit->getAiState() != record.aiState) {
        unit->setAiStateComp(AiState::createStateWithId(record.aiState, unit, 0));
    }
    // A record only hands a target on; a leader whose target was taken away is left with none.
    auto* squad = dynamic_cast<SquadLeader*>(unit->getSquadLeaderComp());
    if (squad != nullptr && (fields.count(kScriptTileColumnField) != 0 || fields.count(kScriptTileRowField) != 0) &&
        (record.scriptTileColumn == -1 || record.scriptTileRow == -1)) {
        squad->setScriptTile(nullptr);
    }
}

// Runs at the end of a recorded turn and compares the state in each creation record with the
// unit's state now. A unit made in state 2 that is in state 5 by then gets one state record with
// player 5; a unit that is gone or unchanged gets none.
void ActionRecorder::recordNewUnitStates()
{
    // A replay makes the turn's new units in the state they were made in; the orders the side
    // gave them afterwards (a squad sent on, a unit kept back) are not in the actions.
    if (plansHidden) {
        return;
    }
    std::map<int32_t, int32_t> madeIn;
    // Collected first and recorded in a second loop, because recordAction appends to actions and
    // would invalidate this iteration.
    for (const RecordActionData& action : actions) {
        if (RecordActionData::makesUnit(action.type)) {
            madeIn[action.activeId] = action.aiState;
        }
    }
    const int aiStateField = numberField(&SerializableUnit::aiState);
    for (const auto& made : madeIn) {
        Unit* unit = Unit::getUnitByID(made.first);
        if (unit == nullptr || unit->getAiState() == made.second) {
            continue;
        }
        RecordActionData change;
        change.type = RecordActionData::kScriptState;
        change.activeId = made.first;
        change.passiveId = aiStateField;
        change.player = unit->getAiState();
        change.x = 0;
        change.y = 1;
        change.squadId = unit->getSquadId();
        change.aiState = unit->getAiState();
        recordAction(change);
    }
}

// Appends an order and then sets what it waits for, so that mayRecord turns away the events the
// order itself causes. squadSource is the unit whose squad and state go into the record; it need
// not be the acting one.
void ActionRecorder::recordUnitAction(int type, Unit* active, Unit* passive, Unit* squadSource, int player, int x,
                                      int y)
{
    if (active == nullptr) {
        return;
    }
    RecordActionData action;
    action.type = type;
    action.activeId = active->getID();
    action.passiveId = passive != nullptr ? passive->getID() : -1;
    action.player = player;
    action.x = x;
    action.y = y;
    if (squadSource != nullptr) {
        action.squadId = squadSource->getSquadId();
        action.aiState = squadSource->getAiState();
    }
    recordAction(action);
    // This is -1 for types without an end, and the next action can then be recorded at once.
    awaitedEvent = awaitedEndOf(type);
    awaitedActive = action.activeId;
    awaitedPassive = action.passiveId;
}

// Decides whether an event opens a new action or belongs to the order underway, which a replay
// brings about by itself. While unit 4 supplies unit 7, an attack by unit 9 or a step of unit 7
// ends the wait and is recorded; a removal of unit 7 comes with kNone and is not.
bool ActionRecorder::mayRecord(Unit* actor, Start start)
{
    if (replaying) {
        return false;
    }
    // Supply, capture and loading announce their end through the queue; when the turn goes on
    // with another unit first (a computer turn finishes them with the skip task at once), the
    // awaited end has already happened and the new action is the turn's next one. So it has when
    // the supplier or the supplied unit walks or starts an action, which a supply makes neither
    // do, or when a captor starts one: its capture takes its moves, not its shots.
    const bool queuedEnd = awaitedEvent == kGameEventSupplyEnded || awaitedEvent == kGameEventCaptureEnded ||
                           awaitedEvent == kGameEventLoadingFinished;
    const bool ownOrder = (start != Start::kNone && awaitedEvent == kGameEventSupplyEnded) ||
                          (start == Start::kAction && awaitedEvent == kGameEventCaptureEnded);
    if (queuedEnd && actor != nullptr &&
        (ownOrder || (actor->getID() != awaitedActive && actor->getID() != awaitedPassive))) {
        awaitedEvent = -1;
    }
    return awaitedEvent == -1;
}

void ActionRecorder::handleEvent(const Message& message)
{
    const GameEvent event = message.getEventID();
    const auto* interaction = dynamic_cast<const UnitInteractionMessage*>(&message);
    Unit* active = interaction != nullptr ? interaction->getActiveUnit() : nullptr;
    Unit* passive = interaction != nullptr ? interaction->getPassiveUnit() : nullptr;
    switch (event) {
    case kGameEventMatchStarted:
        // With another argument the actions already held stay, such as those takeRecord put there.
        if (message.getArg1() == 0) {
            recordedPlayer = nullptr;
            clearRecording();
        }
        recordingEnabled = true;
        break;
    case kGameEventTurnStarted: {
        const auto* playerMessage = dynamic_cast<const PlayerMessage*>(&message);
        recordedPlayer = playerMessage != nullptr ? playerMessage->getPlayer() : nullptr;
        // An argument of 1 keeps the recording and its snapshot, so further actions are added to
        // the turn as it stands.
        if (message.getArg1() != 1) {
            clearRecording();
            saveCurrentState();
        }
        // An end that never came in the last turn would otherwise make mayRecord refuse the
        // actions of this one.
        awaitedEvent = -1;
        walking.clear();
        break;
    }
    case kGameEventLeaveMatch:
        recordingEnabled = false;
        break;
    case kGameEventTurnEnded:
        if (recordingEnabled && !replaying) {
            recordNewUnitStates();
        }
        break;
    case kGameEventSquadsMerged:
        if (Unit* unit = unitOf(message)) {
            // The merge is written into the snapshot itself, since it is not in the recorded
            // actions. A health of -1 marks a placeholder without a unit.
            for (SerializableUnit& snapshot : snapshots) {
                if (snapshot.health != -1 && snapshot.unitId == unit->getID()) {
                    snapshot.squadId = message.getArg1();
                    // A merged squad's former leader leads no more: its squad target must not be
                    // handed to the leader it joined when the turn's start is restored.
                    snapshot.scriptTileColumn = -1;
                    snapshot.scriptTileRow = -1;
                }
            }
        }
        break;
    case kGameEventMovementStarted:
        // In a replay this is the sign performAction looks for after giving a walk. While
        // recording, the unit is noted as walking until its movement finishes.
        if (replaying && unitOf(message) == currentUnit) {
            walkStarted = true;
        } else if (Unit* unit = unitOf(message); unit != nullptr && !replaying) {
            walking.insert(unit->getID());
        }
        break;
    case kGameEventEnteredTile: {
        Unit* unit = unitOf(message);
        if (unit != nullptr && mayRecord(unit, Start::kWalk)) {
            // One record for each tile entered. A step awaits no end, so the next tile of the same
            // walk is recorded too, and performAction joins the steps again.
            RecordActionData step;
            step.type = RecordActionData::kMoveStep;
            step.activeId = unit->getID();
            step.x = unit->getMapPositionX();
            step.y = unit->getMapPositionY();
            step.squadId = unit->getSquadId();
            step.aiState = unit->getAiState();
            recordAction(step);
        }
        break;
    }
    case kGameEventAttackStarted:
        if (mayRecord(active, Start::kAction)) {
            recordUnitAction(RecordActionData::kAttack, active, passive, active, playerIndexOf(passive), -1, -1);
        }
        break;
    case kGameEventSupplyStarted:
        // The squad and state of this record come from the supplied unit, not from the supplier.
        if (mayRecord(active, Start::kAction)) {
            recordUnitAction(RecordActionData::kSupply, active, passive, passive, -1, -1, -1);
        }
        break;
    case kGameEventCaptureStarted:
        if (mayRecord(active, Start::kAction)) {
            recordUnitAction(RecordActionData::kCapture, active, passive, active, -1, -1, -1);
        }
        break;
    case kGameEventLoadingStarted:
        // The roles change places here: the event's passive unit becomes the acting unit of the
        // record, and it is also the one mayRecord is asked about.
        if (mayRecord(passive, Start::kAction)) {
            recordUnitAction(RecordActionData::kLoad, passive, active, passive, -1, -1, -1);
        }
        break;
    case kGameEventUnloadingStarted: {
        const auto* targeted = dynamic_cast<const TargetedUnitInteractionMessage*>(&message);
        if (targeted != nullptr && mayRecord(active, Start::kAction)) {
            recordUnitAction(RecordActionData::kUnload, active, passive, active, -1, targeted->getTargetTileX(),
                             targeted->getTargetTileY());
        }
        break;
    }
    case kGameEventFortificationStarted:
    case kGameEventUnfortificationStarted:
    case kGameEventCamouflageStarted:
    case kGameEventCamouflageRemovalStarted: {
        Unit* unit = unitOf(message);
        if (mayRecord(unit)) {
            // Relies on the four starting events lying two apart and on the four record types
            // following each other from kFortify: an event 4 above the first gives kFortify + 2.
            const int type = RecordActionData::kFortify + (event - kGameEventFortificationStarted) / 2;
            recordUnitAction(type, unit, nullptr, unit, -1, -1, -1);
        }
        break;
    }
    case kGameEventUnitDied: {
        Unit* unit = unitOf(message);
        // A death while an order is awaited is part of that order, such as a unit lost in combat,
        // and mayRecord refuses it. Only a death outside an order becomes a record of its own.
        if (unit != nullptr && mayRecord(unit)) {
            recordUnitAction(RecordActionData::kSelfDestruction, unit, nullptr, unit, -1, unit->getMapPositionX(),
                             unit->getMapPositionY());
        }
        break;
    }
    case kGameEventFullRefill:
    case kGameEventInstantSupply:
    case kGameEventUnitRemoved: {
        Unit* unit = unitOf(message);
        // Supply bought at the display's button is an order of the unit's player.
        if (unit != nullptr && mayRecord(unit, event == kGameEventInstantSupply ? Start::kAction : Start::kNone)) {
            const int type = event == kGameEventUnitRemoved ? RecordActionData::kUnitRemoved
                             : event == kGameEventFullRefill ? RecordActionData::kFullRefill
                             : message.getArg1() == 0        ? RecordActionData::kInstantSupplySingle
                                                             : RecordActionData::kInstantSupplyFill;
            recordUnitAction(type, unit, nullptr, unit, -1, -1, -1);
        }
        break;
    }
    case kGameEventUnitCreated: {
        Unit* unit = unitOf(message);
        if (unit == nullptr || !recordingEnabled || replaying) {
            break;
        }
        RecordActionData created;
        // A unit made while a level's script runs is the script's, not a purchase of the side.
        created.type = scriptRunning ? RecordActionData::kScriptUnitCreated : RecordActionData::kUnitCreated;
        created.activeId = unit->getID();
        // For records that make a unit passiveId is a template, not a unit, which is why code that
        // looks passiveId up asks makesUnit first.
        created.passiveId = unit->getTemplateID();
        created.player = playerIndexOf(unit);
        created.x = unit->getMapPositionX();
        created.y = unit->getMapPositionY();
        created.squadId = unit->getSquadId();
        created.aiState = unit->getAiState();
        recordAction(created);
        awaitedEvent = -1;
        // restoreCurrentState counts back from the highest unit number by this amount to find the
        // units that did not exist at the turn's start.
        ++newUnitCount;
        // A replay makes it as it was made; what the script does to it next is script state.
        if (scriptRunning) {
            beforeScript[unit->getID()] = unit->toSerializable();
        }
        break;
    }
    case kGameEventSurrender: {
        kite::KTLog("GOT SURRENDER ACTION");
        const auto* playerMessage = dynamic_cast<const PlayerMessage*>(&message);
        // No unit gives this order, so mayRecord gets null and a queued end that is still awaited
        // is not lifted for it.
        if (playerMessage != nullptr && playerMessage->getPlayer() != nullptr && mayRecord(nullptr)) {
            kite::KTLog("RECORD SURRENDER ACTION");
            RecordActionData surrender;
            surrender.type = RecordActionData::kSurrender;
            surrender.player = playerMessage->getPlayer()->getPlayerIndex();
            surrender.squadId = -1;
            surrender.aiState = -1;
            recordAction(surrender);
            awaitedEvent = -1;
        }
        break;
    }
    case kGameEventCombatEnded:
    case kGameEventMovementFinished:
    case kGameEventSupplyEnded:
    case kGameEventCaptureEnded:
    case kGameEventLoadingFinished:
    case kGameEventUnloadingFinished:
    case kGameEventFortified:
    case kGameEventUnfortified:
    case kGameEventCamouflaged:
    case kGameEventCamouflageRemoved:
    case kGameEventUnitDestroyedItself: {
        if (Unit* unit = unitOf(message); event == kGameEventMovementFinished && unit != nullptr) {
            walking.erase(unit->getID());
        }
        // Worked out before awaitedEvent is reset below, as the comparison would fail afterwards.
        // A finished movement counts too, because recorded steps set no awaited event.
        const bool orderEnds = !replaying && (event == awaitedEvent || event == kGameEventMovementFinished);
        if (event == awaitedEvent) {
            // The end has come in time; a limit left running would later cut short whatever order
            // is awaited then.
            stopActionByTag(kAwaitTag);
            // While skipping, replayStep runs in a loop and goes on by itself; a step scheduled
            // here would play a second one beside it.
            if (replaying && !skipping) {
                float delay = 0.1f;
                if (event == kGameEventCombatEnded) {
                    // Looks for a unit that fell, the attacker first. After a loss the next step
                    // follows in 0.3 seconds, after a fight both survived in 0.55, and after other
                    // orders in 0.1.
                    Unit* hit = active != nullptr && active->getCurrentHealth() < 1 ? active : passive;
                    delay = hit != nullptr && hit->getCurrentHealth() < 1 ? 0.3f : 0.55f;
                }
                scheduleNextStep(delay);
            }
            awaitedEvent = -1;
        }
        // Called last, when awaitedEvent is already cleared, so that the callback can see the
        // order as finished.
        if (orderEnds && orderEnded && !isOrderUnderway()) {
            orderEnded();
        }
        break;
    }
    case kGameEventReplayStarted: {
        const auto* players = dynamic_cast<const TwoPlayerMessage*>(&message);
        if (players != nullptr) {
            startReplay(players->getPlayer1(), players->getPlayer2());
        }
        break;
    }
    default:
        break;
    }
}

void ActionRecorder::saveCurrentState()
{
    if (auto* scene = dynamic_cast<GameScene*>(getParent())) {
        startHash = scene->currentState().agreedHash();
    }
    // The value read is set again here and once more in restoreCurrentState, so the turn and its
    // replay start from the same seed.
    randomState = Utility::getRandomSeed();
    Utility::setRandomSeed(static_cast<unsigned long>(randomState));
    // The snapshot holds every unit made so far (a script's units of the match start too): only
    // those made after it are new to the recorded turn.
    newUnitCount = 0;
    snapshots.clear();
    for (const auto& entry : Unit::getUnitList()) {
        if (entry.second != nullptr) {
            snapshots.push_back(entry.second->toSerializable());
        } else {
            // A number whose unit is gone keeps its place in the snapshot, marked by health -1;
            // restoring passes over it.
            SerializableUnit placeholder;
            placeholder.unitId = entry.first;
            placeholder.health = -1;
            snapshots.push_back(placeholder);
        }
    }
}

namespace {

// Null while the recorder is no child of a GameScene. The callers test for that and do without the
// camera, the fog or the tile.
HexMap* matchMap(kite::KTNode* recorder)
{
    auto* scene = dynamic_cast<GameScene*>(recorder->getParent());
    return scene != nullptr ? scene->getMap() : nullptr;
}

bool seenOn(HexTile* tile)
{
    return tile != nullptr && !tile->getHasFogOfWar();
}

// A player's own unit counts as visible wherever it is, even without a tile; another side's unit
// must stand on a tile free of fog.
bool visibleTo(Player* player, Unit* unit)
{
    return unit != nullptr && (unit->getPlayer() == player || seenOn(unit->getTile()));
}

// A position is relative to the parent, so the parent converts it; a node without one is taken to
// be in world coordinates already.
kite::KTPoint worldPosition(kite::KTNode* node)
{
    kite::KTNode* parent = node->getParent();
    return parent != nullptr ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

} // namespace

// Puts the board back to the turn's start in a fixed order: clear the tiles, restore or remake the
// units of the snapshot, destroy those made since, refill the holds, then camouflage and fog.
// Later steps need the earlier ones, as a carrier must exist before its cargo boards and the fog
// depends on where the units stand.
void ActionRecorder::restoreCurrentState()
{
    Utility::setRandomSeed(static_cast<unsigned long>(randomState));
    if (snapshots.empty()) {
        return;
    }
    const int counter = Unit::getCountUnitIDs();
    // With a counter of 20 and 3 new units this is 18: units 18 to 20 were made during the turn
    // and are destroyed below, units 0 to 17 are restored.
    const int firstNew = counter - newUnitCount + 1;
    // All the older units leave their tiles before the first is put back, so that none returns to
    // a tile still held by a unit that moved there during the turn.
    for (int id = 0; id < firstNew; ++id) {
        Unit* unit = Unit::getUnitByID(id);
        if (unit != nullptr && unit->getTile() != nullptr) {
            unit->getTile()->removeUnit(unit);
        }
    }
    UnitFactory* factory = UnitFactory::sharedInstance();
    std::vector<std::pair<int, int>> cargo;
    for (const SerializableUnit& snapshot : snapshots) {
        if (snapshot.health == -1) {
            continue;
        }
        Unit* unit = Unit::getUnitByID(snapshot.unitId);
        // The unit was lost during the turn and is made again under its old number, which the
        // recorded actions refer to.
        if (unit == nullptr) {
            unit = factory->createPlayerUnitWithUnitTemplate(snapshot.unitId, snapshot.templateId,
                                                             snapshot.playerIndex, snapshot.column, snapshot.row,
                                                             snapshot.squadId, snapshot.aiState);
        }
        if (unit == nullptr) {
            continue;
        }
        unit->fromSerializable(snapshot);
        // Boarding waits until the loop is done, because the carrier's own snapshot may come after
        // that of its cargo.
        if (snapshot.carrierId != -1) {
            cargo.emplace_back(snapshot.unitId, snapshot.carrierId);
        }
    }
    for (int id = std::max(firstNew, 0); id <= counter; ++id) {
        Unit* unit = Unit::getUnitByID(id);
        if (unit == nullptr) {
            continue;
        }
        if (unit->getTransportingUnit() == nullptr && unit->getTile() != nullptr) {
            unit->getTile()->removeUnit(unit);
        }
        factory->destroyUnit(unit);
    }
    // The holds are rebuilt from the snapshots: cargo unloaded during the turn boards again and
    // cargo loaded during it leaves.
    TransportComponent::emptyAllHolds();
    for (const auto& pair : cargo) {
        Unit* unit = Unit::getUnitByID(pair.first);
        if (unit != nullptr && TransportComponent::placeAboard(unit, Unit::getUnitByID(pair.second))) {
            unit->scheduleTask(TaskData(kTaskRefresh));
        }
    }
    // Done once the holds are filled, since a unit aboard a carrier is left out and the check
    // needs the final carrier.
    for (int id = 0; id <= counter; ++id) {
        Unit* unit = Unit::getUnitByID(id);
        if (unit != nullptr && unit->getIsCamouflaged() && unit->getTransportingUnit() == nullptr) {
            unit->scheduleTask(TaskData(kTaskCamouflage, 0, 1));
        }
    }
    if (HexMap* map = matchMap(this)) {
        map->recalculateFogOfWar();
    }
}

// Judges by the board as it stands now, so the answer can change as the replay goes on. The fog is
// that of the map; the player matters for its own units and for records that name a player.
bool ActionRecorder::checkIfActionIsVisible(Player* player, const RecordActionData& action) const
{
    if (action.type == RecordActionData::kSurrender) {
        return true;
    }
    // Script state and a script's gold show nothing by themselves and start no replay.
    if (action.type == RecordActionData::kScriptState || action.type == RecordActionData::kScriptGold) {
        return false;
    }
    if (visibleTo(player, Unit::getUnitByID(action.activeId))) {
        return true;
    }
    HexMap* map = matchMap(const_cast<ActionRecorder*>(this));
    // An x of -1 means that the action names no tile.
    if (action.x != -1 && map != nullptr && seenOn(map->getTile(action.x, action.y))) {
        return true;
    }
    // Stops here because passiveId is a template number, which could happen to match an unrelated
    // unit.
    if (RecordActionData::makesUnit(action.type)) {
        return false;
    }
    if (visibleTo(player, Unit::getUnitByID(action.passiveId))) {
        return true;
    }
    return action.player != -1 && player != nullptr && action.player == player->getIndex();
}

bool ActionRecorder::checkForAtLeastOneVisibleAction(Player* player) const
{
    return getFirstVisibleAction(player) != actions.end();
}

// Starts behind the actions already played and gives actions.end() when the player would see none
// of the rest.
std::vector<RecordActionData>::const_iterator ActionRecorder::getFirstVisibleAction(Player* player) const
{
    return std::find_if(actions.begin() + static_cast<long>(played), actions.end(),
                        [&](const RecordActionData& action) { return checkIfActionIsVisible(player, action); });
}

// Finds a zoom at which unit and node both fit the window, using twice their distance plus two
// tiles as the room needed. In a 960 by 640 window with tiles of 100 by 80, nodes 300 apart in a
// row give 960 / 800 = 1.2 across and 4 down, so 1.2, or less if the given scale is smaller. The
// result stays between 0.25 and 1.5.
float ActionRecorder::calculateTargetScale(Unit* unit, kite::KTNode* node, float scale) const
{
    HexMap* map = matchMap(const_cast<ActionRecorder*>(this));
    if (unit == nullptr || node == nullptr || map == nullptr) {
        return scale;
    }
    const kite::KTPoint a = unit->getPosition();
    const kite::KTPoint b = node->getPosition();
    const kite::KTSize tile = map->getMapTileSize();
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    float result = std::min(window.width / (std::fabs(2.0f * (b.x - a.x)) + 2.0f * tile.width),
                            window.height / (std::fabs(2.0f * (b.y - a.y)) + 2.0f * tile.height));
    result = std::min(result, scale);
    result = std::min(result, 1.5f);
    return std::max(result, 0.25f);
}

// Holds the units of the action being shown, which may be removed while it plays. Both new units
// are retained before the old ones are released, so passing the same unit again cannot free it.
void ActionRecorder::setCurrentUnits(Unit* unit, Unit* other)
{
    if (unit != nullptr) {
        unit->retain();
    }
    if (other != nullptr) {
        other->retain();
    }
    if (currentUnit != nullptr) {
        currentUnit->release();
    }
    if (currentOtherUnit != nullptr) {
        currentOtherUnit->release();
    }
    currentUnit = unit;
    currentOtherUnit = other;
}

// Runs as an action of the recorder itself, so stopAllActions in skip and purgeInstance cancels a
// step that is still waiting.
void ActionRecorder::scheduleNextStep(float delay)
{
    runAction(kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(delay),
                                                     ostrevia::LambdaDelayedAction::create([this]() {
                                                         replayNextRecordedAction();
                                                     })));
}

// Aims at the action's tile or, without one, at the passive unit and then at the acting unit. With
// nothing to aim at the camera stays where it is.
void ActionRecorder::moveCameraTo(const RecordActionData& action, float duration)
{
    HexMap* map = matchMap(this);
    if (map == nullptr) {
        return;
    }
    Unit* unit = Unit::getUnitByID(action.activeId);
    Unit* other = RecordActionData::makesUnit(action.type) ? nullptr : Unit::getUnitByID(action.passiveId);
    kite::KTNode* node = map->getTile(action.x, action.y);
    if (node == nullptr) {
        node = other != nullptr ? static_cast<kite::KTNode*>(other) : static_cast<kite::KTNode*>(unit);
    }
    if (node == nullptr) {
        return;
    }
    const float scale = calculateTargetScale(unit, node, replayStartScale);
    kite::KTPoint target = node->getPosition();
    if (unit != nullptr) {
        // Halfway between the acting unit and its target: at x 200 and 600 the camera looks at
        // 400.
        target = kite::KTPoint((unit->getPosition().x + target.x) / 2.0f, (unit->getPosition().y + target.y) / 2.0f);
    }
    const kite::KTPoint cell = map->getTileCoordinates(target.x, target.y);
    HexTile* tile = map->getTile(static_cast<int>(cell.x), static_cast<int>(cell.y));
    if (tile != nullptr) {
        map->runAction(map->moveCameraToTile(tile, duration, scale, true));
    }
}

// replaying is set before the state is restored, so that the events raised by putting units back
// are not recorded. newUnitCount is cleared only after the restore, which needs it to find the new
// units. The map's scale at this moment becomes the upper limit for the zoom of the whole replay.
void ActionRecorder::startReplay(Player* watchingPlayer, Player* previous)
{
    watcher = watchingPlayer;
    previousPlayer = previous;
    setReplaying(true);
    refusedActions = 0;
    previousOrder = Order();
    restoreCurrentState();
    newUnitCount = 0;
    HexMap* map = matchMap(this);
    replayStartScale = map != nullptr ? map->getScale() : 1.0f;
    scheduleNextStep(0.5f);
    auto first = getFirstVisibleAction(watcher);
    if (first != actions.end()) {
        moveCameraTo(*first, 0.0f);
    }
}

void ActionRecorder::skip()
{
    if (!replaying || skipping) {
        return;
    }
    Utility::getApplicationContext()->modify("animation.speed", Float::createWithValue(0.0f));
    // Set before the units are told to finish, so that an end event they raise does not schedule
    // another step.
    skipping = true;
    for (Unit* unit : {currentUnit, currentOtherUnit}) {
        if (unit != nullptr) {
            unit->scheduleTask(TaskData(kTaskFinishInstantly));
        }
    }
    // Cancels the waiting step and the time limit; the call below then plays the rest without
    // pauses.
    stopAllActions();
    replayNextRecordedAction();
}

// Plays the action at the front of the queue and removes it. The result tells whether an order was
// started whose end is worth waiting for. visible is first judged before the action changes the
// board, and for a walk it becomes true if one of its steps can be seen.
bool ActionRecorder::performAction(const RecordActionData& action, bool& visible)
{
    Unit* unit = Unit::getUnitByID(action.activeId);
    visible = checkIfActionIsVisible(watcher, action);
    if (action.type == RecordActionData::kMoveStep) {
        // The run of steps of one unit becomes one walk.
        Path* path = unit != nullptr ? Path::createEmptyPath(unit) : nullptr;
        // Steps to (3,4), (3,5) and (4,5) by one unit make one path of three tiles; the run ends
        // at another type or another unit.
        size_t steps = played;
        while (steps < actions.size() && actions[steps].type == RecordActionData::kMoveStep &&
               actions[steps].activeId == action.activeId) {
            visible = visible || checkIfActionIsVisible(watcher, actions[steps]);
            if (path != nullptr) {
                path->addTile(actions[steps].x, actions[steps].y);
            }
            ++steps;
        }
        // The steps are used up even when the unit is missing, so that the replay gets past them.
        dropPlayed(steps - played);
        if (unit == nullptr || path == nullptr) {
            return false;
        }
        // Set to true by handleEvent if the movement starts while the order is given. That works
        // only because replayStep has already made this unit the current one.
        walkStarted = false;
        UnitOrders::give(UnitOrders::walk(action.activeId, *path), OrderGiving::replay(path));
        if (!walkStarted) {
            noteRefused(action);
        }
        return walkStarted;
    }
    dropPlayed(1);
    if (unit == nullptr && action.type != RecordActionData::kSurrender) {
        kite::KTLog("Error: ActionRecorder: recorded action %d names the missing unit %d", action.type,
                    action.activeId);
        return false;
    }
    // Orders that have an end event are all given the same way. Walks were dealt with above, and
    // what is left for the switch below has no end to wait for.
    if (const OrderKind* kind = OrderKinds::ofRecord(action.type);
        kind != nullptr && kind->end != kOrderEndNone && kind->kind != Order::kWalk) {
        return UnitOrders::give(UnitOrders::of(kind->kind, action.activeId, action.passiveId, action.x, action.y),
                                OrderGiving::replay());
    }
    switch (action.type) {
    case RecordActionData::kFullRefill:
        if (auto* stock = dynamic_cast<SupplyComponent*>(unit->getSupplyComp())) {
            stock->fillSupplyLoad();
        }
        if (auto* weapon = dynamic_cast<AbstractAttack*>(unit->getCombatComp())) {
            weapon->fillAmmunition();
        }
        if (unit->consumesFuel()) {
            unit->fillFuel();
        }
        unit->scheduleTask(UnitInteractionTaskData(kTaskBeSupplied, unit, nullptr));
        return false;
    case RecordActionData::kInstantSupplySingle:
    case RecordActionData::kInstantSupplyFill: {
        // What was bought is bought again; the gold stays as the recorded turn left it.
        UnitOrders::give(UnitOrders::of(action.type == RecordActionData::kInstantSupplyFill ? Order::kSupplyFill
                                                                                             : Order::kSupplyPackage,
                                        action.activeId),
                         OrderGiving::replay());
        return false;
    }
    case RecordActionData::kUnitRemoved:
        UnitFactory::sharedInstance()->removeUnit(unit);
        return false;
    case RecordActionData::kSurrender: {
        kite::KTLog("REPLAY SURRENDER ACTION");
        UnitOrders::give(UnitOrders::surrender(action.player), OrderGiving::replay());
        return false;
    }
    default:
        return false;
    }
}

// replayStep answers true as long as the next action may follow at once, so invisible or skipped
// actions pass in this loop instead of in nested calls. It stops when a step has been scheduled,
// an end is awaited or the replay is over.
void ActionRecorder::replayNextRecordedAction()
{
    while (replayStep()) {
    }
    compactPlayed();
}

// Moves an index instead of erasing from the front, which would shift the rest of the queue for
// each action. References into actions are invalid once this has used up the queue.
void ActionRecorder::dropPlayed(size_t count)
{
    played += count;
    if (played >= actions.size()) {
        actions.clear();
        played = 0;
    }
}

// Removes the played part in one go after the loop: with 12 of 40 actions played, 28 remain and
// the first of them is at index 0.
void ActionRecorder::compactPlayed()
{
    actions.erase(actions.begin(), actions.begin() + static_cast<long>(played));
    played = 0;
}

// Checks the action in front against the rules before it is played, without removing it. Without a
// scene or a recorded player there is nothing to check against, and the action passes.
bool ActionRecorder::allowedByRules()
{
    auto* scene = dynamic_cast<GameScene*>(getParent());
    const RecordActionData& front = nextAction();
    if (scene == nullptr || recordedPlayer == nullptr) {
        return true;
    }
    const int side = recordedPlayer->getPlayerIndex();
    if (scene->runsScript() &&
        (RecordActionData::isScriptDeed(front.type) || front.type == RecordActionData::kUnitCreated ||
         front.type == RecordActionData::kUnitRemoved || front.type == RecordActionData::kFullRefill)) {
        // What a level's script did is carried as it was: its code runs on the turn's side only.
        return true;
    }
    if (front.type == RecordActionData::kScriptState) {
        // Without a script only the computer's squads change outside the orders.
        Unit* unit = Unit::getUnitByID(front.activeId);
        if (unit != nullptr && unit->getPlayer() != nullptr && unit->getPlayer()->getIsAI() &&
            SerializableUnit::isSquadField(front.passiveId)) {
            return true;
        }
        kite::KTLog("Error: ActionRecorder: the turn changes unit %d outside its orders on a level without a script",
                    front.activeId);
        return false;
    }
    Order order;
    size_t used = 0;
    if (!Order::fromRecording(actions, played, order, used)) {
        kite::KTLog("Error: ActionRecorder: the turn holds a record of type %d, which is no order", front.type);
        return false;
    }
    const OrderRules::Verdict verdict = OrderRules::check(*scene, side, order);
    // An order the rules refuse can still pass if givenForItsSide accepts it, which looks at the
    // verdict and at the order played before.
    if (verdict != OrderRules::Verdict::kAllowed &&
        !OrderKinds::givenForItsSide(*scene, side, scene->runsScript(), verdict, previousOrder, order)) {
        kite::KTLog("Error: ActionRecorder: side %d's order (type %d) of unit %d at %d,%d is refused: %s", side,
                    front.type, front.activeId, front.x, front.y, OrderRules::describe(verdict));
        return false;
    }
    // Remembered only for orders that passed; startReplay resets it so that nothing carries over
    // from an earlier replay.
    previousOrder = order;
    return true;
}

// Plays at most one action. True means that the caller should go on at once; false means that a
// scheduled step or an awaited event will continue the replay, or that it has ended.
bool ActionRecorder::replayStep()
{
    Context* context = Utility::getApplicationContext();
    if (nothingLeft()) {
        const bool skipped = skipping;
        kite::KTLog(skipped ? "Replay finished with Skip!!!" : "Replay finished without Skip!!!");
        // Switched off before the end is announced, so that receivers of the event already find
        // the recorder out of replay.
        setReplaying(false);
        skipping = false;
        cameraStep = false;
        setCurrentUnits(nullptr, nullptr);
        // Goes back to the profile's setting, which runs the other way: a profile value of 0.25
        // gives 0.75.
        context->modify("animation.speed",
                        Float::createWithValue(1.0f - IPlayerProfile::shared()->getAnimationSpeed()));
        GameEventDispatcher::sharedInstance()->sendMessage(
            PlayerMessage(kGameEventReplayEnded, skipped ? 1 : 0, refusedActions, watcher));
        return false;
    }
    context->modify("animation.speed", Float::createWithValue(skipping ? 0.0f : 1.0f));
    if (!allowedByRules()) {
        // A turn holds only what its side could do: nothing of it after a refused order plays.
        refusedActions += static_cast<int32_t>(actions.size() - played);
        dropPlayed(actions.size() - played);
        return true;
    }
    if (nextAction().type == RecordActionData::kScriptState) {
        applyScriptState();
        return true;
    }
    if (nextAction().type == RecordActionData::kScriptGold) {
        // A replay keeps the purses the turn left: what the script gave is in them already.
        dropPlayed(1);
        return true;
    }
    // A copy, because performAction and dropPlayed change the queue while the action is still
    // needed for visibility, waiting and the time limit.
    const RecordActionData action = nextAction();
    Unit* unit = Unit::getUnitByID(action.activeId);
    Unit* other = RecordActionData::makesUnit(action.type) ? nullptr : Unit::getUnitByID(action.passiveId);
    HexMap* map = matchMap(this);
    HexTile* tile = map != nullptr ? map->getTile(action.x, action.y) : nullptr;

    bool offScreen = !RecordActionData::makesUnit(action.type);
    if (action.type == RecordActionData::kMoveStep) {
        offScreen = false;
        if (tile != nullptr) {
            const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
            const kite::KTSize size = tile->getContentSize();
            const kite::KTPoint at = worldPosition(tile);
            // A tile within its own size of the window's edge counts as off screen: in a window
            // 960 wide with tiles of 100, that is below 100 or above 860.
            offScreen = at.x < size.width || at.x > window.width - size.width || at.y < size.height ||
                        at.y > window.height - size.height;
        }
    }
    const bool unitShown = unit != nullptr && !unit->getIsHidden();
    const bool otherShown = other != nullptr && !other->getIsHidden() && other->getTile() != nullptr;
    // The flag makes two passes of one action. The first turns it on, moves the camera and leaves
    // the action in the queue; the next turns it off and plays it. A step whose tile is well
    // inside the window needs no camera and clears the flag.
    if (offScreen && (unitShown || otherShown)) {
        cameraStep = !cameraStep;
    } else if (RecordActionData::makesUnit(action.type) && seenOn(tile)) {
        cameraStep = !cameraStep;
    } else if (action.type == RecordActionData::kMoveStep) {
        cameraStep = false;
    }
    // Must precede performAction, since the movement handler compares the walking unit with
    // currentUnit.
    setCurrentUnits(unit, other);
    if (cameraStep) {
        if (skipping) {
            // The action is still in front, and the next pass turns the flag off and plays it.
            return true;
        }
        moveCameraTo(action, 1.0f);
        scheduleNextStep(1.0f);
        return false;
    }

    if (RecordActionData::makesUnit(action.type)) {
        dropPlayed(1);
        Unit* created = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(
            action.activeId, action.passiveId, action.player, action.x, action.y, action.squadId, action.aiState);
        if (created != nullptr) {
            // Hidden at once and then faded in if its tile is seen, so the unit appears over half
            // a second instead of standing there from the first frame.
            created->setIsHiddenByFogOfWar(true, 0.0f);
            if (seenOn(created->getTile())) {
                created->setIsHiddenByFogOfWar(false, skipping ? 0.0f : 0.5f);
            }
            created->scheduleTask(TaskData(kTaskRefresh));
        }
        if (checkIfActionIsVisible(watcher, action) && !skipping) {
            scheduleNextStep(0.5f);
            return false;
        }
        return true;
    }

    bool visible = false;
    const bool awaits = performAction(action, visible);
    if (awaits && awaitedEndOf(action.type) != -1) {
        awaitedEvent = awaitedEndOf(action.type);
        if (visible && !skipping) {
            awaitedAction = action;
            awaitEnd();
            return false;
        }
        // Nobody watches this order, so it is finished on the spot. The wait is cleared first, or
        // the end event could schedule a step beside the running loop.
        awaitedEvent = -1;
        for (Unit* involved : {currentUnit, currentOtherUnit}) {
            if (involved != nullptr) {
                involved->scheduleTask(TaskData(kTaskFinishInstantly));
            }
        }
        return true;
    }
    // Compares type numbers, so the order of the constants matters. These actions have no end
    // event, and a fixed pause gives the player time to see them.
    const bool waits = visible && !skipping && action.type >= RecordActionData::kFullRefill && action.type <= RecordActionData::kUnitRemoved;
    if (waits) {
        scheduleNextStep(action.type == RecordActionData::kUnitRemoved ? 0.5f : 1.5f);
        return false;
    }
    return true;
}

void ActionRecorder::awaitEnd()
{
    // Leaves at most one time limit running, that of the order now awaited.
    stopActionByTag(kAwaitTag);
    kite::KTAction* limit = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(kAwaitLimit), ostrevia::LambdaDelayedAction::create([this]() { onAwaitTimedOut(); }));
    limit->setTag(kAwaitTag);
    runAction(limit);
}

// Keeps the replay from standing still when an end event does not come: the action is counted as
// refused, its units finish at once and the next action follows. The wait is cleared before the
// units finish, so a late end event cannot start a second step.
void ActionRecorder::onAwaitTimedOut()
{
    if (!replaying || awaitedEvent == -1) {
        return;
    }
    noteRefused(awaitedAction);
    awaitedEvent = -1;
    for (Unit* involved : {currentUnit, currentOtherUnit}) {
        if (involved != nullptr) {
            involved->scheduleTask(TaskData(kTaskFinishInstantly));
        }
    }
    replayNextRecordedAction();
}

// Adds to the count that is sent along with the end of the replay, and names the order in the log
// where its type has a kind.
void ActionRecorder::noteRefused(const RecordActionData& action)
{
    ++refusedActions;
    const OrderKind* kind = OrderKinds::ofRecord(action.type);
    const char* what = kind != nullptr ? kind->name : "action";
    kite::KTLog("Error: ActionRecorder: the recorded %s (type %d) of unit %d at %d,%d did not play again", what,
                action.type, action.activeId, action.x, action.y);
}

void ActionRecorder::write(DataOutputStream* stream, int version) const
{
    toRecord().write(stream, version);
}

// Holds only what has not been played yet, together with the seed and snapshot of the turn's
// start. An index of -1 stands for no recorded player.
RecordedTurn ActionRecorder::toRecord() const
{
    RecordedTurn record;
    record.playerIndex = recordedPlayer != nullptr ? recordedPlayer->getPlayerIndex() : -1;
    record.actions.assign(actions.begin() + static_cast<long>(played), actions.end());
    record.randomState = randomState;
    record.newUnitCount = newUnitCount;
    record.snapshots = snapshots;
    return record;
}

// The old turn is dropped before reading, so a failed read leaves no actions or snapshots of it
// behind.
bool ActionRecorder::read(DataInputStream* stream, int version)
{
    actions.clear();
    snapshots.clear();
    RecordedTurn record;
    if (!record.read(stream, version)) {
        return false;
    }
    takeRecord(record);
    return true;
}

void ActionRecorder::takeRecord(const RecordedTurn& record)
{
    actions = record.actions;
    played = 0;
    randomState = record.randomState;
    newUnitCount = record.newUnitCount;
    snapshots = record.snapshots;
    // The record names its side by index alone, so the player list must be filled before a turn is
    // taken in.
    auto* players = dynamic_cast<kite::KTArray*>(Utility::getApplicationContext()->get("player.list"));
    for (unsigned int i = 0; players != nullptr && i < players->count(); ++i) {
        auto* player = dynamic_cast<Player*>(players->objectAtIndex(i));
        if (player != nullptr && player->getPlayerIndex() == record.playerIndex) {
            recordedPlayer = player;
        }
    }
}

} // namespace ashvale
