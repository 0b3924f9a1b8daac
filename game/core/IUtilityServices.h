#ifndef ASHVALE_CORE_IUTILITYSERVICES_H
#define ASHVALE_CORE_IUTILITYSERVICES_H

#include <string>

namespace ashvale {

// The platform and profile services that the process-wide counters and lookups of Utility
// drive. The application installs one at start-up; without one the counters only count.
class IUtilityServices {
public:
    virtual ~IUtilityServices() = default;
    virtual void pauseSound() = 0;
    virtual void resumeSound() = 0;
    virtual void setControllerDispatchEvents(bool dispatch) = 0;
    // Every axis of every connected controller back to 0, every button released.
    virtual void resetControllerDevices() = 0;
    virtual void setKeepScreenOn(bool keepOn) = 0;
    virtual std::string getOnlineParticipantId() = 0;
    // The player identifier of a match participant; false when the participant is unknown.
    virtual bool getParticipantPlayerIdentifier(const std::string& matchId, const std::string& participantId,
                                                std::string& playerIdentifier) = 0;
    virtual std::string getLanguageString(const std::string& key) = 0;
};

} // namespace ashvale

#endif
