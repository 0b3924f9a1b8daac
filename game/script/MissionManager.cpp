/*
 * Owns the objectives of a match, keyed by id, and answers questions about their progress.
 * Missions come in through addMission, whether made from a text key or rebuilt from saved records,
 * so the same checks apply to both. The map holds one reference per mission, taken there and given
 * back in removeMission or the destructor. Text parameters are gathered first, since createMission
 * passes on whatever has been collected by then.
 */
#include "game/script/MissionManager.h"

#include "engine/base/KTLog.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/model/MatchLimits.h"
#include "game/script/ScriptMission.h"

namespace ashvale {

namespace {

MissionManager* sInstance = nullptr;

} // namespace

MissionManager* MissionManager::sharedInstance()
{
    if (sInstance == nullptr) {
        sInstance = new MissionManager();
    }
    return sInstance;
}

void MissionManager::purgeInstance()
{
    if (sInstance != nullptr) {
        MissionManager* instance = sInstance;
        // Cleared before the release, so that sharedInstance can no longer hand out an object that
        // is being destroyed.
        sInstance = nullptr;
        instance->release();
    }
}

MissionManager::~MissionManager()
{
    for (const auto& entry : missions) {
        entry.second->release();
    }
}

// Starts a fresh set of parameters. They are not cleared by createMission, so without this call
// the next mission would get the old ones too.
void MissionManager::prepareMissionText()
{
    textParameters.clear();
}

void MissionManager::addTextParameter(const std::string& key, const std::string& value)
{
    // emplace keeps the first value when a key is added twice.
    textParameters.emplace(key, value);
}

ScriptMission* MissionManager::createMission(int id, bool primary, const std::string& textKey)
{
    return ScriptMission::createByFactory(id, primary, textKey, textParameters);
}

bool MissionManager::createAndAddMission(int id, bool primary, const std::string& textKey)
{
    return addMission(createMission(id, primary, textKey));
}

// Refuses null, an id already taken and an id out of range; the reference is taken only after
// these checks. The range matters to MissionLog as well, which uses ids as tags.
bool MissionManager::addMission(ScriptMission* mission)
{
    if (mission == nullptr || missions.count(mission->getId()) != 0) {
        return false;
    }
    if (mission->getId() < 0 || mission->getId() >= MatchLimits::kObjectives) {
        kite::KTLog("Error: MissionManager: objective %d is refused: ids run from 0 below %d", mission->getId(),
                    MatchLimits::kObjectives);
        return false;
    }
    mission->retain();
    missions[mission->getId()] = mission;
    return true;
}

void MissionManager::removeMission(int id)
{
    const auto found = missions.find(id);
    if (found == missions.end()) {
        return;
    }
    ScriptMission* mission = found->second;
    // The pointer is copied out first because erasing invalidates the iterator, and the release
    // comes last because it may destroy the mission.
    missions.erase(found);
    mission->release();
}

ScriptMission* MissionManager::getMissionById(int id) const
{
    const auto found = missions.find(id);
    return found != missions.end() ? found->second : nullptr;
}

// Also true when there are no primary missions. One that has not started counts as not done.
bool MissionManager::allPrimaryMissionsDone() const
{
    for (const auto& entry : missions) {
        if (entry.second->getIsPrimary() && entry.second->getStatus() != SCRIPT_MISSION_ACCOMPLISHED) {
            return false;
        }
    }
    return true;
}

bool MissionManager::allMissionsDone() const
{
    for (const auto& entry : missions) {
        if (entry.second->getStatus() != SCRIPT_MISSION_ACCOMPLISHED) {
            return false;
        }
    }
    return true;
}

// Counts accomplished and failed missions too, since they have left the not-started state.
int MissionManager::getCountStartedMissions() const
{
    int count = 0;
    for (const auto& entry : missions) {
        if (entry.second->getStatus() != SCRIPT_MISSION_NOT_STARTED) {
            ++count;
        }
    }
    return count;
}

void MissionManager::saveMissions(DataOutputStream* stream, int version)
{
    MatchRecord::writeObjectives(stream, version, medalXPOverride, getObjectives());
}

std::vector<ObjectiveRecord> MissionManager::getObjectives() const
{
    std::vector<ObjectiveRecord> objectives;
    for (const auto& entry : missions) {
        objectives.push_back(entry.second->toRecord());
    }
    return objectives;
}

bool MissionManager::loadMissions(DataInputStream* stream, int version)
{
    // Reads into locals first, so a failed read leaves the manager unchanged.
    int32_t medalXp = 0;
    std::vector<ObjectiveRecord> objectives;
    if (!MatchRecord::readObjectives(stream, version, medalXp, objectives)) {
        return false;
    }
    takeObjectives(medalXp, objectives);
    return true;
}

// Adds to the missions already held without clearing them; a record whose id is taken is dropped
// by addMission, and the existing mission stays.
void MissionManager::takeObjectives(int medalXp, const std::vector<ObjectiveRecord>& objectives)
{
    medalXPOverride = medalXp;
    for (const ObjectiveRecord& objective : objectives) {
        addMission(ScriptMission::createFromRecord(objective));
    }
}

} // namespace ashvale
