#pragma once

namespace qvutil {

// The enumerations of the social gaming service.
class SocialGamingTypes {
public:
    SocialGamingTypes() {}
    ~SocialGamingTypes() {}

    static constexpr const char* BACKEND_KEY_ENABLE_DEBUG_LOGS = "socialgamingmanager.debug.enable.logs";

    enum ImageRequestType : int { PLAYER_IMAGE = 0, QUEST_ICON = 1, QUEST_BANNER = 2 };
    enum LeaderboardContext : int { LEADERBOARD_GLOBAL = 0, LEADERBOARD_FRIENDS = 1, LEADERBOARD_PLAYER = 2 };
    // Values 2 to 4 are longer spans; 4 is what the game asks for.
    enum LeaderboardTimescope : int { TIMESCOPE_DAY = 0, TIMESCOPE_WEEK = 1 };
};

}  // namespace qvutil
