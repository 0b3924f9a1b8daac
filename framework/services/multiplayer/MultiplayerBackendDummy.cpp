/*
 * Stands in for a multiplayer module with no service behind it. Requests do nothing and queries
 * answer at once with a neutral value. No delegate is called from here, so a login through this
 * connector is followed by neither a success nor a failure.
 */
#include "framework/services/multiplayer/MultiplayerBackendDummy.h"

#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/MultiplayerTypes.h"

namespace qvinternal {

// The platform class is empty and the platform data is default-built, so no bridge functions are
// named for this module.
MultiplayerBackendDummy::MultiplayerBackendDummy(const std::string& moduleIdentifier)
    : MultiplayerConnector(moduleIdentifier, "dummy", "", PlatformData())
{
}

void MultiplayerBackendDummy::login() {}

void MultiplayerBackendDummy::logout() {}

void MultiplayerBackendDummy::checkGames() {}

void MultiplayerBackendDummy::startTurnBasedGame(bool /*automatch*/, int /*minOpponents*/, int /*maxOpponents*/,
                                                 unsigned long long /*exclusiveMask*/, int /*variant*/)
{
}

void MultiplayerBackendDummy::requestResumableMatches() {}

void MultiplayerBackendDummy::cancelTurnBasedGame(const std::string& /*matchId*/) {}

void MultiplayerBackendDummy::leaveTurnBasedGame(const std::string& /*matchId*/) {}

// The data and the results are not touched, so they stay entirely with the caller.
void MultiplayerBackendDummy::finishTurnBasedGame(const std::string& /*matchId*/, unsigned long /*dataLength*/,
                                                  const char* /*data*/,
                                                  const std::vector<qvutil::MultiplayerParticipantResult*>& /*results*/)
{
}

void MultiplayerBackendDummy::sendTurnData(const std::string& /*matchId*/, const std::string& /*nextParticipantId*/,
                                           unsigned long /*dataLength*/, const char* /*data*/)
{
}

void MultiplayerBackendDummy::requestAvatar(const std::string& /*playerId*/, const std::string& /*avatarReference*/,
                                            bool /*flag*/)
{
}

int MultiplayerBackendDummy::getParticipantState(const std::string& /*matchId*/, std::string /*participantId*/)
{
    // The same value that the manager returns when it finds no initialized module, so callers need
    // not tell the two cases apart.
    return qvutil::MultiplayerTypes::PARTICIPANT_STATE_UNKNOWN;
}

bool MultiplayerBackendDummy::canRematch(const std::string& /*matchId*/)
{
    // With false here, a caller that asks first will not go on to requestRematch, which would get
    // no answer.
    return false;
}

void MultiplayerBackendDummy::requestRematch(const std::string& /*matchId*/) {}

std::string MultiplayerBackendDummy::getPendingMatch()
{
    // The manager looks this id up in its match cache.
    return std::string();
}

}  // namespace qvinternal
