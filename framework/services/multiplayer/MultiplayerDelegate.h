#pragma once

namespace qvutil {

// Receives the answers of the turn-based multiplayer service, on the GL thread.
class MultiplayerDelegate {
public:
    virtual ~MultiplayerDelegate() {}
};

}  // namespace qvutil
