/*
 * Declares the layer between a module's multiplayer backend and the native code that decodes its
 * answers. The MultiplayerManager_ functions at the bottom take C strings and raw arrays and
 * mirror the static operations of the class, which work on the backend held for the given module
 * id. Answers travel the other way: a backend calls the fireOn functions for events and the create
 * functions for records. Apart from the queries the operations return nothing, so a caller learns
 * the outcome from a later event that carries the same module id.
 */
#pragma once

#include "framework/services/ServiceDispatcher.h"
#include "framework/services/multiplayer/MultiplayerBackend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvplatform {

// The platform half of the turn-based multiplayer service: runs each operation on the module's
// backend as a main-queue task (the three queries at once) and turns the backends' answers into
// the events and records the manager decodes.
class MultiplayerManager : public ServiceDispatcher<MultiplayerManager, qvinternal::MultiplayerBackend> {
public:
    using ByteBuffer = qvinternal::MultiplayerBackend::ByteBuffer;
    using Results = qvinternal::MultiplayerBackend::Results;

    static void login(const std::string& moduleId);
    static void logout(const std::string& moduleId);
    // With the local backend this reports a match the other player has ended as a resumed match,
    // and does so once: a second call brings no event.
    static void checkGames(const std::string& moduleId);
    // The answer is a count, not a list. The local backend counts the matches that wait for this
    // player, be it for a turn or for the answer to an invitation.
    static void requestResumableMatches(const std::string& moduleId);
    // With the local backend a start joins a fitting open match of the same variant if there is
    // one and opens a new match otherwise. The joiner gets the side its opener left free, even if
    // both passed the same mask: two starts with mask 1 end up on sides 1 and 2.
    static void startTurnBasedGame(const std::string& moduleId, bool automatch, int minOpponents, int maxOpponents,
                                   int64_t exclusiveMask, int variant);
    // The buffer is taken by value, so the operation has bytes of its own and does not depend on
    // the caller's buffer once the call has returned.
    static void sendTurnData(const std::string& moduleId, const std::string& matchId, const std::string& participantId,
                             ByteBuffer data);
    static void requestAvatar(const std::string& moduleId, const std::string& playerId,
                              const std::string& avatarReference, bool flag);
    static void requestRematch(const std::string& moduleId, const std::string& matchId);
    // Fails for a match that is already over; with the local backend one player's leaving ends a
    // match of two for the other as well.
    static void leaveTurnBasedGame(const std::string& moduleId, const std::string& matchId);
    static void cancelTurnBasedGame(const std::string& moduleId, const std::string& matchId);
    static void finishTurnBasedGame(const std::string& moduleId, const std::string& matchId, ByteBuffer data,
                                    Results results);
    // Asked at once; false, 7 (unknown) and empty for a module without a backend.
    static bool canRematch(const std::string& moduleId, const std::string& matchId);
    // The local backend also answers unknown for a match whose file it cannot decode or whose file
    // carries another match's id.
    static int getParticipantStatus(const std::string& moduleId, const std::string& matchId,
                                    const std::string& participantId);
    static std::string getPendingMatch(const std::string& moduleId);

    // The backends' answers; any thread.
    static void fireOnLoginSuccess(const std::string& moduleId, const std::string& playerId);
    static void fireOnLoginFailure(const std::string& moduleId);
    static void fireOnLogoutSuccess(const std::string& moduleId);
    static void fireOnCloseUI(const std::string& moduleId);
    // The id need not be that of a new match: a start that joined an open one reports the id its
    // opener already knows.
    static void fireOnStartTurnbasedGameSuccess(const std::string& moduleId, const std::string& matchId);
    static void fireOnStartTurnbasedGameFailure(const std::string& moduleId, bool flag);
    static void fireOnRequestResumableMatchesSuccess(const std::string& moduleId, int count);
    static void fireOnRequestResumableMatchesFailure(const std::string& moduleId);
    static void fireOnSendTurndataSuccess(const std::string& moduleId, const std::string& matchId);
    static void fireOnSendTurndataFailure(const std::string& moduleId, const std::string& matchId);
    static void fireOnResumeMatchSuccess(const std::string& moduleId, const std::string& matchId);
    static void fireOnResumeMatchFailure(const std::string& moduleId, bool flag);
    // The id is that of the new match, not of the finished one the rematch was asked for.
    static void fireOnRequestRematchSuccess(const std::string& moduleId, const std::string& matchId);
    static void fireOnRequestRematchFailure(const std::string& moduleId, const std::string& matchId);
    static void fireOnFinishMatchSuccess(const std::string& moduleId, const std::string& matchId);
    static void fireOnFinishMatchFailure(const std::string& moduleId, const std::string& matchId);
    static void fireOnLeaveMatchSuccess(const std::string& moduleId, const std::string& matchId);
    static void fireOnLeaveMatchFailure(const std::string& moduleId, const std::string& matchId);
    static void fireOnCancelMatchSuccess(const std::string& moduleId, const std::string& matchId);
    static void fireOnCancelMatchFailure(const std::string& moduleId, const std::string& matchId);
    // Tells of changes made elsewhere. With the local backend the player who made a change gets
    // the event of his own operation instead, and the other player gets this one.
    static void fireOnMatchReceived(const std::string& moduleId, const std::string& matchId);
    static void fireOnMatchRemoved(const std::string& moduleId, const std::string& matchId);
    static void fireOnInvitationReceived(const std::string& moduleId, const std::string& playerId);
    // For the local backend the identifier is the match id, while the event of an invitation's
    // arrival carries a player id.
    static void fireOnInvitationRemoved(const std::string& moduleId, const std::string& identifier);

    // Records, fired before the events that name them; any thread.
    static void createTurnbasedMatch(const std::string& moduleId, const std::string& matchId,
                                     const std::vector<std::string>& participantIds, int activeIndex, int state,
                                     const std::vector<char>& data, bool previousMatchData);
    // The player id comes before the participant id here. All five parameters are strings, so
    // swapped arguments still compile.
    static void createMultiplayerParticipant(const std::string& moduleId, const std::string& matchId,
                                             const std::string& playerId, const std::string& participantId,
                                             const std::string& displayName, const std::string& avatarReference);
    static void createAvatar(const std::string& moduleId, const std::string& playerId, const std::vector<char>& data);

private:
    static void fireText(int callbackId, const std::string& moduleId, const std::string& text);
};

}  // namespace qvplatform

// The bridge between qvinternal::MultiplayerConnectorObjC and the platform half.
void MultiplayerManager_configure(int receiverId);
bool MultiplayerManager_createModule(const char* moduleId, const char* platformClass);
void MultiplayerManager_initModule(const char* moduleId);
void MultiplayerManager_disposeModule(const char* moduleId);
void MultiplayerManager_login(const char* moduleId);
void MultiplayerManager_logout(const char* moduleId);
void MultiplayerManager_checkGames(const char* moduleId);
void MultiplayerManager_requestResumableMatches(const char* moduleId);
void MultiplayerManager_startTurnBasedGame(const char* moduleId, bool automatch, int minOpponents, int maxOpponents,
                                           int64_t exclusiveMask, int variant);
// The bytes are copied; a null pointer or a size below 1 gives an empty buffer.
void MultiplayerManager_sendTurnData(const char* moduleId, const char* matchId, const char* participantId, int size,
                                     const char* bytes);
void MultiplayerManager_requestAvatar(const char* moduleId, const char* playerId, const char* avatarReference,
                                      bool flag);
bool MultiplayerManager_canRematch(const char* moduleId, const char* matchId);
void MultiplayerManager_requestRematch(const char* moduleId, const char* matchId);
void MultiplayerManager_leaveTurnBasedGame(const char* moduleId, const char* matchId);
void MultiplayerManager_cancelTurnBasedGame(const char* moduleId, const char* matchId);
// Result i is (participantIds[i], results[i]) with rank i; a count below 1 gives no results.
void MultiplayerManager_finishTurnBasedGame(const char* moduleId, const char* matchId, int size, const char* bytes,
                                            int count, const char* const* participantIds, const int* results);
int MultiplayerManager_getParticipantStatus(const char* moduleId, const char* matchId, const char* participantId);
// Returned as a string by value, so the text belongs to the caller and needs no freeing.
std::string MultiplayerManager_getPendingMatch(const char* moduleId);
