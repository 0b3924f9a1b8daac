/*
 * Passes multiplayer requests from a plain C-style interface to a backend chosen by module id, and
 * passes events back as numbered callbacks. The free functions at the bottom turn C strings and
 * raw buffers into owned C++ values, then forward to the manager's methods of the same purpose.
 * Commands are wrapped in lambdas and given to queue, so they return nothing to the caller. Three
 * queries look the backend up with backendFor and return its answer directly. In the other
 * direction, the fire and create methods flatten an event into a callback id, a module id, a list
 * of text fields and, for match records and avatars, a byte payload, all sent through fire.
 */
#include "framework/services/multiplayer/platform/MultiplayerManager.h"

#include "framework/services/multiplayer/MultiplayerCallbacks.h"
#include "framework/services/multiplayer/MultiplayerTypes.h"

namespace {

std::string text(const char* value)
{
    return FrameworkWrapperInterop::generateNSStringFromCString(value);
}

// Callback fields are all strings, so a bool has to cross as text. The receiver must compare
// against "1" and "0", not "true" and "false".
const char* flagText(bool value)
{
    return value ? "1" : "0";
}

// Takes its own copy, so the caller may release or reuse its buffer once the bridge call returns,
// even if a queued lambda still holds the data. The result is never a null pointer: a null buffer,
// or a size of zero or less, gives an empty vector, and backends can dereference it without a
// check.
qvplatform::MultiplayerManager::ByteBuffer copyBytes(const char* bytes, int size)
{
    // This test must come before the range constructor below, because a negative size would put
    // the end pointer before the start.
    if (bytes == nullptr || size < 1) {
        return std::make_shared<const std::vector<char>>();
    }
    return std::make_shared<const std::vector<char>>(bytes, bytes + size);
}

}  // namespace

namespace qvplatform {

using namespace qvinternal;

// The lambda captures nothing; the module id given to queue is what selects the backend. The other
// commands follow the same pattern and capture only their own arguments.
void MultiplayerManager::login(const std::string& moduleId)
{
    queue(moduleId, [](MultiplayerBackend& backend) { backend.login(); });
}

void MultiplayerManager::logout(const std::string& moduleId)
{
    queue(moduleId, [](MultiplayerBackend& backend) { backend.logout(); });
}

void MultiplayerManager::checkGames(const std::string& moduleId)
{
    queue(moduleId, [](MultiplayerBackend& backend) { backend.checkGames(); });
}

void MultiplayerManager::requestResumableMatches(const std::string& moduleId)
{
    queue(moduleId, [](MultiplayerBackend& backend) { backend.requestResumableMatches(); });
}

void MultiplayerManager::startTurnBasedGame(const std::string& moduleId, bool automatch, int minOpponents,
                                            int maxOpponents, int64_t exclusiveMask, int variant)
{
    // Capturing by value is essential here: these are locals of this call, and references to them
    // would dangle if the lambda ran after it returned. All five are plain numbers or flags, so
    // the copy is cheap.
    queue(moduleId, [=](MultiplayerBackend& backend) {
        backend.startTurnBasedGame(automatch, minOpponents, maxOpponents, exclusiveMask, variant);
    });
}

void MultiplayerManager::sendTurnData(const std::string& moduleId, const std::string& matchId,
                                      const std::string& participantId, ByteBuffer data)
{
    // The strings are copied into the lambda, but data is a shared pointer, so only the pointer is
    // copied. The bytes stay alive until the last holder lets go, and being const they can't
    // change in the meantime.
    queue(moduleId, [matchId, participantId, data](MultiplayerBackend& backend) {
        backend.sendTurnData(matchId, participantId, data);
    });
}

void MultiplayerManager::requestAvatar(const std::string& moduleId, const std::string& playerId,
                                       const std::string& avatarReference, bool flag)
{
    queue(moduleId, [playerId, avatarReference, flag](MultiplayerBackend& backend) {
        backend.requestAvatar(playerId, avatarReference, flag);
    });
}

void MultiplayerManager::requestRematch(const std::string& moduleId, const std::string& matchId)
{
    queue(moduleId, [matchId](MultiplayerBackend& backend) { backend.requestRematch(matchId); });
}

void MultiplayerManager::leaveTurnBasedGame(const std::string& moduleId, const std::string& matchId)
{
    queue(moduleId, [matchId](MultiplayerBackend& backend) { backend.leaveTurnBasedGame(matchId); });
}

void MultiplayerManager::cancelTurnBasedGame(const std::string& moduleId, const std::string& matchId)
{
    queue(moduleId, [matchId](MultiplayerBackend& backend) { backend.cancelTurnBasedGame(matchId); });
}

void MultiplayerManager::finishTurnBasedGame(const std::string& moduleId, const std::string& matchId, ByteBuffer data,
                                             Results results)
{
    // The results list is captured as the lambda's own copy, so the caller's local list may go out
    // of scope straight away.
    queue(moduleId, [matchId, data, results](MultiplayerBackend& backend) {
        backend.finishTurnBasedGame(matchId, data, results);
    });
}

// Answers at once instead of going through queue, because the caller needs a return value. It
// therefore doesn't wait for commands queued earlier. False means either that the backend refused
// or that the module has no backend.
bool MultiplayerManager::canRematch(const std::string& moduleId, const std::string& matchId)
{
    BackendPointer backend = backendFor(moduleId);
    return backend && backend->canRematch(matchId);
}

int MultiplayerManager::getParticipantStatus(const std::string& moduleId, const std::string& matchId,
                                             const std::string& participantId)
{
    BackendPointer backend = backendFor(moduleId);
    // 0 would read as a state the game acts on; no backend can tell, which is 7.
    return backend ? backend->getParticipantStatus(matchId, participantId)
                   : qvutil::MultiplayerTypes::PARTICIPANT_STATE_UNKNOWN;
}

// An empty string is also the answer when no backend is found, so a caller can't tell that case
// from a backend that returned an empty string itself.
std::string MultiplayerManager::getPendingMatch(const std::string& moduleId)
{
    BackendPointer backend = backendFor(moduleId);
    return backend ? backend->getPendingMatch() : std::string();
}

// Shorthand for events with exactly one text field. The parameter named text hides the file-level
// helper text() inside this body.
void MultiplayerManager::fireText(int callbackId, const std::string& moduleId, const std::string& text)
{
    fire(callbackId, moduleId, {text});
}

void MultiplayerManager::fireOnLoginSuccess(const std::string& moduleId, const std::string& playerId)
{
    fireText(MULTIPLAYER_CALLBACK_LOGIN_SUCCESS, moduleId, playerId);
}

void MultiplayerManager::fireOnLoginFailure(const std::string& moduleId)
{
    fire(MULTIPLAYER_CALLBACK_LOGIN_FAILURE, moduleId, {});
}

void MultiplayerManager::fireOnLogoutSuccess(const std::string& moduleId)
{
    fire(MULTIPLAYER_CALLBACK_LOGOUT, moduleId, {});
}

void MultiplayerManager::fireOnCloseUI(const std::string& moduleId)
{
    fire(MULTIPLAYER_CALLBACK_UI_CLOSED, moduleId, {});
}

void MultiplayerManager::fireOnStartTurnbasedGameSuccess(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_MATCH_STARTED, moduleId, matchId);
}

// A failed start reports only the flag, with no match id. A failed resume has the same shape,
// while the rematch, finish, leave, cancel and turn data failures carry the match id instead.
void MultiplayerManager::fireOnStartTurnbasedGameFailure(const std::string& moduleId, bool flag)
{
    fireText(MULTIPLAYER_CALLBACK_MATCH_START_FAILED, moduleId, flagText(flag));
}

void MultiplayerManager::fireOnRequestResumableMatchesSuccess(const std::string& moduleId, int count)
{
    // The count travels as decimal text, so 3 becomes "3" and no matches becomes "0", which still
    // arrives as a success.
    fireText(MULTIPLAYER_CALLBACK_RESUMABLE_MATCHES, moduleId, std::to_string(count));
}

void MultiplayerManager::fireOnRequestResumableMatchesFailure(const std::string& moduleId)
{
    fire(MULTIPLAYER_CALLBACK_RESUMABLE_MATCHES_FAILED, moduleId, {});
}

void MultiplayerManager::fireOnSendTurndataSuccess(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_TURN_DATA_SENT, moduleId, matchId);
}

void MultiplayerManager::fireOnSendTurndataFailure(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_TURN_DATA_FAILED, moduleId, matchId);
}

void MultiplayerManager::fireOnResumeMatchSuccess(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_MATCH_RESUMED, moduleId, matchId);
}

void MultiplayerManager::fireOnResumeMatchFailure(const std::string& moduleId, bool flag)
{
    fireText(MULTIPLAYER_CALLBACK_RESUME_FAILED, moduleId, flagText(flag));
}

void MultiplayerManager::fireOnRequestRematchSuccess(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_REMATCH_STARTED, moduleId, matchId);
}

void MultiplayerManager::fireOnRequestRematchFailure(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_REMATCH_FAILED, moduleId, matchId);
}

void MultiplayerManager::fireOnFinishMatchSuccess(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_MATCH_FINISHED, moduleId, matchId);
}

void MultiplayerManager::fireOnFinishMatchFailure(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_FINISH_FAILED, moduleId, matchId);
}

void MultiplayerManager::fireOnLeaveMatchSuccess(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_MATCH_LEFT, moduleId, matchId);
}

void MultiplayerManager::fireOnLeaveMatchFailure(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_LEAVE_FAILED, moduleId, matchId);
}

void MultiplayerManager::fireOnCancelMatchSuccess(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_MATCH_CANCELLED, moduleId, matchId);
}

void MultiplayerManager::fireOnCancelMatchFailure(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_CANCEL_FAILED, moduleId, matchId);
}

void MultiplayerManager::fireOnMatchReceived(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_MATCH_RECEIVED, moduleId, matchId);
}

void MultiplayerManager::fireOnMatchRemoved(const std::string& moduleId, const std::string& matchId)
{
    fireText(MULTIPLAYER_CALLBACK_MATCH_REMOVED, moduleId, matchId);
}

void MultiplayerManager::fireOnInvitationReceived(const std::string& moduleId, const std::string& playerId)
{
    fireText(MULTIPLAYER_CALLBACK_INVITATION_RECEIVED, moduleId, playerId);
}

void MultiplayerManager::fireOnInvitationRemoved(const std::string& moduleId, const std::string& identifier)
{
    fireText(MULTIPLAYER_CALLBACK_INVITATION_REMOVED, moduleId, identifier);
}

// Packs a match into one flat list: match id, active index, state and previous-data flag, followed
// by the participant ids. For example, match "m1" with index 1, state 2, no previous data and
// participants "a" and "b" becomes {"m1", "1", "2", "0", "a", "b"}. No participant count is sent,
// so a reader derives it as the list size minus 4.
void MultiplayerManager::createTurnbasedMatch(const std::string& moduleId, const std::string& matchId,
                                              const std::vector<std::string>& participantIds, int activeIndex,
                                              int state, const std::vector<char>& data, bool previousMatchData)
{
    std::vector<std::string> record;
    // The 4 is the number of fixed fields pushed below; adding one changes this figure and shifts
    // the position where the participant ids begin.
    record.reserve(participantIds.size() + 4);
    record.push_back(matchId);
    record.push_back(std::to_string(activeIndex));
    record.push_back(std::to_string(state));
    record.push_back(flagText(previousMatchData));
    record.insert(record.end(), participantIds.begin(), participantIds.end());
    // The payload is a pointer into the caller's vector plus a length, so zero bytes inside the
    // data don't cut it short. Nothing here keeps that vector alive after the call.
    fire(MULTIPLAYER_CALLBACK_MATCH_RECORD, moduleId, record, data.data(), data.size());
}

void MultiplayerManager::createMultiplayerParticipant(const std::string& moduleId, const std::string& matchId,
                                                      const std::string& playerId, const std::string& participantId,
                                                      const std::string& displayName,
                                                      const std::string& avatarReference)
{
    // The fields are identified by position alone, and all of them are strings, so swapping two
    // would still compile. Note that the player id comes before the participant id.
    fire(MULTIPLAYER_CALLBACK_PARTICIPANT_RECORD, moduleId,
         {matchId, playerId, participantId, displayName, avatarReference});
}

void MultiplayerManager::createAvatar(const std::string& moduleId, const std::string& playerId,
                                      const std::vector<char>& data)
{
    fire(MULTIPLAYER_CALLBACK_AVATAR, moduleId, {playerId}, data.data(), data.size());
}

}  // namespace qvplatform

using Dispatcher = qvplatform::MultiplayerManager;

void MultiplayerManager_configure(int receiverId)
{
    Dispatcher::configure(receiverId);
}

bool MultiplayerManager_createModule(const char* moduleId, const char* platformClass)
{
    // Unlike the other bridge functions, this one forwards the raw C strings without converting
    // them through text().
    return Dispatcher::createModuleFromBridge(moduleId, platformClass);
}

void MultiplayerManager_initModule(const char* moduleId)
{
    Dispatcher::initModule(text(moduleId));
}

void MultiplayerManager_disposeModule(const char* moduleId)
{
    Dispatcher::disposeModule(text(moduleId));
}

void MultiplayerManager_login(const char* moduleId)
{
    Dispatcher::login(text(moduleId));
}

void MultiplayerManager_logout(const char* moduleId)
{
    Dispatcher::logout(text(moduleId));
}

void MultiplayerManager_checkGames(const char* moduleId)
{
    Dispatcher::checkGames(text(moduleId));
}

void MultiplayerManager_requestResumableMatches(const char* moduleId)
{
    Dispatcher::requestResumableMatches(text(moduleId));
}

void MultiplayerManager_startTurnBasedGame(const char* moduleId, bool automatch, int minOpponents, int maxOpponents,
                                           int64_t exclusiveMask, int variant)
{
    Dispatcher::startTurnBasedGame(text(moduleId), automatch, minOpponents, maxOpponents, exclusiveMask, variant);
}

void MultiplayerManager_sendTurnData(const char* moduleId, const char* matchId, const char* participantId, int size,
                                     const char* bytes)
{
    // The bridge receives size before bytes, whereas copyBytes takes the pointer first.
    Dispatcher::sendTurnData(text(moduleId), text(matchId), text(participantId), copyBytes(bytes, size));
}

void MultiplayerManager_requestAvatar(const char* moduleId, const char* playerId, const char* avatarReference,
                                      bool flag)
{
    Dispatcher::requestAvatar(text(moduleId), text(playerId), text(avatarReference), flag);
}

bool MultiplayerManager_canRematch(const char* moduleId, const char* matchId)
{
    return Dispatcher::canRematch(text(moduleId), text(matchId));
}

void MultiplayerManager_requestRematch(const char* moduleId, const char* matchId)
{
    Dispatcher::requestRematch(text(moduleId), text(matchId));
}

void MultiplayerManager_leaveTurnBasedGame(const char* moduleId, const char* matchId)
{
    Dispatcher::leaveTurnBasedGame(text(moduleId), text(matchId));
}

void MultiplayerManager_cancelTurnBasedGame(const char* moduleId, const char* matchId)
{
    Dispatcher::cancelTurnBasedGame(text(moduleId), text(matchId));
}

// Builds the result list from two parallel arrays, which must each hold at least count entries.
// With ids {"a", "b"} and results {1, 2}, the entries are created from ("a", 1, 0) and ("b", 2,
// 1), the last number being the array position.
void MultiplayerManager_finishTurnBasedGame(const char* moduleId, const char* matchId, int size, const char* bytes,
                                            int count, const char* const* participantIds, const int* results)
{
    Dispatcher::Results list;
    // If either array is null, the list stays empty and the match is still finished with its data.
    // A count of zero or less has the same effect, since the loop never runs.
    if (participantIds != nullptr && results != nullptr) {
        for (int index = 0; index < count; ++index) {
            // Widening a negative int to uint64_t wraps around, so -1 would become
            // 18446744073709551615.
            list.push_back(qvplatform::MultiplayerParticipantResult::createWithParticipantId(
                text(participantIds[index]), static_cast<uint64_t>(results[index]), index));
        }
    }
    Dispatcher::finishTurnBasedGame(text(moduleId), text(matchId), copyBytes(bytes, size), list);
}

// Runs directly, like the other two queries, and passes on the unknown state when the module has
// no backend.
int MultiplayerManager_getParticipantStatus(const char* moduleId, const char* matchId, const char* participantId)
{
    return Dispatcher::getParticipantStatus(text(moduleId), text(matchId), text(participantId));
}

std::string MultiplayerManager_getPendingMatch(const char* moduleId)
{
    return Dispatcher::getPendingMatch(text(moduleId));
}
