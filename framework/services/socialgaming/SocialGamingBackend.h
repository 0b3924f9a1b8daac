#pragma once

#include "framework/core/PlatformBackend.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvinternal {

// A platform backend of the social gaming service. Its operations run as main-queue tasks; it
// answers through the fire operations of qvplatform::SocialGamingManager, from any thread.
class SocialGamingBackend : public PlatformBackend {
public:
    // Bytes handed to a backend; null when none were given.
    using ByteBuffer = std::shared_ptr<const std::vector<char>>;

    virtual void login() = 0;
    virtual void logout() = 0;
    virtual void requestImage(const std::string& identifier, unsigned type, const std::string& location) = 0;
    virtual void sendScore(const std::string& leaderboardId, int64_t score) = 0;
    virtual void requestScores(const std::string& leaderboardId, unsigned context, unsigned timescope,
                               bool includePlayer) = 0;
    virtual void showLeaderboard(const std::string& leaderboardId, unsigned context, unsigned timescope) = 0;
    virtual void requestAchievements() = 0;
    virtual void unlockAchievement(const std::string& achievementId, bool forceSend) = 0;
    virtual void setAchievementProgress(const std::string& achievementId, int steps, bool forceSend) = 0;
    virtual void showAchievements() = 0;
    virtual void acceptRequest(const std::string& requestId) = 0;
    virtual void dismissRequest(const std::string& requestId) = 0;
    virtual void sendRequest(int type, const ByteBuffer& data, const ByteBuffer& image, const std::string& text) = 0;
    virtual void getRequests(bool flag) = 0;
    virtual void showRequests() = 0;
    virtual void showQuests(const std::string& questId) = 0;
    virtual void loadQuests() = 0;
    virtual void acceptQuest(const std::string& questId) = 0;
    virtual void claimQuest(const std::string& questId, const std::string& claimId) = 0;
    virtual void sendQuestEvent(const std::string& eventId, int count) = 0;
};

}  // namespace qvinternal
