/*
 * Declares the listener through which a game learns the outcome of its multiplayer requests. Most
 * requests have a success call and a matching failure call, and the manager also uses the failure
 * call when a success names a match or player that it has not cached. The module id comes first in
 * each call, so one delegate can serve several modules.
 */
#pragma once

#include <string>

namespace qvutil {

class MultiplayerParticipant;
class TurnbasedMatch;

// Receives the answers of the turn-based multiplayer service, on the GL thread. The records
// handed over belong to the manager; a delegate retains what it keeps beyond the call.
class MultiplayerDelegate {
public:
    virtual ~MultiplayerDelegate() {}

    // The player is already the manager's active player when this is called, and is not null.
    virtual void onLoginSuccess(const std::string& moduleId, MultiplayerParticipant* player) = 0;
    virtual void onLoginFailed(const std::string& moduleId) = 0;
    virtual void onLogout(const std::string& moduleId) = 0;
    // Carries just a count, which is 0 when the number sent cannot be read.
    virtual void onResumableMatchesLoaded(const std::string& moduleId, int count) = 0;
    virtual void onFailedToLoadResumableMatches(const std::string& moduleId) = 0;
    virtual void onTurnBasedMatchInitialized(const std::string& moduleId, TurnbasedMatch* match) = 0;
    // The flag is passed on from the platform side; it is false when the failure stands for a
    // started match that is not in the cache.
    virtual void onFailedToInitializeTurnBasedMatch(const std::string& moduleId, bool flag) = 0;
    virtual void onRematchInitialized(const std::string& moduleId, TurnbasedMatch* match) = 0;
    virtual void onFailedToInitializeRematch(const std::string& moduleId, const std::string& matchId) = 0;
    virtual void onResumeTurnBasedGame(const std::string& moduleId, TurnbasedMatch* match) = 0;
    virtual void onFailedToResumeTurnBasedGame(const std::string& moduleId, bool flag) = 0;
    virtual void onTurnDataSent(const std::string& moduleId, TurnbasedMatch* match) = 0;
    virtual void onFailedToSendTurnData(const std::string& moduleId, const std::string& matchId) = 0;
    virtual void onFinishedMatch(const std::string& moduleId, TurnbasedMatch* match) = 0;
    virtual void onFailedToFinishMatch(const std::string& moduleId, const std::string& matchId) = 0;
    virtual void onLeftMatch(const std::string& moduleId, TurnbasedMatch* match) = 0;
    virtual void onFailedToLeaveMatch(const std::string& moduleId, const std::string& matchId) = 0;
    virtual void onCancelledMatch(const std::string& moduleId, TurnbasedMatch* match) = 0;
    virtual void onFailedToCancelMatch(const std::string& moduleId, const std::string& matchId) = 0;
    // Has no failure counterpart: a received match that is not cached is not reported.
    virtual void onTurnbasedMatchReceived(const std::string& moduleId, TurnbasedMatch* match) = 0;
    // Gives the id and not the object, so the match need not be in the cache.
    virtual void onTurnbasedMatchRemoved(const std::string& moduleId, const std::string& matchId) = 0;
    virtual void onInvitationReceived(const std::string& moduleId, MultiplayerParticipant* player) = 0;
    virtual void onInvitationRemoved(const std::string& moduleId, const std::string& identifier) = 0;
};

}  // namespace qvutil
