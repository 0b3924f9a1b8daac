/*
 * Declares the connector that carries the service operations over to a platform backend. It adds
 * no state of its own: the module identifier kept by the base class is what selects the backend in
 * each call.
 */
#pragma once

#include "framework/services/multiplayer/MultiplayerConnector.h"

namespace qvinternal {

// The multiplayer connector whose module runs a platform backend of the given class.
class MultiplayerConnectorObjC : public MultiplayerConnector {
public:
    // The platform class is handed on to the base class together with the bridge functions that
    // create and dispose of the module.
    MultiplayerConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                             const std::string& platformClass);

    void login() override;
    void logout() override;
    void checkGames() override;
    void startTurnBasedGame(bool automatch, int minOpponents, int maxOpponents, unsigned long long exclusiveMask,
                            int variant) override;
    void requestResumableMatches() override;
    void cancelTurnBasedGame(const std::string& matchId) override;
    void leaveTurnBasedGame(const std::string& matchId) override;
    // Buffers longer than INT_MAX bytes are passed on as empty, here and in sendTurnData.
    void finishTurnBasedGame(const std::string& matchId, unsigned long dataLength, const char* data,
                             const std::vector<qvutil::MultiplayerParticipantResult*>& results) override;
    void sendTurnData(const std::string& matchId, const std::string& nextParticipantId, unsigned long dataLength,
                      const char* data) override;
    void requestAvatar(const std::string& playerId, const std::string& avatarReference, bool flag) override;
    // Answers at once from the platform side, as do canRematch and getPendingMatch.
    int getParticipantState(const std::string& matchId, std::string participantId) override;
    bool canRematch(const std::string& matchId) override;
    void requestRematch(const std::string& matchId) override;
    std::string getPendingMatch() override;
};

}  // namespace qvinternal
