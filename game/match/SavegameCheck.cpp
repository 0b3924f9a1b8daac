#include "game/match/SavegameCheck.h"
#include "game/script/ScriptMission.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "engine/base/KTLog.h"
#include "game/core/DataInputStream.h"
#include "game/core/LevelData.h"
#include "game/core/UnitData.h"
#include "game/map/HexMap.h"
#include "game/match/ActionRecorder.h"
#include "game/match/HumanPlayer.h"
#include "game/model/MatchLimits.h"
#include "game/match/SquadLeader.h"
#include "game/match/TurnCheck.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptManager.h"
#include "game/script/StoredValueCheck.h"
#include "game/script/TriggerManager.h"
#include "game/ui/TextfieldNode.h"
#include "game/model/SerializableUnit.h"

namespace ashvale {

bool SavegameCheck::readHead(DataInputStream* stream, bool online, SavegameHead& head)
{
    const int first = stream->readInt32();
    if (first >= kFirstLevelIdWithoutVersion) {
        head.version = 1;
        head.levelId = first;
    } else {
        head.version = first;
        head.levelId = stream->readInt32();
    }
    if (stream->hasFailed()) {
        return false;
    }
    if (head.version < 1 || head.version > kSaveVersion) {
        kite::KTLog("Error: GameScene: save game of unknown version %d", head.version);
        return false;
    }
    if (head.version < 4) {
        head.gameModeCoded = true;
        head.startSettings = StartSettings();
        head.startSettings.gameMode = stream->readInt32() == 1 ? GAME_MODE_CAMPAIGN : GAME_MODE_PASS_AND_PLAY;
        head.prizePool = 0.0f;
    } else {
        head.startSettings.read(stream, head.version);
        head.winningParticipantId = stream->readSizedString();
        if (head.startSettings.gameMode == GAME_MODE_ONLINE) {
            const int count = stream->readInt32();
            if (count < 0 || count > stream->remaining() / kParticipantMinBytes) {
                kite::KTLog("Error: GameScene: save game with %d participants", count);
                return false;
            }
            for (int i = 0; i < count; ++i) {
                stream->readSizedString();
                stream->readInt16();
            }
            head.participants = count;
        }
        head.prizePool = stream->readFloat32();
        head.prizePoolClaimed = stream->readInt16() == 1;
    }
    if (stream->hasFailed()) {
        return false;
    }
    if (head.startSettings.gameMode < GAME_MODE_CAMPAIGN || head.startSettings.gameMode > GAME_MODE_ONLINE) {
        kite::KTLog("Error: GameScene: save game of game mode %d", static_cast<int>(head.startSettings.gameMode));
        return false;
    }
    if (head.startSettings.gameMode == GAME_MODE_ONLINE && !online) {
        kite::KTLog("Error: GameScene: online save game of level %d without an online match", head.levelId);
        return false;
    }
    if (LevelData::getLevelDataById(head.levelId) == nullptr) {
        kite::KTLog("Error: GameScene: save game of unknown level %d", head.levelId);
        return false;
    }
    return true;
}

bool SavegameCheck::check(const std::string& bytes, const std::string& name, bool online, int* levelId)
{
    DataInputStream* stream =
        DataInputStream::createWithData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name);
    if (stream == nullptr) {
        return false;
    }
    // Each section reports its own failure with what it was reading.
    stream->setLogsFailures(false);
    if (checkSections(stream, online, levelId)) {
        return true;
    }
    if (stream->hasFailed()) {
        kite::KTLog("Error: GameScene: save game %s cut short: %s", name.c_str(), stream->getFailureReason().c_str());
    } else {
        kite::KTLog("Error: GameScene: save game %s refused", name.c_str());
    }
    return false;
}

namespace {

bool within(int64_t value, int64_t low, int64_t high)
{
    return value >= low && value <= high;
}

// A side's name is the profile's, typed into the name field (its characters take up to four bytes
// each), or one the game gives: "PLAYER 1", "CPU", the language's name of an unknown player.
const size_t kNameBytes = TextfieldNode::kMaxCharacters * 4;

// A side's numbers: its place among the sides, gold, statistics and experience; and its name.
bool checkPlayer(const Player& player, int index, const MatchLimits& limits)
{
    const int64_t combined = static_cast<int64_t>(player.getGold()) + player.getLocalGold();
    if (player.getName().size() > kNameBytes) {
        kite::KTLog("Error: GameScene: save game side %d with a name of %d bytes", index,
                    static_cast<int>(player.getName().size()));
        return false;
    }
    if (player.getPlayerIndex() != index || player.getGold() < 0 || player.getLocalGold() < 0 ||
        combined > limits.gold || !within(player.getSpentGold(), 0, limits.spentGold) ||
        !within(player.getKills(), 0, limits.unitsMade) || !within(player.getBoughtUnits(), 0, limits.unitsMade) ||
        !within(player.getCapturedBuildings(), 0, limits.captures) || player.getXp() < 0) {
        kite::KTLog("Error: GameScene: save game side %d (index %d) with %d gold, %d local gold, %d spent, %d kills, "
                    "%d bought, %d captured, %d experience: more than a match of the level holds",
                    index, player.getPlayerIndex(), player.getGold(), player.getLocalGold(), player.getSpentGold(),
                    player.getKills(), player.getBoughtUnits(), player.getCapturedBuildings(), player.getXp());
        return false;
    }
    // The script asks a side for a delayed call once per function.
    const std::vector<std::string>& delayed = player.getDelayedScriptFuncList();
    if (std::set<std::string>(delayed.begin(), delayed.end()).size() != delayed.size()) {
        kite::KTLog("Error: GameScene: save game side %d with a delayed script call twice", index);
        return false;
    }
    return true;
}

// The head's numbers: the next match of the same players takes its start gold, and the pot goes
// into a purse.
bool checkHead(const SavegameHead& head, const LevelData& level, const MatchLimits& limits)
{
    if (!within(head.startSettings.startGold, 0, limits.startGold) || !within(head.participants, 0, limits.sides) ||
        !(head.prizePool >= 0.0f && head.prizePool <= limits.prizePool)) {
        kite::KTLog("Error: GameScene: save game with %d start gold, %d participants and a pot of %g for level %d",
                    head.startSettings.startGold, head.participants, static_cast<double>(head.prizePool),
                    level.getId());
        return false;
    }
    return true;
}

// A count read from a save against its bound; false, logged, beyond it.
bool countWithin(int64_t count, int64_t bound, const char* what)
{
    if (count > bound) {
        kite::KTLog("Error: GameScene: save game with %lld %s, more than the %lld a match of its level holds",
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

// A recorded turn: its side, its actions and the units as it began.
bool checkRecord(const ActionRecorder::Record& record, int counter, const MatchLimits& limits)
{
    if (!within(record.playerIndex, -1, limits.sides - 1) ||
        !countWithin(static_cast<int64_t>(record.actions.size()), limits.recordedActions, "recorded actions") ||
        !within(record.newUnitCount, 0, limits.unitsMade)) {
        kite::KTLog("Error: GameScene: save game with a recorded turn of side %d, %d actions, %d new units",
                    record.playerIndex, static_cast<int>(record.actions.size()), record.newUnitCount);
        return false;
    }
    for (const RecordActionData& action : record.actions) {
        if (!within(action.type, RecordActionData::kMoveStep, RecordActionData::kScriptState)) {
            kite::KTLog("Error: GameScene: save game with a recorded action of kind %d", action.type);
            return false;
        }
    }
    // The units as the turn began: ids of the match's, each once, no more standing than the map holds.
    std::set<int32_t> ids;
    for (const SerializableUnit& snapshot : record.snapshots) {
        if (!within(snapshot.unitId, 0, counter) || !ids.insert(snapshot.unitId).second) {
            kite::KTLog("Error: GameScene: save game with the recorded unit %d", snapshot.unitId);
            return false;
        }
    }
    return countWithin(livingRecords(record.snapshots), limits.unitsAtOnce, "units at the recorded turn's start");
}

} // namespace

bool SavegameCheck::checkSections(DataInputStream* stream, bool online, int* levelId)
{
    SavegameHead head;
    if (!readHead(stream, online, head)) {
        return false;
    }
    if (levelId != nullptr) {
        *levelId = head.levelId;
    }
    const int version = head.version;
    const LevelData* level = LevelData::getLevelDataById(head.levelId);
    const MatchLimits limits(*level, head.startSettings.gameMode);
    if (!checkHead(head, *level, limits)) {
        return false;
    }

    const int playerCount = stream->readInt32();
    if (stream->hasFailed() || playerCount < 1 || playerCount != limits.sides ||
        playerCount > stream->remaining() / kPlayerMinBytes) {
        kite::KTLog("Error: GameScene: save game with %d players for a level of %d, or too short for them", playerCount,
                    limits.sides);
        return false;
    }
    std::vector<std::string> delayedFunctions;
    for (int i = 0; i < playerCount; ++i) {
        auto* player = new HumanPlayer();
        player->autorelease();
        if (!player->read(stream, version)) {
            kite::KTLog("Error: GameScene: save game with a corrupt player record %d", i);
            return false;
        }
        if (!checkPlayer(*player, i, limits)) {
            return false;
        }
        const std::vector<std::string>& functions = player->getDelayedScriptFuncList();
        delayedFunctions.insert(delayedFunctions.end(), functions.begin(), functions.end());
    }

    const int currentIndex = stream->readInt32();
    const int round = stream->readInt32();
    const int turnCount = stream->readInt32();
    if (stream->hasFailed() || currentIndex < 0 || currentIndex >= playerCount ||
        !within(round, 0, MatchLimits::kLastRound) || !within(turnCount, 0, limits.lastTurn)) {
        kite::KTLog("Error: GameScene: save game with a corrupt turn record: side %d, round %d, turn %d", currentIndex,
                    round, turnCount);
        return false;
    }

    const int unitCount = stream->readInt32();
    const int counter = stream->readInt32();
    if (stream->hasFailed() || unitCount < 0 || counter < 0 || unitCount > stream->remaining() / kSnapshotMinBytes ||
        !countWithin(counter, limits.unitsMade, "units made")) {
        kite::KTLog("Error: GameScene: save game with %d units", unitCount);
        return false;
    }
    std::vector<SerializableUnit> units(static_cast<size_t>(unitCount));
    for (int i = 0; i < unitCount; ++i) {
        if (!units[static_cast<size_t>(i)].read(stream, version)) {
            kite::KTLog("Error: GameScene: save game with a corrupt unit record %d", i);
            return false;
        }
    }
    if (!checkUnitRecords(units, counter, level->getMapWidth(), level->getMapHeight(), playerCount) ||
        !countWithin(livingRecords(units), limits.unitsAtOnce, "units at once")) {
        return false;
    }
    std::set<int32_t> unitIds;
    for (const SerializableUnit& unit : units) {
        unitIds.insert(unit.unitId);
    }

    int medalXp = 0;
    std::vector<ScriptMission*> missions;
    if (!MissionManager::readMissions(stream, version, medalXp, missions)) {
        return false;
    }
    std::set<int> missionIds;
    for (ScriptMission* mission : missions) {
        if (!within(mission->getId(), 0, MatchLimits::kObjectives - 1) || !missionIds.insert(mission->getId()).second ||
            mission->getXp() < 0) {
            kite::KTLog("Error: GameScene: save game with the objective %d of %d experience", mission->getId(),
                        mission->getXp());
            return false;
        }
    }
    std::vector<LevelDataTrigger> triggers;
    if (!TriggerManager::readTriggers(stream, version, limits.triggers, triggers)) {
        return false;
    }
    std::set<std::string> scriptFunctions;
    if (!level->getScriptFilename().empty()) {
        std::map<std::string, int> values;
        std::vector<std::pair<std::string, int>> delayed;
        if (!ScriptManager::readStoredValues(stream, version, limits.scriptValues, values, delayed)) {
            return false;
        }
        SavedMatchBounds bounds;
        bounds.columns = level->getMapWidth();
        bounds.rows = level->getMapHeight();
        bounds.sides = playerCount;
        bounds.units = unitCount;
        bounds.round = round;
        if (!StoredValueCheck::check(values, bounds)) {
            return false;
        }
        std::set<std::pair<std::string, int>> calls;
        for (const auto& function : delayed) {
            if (!calls.insert(function).second) {
                kite::KTLog("Error: GameScene: save game with the delayed call of %s twice", function.first.c_str());
                return false;
            }
            if (function.second >= 0 && function.second < playerCount) {
                delayedFunctions.push_back(function.first);
            }
        }
        scriptFunctions = ScriptManager::functionsOfScript(level->getScriptFilename());
    }
    std::vector<std::string> triggerFunctions;
    for (const LevelDataTrigger& trigger : triggers) {
        triggerFunctions.push_back(trigger.functionName);
    }
    if (!callsOnlyLevelFunctions(head.levelId, triggerFunctions, delayedFunctions,
                                 [&](const std::string& name) { return scriptFunctions.count(name) != 0; })) {
        return false;
    }

    ActionRecorder::Record recording;
    if (!ActionRecorder::readRecord(stream, version, recording) || !checkRecord(recording, counter, limits)) {
        return false;
    }
    const int xp = stream->readInt32();
    stream->readInt64();
    if (stream->hasFailed()) {
        return false;
    }
    if (xp < 0) {
        kite::KTLog("Error: GameScene: save game with %d experience", xp);
        return false;
    }
    // Saves of this version made before squads, or before the squad targets, were saved end here.
    if (version < kSaveVersion || stream->remaining() == 0) {
        return true;
    }
    if (!checkSquads(stream, units)) {
        return false;
    }
    std::vector<SquadBufferStore> targets;
    for (int i = 0; i < playerCount && stream->remaining() > 0; ++i) {
        if (!Player::readSquadData(stream, targets)) {
            return false;
        }
        std::set<int32_t> squads;
        for (const SquadBufferStore& target : targets) {
            const bool onMap = within(target.x, 0, limits.columns - 1) && within(target.y, 0, limits.rows - 1);
            if (!onMap && (target.x != -1 || target.y != -1)) {
                kite::KTLog("Error: SavegameCheck: side %d sends squad %d to %d,%d, off the map", i, target.squadId,
                            target.x, target.y);
                return false;
            }
            squads.insert(target.squadId);
        }
        // The script's latest target for a squad replaces its earlier one.
        if (squads.size() != targets.size() || !countWithin(static_cast<int64_t>(targets.size()), limits.unitsAtOnce,
                                                             "squad targets")) {
            kite::KTLog("Error: SavegameCheck: side %d waits with %d targets for %d squads", i,
                        static_cast<int>(targets.size()), static_cast<int>(squads.size()));
            return false;
        }
    }
    std::vector<KnownEnemyStore> known;
    for (int i = 0; i < playerCount && stream->remaining() > 0; ++i) {
        if (!Player::readKnownEnemies(stream, known)) {
            return false;
        }
        // A place off this map is forgotten by the computer; none lies past the column and row a
        // unit record holds.
        std::set<int32_t> remembered;
        for (const KnownEnemyStore& entry : known) {
            if (unitIds.count(entry.unitId) == 0 || !remembered.insert(entry.unitId).second ||
                !within(entry.x, 0, INT8_MAX) || !within(entry.y, 0, INT8_MAX)) {
                kite::KTLog("Error: SavegameCheck: a remembered enemy %d at %d,%d that the save does not hold",
                            entry.unitId, entry.x, entry.y);
                return false;
            }
        }
    }
    if (stream->remaining() == 0) {
        return true;
    }
    std::vector<SquadOrder> orders;
    if (!SquadLeader::readOrders(stream, orders)) {
        return false;
    }
    std::set<int32_t> ordered;
    for (const SquadOrder& order : orders) {
        if (unitIds.count(order.leaderId) == 0 || !ordered.insert(order.leaderId).second ||
            order.mergeWith > INT16_MAX) {
            kite::KTLog("Error: SavegameCheck: an order for the squad of unit %d, which the save does not hold",
                        order.leaderId);
            return false;
        }
    }
    std::vector<TileReveal> reveals;
    if (stream->remaining() == 0) {
        return true;
    }
    if (!HexMap::readReveals(stream, level->getMapWidth(), level->getMapHeight(), reveals)) {
        return false;
    }
    std::set<std::pair<int32_t, int32_t>> revealed;
    for (const TileReveal& reveal : reveals) {
        if (!revealed.emplace(reveal.column, reveal.row).second) {
            kite::KTLog("Error: SavegameCheck: the fog clearing of tile %d,%d twice", reveal.column, reveal.row);
            return false;
        }
    }
    TurnCheck::Seal seal;
    return stream->remaining() == 0 || TurnCheck::readSeal(stream, seal);
}

bool SavegameCheck::checkSquads(DataInputStream* stream, const std::vector<SerializableUnit>& records)
{
    std::set<int32_t> ids;
    for (const SerializableUnit& record : records) {
        ids.insert(record.unitId);
    }
    const int count = stream->readInt32();
    if (stream->hasFailed() || count < 0 || count > stream->remaining() / 8) {
        kite::KTLog("Error: GameScene: save game with %d squads", count);
        return false;
    }
    std::set<int32_t> placed;
    for (int i = 0; i < count; ++i) {
        const int32_t leader = stream->readInt32();
        const int size = stream->readInt32();
        if (stream->hasFailed() || size < 0 || size > stream->remaining() / 4 || ids.count(leader) == 0 ||
            !placed.insert(leader).second) {
            kite::KTLog("Error: GameScene: save game with a corrupt squad %d", i);
            return false;
        }
        for (int m = 0; m < size; ++m) {
            const int32_t member = stream->readInt32();
            if (stream->hasFailed() || ids.count(member) == 0 || !placed.insert(member).second) {
                kite::KTLog("Error: GameScene: save game with a corrupt squad %d", i);
                return false;
            }
        }
    }
    return true;
}

bool SavegameCheck::checkUnitRecords(const std::vector<SerializableUnit>& records, int counter, int mapWidth,
                                     int mapHeight, int playerCount)
{
    // Ids above the counter would be handed out again; a repeated id would replace a unit.
    std::map<int, const SerializableUnit*> byId;
    for (const SerializableUnit& record : records) {
        if (record.unitId < 0 || record.unitId > counter || !byId.emplace(record.unitId, &record).second) {
            kite::KTLog("Error: GameScene: save game with the unit id %d", record.unitId);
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
            kite::KTLog("Error: GameScene: save game with a corrupt unit %d", record.unitId);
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
                kite::KTLog("Error: GameScene: save game with unit %d carried by %d, which cannot hold it",
                            record.unitId, record.carrierId);
                return false;
            }
            unit = carrier->second;
        }
    }
    return true;
}

bool SavegameCheck::callsOnlyLevelFunctions(int levelId, const std::vector<std::string>& triggerFunctions,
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
            kite::KTLog("Error: GameScene: save game with a trigger calling \"%s\", no function of level %d",
                        function.c_str(), levelId);
            return false;
        }
    }
    for (const std::string& function : delayedFunctions) {
        if (!callable(function)) {
            kite::KTLog("Error: GameScene: save game with a delayed call of \"%s\", no function of level %d",
                        function.c_str(), levelId);
            return false;
        }
    }
    return true;
}

} // namespace ashvale
