/*
 * Declares a connector that takes the place of a real backend, so that callers can use the
 * SocialGamingConnector interface without testing for a missing one. It derives straight from that
 * base and not from SocialGamingConnectorCpp, so it has neither the achievement table nor the
 * callback helpers. The class adds no fields; the inherited quest cache is its only quest storage.
 */
#pragma once

#include "framework/services/socialgaming/SocialGamingConnector.h"

namespace qvinternal {

// The no-op backend of the social gaming service, run by every module without a working connector.
class SocialGamingBackendDummy : public SocialGamingConnector {
public:
    // Takes the module identifier alone, so the definition has to supply the backend type,
    // platform class and platform data that the base constructor demands. Being explicit, it keeps
    // a plain string from turning into a connector by accident.
    explicit SocialGamingBackendDummy(const std::string& moduleIdentifier);

    // The overrides from here on match the pure virtual operations of the base one for one. An
    // operation added there needs an override here too, or this class becomes abstract and can no
    // longer be created.
    void login() override;
    void logout() override;
    void requestImage(const std::string& identifier, qvutil::SocialGamingTypes::ImageRequestType type,
                      const std::string& location) override;
    void sendScore(const std::string& leaderboardId, unsigned long long score) override;
    void requestScores(const std::string& leaderboardId, qvutil::SocialGamingTypes::LeaderboardContext context,
                       qvutil::SocialGamingTypes::LeaderboardTimescope timescope, bool includePlayer) override;
    void showLeaderboard(const std::string& leaderboardId, qvutil::SocialGamingTypes::LeaderboardContext context,
                         qvutil::SocialGamingTypes::LeaderboardTimescope timescope) override;
    void unlockAchievement(const std::string& achievementId, bool forceSend) override;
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
