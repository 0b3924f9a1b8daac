#ifndef ASHVALE_SCRIPT_SCRIPTMISSION_H
#define ASHVALE_SCRIPT_SCRIPTMISSION_H

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/KTObject.h"
#include "game/model/MatchRecord.h"

namespace ashvale {

class DataInputStream;
class DataOutputStream;

// Status of a mission objective; any other non-zero value is shown like in progress.
enum ScriptMissionStatus : int32_t {
    SCRIPT_MISSION_NOT_STARTED = 0,
    SCRIPT_MISSION_IN_PROGRESS = 1,
    SCRIPT_MISSION_FAILED = 2,
    SCRIPT_MISSION_ACCOMPLISHED = 3
};

// One objective of a campaign mission with its text in the current language. A status change is
// announced (event 27); the last primary objective accomplished finishes the level (event 28).
class ScriptMission : public kite::KTObject {
public:
    ScriptMission() = default;

    static ScriptMission* createByFactory(int id, bool primary, std::string textKey,
                                          std::map<std::string, std::string> parameters);
    bool initByFactory(int id, bool primary, std::string textKey, std::map<std::string, std::string> parameters);

    virtual std::string getMissionString(bool);
    // As a save holds it, and back; a continued match shows the text in the language set now.
    ObjectiveRecord toRecord() const;
    static ScriptMission* createFromRecord(const ObjectiveRecord& record);

    ScriptMissionStatus getStatus() const { return status; }
    void setStatus(ScriptMissionStatus value);
    bool getIsPrimary() const { return primary; }
    int getId() const { return id; }
    void setId(int value);
    int getProgress() const { return progress; }
    void setProgress(int value);
    int getXp() const { return xp; }
    void setXp(int value) { xp = value; }
    const std::string& getTextKey() const { return textKey; }
    const std::map<std::string, std::string>& getTextParameters() const { return textParameters; }

private:
    void playMusic(const char* name);

    int32_t id = -1;
    int32_t progress = 0;
    int32_t xp = 0;
    bool primary = false;
    ScriptMissionStatus status = SCRIPT_MISSION_NOT_STARTED;
    std::string textKey;
    std::string missionText;
    std::map<std::string, std::string> textParameters;
};

} // namespace ashvale

#endif
