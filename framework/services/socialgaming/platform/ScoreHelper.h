#pragma once

#include "framework/core/PlatformBackend.h"
#include "framework/services/socialgaming/platform/LocalGameService.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qvplatform {

class GameServiceScreen;
class SocialGamingBackendGameCenter;

// The leaderboards of the game service backend: score reports, pages of scores with the players'
// names, and the service's leaderboard screen.
class ScoreHelper : public std::enable_shared_from_this<ScoreHelper> {
public:
    using BackendData = qvinternal::PlatformBackend::BackendData;

    static std::shared_ptr<ScoreHelper> createWithBackend(SocialGamingBackendGameCenter* backend,
                                                          const BackendData& data, bool enableDebug);
    ScoreHelper(SocialGamingBackendGameCenter* backend, bool enableDebug);

    void dispose() {}
    void sendScore(const std::string& identifier, int64_t score);
    void requestScores(const std::string& identifier, unsigned context, unsigned timescope, bool includePlayer);
    void showLeaderboard(const std::string& identifier, unsigned context, unsigned timescope);
    void gameCenterViewControllerDidFinish(GameServiceScreen* screen);
    // The service's identifier, or empty when the leaderboard is not configured.
    std::string getLeaderboardFromLocalId(const std::string& localIdentifier) const;

private:
    void readLeaderboardTable(const BackendData& data);
    void scoresLoaded(const std::string& identifier, unsigned context, bool includePlayer,
                      const std::vector<LocalScore>& scores, const LocalScore* localScore, const std::string& error);
    const std::string& moduleIdentifier() const;
    void debugLog(const std::string& operation) const;

    bool mEnableDebugLogs;
    SocialGamingBackendGameCenter* mBackend;
    std::map<std::string, std::string> mLeaderboardMappings;
};

}  // namespace qvplatform
