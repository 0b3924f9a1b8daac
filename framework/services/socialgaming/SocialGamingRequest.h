#pragma once

#include <cstdint>

namespace qvutil {

// A game request between players.
class SocialGamingRequest {
public:
    // The kind of request, passed through unchanged between game and backend.
    enum Type : int32_t {};
};

}  // namespace qvutil
