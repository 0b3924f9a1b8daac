/*
 * Holds the arguments of one achievement progress report, so that execute() can pass them
 * unchanged to AchievementHelper::setAchievementProgress() at a later time.
 */
#include "framework/services/socialgaming/platform/CachedAchievementCall.h"

#include "framework/services/socialgaming/platform/AchievementHelper.h"

namespace qvplatform {

std::shared_ptr<CachedAchievementCall> CachedAchievementCall::createWithAchievementId(
    const std::string& achievementId, int32_t steps, bool forceSend, AchievementHelper* callbackObject)
{
    return std::make_shared<CachedAchievementCall>(achievementId, steps, forceSend, callbackObject);
}

// The helper is kept as a plain pointer and is not owned, so it must still exist when execute()
// runs.
CachedAchievementCall::CachedAchievementCall(const std::string& achievementId, int32_t steps, bool forceSend,
                                             AchievementHelper* helper)
    : mHelper(helper), mAchievementId(achievementId), mSteps(steps), mForceSend(forceSend)
{
}

void CachedAchievementCall::execute()
{
    mHelper->setAchievementProgress(mAchievementId, mSteps, mForceSend);
}

}  // namespace qvplatform
