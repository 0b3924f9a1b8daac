/*
 * Supplies an empty body for the multiplayer callbacks, so a class derived from it reacts to the
 * events it overrides and lets the others pass. The class keeps no state and calls nothing, so the
 * callbacks have no order among themselves here. The events come mostly in pairs, a success that
 * hands over a match or participant and a failure that hands over a string or a flag.
 */
#ifndef ASHVALE_MATCH_MYMULTIPLAYERDELEGATE_H
#define ASHVALE_MATCH_MYMULTIPLAYERDELEGATE_H

#include <string>

#include "framework/services/multiplayer/MultiplayerDelegate.h"

namespace ashvale {

// Every multiplayer callback doing nothing, so that screens override only the ones they need.
class MyMultiplayerDelegate : public qvutil::MultiplayerDelegate {
public:
    using Participant = qvutil::MultiplayerParticipant;
    using Match = qvutil::TurnbasedMatch;

    void onLoginSuccess(const std::string&, Participant*) override {}
    void onLoginFailed(const std::string&) override {}
    void onLogout(const std::string&) override {}
    void onResumableMatchesLoaded(const std::string&, int) override {}
    void onFailedToLoadResumableMatches(const std::string&) override {}
    void onTurnBasedMatchInitialized(const std::string&, Match*) override {}
    // The second argument is a flag here and in onFailedToResumeTurnBasedGame, but a string in the
    // other match failures. An override with the wrong type would leave this empty body in place,
    // so mark overrides with `override`.
    void onFailedToInitializeTurnBasedMatch(const std::string&, bool) override {}
    void onRematchInitialized(const std::string&, Match*) override {}
    void onFailedToInitializeRematch(const std::string&, const std::string&) override {}
    void onResumeTurnBasedGame(const std::string&, Match*) override {}
    void onFailedToResumeTurnBasedGame(const std::string&, bool) override {}
    void onTurnDataSent(const std::string&, Match*) override {}
    void onFailedToSendTurnData(const std::string&, const std::string&) override {}
    void onFinishedMatch(const std::string&, Match*) override {}
    void onFailedToFinishMatch(const std::string&, const std::string&) override {}
    void onLeftMatch(const std::string&, Match*) override {}
    void onFailedToLeaveMatch(const std::string&, const std::string&) override {}
    void onCancelledMatch(const std::string&, Match*) override {}
    void onFailedToCancelMatch(const std::string&, const std::string&) override {}
    void onTurnbasedMatchReceived(const std::string&, Match*) override {}
    void onTurnbasedMatchRemoved(const std::string&, const std::string&) override {}
    void onInvitationReceived(const std::string&, Participant*) override {}
    void onInvitationRemoved(const std::string&, const std::string&) override {}
};

} // namespace ashvale

#endif
