#include "game/match/ActionRecorder.h"

#include "engine/base/KTArray.h"
#include "engine/platform/KTLog.h"
#include "game/core/Context.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TargetedUnitInteractionMessage.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/match/Player.h"
#include "game/profile/GameServiceReports.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

ActionRecorder* sInstance = nullptr;

// Each recorded action takes eight int32 fields.
const int64_t kActionBytes = 32;
// The smallest unit snapshot of any layout: the fixed fields of the compact one.
const int64_t kSnapshotMinBytes = 39;

Unit* unitOf(const Message& message)
{
    const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
    return unitMessage != nullptr ? unitMessage->getUnit() : nullptr;
}

int playerIndexOf(Unit* unit)
{
    return unit != nullptr && unit->getPlayer() != nullptr ? unit->getPlayer()->getPlayerIndex() : -1;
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
        sInstance = nullptr;
        instance->release();
    }
}

bool ActionRecorder::isReplayingNow()
{
    return sInstance != nullptr && sInstance->replaying;
}

ActionRecorder::ActionRecorder()
    : recordingEnabled(false), replaying(false), skipping(false), recordedPlayer(nullptr), awaitedEvent(-1),
      randomState(0), newUnitCount(0), awaitedActive(-1), awaitedPassive(-1)
{
}

ActionRecorder::~ActionRecorder()
{
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    GameServiceReports::setReplayQuery(nullptr);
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
    dispatcher->registerEventReceiver(this, kGameEventReplayStarted, -100);
    dispatcher->registerEventReceiver(this, kGameEventTurnStarted, 50);
    dispatcher->registerEventReceiver(this, kGameEventUnitDestroyedItself, -100);
    dispatcher->registerEventReceiver(this, kGameEventUnitRemoved, -50);
    GameServiceReports::setReplayQuery(&ActionRecorder::isReplayingNow);
    return true;
}

Player* ActionRecorder::getRecordedPlayer() const
{
    return actions.empty() ? nullptr : recordedPlayer;
}

void ActionRecorder::recordAction(const RecordActionData& action)
{
    actions.push_back(action);
}

void ActionRecorder::clearRecording()
{
    actions.clear();
}

void ActionRecorder::recordUnitAction(int type, Unit* active, Unit* passive, Unit* squadSource, int player, int x,
                                      int y, int awaited)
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
    awaitedEvent = awaited;
    awaitedActive = action.activeId;
    awaitedPassive = action.passiveId;
}

bool ActionRecorder::mayRecord(Unit* actor)
{
    if (replaying) {
        return false;
    }
    // Supply, capture and loading announce their end through the queue; when the turn goes on
    // with another unit first (a computer turn finishes them with the skip task at once), the
    // awaited end has already happened and the new action is the turn's next one.
    const bool queuedEnd = awaitedEvent == kGameEventSupplyEnded || awaitedEvent == kGameEventCaptureEnded ||
                           awaitedEvent == kGameEventLoadingFinished;
    if (queuedEnd && actor != nullptr && actor->getID() != awaitedActive && actor->getID() != awaitedPassive) {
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
        if (message.getArg1() == 0) {
            recordedPlayer = nullptr;
            clearRecording();
        }
        recordingEnabled = true;
        break;
    case kGameEventTurnStarted: {
        const auto* playerMessage = dynamic_cast<const PlayerMessage*>(&message);
        recordedPlayer = playerMessage != nullptr ? playerMessage->getPlayer() : nullptr;
        if (message.getArg1() != 1) {
            clearRecording();
            saveCurrentState();
        }
        awaitedEvent = -1;
        break;
    }
    case kGameEventLeaveMatch:
        recordingEnabled = false;
        break;
    case kGameEventSquadsMerged:
        if (Unit* unit = unitOf(message)) {
            for (SerializableUnit& snapshot : snapshots) {
                if (snapshot.health != -1 && snapshot.unitId == unit->getID()) {
                    snapshot.squadId = message.getArg1();
                }
            }
        }
        break;
    case kGameEventEnteredTile: {
        Unit* unit = unitOf(message);
        if (unit != nullptr && mayRecord(unit)) {
            RecordActionData step;
            step.type = kMoveStep;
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
        if (mayRecord(active)) {
            recordUnitAction(kAttack, active, passive, active, playerIndexOf(passive), -1, -1,
                             kGameEventCombatEnded);
        }
        break;
    case kGameEventSupplyStarted:
        if (mayRecord(active)) {
            recordUnitAction(kSupply, active, passive, passive, -1, -1, -1, kGameEventSupplyEnded);
        }
        break;
    case kGameEventCaptureStarted:
        if (mayRecord(active)) {
            recordUnitAction(kCapture, active, passive, active, -1, -1, -1, kGameEventCaptureEnded);
        }
        break;
    case kGameEventLoadingStarted:
        if (mayRecord(passive)) {
            recordUnitAction(kLoad, passive, active, passive, -1, -1, -1, kGameEventLoadingFinished);
        }
        break;
    case kGameEventUnloadingStarted: {
        const auto* targeted = dynamic_cast<const TargetedUnitInteractionMessage*>(&message);
        if (targeted != nullptr && mayRecord(active)) {
            recordUnitAction(kUnload, active, passive, active, -1, targeted->getTargetTileX(),
                             targeted->getTargetTileY(), kGameEventUnloadingFinished);
        }
        break;
    }
    case kGameEventFortificationStarted:
    case kGameEventUnfortificationStarted:
    case kGameEventCamouflageStarted:
    case kGameEventCamouflageRemovalStarted: {
        Unit* unit = unitOf(message);
        if (mayRecord(unit)) {
            const int type = kFortify + (event - kGameEventFortificationStarted) / 2;
            recordUnitAction(type, unit, nullptr, unit, -1, -1, -1, event + 1);
        }
        break;
    }
    case kGameEventUnitDied: {
        Unit* unit = unitOf(message);
        if (unit != nullptr && mayRecord(unit)) {
            recordUnitAction(kSelfDestruction, unit, nullptr, unit, -1, unit->getMapPositionX(),
                             unit->getMapPositionY(), kGameEventUnitDestroyedItself);
        }
        break;
    }
    case kGameEventFullRefill:
    case kGameEventInstantSupply:
    case kGameEventUnitRemoved: {
        Unit* unit = unitOf(message);
        if (unit != nullptr && mayRecord(unit)) {
            const int type = event == kGameEventUnitRemoved ? kUnitRemoved
                             : event == kGameEventFullRefill ? kFullRefill
                             : message.getArg1() == 0        ? kInstantSupplySingle
                                                             : kInstantSupplyFill;
            recordUnitAction(type, unit, nullptr, unit, -1, -1, -1, -1);
        }
        break;
    }
    case kGameEventUnitCreated: {
        Unit* unit = unitOf(message);
        if (unit == nullptr || !recordingEnabled || replaying) {
            break;
        }
        RecordActionData created;
        created.type = kUnitCreated;
        created.activeId = unit->getID();
        created.passiveId = unit->getTemplateID();
        created.player = playerIndexOf(unit);
        created.x = unit->getMapPositionX();
        created.y = unit->getMapPositionY();
        created.squadId = unit->getSquadId();
        created.aiState = unit->getAiState();
        recordAction(created);
        awaitedEvent = -1;
        ++newUnitCount;
        break;
    }
    case kGameEventSurrender: {
        kite::KTLog("GOT SURRENDER ACTION");
        const auto* playerMessage = dynamic_cast<const PlayerMessage*>(&message);
        if (playerMessage != nullptr && playerMessage->getPlayer() != nullptr && mayRecord(nullptr)) {
            kite::KTLog("RECORD SURRENDER ACTION");
            RecordActionData surrender;
            surrender.type = kSurrender;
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
    case kGameEventUnitDestroyedItself:
        if (event == awaitedEvent) {
            awaitedEvent = -1;
        }
        break;
    default:
        break;
    }
}

void ActionRecorder::saveCurrentState()
{
    randomState = Utility::getRandomSeed();
    Utility::setRandomSeed(static_cast<unsigned long>(randomState));
    snapshots.clear();
    for (const auto& entry : Unit::getUnitList()) {
        if (entry.second != nullptr) {
            snapshots.push_back(entry.second->toSerializable());
        } else {
            SerializableUnit placeholder;
            placeholder.unitId = entry.first;
            placeholder.health = -1;
            snapshots.push_back(placeholder);
        }
    }
}

void ActionRecorder::write(DataOutputStream* stream, int version) const
{
    stream->writeInt32(recordedPlayer != nullptr ? recordedPlayer->getPlayerIndex() : -1);
    stream->writeInt32(static_cast<int>(actions.size()));
    for (const RecordActionData& action : actions) {
        for (int32_t field : {action.type, action.activeId, action.passiveId, action.player, action.x, action.y,
                              action.squadId, action.aiState}) {
            stream->writeInt32(field);
        }
    }
    stream->writeInt64(randomState);
    stream->writeInt32(newUnitCount);
    stream->writeInt32(static_cast<int>(snapshots.size()));
    for (const SerializableUnit& snapshot : snapshots) {
        snapshot.write(stream, version);
    }
}

bool ActionRecorder::read(DataInputStream* stream, int version)
{
    actions.clear();
    snapshots.clear();
    const int playerIndex = stream->readInt32();
    const int count = stream->readInt32();
    if (stream->hasFailed() || count < 0 || count > stream->remaining() / kActionBytes) {
        kite::KTLog("Error: ActionRecorder::read() - bad action count %d", count);
        return false;
    }
    actions.resize(static_cast<size_t>(count));
    for (RecordActionData& action : actions) {
        for (int32_t* field : {&action.type, &action.activeId, &action.passiveId, &action.player, &action.x,
                               &action.y, &action.squadId, &action.aiState}) {
            *field = stream->readInt32();
        }
    }
    randomState = static_cast<uint64_t>(stream->readInt64());
    newUnitCount = stream->readInt32();
    const int snapshotCount = stream->readInt32();
    if (stream->hasFailed() || snapshotCount < 0 || snapshotCount > stream->remaining() / kSnapshotMinBytes) {
        kite::KTLog("Error: ActionRecorder::read() - bad snapshot count %d", snapshotCount);
        actions.clear();
        return false;
    }
    snapshots.resize(static_cast<size_t>(snapshotCount));
    for (SerializableUnit& snapshot : snapshots) {
        if (!snapshot.read(stream, version)) {
            kite::KTLog("Error: ActionRecorder::read() - bad unit snapshot");
            actions.clear();
            snapshots.clear();
            return false;
        }
    }
    auto* players = dynamic_cast<kite::KTArray*>(Utility::getApplicationContext()->get("player.list"));
    for (unsigned int i = 0; players != nullptr && i < players->count(); ++i) {
        auto* player = dynamic_cast<Player*>(players->objectAtIndex(i));
        if (player != nullptr && player->getPlayerIndex() == playerIndex) {
            recordedPlayer = player;
        }
    }
    return true;
}

} // namespace ashvale
