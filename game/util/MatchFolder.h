#ifndef ASHVALE_UTIL_MATCHFOLDER_H
#define ASHVALE_UTIL_MATCHFOLDER_H

#include <memory>
#include <string>

namespace qvplatform {
class MultiplayerBackendLocal;
}

namespace ashvale {

// The folder where this copy meets other copies for online matches, as the player chooses it in
// the game; kept in "framework.plist". Empty means the service's default folder.
class MatchFolder {
public:
    static std::string current();
    // Keeps `folder` (an absolute path this copy can write, made when missing; empty for the
    // default) and signs the match service in again, so that it looks there from now on. A folder
    // that cannot be written is refused with a log line and the folder in use stays.
    static bool use(const std::string& folder);
    // The side (1 or 2) this player holds in a match of the folder; 0 when unknown.
    static int localSide(const std::string& matchId);
    // The map variant of a match of the folder; -1 for a match the folder does not hold.
    static int variantOf(const std::string& matchId);
    // The match service of the game's multiplayer module; null when another backend runs it.
    static std::shared_ptr<qvplatform::MultiplayerBackendLocal> service();
    // Starts the multiplayer manager and sets its match service up as the game plays online: the
    // other player's turns wait for the game's check before they are taken (the loading screen
    // checks a turn when it opens its match). The start-up calls it once, before signing in.
    static void startService();
};

} // namespace ashvale

#endif
