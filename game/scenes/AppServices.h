#ifndef ASHVALE_SCENES_APPSERVICES_H
#define ASHVALE_SCENES_APPSERVICES_H

#include <string>

#include "game/core/IUtilityServices.h"
#include "game/profile/IProfileServices.h"

namespace ashvale {

// What the game's rules and profile ask of the running application: string tables, sound,
// controllers, the display's idle timer and the services' players. The application installs the
// one instance at start-up with `install` and takes it away with `uninstall` before the services
// are shut down.
class AppServices : public IUtilityServices, public IProfileServices {
public:
    static void install();
    static void uninstall();

    void pauseSound() override;
    void resumeSound() override;
    void setControllerDispatchEvents(bool dispatch) override;
    void resetControllerDevices() override;
    void setKeepScreenOn(bool keepOn) override;
    std::string getOnlineParticipantId() override;
    bool getParticipantPlayerIdentifier(const std::string& matchId, const std::string& participantId,
                                        std::string& playerIdentifier) override;
    std::string getLanguageString(const std::string& key) override;
    bool getActivePlayerName(std::string& name) override;
    void tellPlayer(const std::string& text) override;
};

}  // namespace ashvale

#endif
