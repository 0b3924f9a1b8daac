#include "game/model/MatchRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>

#include "game/model/ModelLog.h"
#include "game/model/DataReader.h"
#include "game/model/DataWriter.h"
#include "game/model/LevelData.h"
#include "game/model/PlayerFraction.h"
#include "game/model/UnitData.h"
#include "game/model/MatchLimits.h"
#include "game/model/StoredValueCheck.h"

namespace ashvale {

namespace {

// Saved cameras beyond these belong to no map: positions are in points, a map of a few hundred
// tiles spans far less, and the zoom stays within a few times the full view.
const float kCameraPositionLimit = 1.0e6f;
const float kCameraScaleLimit = 64.0f;
// The first save version whose objectives keep the text key and its parameters.
const int kVersionWithTextKeys = 6;
// The smallest objective record: that of version 6 with an empty key, no parameters and an
// empty text.
const int64_t kObjectiveMinBytes = 19;
// Each recorded action takes eight int32 fields.
const int64_t kActionBytes = 32;
// The smallest stored value: an empty name and the value.
const int64_t kStoredValueMinBytes = 8;
// The smallest delayed function of an old save: an empty name and the player index.
const int64_t kDelayedFunctionMinBytes = 8;
// Saves from this version on keep the delayed functions with their players.
const int kFirstVersionWithPlayerFunctions = 3;
// "SEAL".
const int32_t kSealTag = 0x5345414c;

// A trigger's kind, six parameters and two empty strings; the two flags follow from version 2 on.
int64_t smallestTriggerBytes(int version)
{
    return 4 * 7 + 4 + 4 + (version >= 2 ? 4 * 2 : 0);
}

bool within(int64_t value, int64_t low, int64_t high)
{
    return value >= low && value <= high;
}

// A count read from a save against its bound; false, logged, beyond it.
bool countWithin(int64_t count, int64_t bound, const char* what)
{
    if (count > bound) {
        ModelLog::write("Error: GameScene: save game with %lld %s, more than the %lld a match of its level holds",
                    static_cast<long long>(count), what, static_cast<long long>(bound));
        return false;
    }
    return true;
}

int livingRecords(const std::vector<SerializableUnit>& records)
{
    return static_cast<int>(
        std::count_if(records.begin(), records.end(), [](const SerializableUnit& unit) { return unit.health != -1; }));
}

// A side's numbers: its place among the sides, gold, statistics and experience; and its name.
bool checkSide(const SideRecord& side, int index, const MatchLimits& limits)
{
    const int64_t combined = static_cast<int64_t>(side.gold) + side.localGold;
    if (side.name.size() > MatchRecord::kNameBytes) {
        ModelLog::write("Error: GameScene: save game side %d with a name of %d bytes", index,
                    static_cast<int>(side.name.size()));
        return false;
    }
    if (side.playerIndex != index || side.gold < 0 || side.localGold < 0 || combined > limits.gold ||
        !within(side.spentGold, 0, limits.spentGold) || !within(side.kills, 0, limits.unitsMade) ||
        !within(side.boughtUnits, 0, limits.unitsMade) || !within(side.capturedBuildings, 0, limits.captures) ||
        side.xp < 0) {
        ModelLog::write("Error: GameScene: save game side %d (index %d) with %d gold, %d local gold, %d spent, %d kills, "
                    "%d bought, %d captured, %d experience: more than a match of the level holds",
                    index, side.playerIndex, side.gold, side.localGold, side.spentGold, side.kills, side.boughtUnits,
                    side.capturedBuildings, side.xp);
        return false;
    }
    // The script asks a side for a delayed call once per function.
    const std::vector<std::string>& delayed = side.delayedScriptFuncs;
    if (std::set<std::string>(delayed.begin(), delayed.end()).size() != delayed.size()) {
        ModelLog::write("Error: GameScene: save game side %d with a delayed script call twice", index);
        return false;
    }
    return true;
}

// The head's numbers: the next match of the same players takes its start gold, and the pot goes
// into a purse.
bool checkHead(const MatchRecord& record, const MatchLimits& limits)
{
    const int participants = static_cast<int>(record.participants.size());
    if (!within(record.startSettings.startGold, 0, limits.startGold) || !within(participants, 0, limits.sides) ||
        !(record.prizePool >= 0.0f && record.prizePool <= limits.prizePool)) {
        ModelLog::write("Error: GameScene: save game with %d start gold, %d participants and a pot of %g for level %d",
                    record.startSettings.startGold, participants, static_cast<double>(record.prizePool),
                    record.levelId);
        return false;
    }
    return true;
}

// A recorded turn: its side, its actions and the units as it began.
bool checkRecordedTurn(const RecordedTurn& turn, int counter, const MatchLimits& limits)
{
    if (!within(turn.playerIndex, -1, limits.sides - 1) ||
        !countWithin(static_cast<int64_t>(turn.actions.size()), limits.recordedActions, "recorded actions") ||
        !within(turn.newUnitCount, 0, limits.unitsMade)) {
        ModelLog::write("Error: GameScene: save game with a recorded turn of side %d, %d actions, %d new units",
                    turn.playerIndex, static_cast<int>(turn.actions.size()), turn.newUnitCount);
        return false;
    }
    for (const RecordActionData& action : turn.actions) {
        if (!within(action.type, RecordActionData::kMoveStep, RecordActionData::kScriptGold)) {
            ModelLog::write("Error: GameScene: save game with a recorded action of kind %d", action.type);
            return false;
        }
    }
    // The units as the turn began: ids of the match's, each once, no more standing than the map holds.
    std::set<int32_t> ids;
    for (const SerializableUnit& snapshot : turn.snapshots) {
        if (!within(snapshot.unitId, 0, counter) || !ids.insert(snapshot.unitId).second) {
            ModelLog::write("Error: GameScene: save game with the recorded unit %d", snapshot.unitId);
            return false;
        }
    }
    return countWithin(livingRecords(turn.snapshots), limits.unitsAtOnce, "units at the recorded turn's start");
}

} // namespace

void SideRecord::write(DataWriter* stream, int version) const
{
    const bool compact = version > 5;
    auto small = [&](int value) { compact ? stream->writeInt8(value) : stream->writeInt32(value); };
    auto medium = [&](int value) { compact ? stream->writeInt16(value) : stream->writeInt32(value); };
    small(playerIndex);
    stream->writeSizedString(name);
    stream->writeInt32(gold);
    stream->writeInt32(localGold);
    stream->writeInt32(xp);
    medium(kills);
    small(fraction);
    stream->writeFloat32(cameraX);
    stream->writeFloat32(cameraY);
    stream->writeFloat32(cameraScale);
    small(aiCalculationEnabled ? 1 : 0);
    stream->writeInt32(static_cast<int>(delayedScriptFuncs.size()));
    for (const std::string& function : delayedScriptFuncs) {
        stream->writeSizedString(function);
    }
    stream->writeInt32(spentGold);
    medium(boughtUnits);
    medium(capturedBuildings);
    stream->writeSizedString(participantId);
}

bool SideRecord::read(DataReader* stream, int version)
{
    const bool compact = version > 5;
    auto small = [&]() { return compact ? stream->readInt8() : stream->readInt32(); };
    auto medium = [&]() { return compact ? stream->readInt16() : stream->readInt32(); };
    playerIndex = small();
    name = stream->readSizedString();
    gold = stream->readInt32();
    localGold = stream->readInt32();
    xp = stream->readInt32();
    kills = medium();
    const int read = small();
    fraction = read >= PLAYER_FRACTION_NEUTRAL && read <= PLAYER_FRACTION_SOVIET ? read : PLAYER_FRACTION_NEUTRAL;
    cameraX = stream->readFloat32();
    cameraY = stream->readFloat32();
    cameraScale = stream->readFloat32();
    // The camera is a map position in points and a zoom; far outside any map they are damage.
    if (!stream->hasFailed() && !(std::fabs(cameraX) <= kCameraPositionLimit &&
                                  std::fabs(cameraY) <= kCameraPositionLimit && cameraScale > 0.0f &&
                                  cameraScale <= kCameraScaleLimit)) {
        ModelLog::write("Error: Player::read() - camera at %g, %g with the scale %g", cameraX, cameraY, cameraScale);
        return false;
    }
    aiCalculationEnabled = small() == 1;
    if (!compact && version < 3) {
        return !stream->hasFailed();
    }
    const int count = stream->readInt32();
    // Each name takes at least its four length bytes.
    if (count < 0 || count > stream->remaining() / 4) {
        ModelLog::write("Error: %s", ("Player::read() - bad script function count " + std::to_string(count)).c_str());
        return false;
    }
    for (int i = 0; i < count && !stream->hasFailed(); ++i) {
        delayedScriptFuncs.push_back(stream->readSizedString());
    }
    if (!compact && version < 4) {
        return !stream->hasFailed();
    }
    spentGold = stream->readInt32();
    boughtUnits = medium();
    capturedBuildings = medium();
    participantId = stream->readSizedString();
    if (stream->hasFailed()) {
        return false;
    }
    ModelLog::write("Player::read() - Retrieved Participant: '%s'", participantId.c_str());
    return true;
}

void ObjectiveRecord::write(DataWriter* stream, int version) const
{
    stream->writeInt32(id);
    if (version < kVersionWithTextKeys) {
        stream->writeInt32(status);
        stream->writeInt32(progress);
        stream->writeInt32(xp);
        stream->writeInt32(primary ? 1 : 0);
        stream->writeSizedString(text);
        return;
    }
    stream->writeInt8(status);
    stream->writeInt16(progress);
    stream->writeInt32(xp);
    stream->writeInt8(primary ? 1 : 0);
    stream->writeSizedString(textKey);
    stream->writeInt8(static_cast<int>(textParameters.size()));
    for (const auto& parameter : textParameters) {
        stream->writeSizedString(parameter.first);
        stream->writeSizedString(parameter.second);
    }
    if (textKey.empty()) {
        stream->writeSizedString(text);
    }
}

bool ObjectiveRecord::read(DataReader* stream, int version)
{
    id = stream->readInt32();
    textKey.clear();
    textParameters.clear();
    text.clear();
    if (version < kVersionWithTextKeys) {
        status = stream->readInt32();
        progress = stream->readInt32();
        xp = stream->readInt32();
        primary = stream->readInt32() == 1;
        text = stream->readSizedString();
        return !stream->hasFailed();
    }
    status = stream->readInt8();
    progress = stream->readInt16();
    xp = stream->readInt32();
    primary = stream->readInt8() == 1;
    textKey = stream->readSizedString();
    const int count = stream->readInt8();
    for (int i = 0; i < count && !stream->hasFailed(); ++i) {
        std::string name = stream->readSizedString();
        std::string value = stream->readSizedString();
        textParameters.emplace(std::move(name), std::move(value));
    }
    if (textKey.empty()) {
        text = stream->readSizedString();
    }
    return !stream->hasFailed();
}

void RecordedTurn::write(DataWriter* stream, int version) const
{
    stream->writeInt32(playerIndex);
    stream->writeInt32(static_cast<int>(actions.size()));
    for (const RecordActionData& action : actions) {
        for (int32_t field : {action.type, action.activeId, action.passiveId, action.player, action.x, action.y,
                              action.squadId, action.aiState}) {
            stream->writeInt32(field);
        }
    }
    stream->writeInt64(static_cast<int64_t>(randomState));
    stream->writeInt32(newUnitCount);
    stream->writeInt32(static_cast<int>(snapshots.size()));
    for (const SerializableUnit& snapshot : snapshots) {
        snapshot.write(stream, version);
    }
}

bool RecordedTurn::read(DataReader* stream, int version)
{
    playerIndex = stream->readInt32();
    const int count = stream->readInt32();
    if (stream->hasFailed() || count < 0 || count > stream->remaining() / kActionBytes) {
        ModelLog::write("Error: ActionRecorder::read() - bad action count %d", count);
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
    if (stream->hasFailed() || snapshotCount < 0 ||
        snapshotCount > stream->remaining() / MatchRecord::kSnapshotMinBytes) {
        ModelLog::write("Error: ActionRecorder::read() - bad snapshot count %d", snapshotCount);
        return false;
    }
    snapshots.resize(static_cast<size_t>(snapshotCount));
    for (SerializableUnit& snapshot : snapshots) {
        if (!snapshot.read(stream, version)) {
            ModelLog::write("Error: ActionRecorder::read() - bad unit snapshot");
            return false;
        }
    }
    return true;
}

void MatchRecord::write(DataWriter* stream) const
{
    // Each version's own layout, so that older readers and peers can take what is written for them.
    if (version >= 2) {
        stream->writeInt32(version);
    }
    stream->writeInt32(levelId);
    if (version < 4) {
        stream->writeInt32(startSettings.gameMode == GAME_MODE_CAMPAIGN ? 1 : 2);
    } else {
        startSettings.write(stream, version);
        stream->writeSizedString(winningParticipantId);
        if (startSettings.gameMode == GAME_MODE_ONLINE) {
            stream->writeInt32(static_cast<int>(participants.size()));
            for (const Participant& participant : participants) {
                stream->writeSizedString(participant.id);
                stream->writeInt16(participant.faction);
            }
        }
        stream->writeFloat32(prizePool);
        stream->writeInt16(prizePoolClaimed ? 1 : 0);
    }
    stream->writeInt32(static_cast<int>(sides.size()));
    for (const SideRecord& side : sides) {
        side.write(stream, version);
    }
    stream->writeInt32(currentIndex);
    stream->writeInt32(round);
    stream->writeInt32(turnCount);
    stream->writeInt32(static_cast<int>(units.size()));
    stream->writeInt32(unitCounter);
    for (const SerializableUnit& unit : units) {
        unit.write(stream, version);
    }
    writeObjectives(stream, version, medalXp, objectives);
    writeTriggers(stream, triggers);
    if (hasScriptValues) {
        writeScriptValues(stream, scriptValues);
    }
    recordedTurn.write(stream, version);
    stream->writeInt32(xp);
    stream->writeInt64(randomSeed);
    // Older versions keep their exact layout for the peers that read them.
    if (version < kSaveVersion || !hasSquads) {
        return;
    }
    writeSquads(stream, squads);
    for (const std::vector<SquadBufferStore>& targets : squadTargets) {
        writeSquadTargets(stream, targets);
    }
    for (const std::vector<KnownEnemyStore>& known : knownEnemies) {
        writeKnownEnemies(stream, known);
    }
    if (!hasSquadOrders) {
        return;
    }
    writeSquadOrders(stream, squadOrders);
    if (!hasReveals) {
        return;
    }
    writeReveals(stream, reveals);
    if (sealed) {
        writeSeal(stream, seal);
    }
}

bool MatchRecord::readHead(DataReader* stream, bool online)
{
    // A save is read against the levels and the unit types, also in a process that has opened no
    // match yet (a cloud download at the start).
    LevelData::ensureRulesData();
    const int first = stream->readInt32();
    if (first >= kFirstLevelIdWithoutVersion) {
        version = 1;
        levelId = first;
    } else {
        version = first;
        levelId = stream->readInt32();
    }
    if (stream->hasFailed()) {
        return false;
    }
    if (version < 1 || version > kSaveVersion) {
        ModelLog::write("Error: GameScene: save game of unknown version %d", version);
        return false;
    }
    participants.clear();
    if (version < 4) {
        gameModeCoded = true;
        startSettings = StartSettings();
        startSettings.gameMode = stream->readInt32() == 1 ? GAME_MODE_CAMPAIGN : GAME_MODE_PASS_AND_PLAY;
        prizePool = 0.0f;
    } else {
        startSettings.read(stream, version);
        winningParticipantId = stream->readSizedString();
        if (startSettings.gameMode == GAME_MODE_ONLINE) {
            const int count = stream->readInt32();
            if (count < 0 || count > stream->remaining() / kParticipantMinBytes) {
                ModelLog::write("Error: GameScene: save game with %d participants", count);
                return false;
            }
            for (int i = 0; i < count; ++i) {
                Participant participant;
                participant.id = stream->readSizedString();
                participant.faction = stream->readInt16();
                participants.push_back(participant);
            }
        }
        prizePool = stream->readFloat32();
        prizePoolClaimed = stream->readInt16() == 1;
    }
    if (stream->hasFailed()) {
        return false;
    }
    if (startSettings.gameMode < GAME_MODE_CAMPAIGN || startSettings.gameMode > GAME_MODE_ONLINE) {
        ModelLog::write("Error: GameScene: save game of game mode %d", static_cast<int>(startSettings.gameMode));
        return false;
    }
    if (startSettings.gameMode == GAME_MODE_ONLINE && !online) {
        ModelLog::write("Error: GameScene: online save game of level %d without an online match", levelId);
        return false;
    }
    if (LevelData::getLevelDataById(levelId) == nullptr) {
        ModelLog::write("Error: GameScene: save game of unknown level %d", levelId);
        return false;
    }
    return true;
}

bool MatchRecord::read(DataReader* stream, const Reading& reading)
{
    *this = MatchRecord();
    return readSections(stream, reading);
}

bool MatchRecord::readSections(DataReader* stream, const Reading& reading)
{
    if (!readHead(stream, reading.online)) {
        return false;
    }
    const LevelData* level = LevelData::getLevelDataById(levelId);
    const MatchLimits limits(*level, startSettings.gameMode);
    if (!checkHead(*this, limits)) {
        return false;
    }

    const int playerCount = stream->readInt32();
    if (stream->hasFailed() || playerCount < 1 || playerCount != limits.sides ||
        playerCount > stream->remaining() / kPlayerMinBytes) {
        ModelLog::write("Error: GameScene: save game with %d players for a level of %d, or too short for them", playerCount,
                    limits.sides);
        return false;
    }
    std::vector<std::string> delayedFunctions;
    sides.resize(static_cast<size_t>(playerCount));
    for (int i = 0; i < playerCount; ++i) {
        SideRecord& side = sides[static_cast<size_t>(i)];
        if (!side.read(stream, version)) {
            ModelLog::write("Error: GameScene: save game with a corrupt player record %d", i);
            return false;
        }
        if (!checkSide(side, i, limits)) {
            return false;
        }
        delayedFunctions.insert(delayedFunctions.end(), side.delayedScriptFuncs.begin(), side.delayedScriptFuncs.end());
    }

    currentIndex = stream->readInt32();
    round = stream->readInt32();
    turnCount = stream->readInt32();
    if (stream->hasFailed() || currentIndex < 0 || currentIndex >= playerCount ||
        !within(round, 0, MatchLimits::kLastRound) || !within(turnCount, 0, limits.lastTurn)) {
        ModelLog::write("Error: GameScene: save game with a corrupt turn record: side %d, round %d, turn %d", currentIndex,
                    round, turnCount);
        return false;
    }

    const int unitCount = stream->readInt32();
    unitCounter = stream->readInt32();
    if (stream->hasFailed() || unitCount < 0 || unitCounter < 0 ||
        unitCount > stream->remaining() / kSnapshotMinBytes || !countWithin(unitCounter, limits.unitsMade, "units made")) {
        ModelLog::write("Error: GameScene: save game with %d units", unitCount);
        return false;
    }
    units.resize(static_cast<size_t>(unitCount));
    for (int i = 0; i < unitCount; ++i) {
        if (!units[static_cast<size_t>(i)].read(stream, version)) {
            ModelLog::write("Error: GameScene: save game with a corrupt unit record %d", i);
            return false;
        }
    }
    if (!checkUnitRecords(units, unitCounter, level->getMapWidth(), level->getMapHeight(), playerCount) ||
        !countWithin(livingRecords(units), limits.unitsAtOnce, "units at once")) {
        return false;
    }

    if (!readObjectives(stream, version, medalXp, objectives)) {
        return false;
    }
    std::set<int> objectiveIds;
    for (const ObjectiveRecord& objective : objectives) {
        if (!within(objective.id, 0, MatchLimits::kObjectives - 1) || !objectiveIds.insert(objective.id).second ||
            objective.xp < 0) {
            ModelLog::write("Error: GameScene: save game with the objective %d of %d experience", objective.id,
                        objective.xp);
            return false;
        }
    }
    if (!readTriggers(stream, version, limits.triggers, triggers)) {
        return false;
    }
    std::set<std::string> scriptFunctions;
    if (!level->getScriptFilename().empty()) {
        hasScriptValues = true;
        if (!readScriptValues(stream, version, limits.scriptValues, scriptValues, delayedCalls)) {
            return false;
        }
        SavedMatchBounds bounds;
        bounds.columns = level->getMapWidth();
        bounds.rows = level->getMapHeight();
        bounds.sides = playerCount;
        bounds.units = unitCount;
        bounds.round = round;
        if (!StoredValueCheck::check(scriptValues, bounds)) {
            return false;
        }
        std::set<std::pair<std::string, int>> calls;
        for (const auto& function : delayedCalls) {
            if (!calls.insert(function).second) {
                ModelLog::write("Error: GameScene: save game with the delayed call of %s twice", function.first.c_str());
                return false;
            }
            if (function.second >= 0 && function.second < playerCount) {
                delayedFunctions.push_back(function.first);
            }
        }
        if (reading.scriptFunctions) {
            scriptFunctions = reading.scriptFunctions(level->getScriptFilename());
        }
    }
    std::vector<std::string> triggerFunctions;
    for (const LevelDataTrigger& trigger : triggers) {
        triggerFunctions.push_back(trigger.functionName);
    }
    if (!callsOnlyLevelFunctions(levelId, triggerFunctions, delayedFunctions,
                                 [&](const std::string& name) { return scriptFunctions.count(name) != 0; })) {
        return false;
    }

    if (!recordedTurn.read(stream, version) || !checkRecordedTurn(recordedTurn, unitCounter, limits)) {
        return false;
    }
    xp = stream->readInt32();
    randomSeed = stream->readInt64();
    if (stream->hasFailed()) {
        return false;
    }
    if (xp < 0) {
        ModelLog::write("Error: GameScene: save game with %d experience", xp);
        return false;
    }
    // Saves of this version made before squads, or before the squad targets, were saved end here.
    if (version < kSaveVersion || stream->remaining() == 0) {
        return true;
    }
    return readLaterSections(stream);
}

bool MatchRecord::readLaterSections(DataReader* stream)
{
    const LevelData* level = LevelData::getLevelDataById(levelId);
    const MatchLimits limits(*level, startSettings.gameMode);
    const int playerCount = static_cast<int>(sides.size());
    hasSquads = true;
    if (!readSquads(stream, units, squads)) {
        return false;
    }
    for (int i = 0; i < playerCount && stream->remaining() > 0; ++i) {
        squadTargets.emplace_back();
        std::vector<SquadBufferStore>& targets = squadTargets.back();
        if (!readSquadTargets(stream, targets)) {
            return false;
        }
        std::set<int32_t> squadIds;
        for (const SquadBufferStore& target : targets) {
            const bool onMap = within(target.x, 0, limits.columns - 1) && within(target.y, 0, limits.rows - 1);
            if (!onMap && (target.x != -1 || target.y != -1)) {
                ModelLog::write("Error: SavegameCheck: side %d sends squad %d to %d,%d, off the map", i, target.squadId,
                            target.x, target.y);
                return false;
            }
            squadIds.insert(target.squadId);
        }
        // The script's latest target for a squad replaces its earlier one.
        if (squadIds.size() != targets.size() ||
            !countWithin(static_cast<int64_t>(targets.size()), limits.unitsAtOnce, "squad targets")) {
            ModelLog::write("Error: SavegameCheck: side %d waits with %d targets for %d squads", i,
                        static_cast<int>(targets.size()), static_cast<int>(squadIds.size()));
            return false;
        }
    }
    std::set<int32_t> unitIds;
    for (const SerializableUnit& unit : units) {
        unitIds.insert(unit.unitId);
    }
    for (int i = 0; i < playerCount && stream->remaining() > 0; ++i) {
        knownEnemies.emplace_back();
        std::vector<KnownEnemyStore>& known = knownEnemies.back();
        if (!readKnownEnemies(stream, known)) {
            return false;
        }
        // A place off this map is forgotten by the computer; none lies past the column and row a
        // unit record holds.
        std::set<int32_t> remembered;
        for (const KnownEnemyStore& entry : known) {
            if (unitIds.count(entry.unitId) == 0 || !remembered.insert(entry.unitId).second ||
                !within(entry.x, 0, INT8_MAX) || !within(entry.y, 0, INT8_MAX)) {
                ModelLog::write("Error: SavegameCheck: a remembered enemy %d at %d,%d that the save does not hold",
                            entry.unitId, entry.x, entry.y);
                return false;
            }
        }
    }
    if (stream->remaining() == 0) {
        return true;
    }
    hasSquadOrders = true;
    if (!readSquadOrders(stream, squadOrders)) {
        return false;
    }
    std::set<int32_t> ordered;
    for (const SquadOrder& order : squadOrders) {
        if (unitIds.count(order.leaderId) == 0 || !ordered.insert(order.leaderId).second ||
            order.mergeWith > INT16_MAX) {
            ModelLog::write("Error: SavegameCheck: an order for the squad of unit %d, which the save does not hold",
                        order.leaderId);
            return false;
        }
    }
    if (stream->remaining() == 0) {
        return true;
    }
    hasReveals = true;
    if (!readReveals(stream, level->getMapWidth(), level->getMapHeight(), reveals)) {
        return false;
    }
    std::set<std::pair<int32_t, int32_t>> revealed;
    for (const TileReveal& reveal : reveals) {
        if (!revealed.emplace(reveal.column, reveal.row).second) {
            ModelLog::write("Error: SavegameCheck: the fog clearing of tile %d,%d twice", reveal.column, reveal.row);
            return false;
        }
    }
    if (stream->remaining() == 0) {
        return true;
    }
    sealed = true;
    return readSeal(stream, seal);
}

bool MatchRecord::readObjectives(DataReader* stream, int version, int32_t& medalXp,
                                 std::vector<ObjectiveRecord>& objectives)
{
    objectives.clear();
    medalXp = stream->readInt32();
    const int count = stream->readInt32();
    if (stream->hasFailed() || count < 0 || count > stream->remaining() / kObjectiveMinBytes ||
        count > MatchLimits::kObjectives) {
        ModelLog::write("Error: MissionManager: save game with %d missions", count);
        return false;
    }
    objectives.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!objectives[static_cast<size_t>(i)].read(stream, version)) {
            ModelLog::write("Error: MissionManager: save game with a corrupt mission record %d", i);
            objectives.clear();
            return false;
        }
    }
    return true;
}

void MatchRecord::writeObjectives(DataWriter* stream, int version, int32_t medalXp,
                                  const std::vector<ObjectiveRecord>& objectives)
{
    stream->writeInt32(medalXp);
    stream->writeInt32(static_cast<int>(objectives.size()));
    for (const ObjectiveRecord& objective : objectives) {
        objective.write(stream, version);
    }
}

bool MatchRecord::readTriggers(DataReader* stream, int version, int limit, std::vector<LevelDataTrigger>& triggers)
{
    triggers.clear();
    const int count = stream->readInt32();
    if (stream->hasFailed()) {
        ModelLog::write("Error: TriggerManager: the save game ends before its triggers");
        return false;
    }
    if (count <= 0) {
        return true;
    }
    if (count > stream->remaining() / smallestTriggerBytes(version) || count > limit) {
        ModelLog::write("Error: TriggerManager: the save game claims %d triggers; it holds at most %d", count,
                    static_cast<int>(std::min<int64_t>(stream->remaining() / smallestTriggerBytes(version), limit)));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const int type = stream->readInt32();
        int parameters[LevelDataTrigger::PARAMETER_COUNT];
        for (int& parameter : parameters) {
            parameter = stream->readInt32();
        }
        const std::string function = stream->readSizedString();
        const std::string identifier = stream->readSizedString();
        bool replay = false;
        bool stop = type == kEnterTileTrigger;
        if (version >= 2) {
            replay = stream->readInt32() == 1;
            stop = stream->readInt32() == 1;
        }
        if (stream->hasFailed()) {
            ModelLog::write("Error: TriggerManager: trigger %d of %d in the save game is cut short", i, count);
            triggers.clear();
            return false;
        }
        // A trigger fires only to call its function.
        if (function.empty()) {
            ModelLog::write("Error: TriggerManager: trigger %d of %d in the save game calls no function", i, count);
            triggers.clear();
            return false;
        }
        triggers.emplace_back(type, parameters[0], parameters[1], parameters[2], parameters[3], parameters[4],
                              parameters[5], function, identifier, replay, stop);
    }
    return true;
}

void MatchRecord::writeTriggers(DataWriter* stream, const std::vector<LevelDataTrigger>& triggers)
{
    stream->writeInt32(static_cast<int>(triggers.size()));
    for (const LevelDataTrigger& trigger : triggers) {
        stream->writeInt32(trigger.type);
        for (int parameter : trigger.parameters) {
            stream->writeInt32(parameter);
        }
        stream->writeSizedString(trigger.functionName);
        stream->writeSizedString(trigger.triggerName);
        stream->writeInt32(trigger.firesDuringReplay ? 1 : 0);
        stream->writeInt32(trigger.stopsUnit ? 1 : 0);
    }
}

bool MatchRecord::readScriptValues(DataReader* stream, int version, int limit, std::map<std::string, int>& values,
                                   std::vector<std::pair<std::string, int>>& delayed)
{
    values.clear();
    delayed.clear();
    const int count = stream->readInt32();
    if (stream->hasFailed() || count < 0 || count > stream->remaining() / kStoredValueMinBytes || count > limit) {
        ModelLog::write("Error: ScriptManager: save game with %d stored script values", count);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const std::string key = stream->readSizedString();
        const int value = stream->readInt32();
        if (stream->hasFailed()) {
            values.clear();
            ModelLog::write("Error: ScriptManager: save game with a cut short stored script value %d", i);
            return false;
        }
        values.emplace(key, value);
    }
    if (version >= kFirstVersionWithPlayerFunctions) {
        return true;
    }
    const int functions = stream->readInt32();
    if (stream->hasFailed() || functions < 0 || functions > stream->remaining() / kDelayedFunctionMinBytes) {
        values.clear();
        ModelLog::write("Error: ScriptManager: save game with %d delayed script functions", functions);
        return false;
    }
    for (int i = 0; i < functions; ++i) {
        const std::string function = stream->readSizedString();
        const int playerIndex = stream->readInt32();
        if (stream->hasFailed()) {
            values.clear();
            delayed.clear();
            ModelLog::write("Error: ScriptManager: save game with a cut short delayed script function %d", i);
            return false;
        }
        delayed.emplace_back(function, playerIndex);
    }
    return true;
}

void MatchRecord::writeScriptValues(DataWriter* stream, const std::map<std::string, int>& values)
{
    stream->writeInt32(static_cast<int32_t>(values.size()));
    for (const auto& entry : values) {
        stream->writeSizedString(entry.first);
        stream->writeInt32(entry.second);
    }
}

bool MatchRecord::readSquadTargets(DataReader* stream, std::vector<SquadBufferStore>& targets)
{
    const int count = stream->readInt32();
    if (stream->hasFailed() || count < 0 || count > stream->remaining() / 12) {
        ModelLog::write("Error: Player: save game with %d squad targets", count);
        return false;
    }
    targets.clear();
    for (int i = 0; i < count; ++i) {
        SquadBufferStore entry{};
        entry.squadId = stream->readInt32();
        entry.x = stream->readInt32();
        entry.y = stream->readInt32();
        targets.push_back(entry);
    }
    return !stream->hasFailed();
}

void MatchRecord::writeSquadTargets(DataWriter* stream, const std::vector<SquadBufferStore>& targets)
{
    stream->writeInt32(static_cast<int32_t>(targets.size()));
    for (const SquadBufferStore& entry : targets) {
        stream->writeInt32(entry.squadId);
        stream->writeInt32(entry.x);
        stream->writeInt32(entry.y);
    }
}

bool MatchRecord::readKnownEnemies(DataReader* stream, std::vector<KnownEnemyStore>& known)
{
    const int count = stream->readInt32();
    if (stream->hasFailed() || count < 0 || count > stream->remaining() / 12) {
        ModelLog::write("Error: Player: save game with %d remembered enemies", count);
        return false;
    }
    known.clear();
    for (int i = 0; i < count; ++i) {
        KnownEnemyStore entry{};
        entry.unitId = stream->readInt32();
        entry.x = stream->readInt32();
        entry.y = stream->readInt32();
        known.push_back(entry);
    }
    return !stream->hasFailed();
}

void MatchRecord::writeKnownEnemies(DataWriter* stream, const std::vector<KnownEnemyStore>& known)
{
    stream->writeInt32(static_cast<int32_t>(known.size()));
    for (const KnownEnemyStore& entry : known) {
        stream->writeInt32(entry.unitId);
        stream->writeInt32(entry.x);
        stream->writeInt32(entry.y);
    }
}

bool MatchRecord::readSquads(DataReader* stream, const std::vector<SerializableUnit>& units,
                             std::vector<std::vector<int32_t>>& squads)
{
    squads.clear();
    std::set<int32_t> ids;
    for (const SerializableUnit& unit : units) {
        ids.insert(unit.unitId);
    }
    const int count = stream->readInt32();
    if (stream->hasFailed() || count < 0 || count > stream->remaining() / 8) {
        ModelLog::write("Error: GameScene: save game with %d squads", count);
        return false;
    }
    std::set<int32_t> placed;
    for (int i = 0; i < count; ++i) {
        const int32_t leader = stream->readInt32();
        const int size = stream->readInt32();
        if (stream->hasFailed() || size < 0 || size > stream->remaining() / 4 || ids.count(leader) == 0 ||
            !placed.insert(leader).second) {
            ModelLog::write("Error: GameScene: save game with a corrupt squad %d", i);
            return false;
        }
        std::vector<int32_t> squad{leader};
        for (int m = 0; m < size; ++m) {
            const int32_t member = stream->readInt32();
            if (stream->hasFailed() || ids.count(member) == 0 || !placed.insert(member).second) {
                ModelLog::write("Error: GameScene: save game with a corrupt squad %d", i);
                return false;
            }
            squad.push_back(member);
        }
        squads.push_back(std::move(squad));
    }
    return true;
}

void MatchRecord::writeSquads(DataWriter* stream, const std::vector<std::vector<int32_t>>& squads)
{
    stream->writeInt32(static_cast<int32_t>(squads.size()));
    for (const std::vector<int32_t>& ids : squads) {
        stream->writeInt32(ids.front());
        stream->writeInt32(static_cast<int32_t>(ids.size() - 1));
        for (size_t i = 1; i < ids.size(); ++i) {
            stream->writeInt32(ids[i]);
        }
    }
}

bool MatchRecord::readSquadOrders(DataReader* stream, std::vector<SquadOrder>& orders)
{
    const int count = stream->readInt32();
    if (stream->hasFailed() || count < 0 || count > stream->remaining() / 12) {
        ModelLog::write("Error: SquadLeader: save game with %d squad orders", count);
        return false;
    }
    orders.clear();
    for (int i = 0; i < count; ++i) {
        SquadOrder order{};
        order.leaderId = stream->readInt32();
        order.changeTo = stream->readInt32();
        order.mergeWith = stream->readInt32();
        if (stream->hasFailed() || order.changeTo < -1 || order.changeTo > kLastAiState || order.mergeWith < -1) {
            ModelLog::write("Error: SquadLeader: save game with a corrupt order for the squad of unit %d", order.leaderId);
            return false;
        }
        orders.push_back(order);
    }
    return true;
}

void MatchRecord::writeSquadOrders(DataWriter* stream, const std::vector<SquadOrder>& orders)
{
    stream->writeInt32(static_cast<int32_t>(orders.size()));
    for (const SquadOrder& order : orders) {
        stream->writeInt32(order.leaderId);
        stream->writeInt32(order.changeTo);
        stream->writeInt32(order.mergeWith);
    }
}

bool MatchRecord::readReveals(DataReader* stream, int mapWidth, int mapHeight, std::vector<TileReveal>& reveals)
{
    const int count = stream->readInt32();
    if (stream->hasFailed() || count < 0 || count > stream->remaining() / 12) {
        ModelLog::write("Error: HexMap: save game with %d cleared tiles", count);
        return false;
    }
    reveals.clear();
    for (int i = 0; i < count; ++i) {
        TileReveal reveal{};
        reveal.column = stream->readInt32();
        reveal.row = stream->readInt32();
        reveal.count = stream->readInt32();
        // A script clears each tile a few times at most; a huge count is no clearing of ours.
        if (stream->hasFailed() || reveal.column < 0 || reveal.row < 0 || reveal.column >= mapWidth ||
            reveal.row >= mapHeight || reveal.count < 1 || reveal.count > 0xffff) {
            ModelLog::write("Error: HexMap: save game with a corrupt cleared tile %d,%d", reveal.column, reveal.row);
            return false;
        }
        reveals.push_back(reveal);
    }
    return true;
}

void MatchRecord::writeReveals(DataWriter* stream, const std::vector<TileReveal>& reveals)
{
    stream->writeInt32(static_cast<int32_t>(reveals.size()));
    for (const TileReveal& reveal : reveals) {
        stream->writeInt32(reveal.column);
        stream->writeInt32(reveal.row);
        stream->writeInt32(reveal.count);
    }
}

bool MatchRecord::readSeal(DataReader* stream, TurnSeal& seal)
{
    const int32_t tag = stream->readInt32();
    seal.start = static_cast<uint64_t>(stream->readInt64());
    seal.end = static_cast<uint64_t>(stream->readInt64());
    if (stream->hasFailed() || tag != kSealTag || stream->remaining() != 0) {
        ModelLog::write("Error: TurnCheck: the state ends with something other than its seal");
        return false;
    }
    return true;
}

void MatchRecord::writeSeal(DataWriter* stream, const TurnSeal& seal)
{
    stream->writeInt32(kSealTag);
    stream->writeInt64(static_cast<int64_t>(seal.start));
    stream->writeInt64(static_cast<int64_t>(seal.end));
}

bool MatchRecord::checkUnitRecords(const std::vector<SerializableUnit>& records, int counter, int mapWidth,
                                   int mapHeight, int playerCount)
{
    // Ids above the counter would be handed out again; a repeated id would replace a unit.
    std::map<int, const SerializableUnit*> byId;
    for (const SerializableUnit& record : records) {
        if (record.unitId < 0 || record.unitId > counter || !byId.emplace(record.unitId, &record).second) {
            ModelLog::write("Error: GameScene: save game with the unit id %d", record.unitId);
            return false;
        }
    }
    for (const SerializableUnit& record : records) {
        if (record.health == -1) {
            continue;
        }
        const bool carried = record.carrierId != -1;
        const bool onMap = record.column >= 0 && record.row >= 0 && record.column < mapWidth && record.row < mapHeight;
        const bool offMap = record.column == -1 && record.row == -1;
        if (record.templateId < 0 || record.templateId >= sUnitDataSize || record.playerIndex < -1 ||
            record.playerIndex >= playerCount || (carried ? !offMap : !onMap)) {
            ModelLog::write("Error: GameScene: save game with a corrupt unit %d", record.unitId);
            return false;
        }
        if (!carried) {
            continue;
        }
        // A carried unit lies in a carrier that stands somewhere, and belongs to a side: its side
        // holds it while it is off the map, where nothing else does.
        const SerializableUnit* unit = &record;
        for (size_t steps = 0; unit->carrierId != -1; ++steps) {
            const auto carrier = byId.find(unit->carrierId);
            if (steps >= records.size() || carrier == byId.end() || carrier->second->health == -1 ||
                unit->playerIndex < 0) {
                ModelLog::write("Error: GameScene: save game with unit %d carried by %d, which cannot hold it",
                            record.unitId, record.carrierId);
                return false;
            }
            unit = carrier->second;
        }
    }
    return true;
}

bool MatchRecord::callsOnlyLevelFunctions(int levelId, const std::vector<std::string>& triggerFunctions,
                                          const std::vector<std::string>& delayedFunctions,
                                          const std::function<bool(const std::string&)>& scriptDefines)
{
    std::set<std::string> named;
    for (const LevelDataTrigger& trigger : LevelData::getLevelDataById(levelId)->getTriggerData()) {
        named.insert(trigger.functionName);
    }
    auto callable = [&](const std::string& function) {
        return !function.empty() && (named.count(function) != 0 || scriptDefines(function));
    };
    for (const std::string& function : triggerFunctions) {
        if (!callable(function)) {
            ModelLog::write("Error: GameScene: save game with a trigger calling \"%s\", no function of level %d",
                        function.c_str(), levelId);
            return false;
        }
    }
    for (const std::string& function : delayedFunctions) {
        if (!callable(function)) {
            ModelLog::write("Error: GameScene: save game with a delayed call of \"%s\", no function of level %d",
                        function.c_str(), levelId);
            return false;
        }
    }
    return true;
}

} // namespace ashvale

namespace ashvale {

std::vector<int> MatchRecord::turnOrder() const
{
    // A save from before the settings were saved gives the faction through its first side.
    const int faction = gameModeCoded && !sides.empty() ? sides.front().fraction : startSettings.faction;
    std::vector<int> order;
    size_t front = 0;
    for (const SideRecord& side : sides) {
        if (side.fraction == faction) {
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(front++), side.playerIndex);
        } else {
            order.push_back(side.playerIndex);
        }
    }
    return order;
}

int MatchRecord::sideOnTurn() const
{
    const std::vector<int> order = turnOrder();
    return currentIndex >= 0 && static_cast<size_t>(currentIndex) < order.size()
               ? order[static_cast<size_t>(currentIndex)]
               : -1;
}

} // namespace ashvale
