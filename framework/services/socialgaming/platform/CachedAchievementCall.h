#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qvplatform {

class AchievementHelper;

// A progress report held back until the achievement cache has been loaded.
class CachedAchievementCall {
public:
    static std::shared_ptr<CachedAchievementCall> createWithAchievementId(const std::string& achievementId,
                                                                        int32_t steps, bool forceSend,
                                                                        AchievementHelper* callbackObject);
    CachedAchievementCall(const std::string& achievementId, int32_t steps, bool forceSend, AchievementHelper* helper);

    // Makes the report now.
    void execute();

private:
    AchievementHelper* mHelper;
    std::string mAchievementId;
    int32_t mSteps;
    bool mForceSend;
};

}  // namespace qvplatform
