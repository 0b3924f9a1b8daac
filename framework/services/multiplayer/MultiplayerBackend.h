#pragma once

#include "framework/core/PlatformBackend.h"
#include "framework/services/multiplayer/platform/MultiplayerParticipantResult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvinternal {

// A platform backend of the turn-based multiplayer service. Its operations run as main-queue
// tasks, except the three queries, which answer at once; it answers through the fire operations
// and record builders of qvplatform::MultiplayerManager, from any thread.
class MultiplayerBackend : public PlatformBackend {
public:
    // Bytes handed to a backend; never null.
    using ByteBuffer = std::shared_ptr<const std::vector<char>>;
    using Results = std::vector<qvplatform::MultiplayerParticipantResult>;

    virtual void login() = 0;
    virtual void logout() = 0;
    virtual void checkGames() = 0;
    virtual void requestResumableMatches() = 0;
    virtual void startTurnBasedGame(bool automatch, int minOpponents, int maxOpponents, int64_t exclusiveMask,
                                    int variant) = 0;
    // An empty participant id passes the turn on to the next participant.
    virtual void sendTurnData(const std::string& matchId, const std::string& participantId,
                              const ByteBuffer& data) = 0;
    virtual void requestAvatar(const std::string& playerId, const std::string& avatarReference, bool flag) = 0;
    virtual bool canRematch(const std::string& matchId) = 0;
    virtual void requestRematch(const std::string& matchId) = 0;
    virtual void leaveTurnBasedGame(const std::string& matchId) = 0;
    virtual void cancelTurnBasedGame(const std::string& matchId) = 0;
    virtual void finishTurnBasedGame(const std::string& matchId, const ByteBuffer& data, const Results& results) = 0;
    virtual int getParticipantStatus(const std::string& matchId, const std::string& participantId) = 0;
    // Empty when no match is pending.
    virtual std::string getPendingMatch() = 0;
};

}  // namespace qvinternal
