/*
 * Keeps one achievement's progress as whole steps and converts between steps and percentages.
 * Percentage updates can only raise the steps, and the unlocked flag is set separately.
 */
#include "framework/services/socialgaming/platform/SocialGamingAchievement.h"

namespace qvplatform {

std::shared_ptr<SocialGamingAchievement> SocialGamingAchievement::createWithAchievementId(
    const std::string& localIdentifier, const std::string& remoteIdentifier, uint64_t type, int32_t totalProgress)
{
    return std::make_shared<SocialGamingAchievement>(localIdentifier, remoteIdentifier, type, totalProgress);
}

SocialGamingAchievement::SocialGamingAchievement(const std::string& localIdentifier,
                                                 const std::string& remoteIdentifier, uint64_t type,
                                                 int32_t totalProgress)
    : mLocalIdentifier(localIdentifier),
      mRemoteIdentifier(remoteIdentifier),
      mAchievementType(type),
      mTotalProgress(totalProgress)
{
}

void SocialGamingAchievement::clear()
{
    // -1 lies below any real step count, so a later setPercentage(0) is stored as 0.
    mCurrentProgress = -1;
    mIsUnlocked = false;
}

float SocialGamingAchievement::getPercentageProgress() const
{
    return static_cast<float>(mCurrentProgress) / static_cast<float>(mTotalProgress) * 100.0f;
}

void SocialGamingAchievement::setPercentage(float percentage)
{
    const float steps = static_cast<float>(mTotalProgress) * percentage / 100.0f;
    // The cast drops the fraction, so a step counts only when fully reached: 50 percent of 3 steps
    // is 1.5 and gives 1.
    const int32_t value = static_cast<int32_t>(steps);
    if (value > mCurrentProgress) {
        mCurrentProgress = value;
    }
}

}  // namespace qvplatform
