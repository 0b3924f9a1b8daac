/*
 * Declares a connector that plays the part of the service within the process. It relies on
 * SocialGamingConnectorCpp for the achievement table and for posting callbacks, and adds no fields
 * of its own. Construction already signs in, while the table is filled later by create(). An
 * achievement call made before create() therefore finds no configuration and treats any identifier
 * as needing one step.
 */
#pragma once

#include "framework/services/socialgaming/SocialGamingConnectorCpp.h"

namespace qvinternal {

// A social gaming service without a network: it signs in at once with an anonymous player and
// answers every operation at once, as success for sign-in, scores and achievements and as failure
// for requests and quests.
class SocialGamingBackendOffline : public SocialGamingConnectorCpp {
public:
    // The backend type is more than a label: create() uses it as the key prefix, so a type "x"
    // reads "x.achievement.0.gameId" and so on. Construction also posts the sign-in callbacks,
    // which needs the manager's shared instance.
    SocialGamingBackendOffline(const std::string& moduleIdentifier, const std::string& backendType);

    void login() override;
    // Posts no callback, unlike login().
    void logout() override;
    void requestImage(const std::string& identifier, qvutil::SocialGamingTypes::ImageRequestType type,
                      const std::string& location) override;
    void sendScore(const std::string& leaderboardId, unsigned long long score) override;
    void requestScores(const std::string& leaderboardId, qvutil::SocialGamingTypes::LeaderboardContext context,
                       qvutil::SocialGamingTypes::LeaderboardTimescope timescope, bool includePlayer) override;
    void showLeaderboard(const std::string& leaderboardId, qvutil::SocialGamingTypes::LeaderboardContext context,
                         qvutil::SocialGamingTypes::LeaderboardTimescope timescope) override;
    void unlockAchievement(const std::string& achievementId, bool forceSend) override;
    // Reaching the required steps is handled as unlockAchievement; a lower total posts the
    // submitted callback instead.
    void setAchievementProgress(const std::string& achievementId, unsigned int steps, bool forceSend) override;
    void showAchievements() override;
    void requestAchievements() override;
    void showRequests() override;
    void sendRequest(qvutil::SocialGamingRequest::Type type, const char* data, unsigned long dataLength,
                     const unsigned char* image, unsigned long imageLength, const std::string& text) override;
    void getRequests(bool includeSent) override;
    void acceptRequest(const std::string& requestId) override;
    void dismissRequest(const std::string& requestId) override;
    void showQuest(const std::string& questId) override;
    void showQuests() override;
    void getQuests() override;
    void acceptQuest(const std::string& questId) override;
    void claimQuest(const std::string& questId, const std::string& claimId) override;
    void sendQuestEvent(const std::string& eventId, int increment) override;
};

}  // namespace qvinternal
