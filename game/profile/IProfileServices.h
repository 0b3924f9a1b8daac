#ifndef ASHVALE_PROFILE_IPROFILESERVICES_H
#define ASHVALE_PROFILE_IPROFILESERVICES_H

#include <string>

namespace ashvale {

// What the player profile asks of the string tables and the game service. The application
// installs one at start-up; without one every key is its own text and no player is signed in.
class IProfileServices {
public:
    virtual ~IProfileServices() = default;
    virtual std::string getLanguageString(const std::string& key) = 0;
    // The name of the signed-in player of the default social gaming module; false when none.
    virtual bool getActivePlayerName(std::string& name) = 0;
    // Shows the player a short notice over whatever runs (a lost profile, a failed save).
    virtual void tellPlayer(const std::string& text) = 0;
};

} // namespace ashvale

#endif
