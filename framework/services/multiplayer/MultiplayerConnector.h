/*
 * Defines what the multiplayer manager can ask of one module. The manager finds the connector by
 * module id and calls it directly; results of the requests come back later as callbacks, while the
 * three functions with a return value answer at once.
 */
#pragma once

#include "framework/core/AbstractBackendConnector.h"

#include <string>
#include <vector>

namespace qvutil {
class MultiplayerManager;
}
namespace qvutil {
class MultiplayerParticipantResult;
}

namespace qvinternal {

// Base of the connectors of the turn-based multiplayer service: the service operations one module performs.
class MultiplayerConnector : public AbstractBackendConnector<qvutil::MultiplayerManager> {
public:
    // A connector without a platform side passes default platform data; the bridging one passes
    // its configure, create, init and dispose functions.
    MultiplayerConnector(const std::string& moduleIdentifier, const std::string& backendType,
                         const std::string& platformClass, PlatformData platformData)
        : AbstractBackendConnector<qvutil::MultiplayerManager>(moduleIdentifier, backendType, platformClass,
                                                               platformData)
    {
    }

    virtual void login() = 0;
    virtual void logout() = 0;
    virtual void checkGames() = 0;
    virtual void startTurnBasedGame(bool automatch, int minOpponents, int maxOpponents,
                                    unsigned long long exclusiveMask, int variant) = 0;
    virtual void requestResumableMatches() = 0;
    virtual void cancelTurnBasedGame(const std::string& matchId) = 0;
    virtual void leaveTurnBasedGame(const std::string& matchId) = 0;
    // The result objects are lent for the call, and null entries in the list must be tolerated.
    virtual void finishTurnBasedGame(const std::string& matchId, unsigned long dataLength, const char* data,
                                     const std::vector<qvutil::MultiplayerParticipantResult*>& results) = 0;
    // data is a raw buffer of dataLength bytes that carries no ownership.
    virtual void sendTurnData(const std::string& matchId, const std::string& nextParticipantId,
                              unsigned long dataLength, const char* data) = 0;
    virtual void requestAvatar(const std::string& playerId, const std::string& avatarReference, bool flag) = 0;
    virtual int getParticipantState(const std::string& matchId, std::string participantId) = 0;
    virtual bool canRematch(const std::string& matchId) = 0;
    virtual void requestRematch(const std::string& matchId) = 0;
    // Gives just the id; the manager turns it into a match object through its cache.
    virtual std::string getPendingMatch() = 0;
};

}  // namespace qvinternal
