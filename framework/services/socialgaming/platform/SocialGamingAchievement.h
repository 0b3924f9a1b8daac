#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qvplatform {

// The platform backend's cached record of one configured achievement: the game's identifier, the
// service's identifier, its type (0 unknown, 1 standard, 2 incremental) and the steps done.
class SocialGamingAchievement {
public:
    enum Type : uint64_t { TYPE_UNKNOWN = 0, TYPE_STANDARD = 1, TYPE_INCREMENTAL = 2 };

    static std::shared_ptr<SocialGamingAchievement> createWithAchievementId(const std::string& localIdentifier,
                                                                          const std::string& remoteIdentifier,
                                                                          uint64_t type, int32_t totalProgress);
    SocialGamingAchievement(const std::string& localIdentifier, const std::string& remoteIdentifier, uint64_t type,
                            int32_t totalProgress);

    const std::string& localIdentifier() const { return mLocalIdentifier; }
    const std::string& remoteIdentifier() const { return mRemoteIdentifier; }
    uint64_t achievementType() const { return mAchievementType; }
    int32_t totalProgress() const { return mTotalProgress; }
    int32_t currentProgress() const { return mCurrentProgress; }
    void setCurrentProgress(int32_t progress) { mCurrentProgress = progress; }
    bool isUnlocked() const { return mIsUnlocked; }
    void setIsUnlocked(bool unlocked) { mIsUnlocked = unlocked; }

    // Progress unknown again.
    void clear();
    // Steps done as a percentage of the total, in single precision.
    float getPercentageProgress() const;
    // Raises the steps done to what the percentage means; never lowers them.
    void setPercentage(float percentage);

private:
    std::string mLocalIdentifier;
    std::string mRemoteIdentifier;
    uint64_t mAchievementType;
    int32_t mTotalProgress;
    int32_t mCurrentProgress = 0;
    bool mIsUnlocked = false;
};

}  // namespace qvplatform
