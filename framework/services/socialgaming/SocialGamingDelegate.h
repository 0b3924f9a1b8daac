/*
 * Defines the interface through which a game hears the results of social gaming operations. The
 * operations themselves return nothing, so success and failure have separate methods here. Each
 * method starts with the module identifier, which lets one delegate serve several modules. All the
 * answers are pure virtual, so an implementer defines each of them, if only with an empty body.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvutil {

// Declared only, since the interface passes these types by pointer; an implementer includes the
// full headers to read them. Keep class and struct as in the definitions.
class SocialGamingPlayer;
class SocialGamingQuest;
class SocialGamingRequest;
struct SocialGamingAchievement;
struct SocialGamingScore;

// Receives the answers of the social gaming service, on the GL thread. Players, requests and quests
// belong to the caches (retain what is kept); scores and achievements live for the call only.
class SocialGamingDelegate {
public:
    // Virtual, so that deleting an implementer through this interface runs its own destructor.
    virtual ~SocialGamingDelegate() {}

    virtual void onLogin(const std::string& moduleId, SocialGamingPlayer* player) = 0;
    virtual void onLoginFailed(const std::string& moduleId) = 0;
    virtual void onLogout(const std::string& moduleId) = 0;
    virtual void onScoreSubmitted(const std::string& moduleId, const std::string& leaderboardId, uint64_t score) = 0;
    // Repeats the score, so an implementer can send it again without having stored it.
    virtual void onFailedToSubmitScore(const std::string& moduleId, const std::string& leaderboardId,
                                       uint64_t score) = 0;
    // Copy the values needed later: the pointers must not be kept after the call.
    virtual void onScoresReceived(const std::string& moduleId, const std::string& leaderboardId,
                                  const std::vector<SocialGamingScore*>& scores) = 0;
    virtual void onFailedToReceiveScores(const std::string& moduleId, const std::string& leaderboardId) = 0;
    virtual void onAchievementsReceived(const std::string& moduleId,
                                        const std::vector<SocialGamingAchievement*>& achievements) = 0;
    virtual void onFailedToReceiveAchievements(const std::string& moduleId) = 0;
    virtual void onAchievementEarned(const std::string& moduleId, const std::string& achievementId) = 0;
    // Separate from earning: the offline backend posts its submitted callback while the steps are
    // below the requirement, and the earned one once they reach it.
    virtual void onAchievementSubmitted(const std::string& moduleId, const std::string& achievementId) = 0;
    virtual void onFailedToSubmitAchievement(const std::string& moduleId, const std::string& achievementId) = 0;
    // Says which module's view has closed but not which view, so a game that needs to know must
    // remember what it opened.
    virtual void onSocialGamingGUIFinished(const std::string& moduleId) = 0;
    virtual void onRequestSent(const std::string& moduleId) = 0;
    virtual void onFailedToSendRequest(const std::string& moduleId, bool flag) = 0;
    virtual void onRequestAccepted(const std::string& moduleId, SocialGamingRequest* request) = 0;
    virtual void onFailedToAcceptRequest(const std::string& moduleId, SocialGamingRequest* request) = 0;
    virtual void onRequestDismissed(const std::string& moduleId, SocialGamingRequest* request) = 0;
    virtual void onFailedToDismissRequest(const std::string& moduleId, SocialGamingRequest* request) = 0;
    virtual void onReceivedRequests(const std::string& moduleId, bool flag,
                                    const std::vector<SocialGamingRequest*>& requests) = 0;
    // The offline backend sends the includeSent value of getRequests as the argument of its
    // failure callback.
    virtual void onFailedToReceiveRequests(const std::string& moduleId, bool flag) = 0;
    virtual void onRequestReceived(const std::string& moduleId, SocialGamingRequest* request) = 0;
    virtual void onRequestRemoved(const std::string& moduleId, SocialGamingRequest* request) = 0;
    virtual void onRequestsSelected(const std::string& moduleId, const std::vector<SocialGamingRequest*>& requests) = 0;
    virtual void onQuestsReceived(const std::string& moduleId, const std::vector<SocialGamingQuest*>& quests) = 0;
    virtual void onFailedToReceiveQuests(const std::string& moduleId) = 0;
    virtual void onQuestAccepted(const std::string& moduleId, SocialGamingQuest* quest) = 0;
    // Gives the identifier where the success method gives the quest. A lookup with getQuest can
    // return null, so be ready for a quest that is not cached.
    virtual void onFailedToAcceptQuest(const std::string& moduleId, const std::string& questId) = 0;
    virtual void onQuestCompleted(const std::string& moduleId, SocialGamingQuest* quest) = 0;
    virtual void onQuestClaimed(const std::string& moduleId, SocialGamingQuest* quest) = 0;
    // Carries the quest identifier only; the claim identifier given to claimQuest is not repeated.
    virtual void onFailedToClaimQuest(const std::string& moduleId, const std::string& questId) = 0;
};

}  // namespace qvutil
