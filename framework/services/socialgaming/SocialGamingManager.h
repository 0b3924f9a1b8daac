#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/socialgaming/SocialGamingConnector.h"
#include "framework/services/socialgaming/SocialGamingDelegate.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qvutil {

class SocialGamingPlayer;
class SocialGamingQuest;
class SocialGamingRequest;

// The social gaming service: sign-in, scores, achievements, game requests, quests and the pictures
// of players and quests. Backends push player, request and quest records before the events that
// name them; the manager caches them and hands the cached records to its delegates.
class SocialGamingManager
    : public qvinternal::AbstractManager<SocialGamingManager, qvinternal::SocialGamingConnector, SocialGamingDelegate> {
public:
    SocialGamingManager();
    ~SocialGamingManager() override;

    qvinternal::SocialGamingConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;

    void login(const std::string& moduleId);
    void logout(const std::string& moduleId);
    void requestScores(const std::string& leaderboardId, SocialGamingTypes::LeaderboardContext context,
                       SocialGamingTypes::LeaderboardTimescope timescope, bool includePlayer,
                       const std::string& moduleId);
    void sendScore(const std::string& leaderboardId, uint64_t score, const std::string& moduleId);
    void unlockAchievement(const std::string& achievementId, bool forceSend, const std::string& moduleId);
    void setAchievementProgress(const std::string& achievementId, uint32_t steps, bool forceSend,
                                const std::string& moduleId);
    void showLeaderboard(const std::string& leaderboardId, SocialGamingTypes::LeaderboardContext context,
                         SocialGamingTypes::LeaderboardTimescope timescope, const std::string& moduleId);
    void showAchievements(const std::string& moduleId);
    void requestAchievements(const std::string& moduleId);
    void requestImage(const std::string& identifier, SocialGamingTypes::ImageRequestType type,
                      const std::string& location, const std::string& moduleId);
    void showRequests(const std::string& moduleId);
    // The image is read from the file; a file that cannot be read sends no image.
    void sendRequest(SocialGamingRequest::Type type, const char* data, unsigned long dataSize,
                     const std::string& imagePath, const std::string& text, const std::string& moduleId);
    void getRequests(bool flag, const std::string& moduleId);
    void acceptRequest(const std::string& requestId, const std::string& moduleId);
    void dismissRequest(const std::string& requestId, const std::string& moduleId);
    void showQuest(const std::string& questId, const std::string& moduleId);
    void showQuests(const std::string& moduleId);
    void loadQuests(const std::string& moduleId);
    void acceptQuest(const std::string& questId, const std::string& moduleId);
    // Sends the claim id of the cached quest; an unknown quest sends nothing.
    void claimQuest(const std::string& questId, const std::string& moduleId);
    void sendQuestEvent(const std::string& eventId, int count, const std::string& moduleId);

    SocialGamingPlayer* getActivePlayer(const std::string& moduleId) const;
    SocialGamingPlayer* getPlayer(const std::string& playerId) const;
    SocialGamingRequest* getGameRequest(const std::string& requestId) const;
    // Caches the request; an identifier already cached keeps its earlier record.
    void addGameRequest(SocialGamingRequest* request);
    const std::vector<SocialGamingRequest*>& getPendingRequests() const { return pendingRequests; }
    void setPendingRequests(const std::vector<SocialGamingRequest*>& requests);
    const std::vector<SocialGamingQuest*>& getQuests(const std::string& moduleId);

private:
    // The module's connector when the manager runs, else null.
    qvinternal::SocialGamingConnector* connectorFor(const std::string& moduleId);
    void notify(const std::string& moduleId, const std::function<void(SocialGamingDelegate*)>& call);
    void setActivePlayer(SocialGamingPlayer* player);
    std::vector<SocialGamingRequest*> requestList(const std::vector<std::string>& arguments) const;
    bool createRequest(const std::string& moduleId, const std::vector<std::string>& arguments,
                       unsigned long dataLength, char* data);
    void deliverImage(const std::string& moduleId, const std::vector<std::string>& arguments,
                      unsigned long dataLength, const char* data);

    std::map<std::string, SocialGamingPlayer*> playerCache;
    std::map<std::string, SocialGamingRequest*> requestCache;
    std::vector<SocialGamingRequest*> pendingRequests;
    SocialGamingPlayer* activePlayer = nullptr;
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the social gaming service, with their backend data.
void readSocialGamingManagerConfiguration(qvutil::SocialGamingManager* manager);

}  // namespace qvinternal
