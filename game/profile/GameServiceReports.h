#ifndef ASHVALE_PROFILE_GAMESERVICEREPORTS_H
#define ASHVALE_PROFILE_GAMESERVICEREPORTS_H

#include <cstdint>
#include <functional>
#include <string>

namespace ashvale {

// Where the achievement and quest hooks send their reports: the social gaming manager's default
// module, without forcing and without waiting for an answer. Tests install a capturing one.
class GameServiceReports {
public:
    virtual ~GameServiceReports() = default;

    virtual void unlockAchievement(const std::string& achievementId);
    virtual void setAchievementProgress(const std::string& achievementId, uint32_t steps);
    virtual void sendScore(const std::string& leaderboardId, uint64_t score);
    virtual void sendQuestEvent(const std::string& eventId, int increment);

    // The installed reports, else the manager's.
    static GameServiceReports* shared();
    // Not owned; null restores the manager's.
    static void install(GameServiceReports* reports);

    // Whether a recorded turn is being replayed, as the action recorder answers it
    // (ActionRecorder::isTurnReplaying); false until a recorder or a test answers it.
    static bool isReplaying();
    static void setReplayQuery(std::function<bool()> query);
};

} // namespace ashvale

#endif
