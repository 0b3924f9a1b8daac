#pragma once

#include <string>

namespace qvutil {

// Receives the answers of the more-games service, on the GL thread.
class MoreGamesDelegate {
public:
    virtual ~MoreGamesDelegate() {}

    virtual void onPlayButtonClicked(const std::string& moduleIdentifier) = 0;
};

}  // namespace qvutil
