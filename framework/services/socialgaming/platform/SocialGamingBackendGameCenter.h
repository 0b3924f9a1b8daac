#pragma once

#include "framework/services/socialgaming/SocialGamingBackend.h"
#include "framework/services/socialgaming/platform/LocalGameService.h"

#include <map>
#include <memory>
#include <string>

namespace qvplatform {

class AchievementHelper;
class ScoreHelper;

// The social gaming backend of type "gamecenter", over the local game service: sign-in as the
// local player, player photos, achievements (AchievementHelper) and leaderboards (ScoreHelper).
// Game requests are refused. Quests come from the service's quest table; without one they are
// refused and quest events dropped.
class SocialGamingBackendGameCenter : public qvinternal::SocialGamingBackend {
public:
    static constexpr const char* kClassName = "SocialGamingBackendGameCenter";
    static constexpr const char* kImageLocation = "GC";

    ~SocialGamingBackendGameCenter() override;

    // Makes the class known to the service dispatchers.
    static void registerBackendClass();

    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override;
    void setup() override;
    void dispose() override;

    void login() override;
    void logout() override;
    void requestImage(const std::string& identifier, unsigned type, const std::string& location) override;
    void sendScore(const std::string& leaderboardId, int64_t score) override;
    void requestScores(const std::string& leaderboardId, unsigned context, unsigned timescope,
                       bool includePlayer) override;
    void showLeaderboard(const std::string& leaderboardId, unsigned context, unsigned timescope) override;
    void requestAchievements() override;
    void unlockAchievement(const std::string& achievementId, bool forceSend) override;
    void setAchievementProgress(const std::string& achievementId, int steps, bool forceSend) override;
    void showAchievements() override;
    void acceptRequest(const std::string& requestId) override;
    void dismissRequest(const std::string& requestId) override;
    void sendRequest(int type, const ByteBuffer& data, const ByteBuffer& image, const std::string& text) override;
    void getRequests(bool flag) override;
    void showRequests() override;
    void showQuests(const std::string& questId) override;
    void loadQuests() override;
    void acceptQuest(const std::string& questId) override;
    void claimQuest(const std::string& questId, const std::string& claimId) override;
    void sendQuestEvent(const std::string& eventId, int count) override;

    bool isAuthenticated() const;
    const std::string& moduleIdentifier() const { return mModuleIdentifier; }
    AchievementHelper* achievementHelper() const { return mAchievementHelper.get(); }

private:
    // The player record and the sign-in that names it.
    void answerSignedIn();
    void fireQuestRecord(const LocalQuest& quest);
    // The quest of the table by id; false when there is none.
    bool questFor(const std::string& questId, LocalQuest& quest) const;
    void debugLog(const std::string& text) const;
    std::string header() const;
    static const char* flagText(bool value) { return value ? "YES" : "NO"; }

    std::string mModuleIdentifier;
    bool mEnableDebugLogs = true;
    std::shared_ptr<AchievementHelper> mAchievementHelper;
    std::shared_ptr<ScoreHelper> mScoreHelper;
    std::map<std::string, LocalPlayer> mKnownPlayers;
    // Lives as long as the backend takes answers: the service's handlers and completions hold it
    // weakly and answer nothing once it is gone.
    std::shared_ptr<int> mAlive;
};

}  // namespace qvplatform
