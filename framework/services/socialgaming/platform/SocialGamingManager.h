/*
 * Carries social gaming traffic both ways between the game and its backends. An operation enters
 * through a flat bridge function taking C strings or directly through the static method of the
 * same name, and goes to the backend of the module named by its first argument. Answers return
 * through the fireOn functions, which repeat the module id so that the receiver can tell modules
 * apart. No operation returns its outcome. The setup steps in the class come from
 * ServiceDispatcher and have an order: configure with a receiver id, create the module, initialise
 * it, then run operations until it is disposed.
 */
#pragma once

#include "framework/services/ServiceDispatcher.h"
#include "framework/services/socialgaming/SocialGamingAchievement.h"
#include "framework/services/socialgaming/SocialGamingBackend.h"
#include "framework/services/socialgaming/platform/SocialGamingRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvplatform {

// The platform half of the social gaming service: runs each operation on the module's backend as
// a main-queue task and turns the backends' answers into the records the manager decodes.
class SocialGamingManager : public ServiceDispatcher<SocialGamingManager, qvinternal::SocialGamingBackend> {
public:
    using ByteBuffer = qvinternal::SocialGamingBackend::ByteBuffer;
    using Requests = std::vector<std::shared_ptr<SocialGamingRequest>>;

    // The outcome arrives through fireOnLogin or fireOnLoginFailed. These are not strictly paired
    // with this call: with the local Game Center service, switching the service off or on also
    // produces them.
    static void login(const std::string& moduleId);
    static void logout(const std::string& moduleId);
    // Identifier and type come back in fireOnImageLoaded, and callers must match on them rather
    // than on order: a request refused at once can be answered before an earlier one whose picture
    // has to be loaded.
    static void requestImage(const std::string& moduleId, const std::string& identifier, unsigned type,
                             const std::string& location);
    static void sendScore(const std::string& moduleId, const std::string& leaderboardId, int64_t score);
    // Context and timescope are the raw values of the game's leaderboard enums. With includePlayer
    // false the local player's own entry is left out, which can leave a list that is empty but
    // still a success.
    static void requestScores(const std::string& moduleId, const std::string& leaderboardId, unsigned context,
                              unsigned timescope, bool includePlayer);
    static void showLeaderboard(const std::string& moduleId, const std::string& leaderboardId, unsigned context,
                                unsigned timescope);
    static void requestAchievements(const std::string& moduleId);
    // Without forceSend an achievement already known as unlocked is answered as submitted but not
    // reported as unlocked again; with it the report goes out once more and both answers follow.
    static void unlockAchievement(const std::string& moduleId, const std::string& achievementId, bool forceSend);
    // Steps is a total, not an increment: for an achievement of 25 steps, 3 followed by 10 gives
    // 40 %, not 52 %. Without forceSend a count that is not above the known one is answered
    // without reaching the service.
    static void setAchievementProgress(const std::string& moduleId, const std::string& achievementId, int steps,
                                       bool forceSend);
    static void showAchievements(const std::string& moduleId);
    static void acceptRequest(const std::string& moduleId, const std::string& requestId);
    static void dismissRequest(const std::string& moduleId, const std::string& requestId);
    // Both buffers are taken by value, so the operation owns its bytes after the call returns and
    // a caller that is done with its own can move them in.
    static void sendRequest(const std::string& moduleId, int type, ByteBuffer data, ByteBuffer image,
                            const std::string& text);
    static void getRequests(const std::string& moduleId, bool flag);
    static void showRequests(const std::string& moduleId);
    static void showQuests(const std::string& moduleId, const std::string& questId);
    static void loadQuests(const std::string& moduleId);
    static void acceptQuest(const std::string& moduleId, const std::string& questId);
    // Takes the same pair of ids that fireOnQuestCompleted carries. Success names just the quest,
    // while a failure gives back both ids, enough to repeat the claim.
    static void claimQuest(const std::string& moduleId, const std::string& questId, const std::string& claimId);
    static void sendQuestEvent(const std::string& moduleId, const std::string& eventId, int count);

    // The backends' answers; any thread.
    static void fireOnLogin(const std::string& moduleId, const std::string& playerId);
    static void fireOnLoginFailed(const std::string& moduleId);
    static void fireOnLogout(const std::string& moduleId);
    // Carries the display name that a score list leaves out, so a receiver that wants to show
    // names needs this record as well as the list.
    static void fireOnCreatePlayer(const std::string& moduleId, const std::string& playerId,
                                   const std::string& displayName, const std::string& imageLocation);
    // RGBA pixels, 4 bytes each, rows of `width` pixels.
    static void fireOnImageLoaded(const std::string& moduleId, const std::string& identifier, unsigned type,
                                  int width, int height, const ByteBuffer& pixels);
    static void fireOnSocialGamingUIClosed(const std::string& moduleId);
    // The score is the one sent, not the best one kept: 200 sent after 300 is answered with 200.
    static void fireOnScoreSubmitted(const std::string& moduleId, const std::string& leaderboardId, int64_t score);
    static void fireOnFailedToSubmitScore(const std::string& moduleId, const std::string& leaderboardId,
                                          int64_t score);
    // An empty vector is a valid answer, a page without entries, and differs from
    // fireOnFailedToReceiveScores.
    static void fireOnScoresReceived(const std::string& moduleId, const std::string& leaderboardId,
                                     const std::vector<SocialGamingScore>& scores);
    static void fireOnFailedToReceiveScores(const std::string& moduleId, const std::string& leaderboardId);
    static void fireOnAchievementsReceived(const std::string& moduleId,
                                           const std::vector<qvutil::SocialGamingAchievement>& achievements);
    static void fireOnFailedToReceiveAchievements(const std::string& moduleId);
    // Comes in addition to fireOnAchievementSubmitted, after it, when a report completes the
    // achievement. A partial report gets the submitted answer alone.
    static void fireOnAchievementUnlocked(const std::string& moduleId, const std::string& achievementId);
    static void fireOnAchievementSubmitted(const std::string& moduleId, const std::string& achievementId);
    static void fireOnFailedToSubmitAchievement(const std::string& moduleId, const std::string& achievementId);
    // Has to precede the recipient records of the same request, which refer to it by requestId;
    // SocialGamingRequest::createNativeRequest keeps that order.
    static void fireOnCreateNativeRequest(const std::string& moduleId, const std::string& requestId,
                                          const std::string& senderId, unsigned type, const ByteBuffer& data);
    static void fireOnAddNativeRequestRecipient(const std::string& moduleId, const std::string& requestId,
                                                const std::string& recipientId, unsigned status, bool consumed);
    static void fireOnRequestSent(const std::string& moduleId);
    static void fireOnFailedToSendRequest(const std::string& moduleId, bool flag);
    static void fireOnRequestAccepted(const std::string& moduleId, const std::string& requestId);
    static void fireOnFailedToAcceptRequest(const std::string& moduleId, const std::string& requestId);
    static void fireOnRequestDismissed(const std::string& moduleId, const std::string& requestId);
    static void fireOnFailedToDismissRequest(const std::string& moduleId, const std::string& requestId);
    // The list message holds ids, so the requests' own records must go out ahead of it, or an id
    // would name a request the receiver has not met.
    static void fireOnReceivedRequests(const std::string& moduleId, const Requests& requests, bool flag);
    static void fireOnFailedToReceiveRequests(const std::string& moduleId, bool flag);
    static void fireOnRequestReceived(const std::string& moduleId, const SocialGamingRequest& request);
    static void fireOnRequestRemoved(const std::string& moduleId, const std::string& requestId);
    static void fireOnRequestsSelected(const std::string& moduleId, const Requests& requests, bool flag);
    static void fireOnQuestAccepted(const std::string& moduleId, const std::string& questId);
    static void fireOnFailedToAcceptQuest(const std::string& moduleId, const std::string& questId);
    static void fireOnQuestClaimed(const std::string& moduleId, const std::string& questId);
    static void fireOnFailedToClaimQuest(const std::string& moduleId, const std::string& questId,
                                         const std::string& claimId);
    // Reports one quest per call. fireOnQuestsLoaded carries no quests itself, so those of a load
    // have to be reported here before it.
    static void fireOnQuestReceived(const std::string& moduleId, const std::string& questId, const std::string& name,
                                    const std::string& description, const std::string& claimId, int64_t value1,
                                    int64_t value2, const std::string& iconLocation, const std::string& bannerLocation,
                                    int64_t value3, int64_t value4, int state, const ByteBuffer& reward);
    static void fireOnQuestsLoaded(const std::string& moduleId);
    static void fireOnFailedToLoadQuests(const std::string& moduleId);
    static void fireOnQuestCompleted(const std::string& moduleId, const std::string& questId,
                                     const std::string& claimId);

private:
    // The requests' records, then the list: the flag and the ids.
    static void fireRequestList(int callbackId, const std::string& moduleId, const Requests& requests, bool flag);
    // For answers with binary content: the texts travel as string arguments and the bytes beside
    // them with their length. An image of 5 x 3 pixels has its identifier, type, width and height
    // as texts and 5 * 3 * 4 = 60 bytes.
    static void fireBytes(int callbackId, const std::string& moduleId, const std::vector<std::string>& texts,
                          const ByteBuffer& bytes);
};

}  // namespace qvplatform

// The bridge between qvinternal::SocialGamingConnectorObjC and the platform half.
void SocialGamingManager_configure(int receiverId);
// The second argument is the class name of the backend to create, such as
// SocialGamingBackendGameCenter::kClassName. The result has to be checked before the module is
// initialised.
bool SocialGamingManager_createModule(const char* moduleId, const char* platformClass);
void SocialGamingManager_initModule(const char* moduleId);
// Operations still waiting when the module is disposed produce no answer afterwards, so a caller
// must not wait for one.
void SocialGamingManager_disposeModule(const char* moduleId);
void SocialGamingManager_login(const char* moduleId);
void SocialGamingManager_logout(const char* moduleId);
void SocialGamingManager_requestAchievements(const char* moduleId);
void SocialGamingManager_showAchievements(const char* moduleId);
void SocialGamingManager_showRequests(const char* moduleId);
void SocialGamingManager_loadQuests(const char* moduleId);
// The type is signed here and unsigned in the class, so -1 would arrive as 4294967295. The same
// holds for context and timescope below.
void SocialGamingManager_requestImage(const char* moduleId, const char* identifier, int type, const char* location);
// Unsigned here, int64_t in the class: -1 passed in becomes 18446744073709551615, which turns back
// into -1 when converted to the signed type.
void SocialGamingManager_sendScore(const char* moduleId, const char* leaderboardId, unsigned long long score);
void SocialGamingManager_requestScores(const char* moduleId, const char* leaderboardId, int context, int timescope,
                                       bool includePlayer);
void SocialGamingManager_showLeaderboard(const char* moduleId, const char* leaderboardId, int context, int timescope);
void SocialGamingManager_unlockAchievement(const char* moduleId, const char* achievementId, bool forceSend);
void SocialGamingManager_setAchievementProgress(const char* moduleId, const char* achievementId, int steps,
                                                bool forceSend);
void SocialGamingManager_acceptRequest(const char* moduleId, const char* requestId);
void SocialGamingManager_dismissRequest(const char* moduleId, const char* requestId);
// Each byte range is copied only when its size is at least 1 and its pointer is set.
void SocialGamingManager_sendRequest(const char* moduleId, int type, int dataSize, const char* data, int imageSize,
                                     const unsigned char* image, const char* text);
void SocialGamingManager_getRequests(const char* moduleId, bool flag);
void SocialGamingManager_showQuests(const char* moduleId, const char* questId);
void SocialGamingManager_acceptQuest(const char* moduleId, const char* questId);
void SocialGamingManager_claimQuest(const char* moduleId, const char* questId, const char* claimId);
void SocialGamingManager_sendQuestEvent(const char* moduleId, const char* eventId, int count);
void SocialGamingManager_sendStringQuestEvent(const char* moduleId, const char* value);
void SocialGamingManager_sendFloatQuestEvent(const char* moduleId, float value);
