/*
 * Declares the helper that stands between the game service backend and the local game service. Its
 * public calls may come at any time after creation: what needs the service's state waits behind
 * the cache flags until the load has answered. The private methods are the later stages of a load
 * or a report, reached from the service's callbacks.
 */
#pragma once

#include "framework/core/PlatformBackend.h"
#include "framework/services/socialgaming/platform/CachedAchievementCall.h"
#include "framework/services/socialgaming/platform/SocialGamingAchievement.h"
#include "framework/services/socialgaming/platform/LocalGameService.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qvplatform {

class GameServiceScreen;
class SocialGamingBackendGameCenter;

// The achievements of the game service backend: a cache of the configured achievements with the
// service's state, reports turned into percentages, reports held back until the cache is loaded
// and replayed afterwards, and the service's achievements screen.
class AchievementHelper : public std::enable_shared_from_this<AchievementHelper> {
public:
    using BackendData = qvinternal::PlatformBackend::BackendData;

    static std::shared_ptr<AchievementHelper> createWithBackend(SocialGamingBackendGameCenter* backend,
                                                                const BackendData& data, bool enableDebug);
    AchievementHelper(SocialGamingBackendGameCenter* backend, bool enableDebug);

    void dispose() {}
    void unlockAchievement(const std::string& identifier, bool forceSend);
    void setAchievementProgress(const std::string& identifier, int32_t steps, bool forceSend);
    void requestAchievements();
    // Starts a load without looking at the cache flags; the callers inside the class check them
    // first.
    void requestAchievementCache();
    std::shared_ptr<SocialGamingAchievement> getAchievementFromLocalId(const std::string& localIdentifier) const;
    std::shared_ptr<SocialGamingAchievement> getAchievementFromRemoteId(const std::string& remoteIdentifier) const;
    void showAchievements();
    void gameCenterViewControllerDidFinish(GameServiceScreen* screen);
    void clearAcheivementCache();

    bool isCacheLoaded() const { return mAchievementCacheLoaded; }
    // Counts the waiting reports only; a waiting list request is held in a separate flag.
    size_t pendingCallCount() const { return mPendingSetAchievementProgressCalls.size(); }

private:
    void readAchievementTable(const BackendData& data);
    void cacheLoaded(const std::vector<LocalAchievement>& loaded, const std::string& error);
    // Reports the service's achievement object of the record alone, with the steps behind it.
    void report(const std::shared_ptr<SocialGamingAchievement>& record, float percentage, int32_t steps);
    void reportFinished(const std::string& identifier, int32_t steps, const std::string& error);
    LocalAchievement& gameCenterAchievement(const SocialGamingAchievement& record);
    const std::string& moduleIdentifier() const;

    bool mEnableDebugLogs;
    bool mAchievementCacheLoaded = false;
    // Requested but not loaded means that a load is running or has failed. In both cases new calls
    // wait and start no further load.
    bool mAchievementCacheRequested = false;
    // Holds the records in table order, which the achievement list and the rows of the screen
    // follow.
    std::vector<std::shared_ptr<SocialGamingAchievement>> mAchievementCache;
    std::vector<std::shared_ptr<CachedAchievementCall>> mPendingSetAchievementProgressCalls;
    // A flag, not a count: several list requests made before the load share one answer.
    bool mHasPendingRequestAchievementCall = false;
    std::map<std::string, std::shared_ptr<SocialGamingAchievement>> mAchievementMappings;
    // Keyed by local id, although the objects carry the remote one.
    std::map<std::string, LocalAchievement> mGameCenterAchievements;
    // Not owned. It is read whenever the module identifier is needed, so it has to outlive the
    // helper's work.
    SocialGamingBackendGameCenter* mBackend;
};

}  // namespace qvplatform
