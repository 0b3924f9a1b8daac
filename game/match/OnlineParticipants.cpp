/*
 * Looks participants up in the multiplayer manager by match and participant id. isLocal and nameOf
 * both go through find, so an unknown participant gives them the same null to handle.
 */
#include "game/match/OnlineParticipants.h"

#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "game/core/IPlayerProfile.h"

namespace ashvale {

qvutil::MultiplayerParticipant* OnlineParticipants::find(const std::string& matchId, const std::string& participantId)
{
    // An empty id is answered here and never reaches the manager.
    if (participantId.empty()) {
        return nullptr;
    }
    return qvutil::MultiplayerManager::sharedInstance()->getPlayerFromParticipantId(matchId, participantId);
}

bool OnlineParticipants::isLocal(const std::string& matchId, const std::string& participantId)
{
    const qvutil::MultiplayerParticipant* participant = find(matchId, participantId);
    // The null test comes first: an unknown participant is not local, even if the profile's own
    // identifier is empty.
    return participant != nullptr &&
           participant->getPlayerIdentifier() == IPlayerProfile::shared()->getOnlineParticipantId();
}

std::string OnlineParticipants::nameOf(const std::string& matchId, const std::string& participantId)
{
    const qvutil::MultiplayerParticipant* participant = find(matchId, participantId);
    return participant != nullptr ? participant->getPlayerName() : std::string();
}

} // namespace ashvale
