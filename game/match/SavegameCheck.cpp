#include "game/match/SavegameCheck.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/base/KTLog.h"
#include "game/core/DataInputStream.h"
#include "game/core/LevelData.h"
#include "game/core/UnitData.h"
#include "game/map/HexMap.h"
#include "game/match/ActionRecorder.h"
#include "game/match/HumanPlayer.h"
#include "game/match/SquadLeader.h"
#include "game/match/TurnCheck.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptManager.h"
#include "game/script/StoredValueCheck.h"
#include "game/script/TriggerManager.h"
#include "game/units/SerializableUnit.h"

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

    const int playerCount = stream->readInt32();
    if (stream->hasFailed() || playerCount < 1 || static_cast<size_t>(playerCount) != level->getPlayerData().size() ||
        playerCount > stream->remaining() / kPlayerMinBytes) {
        kite::KTLog("Error: GameScene: save game with %d players for a level of %d, or too short for them", playerCount,
                    static_cast<int>(level->getPlayerData().size()));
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
        const std::vector<std::string>& functions = player->getDelayedScriptFuncList();
        delayedFunctions.insert(delayedFunctions.end(), functions.begin(), functions.end());
    }

    const int currentIndex = stream->readInt32();
    const int round = stream->readInt32();
    stream->readInt32();
    if (stream->hasFailed() || currentIndex < 0 || currentIndex >= playerCount) {
        kite::KTLog("Error: GameScene: save game with a corrupt turn record");
        return false;
    }

    const int unitCount = stream->readInt32();
    const int counter = stream->readInt32();
    if (stream->hasFailed() || unitCount < 0 || counter < 0 || unitCount > stream->remaining() / kSnapshotMinBytes) {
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
    if (!checkUnitRecords(units, counter, level->getMapWidth(), level->getMapHeight(), playerCount)) {
        return false;
    }

    int medalXp = 0;
    std::vector<ScriptMission*> missions;
    if (!MissionManager::readMissions(stream, version, medalXp, missions)) {
        return false;
    }
    std::vector<LevelDataTrigger> triggers;
    if (!TriggerManager::readTriggers(stream, version, triggers)) {
        return false;
    }
    std::set<std::string> scriptFunctions;
    if (!level->getScriptFilename().empty()) {
        std::map<std::string, int> values;
        std::vector<std::pair<std::string, int>> delayed;
        if (!ScriptManager::readStoredValues(stream, version, values, delayed)) {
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
        for (const auto& function : delayed) {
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
    if (!ActionRecorder::readRecord(stream, version, recording)) {
        return false;
    }
    stream->readInt32();
    stream->readInt64();
    if (stream->hasFailed()) {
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
    }
    std::vector<KnownEnemyStore> known;
    for (int i = 0; i < playerCount && stream->remaining() > 0; ++i) {
        if (!Player::readKnownEnemies(stream, known)) {
            return false;
        }
        for (const KnownEnemyStore& entry : known) {
            const bool listed = std::any_of(units.begin(), units.end(),
                                            [&entry](const SerializableUnit& unit) { return unit.unitId == entry.unitId; });
            if (!listed || entry.x < 0 || entry.y < 0 || entry.x > 4096 || entry.y > 4096) {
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
    for (const SquadOrder& order : orders) {
        if (!std::any_of(units.begin(), units.end(),
                         [&order](const SerializableUnit& unit) { return unit.unitId == order.leaderId; })) {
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
        return function.empty() || named.count(function) != 0 || scriptDefines(function);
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
