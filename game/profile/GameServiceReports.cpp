/*
 * Forwards reports to the social gaming manager and replay questions to the action recorder.
 * Callers fetch the object through shared(), so a subclass given to install() receives the four
 * virtual sends in the manager's place, while the replay calls are static and bypass it.
 */
#include "game/profile/GameServiceReports.h"

#include "framework/services/socialgaming/SocialGamingManager.h"
#include "game/match/ActionRecorder.h"

namespace ashvale {

namespace {

// Borrowed pointer: an installed object has to be uninstalled with null before it is destroyed, or
// shared() would return a dangling pointer.
GameServiceReports* sInstalled = nullptr;

} // namespace

void GameServiceReports::unlockAchievement(const std::string& achievementId)
{
    qvutil::SocialGamingManager::sharedInstance()->unlockAchievement(achievementId, false, "");
}

void GameServiceReports::setAchievementProgress(const std::string& achievementId, uint32_t steps)
{
    qvutil::SocialGamingManager::sharedInstance()->setAchievementProgress(achievementId, steps, false, "");
}

void GameServiceReports::sendScore(const std::string& leaderboardId, uint64_t score)
{
    qvutil::SocialGamingManager::sharedInstance()->sendScore(leaderboardId, score, "");
}

void GameServiceReports::sendQuestEvent(const std::string& eventId, int increment)
{
    qvutil::SocialGamingManager::sharedInstance()->sendQuestEvent(eventId, increment, "");
}

GameServiceReports* GameServiceReports::shared()
{
    static GameServiceReports managerReports;
    return sInstalled != nullptr ? sInstalled : &managerReports;
}

void GameServiceReports::install(GameServiceReports* reports)
{
    sInstalled = reports;
}

bool GameServiceReports::isReplaying()
{
    return ActionRecorder::isTurnReplaying();
}

void GameServiceReports::setReplayQuery(std::function<bool()> query)
{
    ActionRecorder::setReplayQuery(std::move(query));
}

} // namespace ashvale
