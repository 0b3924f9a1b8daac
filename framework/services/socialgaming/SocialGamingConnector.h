/*
 * Defines what a social gaming backend must be able to do for one module and gives the backends a
 * shared quest cache. The operations return nothing, so results travel back separately: the
 * in-process connectors post callbacks to the manager, while the platform connector forwards to
 * bridge functions. Quest records enter through createQuest and are read through getQuest and
 * getKnownQuests. The cache lives as long as the connector, whatever happens with login and
 * logout.
 */
#pragma once

#include "framework/core/AbstractBackendConnector.h"
#include "framework/services/socialgaming/SocialGamingRequest.h"
#include "framework/services/socialgaming/SocialGamingTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvutil {
// Forward declarations are enough because this header uses the types only as pointers and as a
// template argument; the source file includes the definitions it needs.
class SocialGamingManager;
class SocialGamingQuest;
}

namespace qvinternal {

// Base of the connectors of the social gaming service: the service operations one module performs.
class SocialGamingConnector : public AbstractBackendConnector<qvutil::SocialGamingManager> {
public:
    // Passes all four values on to the generic base. An in-process backend gives an empty
    // PlatformData, a platform backend one built from its bridge functions.
    SocialGamingConnector(const std::string& moduleIdentifier, const std::string& backendType,
                          const std::string& platformClass, PlatformData platformData)
        : AbstractBackendConnector<qvutil::SocialGamingManager>(moduleIdentifier, backendType, platformClass,
                                                                platformData)
    {
    }
    // Defined in the source file because releasing the cached quests needs the complete quest
    // type.
    ~SocialGamingConnector() override;

    virtual void login() = 0;
    virtual void logout() = 0;
    virtual void requestImage(const std::string& identifier, qvutil::SocialGamingTypes::ImageRequestType type,
                              const std::string& location) = 0;
    virtual void sendScore(const std::string& leaderboardId, unsigned long long score) = 0;
    virtual void requestScores(const std::string& leaderboardId, qvutil::SocialGamingTypes::LeaderboardContext context,
                               qvutil::SocialGamingTypes::LeaderboardTimescope timescope, bool includePlayer) = 0;
    virtual void showLeaderboard(const std::string& leaderboardId,
                                 qvutil::SocialGamingTypes::LeaderboardContext context,
                                 qvutil::SocialGamingTypes::LeaderboardTimescope timescope) = 0;
    virtual void unlockAchievement(const std::string& achievementId, bool forceSend) = 0;
    // The offline backend compares steps with the required count, so callers pass the total
    // reached so far and not the steps gained since the last call.
    virtual void setAchievementProgress(const std::string& achievementId, unsigned int steps,
                                        bool forceSend) = 0;
    virtual void showAchievements() = 0;
    virtual void requestAchievements() = 0;
    virtual void showRequests() = 0;
    // Both buffers come with their own length, so they may hold zero bytes; the text is an
    // ordinary string.
    virtual void sendRequest(qvutil::SocialGamingRequest::Type type, const char* data, unsigned long dataLength,
                             const unsigned char* image, unsigned long imageLength, const std::string& text) = 0;
    virtual void getRequests(bool includeSent) = 0;
    virtual void acceptRequest(const std::string& requestId) = 0;
    virtual void dismissRequest(const std::string& requestId) = 0;
    virtual void showQuest(const std::string& questId) = 0;
    virtual void showQuests() = 0;
    virtual void getQuests() = 0;
    virtual void acceptQuest(const std::string& questId) = 0;
    virtual void claimQuest(const std::string& questId, const std::string& claimId) = 0;
    virtual void sendQuestEvent(const std::string& eventId, int increment) = 0;

    // The cached quest of this module, or null.
    qvutil::SocialGamingQuest* getQuest(const std::string& questId) const;
    // Every quest received for this module, ascending by identifier.
    const std::vector<qvutil::SocialGamingQuest*>& getKnownQuests();
    // A quest record: a new quest is cached, a known one updated (its picture locations stay).
    // The quest owns `data` (new[]).
    void createQuest(const std::string& questId, const std::string& name, const std::string& description,
                     const std::string& claimId, int64_t value1, int64_t value2, const std::string& iconLocation,
                     const std::string& bannerLocation, int64_t value3, int64_t value4, int state, uint64_t size,
                     char* data);

private:
    // Holds one retained reference per quest, taken in createQuest and released in the destructor.
    // Removing or replacing an entry elsewhere would have to release it too.
    std::map<std::string, qvutil::SocialGamingQuest*> questCache;
    // Holds the same pointers without retaining them. getKnownQuests returns a reference to this
    // vector and refills it on each call, so a caller that needs a stable list must copy it.
    std::vector<qvutil::SocialGamingQuest*> knownQuests;
};

}  // namespace qvinternal
