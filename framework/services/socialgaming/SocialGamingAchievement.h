#pragma once

#include <string>

namespace qvutil {

// One entry of a received achievement list; lives for one dispatch.
struct SocialGamingAchievement {
    std::string identifier;
    int currentSteps;
    int totalSteps;
    bool unlocked;
};

}  // namespace qvutil
