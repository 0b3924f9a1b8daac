#pragma once

#include <cstdint>

namespace qvutil {

class SocialGamingPlayer;

// One entry of a received score list; lives for one dispatch. The player is the cached one, not retained.
struct SocialGamingScore {
    uint64_t score;
    SocialGamingPlayer* player;
};

}  // namespace qvutil
