/*
 * Carries social gaming calls from the game to a backend and the backend's answers back to the
 * game. On the way in, the free functions at the end turn C strings and raw bytes into owned
 * values, and the matching manager method queues a closure under the module id that calls the
 * backend. On the way out, the fireOn methods flatten their arguments into a list of texts, plus
 * optional bytes, and pass it to fire with a callback id. The receiver has only positions to go
 * by, so the order of the texts is a contract with it.
 */
#include "framework/services/socialgaming/platform/SocialGamingManager.h"

#include "framework/services/socialgaming/SocialGamingCallbacks.h"

namespace {
// Turns a C string of the free functions below into an owned string, so the queued closures don't
// depend on the caller's memory.
std::string text(const char* value)
{
    return FrameworkWrapperInterop::generateNSStringFromCString(value);
}

// The form flags take inside callback texts. The receiver gets "1" or "0", while the backend's own
// flagText with YES and NO serves its log lines.
const char* flagText(bool value)
{
    return value ? "1" : "0";
}

// A copy of the bytes, or none for a null pointer or a size below 1.
qvinternal::SocialGamingBackend::ByteBuffer copyBytes(const void* bytes, int size)
{
    if (bytes == nullptr || size < 1) {
        return nullptr;
    }
    const char* begin = static_cast<const char*>(bytes);
    // The end pointer is one past the last byte, so a size of 5 copies bytes 0 to 4. The buffer is
    // const and shared, so it can be passed on without another copy.
    return std::make_shared<const std::vector<char>>(begin, begin + size);
}
}  // namespace

namespace qvplatform {

using namespace qvinternal;

// The pattern for the calls that follow: the module id selects the backend, and the closure holds
// the one call to make on it. Nothing is returned; results come back as fireOn events.
void SocialGamingManager::login(const std::string& moduleId)
{
    queue(moduleId, [](SocialGamingBackend& backend) { backend.login(); });
}

void SocialGamingManager::logout(const std::string& moduleId)
{
    queue(moduleId, [](SocialGamingBackend& backend) { backend.logout(); });
}

void SocialGamingManager::requestImage(const std::string& moduleId, const std::string& identifier, unsigned type, const std::string& location)
{
    // The strings are captured by value, not by reference, so the closure stays valid after this
    // method has returned.
    queue(moduleId, [identifier, type, location](SocialGamingBackend& backend) { backend.requestImage(identifier, type, location); });
}

void SocialGamingManager::sendScore(const std::string& moduleId, const std::string& leaderboardId, int64_t score)
{
    queue(moduleId, [leaderboardId, score](SocialGamingBackend& backend) { backend.sendScore(leaderboardId, score); });
}

void SocialGamingManager::requestScores(const std::string& moduleId, const std::string& leaderboardId, unsigned context, unsigned timescope, bool includePlayer)
{
    queue(moduleId, [leaderboardId, context, timescope, includePlayer](SocialGamingBackend& backend) { backend.requestScores(leaderboardId, context, timescope, includePlayer); });
}

void SocialGamingManager::showLeaderboard(const std::string& moduleId, const std::string& leaderboardId, unsigned context, unsigned timescope)
{
    queue(moduleId, [leaderboardId, context, timescope](SocialGamingBackend& backend) { backend.showLeaderboard(leaderboardId, context, timescope); });
}

void SocialGamingManager::requestAchievements(const std::string& moduleId)
{
    queue(moduleId, [](SocialGamingBackend& backend) { backend.requestAchievements(); });
}

void SocialGamingManager::unlockAchievement(const std::string& moduleId, const std::string& achievementId, bool forceSend)
{
    queue(moduleId, [achievementId, forceSend](SocialGamingBackend& backend) { backend.unlockAchievement(achievementId, forceSend); });
}

void SocialGamingManager::setAchievementProgress(const std::string& moduleId, const std::string& achievementId, int steps, bool forceSend)
{
    queue(moduleId, [achievementId, steps, forceSend](SocialGamingBackend& backend) { backend.setAchievementProgress(achievementId, steps, forceSend); });
}

void SocialGamingManager::showAchievements(const std::string& moduleId)
{
    queue(moduleId, [](SocialGamingBackend& backend) { backend.showAchievements(); });
}

void SocialGamingManager::acceptRequest(const std::string& moduleId, const std::string& requestId)
{
    queue(moduleId, [requestId](SocialGamingBackend& backend) { backend.acceptRequest(requestId); });
}

void SocialGamingManager::dismissRequest(const std::string& moduleId, const std::string& requestId)
{
    queue(moduleId, [requestId](SocialGamingBackend& backend) { backend.dismissRequest(requestId); });
}

void SocialGamingManager::sendRequest(const std::string& moduleId, int type, ByteBuffer data, ByteBuffer image, const std::string& text)
{
    // Capturing the buffers copies only the shared pointers. The closure keeps the bytes alive
    // until the backend has been called, and a null buffer stands for no data.
    queue(moduleId, [type, data, image, text](SocialGamingBackend& backend) { backend.sendRequest(type, data, image, text); });
}

void SocialGamingManager::getRequests(const std::string& moduleId, bool flag)
{
    // The flag has no effect here; the backend decides what to do with it and can echo it in the
    // answer.
    queue(moduleId, [flag](SocialGamingBackend& backend) { backend.getRequests(flag); });
}

void SocialGamingManager::showRequests(const std::string& moduleId)
{
    queue(moduleId, [](SocialGamingBackend& backend) { backend.showRequests(); });
}

void SocialGamingManager::showQuests(const std::string& moduleId, const std::string& questId)
{
    queue(moduleId, [questId](SocialGamingBackend& backend) { backend.showQuests(questId); });
}

void SocialGamingManager::loadQuests(const std::string& moduleId)
{
    queue(moduleId, [](SocialGamingBackend& backend) { backend.loadQuests(); });
}

void SocialGamingManager::acceptQuest(const std::string& moduleId, const std::string& questId)
{
    queue(moduleId, [questId](SocialGamingBackend& backend) { backend.acceptQuest(questId); });
}

void SocialGamingManager::claimQuest(const std::string& moduleId, const std::string& questId, const std::string& claimId)
{
    // Both ids travel along, so a backend can name the claim again when it reports a failure.
    queue(moduleId, [questId, claimId](SocialGamingBackend& backend) { backend.claimQuest(questId, claimId); });
}

void SocialGamingManager::sendQuestEvent(const std::string& moduleId, const std::string& eventId, int count)
{
    queue(moduleId, [eventId, count](SocialGamingBackend& backend) { backend.sendQuestEvent(eventId, count); });
}


// Shared by the events that may carry a binary part: images, native requests and quest records.
void SocialGamingManager::fireBytes(int callbackId, const std::string& moduleId, const std::vector<std::string>& texts,
                                   const ByteBuffer& bytes)
{
    // A null buffer and an empty one are treated alike: the event goes out with texts only. The
    // null test must stay first, since the second test reads through the pointer.
    if (bytes && !bytes->empty()) {
        fire(callbackId, moduleId, texts, bytes->data(), bytes->size());
    } else {
        fire(callbackId, moduleId, texts);
    }
}

void SocialGamingManager::fireOnLogin(const std::string& moduleId, const std::string& playerId)
{
    // One text, the player id. The name and image location are not repeated here; they come with
    // the create-player event.
    fire(SOCIALGAMING_CALLBACK_LOGIN, moduleId, {playerId});
}

void SocialGamingManager::fireOnLoginFailed(const std::string& moduleId)
{
    fire(SOCIALGAMING_CALLBACK_LOGIN_FAILED, moduleId, {});
}

void SocialGamingManager::fireOnLogout(const std::string& moduleId)
{
    fire(SOCIALGAMING_CALLBACK_LOGOUT, moduleId, {});
}

void SocialGamingManager::fireOnCreatePlayer(const std::string& moduleId, const std::string& playerId,
                                             const std::string& displayName, const std::string& imageLocation)
{
    // Three texts in fixed order: id, display name, image location. The location is a text for the
    // receiver to pass back in requestImage, not image data.
    fire(SOCIALGAMING_CALLBACK_CREATE_PLAYER, moduleId, {playerId, displayName, imageLocation});
}

// A 64 x 32 image gives the texts id, type, "64", "32" and the pixels as bytes. A failure reported
// with -1, -1 and a null buffer gives "-1", "-1" and no bytes.
void SocialGamingManager::fireOnImageLoaded(const std::string& moduleId, const std::string& identifier, unsigned type,
                                            int width, int height, const ByteBuffer& pixels)
{
    fireBytes(SOCIALGAMING_CALLBACK_IMAGE_LOADED, moduleId,
              {identifier, std::to_string(type), std::to_string(width), std::to_string(height)}, pixels);
}

// Used for any screen that ends, and also by a backend that could not open one. No text says which
// screen it was.
void SocialGamingManager::fireOnSocialGamingUIClosed(const std::string& moduleId)
{
    fire(SOCIALGAMING_CALLBACK_GUI_FINISHED, moduleId, {});
}

void SocialGamingManager::fireOnScoreSubmitted(const std::string& moduleId, const std::string& leaderboardId,
                                               int64_t score)
{
    // The score is sent as decimal text, so the full 64-bit range gets through. The failure event
    // below has the same two texts, which lets the receiver match either answer to its score.
    fire(SOCIALGAMING_CALLBACK_SCORE_SUBMITTED, moduleId, {leaderboardId, std::to_string(score)});
}

void SocialGamingManager::fireOnFailedToSubmitScore(const std::string& moduleId, const std::string& leaderboardId,
                                                    int64_t score)
{
    fire(SOCIALGAMING_CALLBACK_FAILED_TO_SUBMIT_SCORE, moduleId, {leaderboardId, std::to_string(score)});
}

// Sends a flat list: the leaderboard id, then a player id and a score per entry. Two scores give 1
// + 2 * 2 = 5 texts, and an empty list still sends the leaderboard id alone.
void SocialGamingManager::fireOnScoresReceived(const std::string& moduleId, const std::string& leaderboardId,
                                               const std::vector<SocialGamingScore>& scores)
{
    std::vector<std::string> texts{leaderboardId};
    for (const SocialGamingScore& score : scores) {
        texts.push_back(score.playerIdentifier());
        texts.push_back(std::to_string(score.score()));
    }
    fire(SOCIALGAMING_CALLBACK_SCORES_RECEIVED, moduleId, texts);
}

void SocialGamingManager::fireOnFailedToReceiveScores(const std::string& moduleId, const std::string& leaderboardId)
{
    fire(SOCIALGAMING_CALLBACK_FAILED_TO_RECEIVE_SCORES, moduleId, {leaderboardId});
}

void SocialGamingManager::fireOnAchievementsReceived(const std::string& moduleId,
                                                     const std::vector<qvutil::SocialGamingAchievement>& achievements)
{
    // Four texts per achievement with no leading count: id, current steps, total steps, unlocked
    // flag. Three achievements give 12 texts, and the receiver finds the number by dividing by 4.
    // None gives an empty list.
    std::vector<std::string> texts;
    for (const qvutil::SocialGamingAchievement& achievement : achievements) {
        texts.insert(texts.end(), {achievement.identifier, std::to_string(achievement.currentSteps),
                                   std::to_string(achievement.totalSteps), flagText(achievement.unlocked)});
    }
    fire(SOCIALGAMING_CALLBACK_ACHIEVEMENTS_RECEIVED, moduleId, texts);
}

void SocialGamingManager::fireOnFailedToReceiveAchievements(const std::string& moduleId)
{
    fire(SOCIALGAMING_CALLBACK_FAILED_TO_RECEIVE_ACHIEVEMENTS, moduleId, {});
}

// Reports that an achievement was earned, under its own callback id. The submitted event below is
// separate, and neither method fires the other.
void SocialGamingManager::fireOnAchievementUnlocked(const std::string& moduleId, const std::string& achievementId)
{
    fire(SOCIALGAMING_CALLBACK_ACHIEVEMENT_EARNED, moduleId, {achievementId});
}

void SocialGamingManager::fireOnAchievementSubmitted(const std::string& moduleId, const std::string& achievementId)
{
    fire(SOCIALGAMING_CALLBACK_ACHIEVEMENT_SUBMITTED, moduleId, {achievementId});
}

void SocialGamingManager::fireOnFailedToSubmitAchievement(const std::string& moduleId,
                                                          const std::string& achievementId)
{
    fire(SOCIALGAMING_CALLBACK_FAILED_TO_SUBMIT_ACHIEVEMENT, moduleId, {achievementId});
}

void SocialGamingManager::fireOnCreateNativeRequest(const std::string& moduleId, const std::string& requestId,
                                                    const std::string& senderId, unsigned type, const ByteBuffer& data)
{
    // The payload goes as bytes rather than text, so it may hold zero bytes. Without a payload the
    // same three texts are sent alone.
    fireBytes(SOCIALGAMING_CALLBACK_CREATE_REQUEST, moduleId, {requestId, senderId, std::to_string(type)}, data);
}

// Carries one recipient per event, tied to its request by the request id in the first text.
void SocialGamingManager::fireOnAddNativeRequestRecipient(const std::string& moduleId, const std::string& requestId,
                                                          const std::string& recipientId, unsigned status,
                                                          bool consumed)
{
    fire(SOCIALGAMING_CALLBACK_ADD_REQUEST_RECIPIENT, moduleId,
         {requestId, recipientId, std::to_string(status), flagText(consumed)});
}

void SocialGamingManager::fireOnRequestSent(const std::string& moduleId)
{
    fire(SOCIALGAMING_CALLBACK_REQUEST_SENT, moduleId, {});
}

// The flag is the only text; no request id is sent with this failure.
void SocialGamingManager::fireOnFailedToSendRequest(const std::string& moduleId, bool flag)
{
    fire(SOCIALGAMING_CALLBACK_FAILED_TO_SEND_REQUEST, moduleId, {flagText(flag)});
}

void SocialGamingManager::fireOnRequestAccepted(const std::string& moduleId, const std::string& requestId)
{
    fire(SOCIALGAMING_CALLBACK_REQUEST_ACCEPTED, moduleId, {requestId});
}

void SocialGamingManager::fireOnFailedToAcceptRequest(const std::string& moduleId, const std::string& requestId)
{
    fire(SOCIALGAMING_CALLBACK_FAILED_TO_ACCEPT_REQUEST, moduleId, {requestId});
}

void SocialGamingManager::fireOnRequestDismissed(const std::string& moduleId, const std::string& requestId)
{
    fire(SOCIALGAMING_CALLBACK_REQUEST_DISMISSED, moduleId, {requestId});
}

void SocialGamingManager::fireOnFailedToDismissRequest(const std::string& moduleId, const std::string& requestId)
{
    fire(SOCIALGAMING_CALLBACK_FAILED_TO_DISMISS_REQUEST, moduleId, {requestId});
}

// Common to the received and selected events, which differ only in callback id. The first text is
// the flag and the rest are request ids, so two requests give three texts and an empty list gives
// just the flag.
void SocialGamingManager::fireRequestList(int callbackId, const std::string& moduleId, const Requests& requests,
                                          bool flag)
{
    std::vector<std::string> texts{flagText(flag)};
    for (const auto& request : requests) {
        // The list holds ids only, so the native side of each request is created before the event
        // that refers to it is fired.
        request->createNativeRequest();
        texts.push_back(request->requestIdentifier());
    }
    fire(callbackId, moduleId, texts);
}

void SocialGamingManager::fireOnReceivedRequests(const std::string& moduleId, const Requests& requests, bool flag)
{
    fireRequestList(SOCIALGAMING_CALLBACK_RECEIVED_REQUESTS, moduleId, requests, flag);
}

void SocialGamingManager::fireOnFailedToReceiveRequests(const std::string& moduleId, bool flag)
{
    fire(SOCIALGAMING_CALLBACK_FAILED_TO_RECEIVE_REQUESTS, moduleId, {flagText(flag)});
}

void SocialGamingManager::fireOnRequestReceived(const std::string& moduleId, const SocialGamingRequest& request)
{
    // Same order as in fireRequestList: create first, then announce the id.
    request.createNativeRequest();
    fire(SOCIALGAMING_CALLBACK_REQUEST_RECEIVED, moduleId, {request.requestIdentifier()});
}

void SocialGamingManager::fireOnRequestRemoved(const std::string& moduleId, const std::string& requestId)
{
    fire(SOCIALGAMING_CALLBACK_REQUEST_REMOVED, moduleId, {requestId});
}

void SocialGamingManager::fireOnRequestsSelected(const std::string& moduleId, const Requests& requests, bool flag)
{
    fireRequestList(SOCIALGAMING_CALLBACK_REQUESTS_SELECTED, moduleId, requests, flag);
}

void SocialGamingManager::fireOnQuestAccepted(const std::string& moduleId, const std::string& questId)
{
    fire(SOCIALGAMING_CALLBACK_QUEST_ACCEPTED, moduleId, {questId});
}

void SocialGamingManager::fireOnFailedToAcceptQuest(const std::string& moduleId, const std::string& questId)
{
    fire(SOCIALGAMING_CALLBACK_FAILED_TO_ACCEPT_QUEST, moduleId, {questId});
}

// Names only the quest. The changed state and the reward travel in the quest record, which the
// backend sends just before this.
void SocialGamingManager::fireOnQuestClaimed(const std::string& moduleId, const std::string& questId)
{
    fire(SOCIALGAMING_CALLBACK_QUEST_CLAIMED, moduleId, {questId});
}

void SocialGamingManager::fireOnFailedToClaimQuest(const std::string& moduleId, const std::string& questId,
                                                   const std::string& claimId)
{
    // Gives back the claim id as well as the quest id, unlike the success event, so the receiver
    // can tell which claim was refused.
    fire(SOCIALGAMING_CALLBACK_FAILED_TO_CLAIM_QUEST, moduleId, {questId, claimId});
}

// Sends eleven texts and the reward as bytes. Counting from 0, the claim id is text 3, value1 and
// value2 are 4 and 5, the two image locations 6 and 7, value3 and value4 8 and 9, and the state
// 10. Blank locations keep their place, because leaving one out would shift all that follows.
void SocialGamingManager::fireOnQuestReceived(const std::string& moduleId, const std::string& questId,
                                              const std::string& name, const std::string& description,
                                              const std::string& claimId, int64_t value1, int64_t value2,
                                              const std::string& iconLocation, const std::string& bannerLocation,
                                              int64_t value3, int64_t value4, int state, const ByteBuffer& reward)
{
    fireBytes(SOCIALGAMING_CALLBACK_QUEST_RECEIVED, moduleId,
              {questId, name, description, claimId, std::to_string(value1), std::to_string(value2), iconLocation,
               bannerLocation, std::to_string(value3), std::to_string(value4), std::to_string(state)},
              reward);
}

void SocialGamingManager::fireOnQuestsLoaded(const std::string& moduleId)
{
    // Carries no count. It closes a run of quest records, so a backend has to fire it after the
    // last of them.
    fire(SOCIALGAMING_CALLBACK_QUESTS_LOADED, moduleId, {});
}

void SocialGamingManager::fireOnFailedToLoadQuests(const std::string& moduleId)
{
    fire(SOCIALGAMING_CALLBACK_FAILED_TO_LOAD_QUESTS, moduleId, {});
}

void SocialGamingManager::fireOnQuestCompleted(const std::string& moduleId, const std::string& questId,
                                               const std::string& claimId)
{
    // The claim id is the one the receiver would hand back in claimQuest.
    fire(SOCIALGAMING_CALLBACK_QUEST_COMPLETED, moduleId, {questId, claimId});
}

}  // namespace qvplatform


using Dispatcher = qvplatform::SocialGamingManager;

void SocialGamingManager_configure(int receiverId)
{
    Dispatcher::configure(receiverId);
}

// The one entry here that passes its C strings on as raw pointers, and the one that returns a
// result directly.
bool SocialGamingManager_createModule(const char* moduleId, const char* platformClass)
{
    return Dispatcher::createModuleFromBridge(moduleId, platformClass);
}

// Separate from createModule: the game makes the module first and starts it with a second call.
void SocialGamingManager_initModule(const char* moduleId)
{
    Dispatcher::initModule(text(moduleId));
}

void SocialGamingManager_disposeModule(const char* moduleId)
{
    Dispatcher::disposeModule(text(moduleId));
}

void SocialGamingManager_login(const char* moduleId)
{
    Dispatcher::login(text(moduleId));
}

void SocialGamingManager_logout(const char* moduleId)
{
    Dispatcher::logout(text(moduleId));
}

void SocialGamingManager_requestAchievements(const char* moduleId)
{
    Dispatcher::requestAchievements(text(moduleId));
}

void SocialGamingManager_showAchievements(const char* moduleId)
{
    Dispatcher::showAchievements(text(moduleId));
}

void SocialGamingManager_showRequests(const char* moduleId)
{
    Dispatcher::showRequests(text(moduleId));
}

void SocialGamingManager_loadQuests(const char* moduleId)
{
    Dispatcher::loadQuests(text(moduleId));
}

void SocialGamingManager_requestImage(const char* moduleId, const char* identifier, int type, const char* location)
{
    // The cast keeps non-negative types as they are; a negative one would become a large unsigned
    // value, -1 turning into 4294967295 with 32-bit integers.
    Dispatcher::requestImage(text(moduleId), text(identifier), static_cast<unsigned>(type), text(location));
}

void SocialGamingManager_sendScore(const char* moduleId, const char* leaderboardId, unsigned long long score)
{
    // The score crosses the bridge as unsigned and is read back as signed with the same bits.
    // Values up to 9223372036854775807 stay unchanged, and 18446744073709551615 becomes -1.
    Dispatcher::sendScore(text(moduleId), text(leaderboardId), static_cast<int64_t>(score));
}

void SocialGamingManager_requestScores(const char* moduleId, const char* leaderboardId, int context, int timescope,
                                       bool includePlayer)
{
    // Context and timescope are only converted to unsigned; no range is checked on this side, so
    // the backend or its helper receives whatever number the game sent.
    Dispatcher::requestScores(text(moduleId), text(leaderboardId), static_cast<unsigned>(context),
                              static_cast<unsigned>(timescope), includePlayer);
}

void SocialGamingManager_showLeaderboard(const char* moduleId, const char* leaderboardId, int context, int timescope)
{
    Dispatcher::showLeaderboard(text(moduleId), text(leaderboardId), static_cast<unsigned>(context),
                                static_cast<unsigned>(timescope));
}

void SocialGamingManager_unlockAchievement(const char* moduleId, const char* achievementId, bool forceSend)
{
    Dispatcher::unlockAchievement(text(moduleId), text(achievementId), forceSend);
}

void SocialGamingManager_setAchievementProgress(const char* moduleId, const char* achievementId, int steps,
                                                bool forceSend)
{
    // The step count stays signed and is passed on as given.
    Dispatcher::setAchievementProgress(text(moduleId), text(achievementId), steps, forceSend);
}

void SocialGamingManager_acceptRequest(const char* moduleId, const char* requestId)
{
    Dispatcher::acceptRequest(text(moduleId), text(requestId));
}

void SocialGamingManager_dismissRequest(const char* moduleId, const char* requestId)
{
    Dispatcher::dismissRequest(text(moduleId), text(requestId));
}

// Each size comes before its pointer here, while copyBytes takes the pointer first. Data and image
// have different pointer types, and both become char buffers.
void SocialGamingManager_sendRequest(const char* moduleId, int type, int dataSize, const char* data, int imageSize,
                                     const unsigned char* image, const char* messageText)
{
    // The bytes are copied during this call, so the caller may release its arrays once it returns.
    // A null pointer or a size of 0 sends the request without that part.
    Dispatcher::sendRequest(text(moduleId), type, copyBytes(data, dataSize), copyBytes(image, imageSize),
                            text(messageText));
}

void SocialGamingManager_getRequests(const char* moduleId, bool flag)
{
    Dispatcher::getRequests(text(moduleId), flag);
}

void SocialGamingManager_showQuests(const char* moduleId, const char* questId)
{
    // The quest id is handed on even though a backend is free to show its whole list instead.
    Dispatcher::showQuests(text(moduleId), text(questId));
}

void SocialGamingManager_acceptQuest(const char* moduleId, const char* questId)
{
    Dispatcher::acceptQuest(text(moduleId), text(questId));
}

void SocialGamingManager_claimQuest(const char* moduleId, const char* questId, const char* claimId)
{
    Dispatcher::claimQuest(text(moduleId), text(questId), text(claimId));
}

void SocialGamingManager_sendQuestEvent(const char* moduleId, const char* eventId, int count)
{
    // The count is not tested here, so zero and negative counts reach the backend too.
    Dispatcher::sendQuestEvent(text(moduleId), text(eventId), count);
}

// No backend takes text or number events.
void SocialGamingManager_sendStringQuestEvent(const char* /*moduleId*/, const char* /*value*/) {}

void SocialGamingManager_sendFloatQuestEvent(const char* /*moduleId*/, float /*value*/) {}
