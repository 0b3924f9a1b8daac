/*
 * Owns the trigger records of a match as raw pointers in one list, from level loading through
 * script changes to saving and loading. Records enter as copies from the level data or a save, or
 * as pointers handed over by the script, and they leave through deleteTriggers. While lockCount is
 * above zero, removal only sets a flag, so pointers copied from the list stay valid until the last
 * unlock. initWithLevelId comes first for a level, because it sets the capacity that later
 * additions and loads are measured against.
 */
#include "game/script/TriggerManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/base/KTLog.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/model/LevelData.h"
#include "game/model/MatchLimits.h"
#include "game/model/MatchRecord.h"

namespace ashvale {

static_assert(MatchRecord::kEnterTileTrigger == TriggerManager::kEnterTile, "a save's trigger kinds are the manager's");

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
    // The pointer is cleared before the delete, so the dying manager can no longer be reached
    // through sharedInstance().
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
    // Only script additions and loads are held to this bound; the copies of the level's own
    // triggers below are added without a test.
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
        // Ownership passed with the call, so a refused record is deleted here and the caller must
        // not use its pointer afterwards.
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
    // The walk doesn't stop at the first match, since several records may share one identifier.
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
    // Nested walks: a count of 2 drops to 1 and deletes nothing, and the next unlock reaches 0 and
    // sweeps.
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
    MatchRecord::writeTriggers(stream, getTriggerRecords());
}

std::vector<LevelDataTrigger> TriggerManager::getTriggerRecords() const
{
    std::vector<LevelDataTrigger> records;
    for (const LevelDataTrigger* trigger : triggers) {
        records.push_back(*trigger);
    }
    return records;
}

bool TriggerManager::loadTriggers(DataInputStream* stream, int version)
{
    clearAllTriggers();
    std::vector<LevelDataTrigger> records;
    // Records are read into a local list first, so a section that fails halfway adds nothing.
    if (!MatchRecord::readTriggers(stream, version, capacity, records)) {
        return false;
    }
    takeTriggers(records);
    return true;
}

void TriggerManager::takeTriggers(const std::vector<LevelDataTrigger>& records)
{
    // Under the lock the old records stay in the list, marked, and the new ones are appended
    // behind them.
    clearAllTriggers();
    for (const LevelDataTrigger& record : records) {
        triggers.push_back(new LevelDataTrigger(record));
    }
}

} // namespace ashvale
