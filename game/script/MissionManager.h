#ifndef ASHVALE_SCRIPT_MISSIONMANAGER_H
#define ASHVALE_SCRIPT_MISSIONMANAGER_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/KTObject.h"
#include "game/model/MatchRecord.h"

namespace ashvale {

class DataInputStream;
class DataOutputStream;
class ScriptMission;

// The objectives of the running match by id, the text parameters of the next one the script
// creates, and the medal experience the script may set. One per match; the match purges it.
class MissionManager : public kite::KTObject {
public:
    static MissionManager* sharedInstance();
    static void purgeInstance();

    ~MissionManager() override;

    void prepareMissionText();
    // A name already present keeps its first value until the next prepareMissionText.
    void addTextParameter(const std::string& key, const std::string& value);
    // Not added to the list.
    ScriptMission* createMission(int id, bool primary, const std::string& textKey);
    bool createAndAddMission(int id, bool primary, const std::string& textKey);
    // False, changing nothing, when the id is taken or outside the objective ids.
    bool addMission(ScriptMission* mission);
    void removeMission(int id);
    ScriptMission* getMissionById(int id) const;
    std::map<int, ScriptMission*> getMissions() const { return missions; }
    bool allPrimaryMissionsDone() const;
    bool allMissionsDone() const;
    int getCountStartedMissions() const;
    int getMedalXPOverride() const { return medalXPOverride; }
    void setMedalXPOverride(int value) { medalXPOverride = value; }

    void saveMissions(DataOutputStream* stream, int version);
    // The objectives as a save holds them, by id.
    std::vector<ObjectiveRecord> getObjectives() const;
    // False, after one logged error, for a cut short or corrupt section.
    bool loadMissions(DataInputStream* stream, int version);
    // The objectives of a save, added to those there are.
    void takeObjectives(int medalXp, const std::vector<ObjectiveRecord>& objectives);

private:
    MissionManager() = default;

    std::map<std::string, std::string> textParameters;
    std::map<int, ScriptMission*> missions;
    int32_t medalXPOverride = -1;
};

} // namespace ashvale

#endif
