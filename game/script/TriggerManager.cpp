#include "game/script/TriggerManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/base/KTLog.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/LevelData.h"
#include "game/model/MatchLimits.h"

namespace ashvale {

namespace {

// Kind, six parameters and two empty strings; the two flags follow from version 2 on.
int64_t smallestRecordBytes(int version)
{
    return 4 * 7 + 4 + 4 + (version >= 2 ? 4 * 2 : 0);
}

} // namespace

TriggerManager* TriggerManager::sInstance = nullptr;

TriggerManager* TriggerManager::sharedInstance()
{
    if (sInstance == nullptr) {
        sInstance = new TriggerManager();
    }
    return sInstance;
}

void TriggerManager::purgeInstance()
{
    TriggerManager* instance = sInstance;
    sInstance = nullptr;
    delete instance;
}

TriggerManager::TriggerManager()
    : levelId(0)
    , lockCount(0)
    , capacity(INT_MAX)
{
}

TriggerManager::~TriggerManager()
{
    deleteTriggers(false);
}

bool TriggerManager::initWithLevelId(int level)
{
    levelId = level;
    clearAllTriggers();
    LevelData* data = LevelData::getLevelDataById(level);
    capacity = data != nullptr ? MatchLimits(*data).triggers : INT_MAX;
    if (data != nullptr) {
        for (const LevelDataTrigger& trigger : data->getTriggerData()) {
            triggers.push_back(new LevelDataTrigger(trigger));
        }
    }
    return true;
}

void TriggerManager::addScriptTrigger(LevelDataTrigger* trigger)
{
    if (trigger == nullptr) {
        return;
    }
    // A save holds no more triggers than a match of its level can make, and none without a function.
    if (trigger->functionName.empty() || static_cast<int64_t>(triggers.size()) >= capacity) {
        kite::KTLog("Error: TriggerManager: the trigger \"%s\" of the script is refused: it calls no function, or "
                    "the match holds the %d triggers a match of level %d may hold",
                    trigger->triggerName.c_str(), capacity, levelId);
        delete trigger;
        return;
    }
    if (trigger->type == kGameStart) {
        // Game-start functions run from the level data only, after the script file has run.
        kite::KTLog("Warning: TriggerManager: the game-start trigger \"%s\" added by the script will never run",
                    trigger->functionName.c_str());
    }
    triggers.push_back(trigger);
}

void TriggerManager::removeTrigger(const std::string& identifier)
{
    if (identifier.empty()) {
        return;
    }
    for (LevelDataTrigger* trigger : triggers) {
        if (trigger->triggerName == identifier) {
            trigger->removed = true;
        }
    }
    if (!isLocked()) {
        deleteTriggers(true);
    }
}

void TriggerManager::removeAllTriggers()
{
    clearAllTriggers();
}

void TriggerManager::clearAllTriggers()
{
    if (isLocked()) {
        for (LevelDataTrigger* trigger : triggers) {
            trigger->removed = true;
        }
    } else {
        deleteTriggers(false);
    }
}

void TriggerManager::lock()
{
    ++lockCount;
}

void TriggerManager::unlock()
{
    if (lockCount > 1) {
        --lockCount;
        return;
    }
    lockCount = 0;
    // Only the marked records go: a trigger added under the lock with an identifier removed
    // earlier in the same walk stays.
    deleteTriggers(true);
}

void TriggerManager::deleteTriggers(bool onlyRemoved)
{
    // One pass: erasing each record from the middle of the list would move the rest every time.
    const auto kept = std::remove_if(triggers.begin(), triggers.end(), [onlyRemoved](LevelDataTrigger* trigger) {
        if (onlyRemoved && !trigger->removed) {
            return false;
        }
        delete trigger;
        return true;
    });
    triggers.erase(kept, triggers.end());
}

void TriggerManager::saveTriggers(DataOutputStream* stream) const
{
    stream->writeInt32(static_cast<int>(triggers.size()));
    for (const LevelDataTrigger* trigger : triggers) {
        stream->writeInt32(trigger->type);
        for (int parameter : trigger->parameters) {
            stream->writeInt32(parameter);
        }
        stream->writeSizedString(trigger->functionName);
        stream->writeSizedString(trigger->triggerName);
        stream->writeInt32(trigger->firesDuringReplay ? 1 : 0);
        stream->writeInt32(trigger->stopsUnit ? 1 : 0);
    }
}

bool TriggerManager::loadTriggers(DataInputStream* stream, int version)
{
    clearAllTriggers();
    std::vector<LevelDataTrigger> records;
    if (!readTriggers(stream, version, capacity, records)) {
        return false;
    }
    for (const LevelDataTrigger& record : records) {
        triggers.push_back(new LevelDataTrigger(record));
    }
    return true;
}

bool TriggerManager::readTriggers(DataInputStream* stream, int version, int limit, std::vector<LevelDataTrigger>& records)
{
    records.clear();
    const int count = stream->readInt32();
    if (stream->hasFailed()) {
        kite::KTLog("Error: TriggerManager: the save game ends before its triggers");
        return false;
    }
    if (count <= 0) {
        return true;
    }
    if (count > stream->remaining() / smallestRecordBytes(version) || count > limit) {
        kite::KTLog("Error: TriggerManager: the save game claims %d triggers; it holds at most %d", count,
                    static_cast<int>(std::min<int64_t>(stream->remaining() / smallestRecordBytes(version), limit)));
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
        bool stop = type == kEnterTile;
        if (version >= 2) {
            replay = stream->readInt32() == 1;
            stop = stream->readInt32() == 1;
        }
        if (stream->hasFailed()) {
            kite::KTLog("Error: TriggerManager: trigger %d of %d in the save game is cut short", i, count);
            records.clear();
            return false;
        }
        // A trigger fires only to call its function.
        if (function.empty()) {
            kite::KTLog("Error: TriggerManager: trigger %d of %d in the save game calls no function", i, count);
            records.clear();
            return false;
        }
        records.emplace_back(type, parameters[0], parameters[1], parameters[2], parameters[3], parameters[4],
                             parameters[5], function, identifier, replay, stop);
    }
    return true;
}

} // namespace ashvale
