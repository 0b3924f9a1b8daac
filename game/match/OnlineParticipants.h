#ifndef ASHVALE_MATCH_ONLINEPARTICIPANTS_H
#define ASHVALE_MATCH_ONLINEPARTICIPANTS_H

#include <string>

namespace qvutil {
class MultiplayerParticipant;
}

namespace ashvale {

// Who is who in an online match: the multiplayer module's records of a match's participants
// against the participant identifier the player profile keeps for this device.
class OnlineParticipants {
public:
    // The module's player of a participant; null when the module does not know it.
    static qvutil::MultiplayerParticipant* find(const std::string& matchId, const std::string& participantId);
    // The participant is known and is the profile's player.
    static bool isLocal(const std::string& matchId, const std::string& participantId);
    // The participant's player name; empty when unknown.
    static std::string nameOf(const std::string& matchId, const std::string& participantId);
};

} // namespace ashvale

#endif
