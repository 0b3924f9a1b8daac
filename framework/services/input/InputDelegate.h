#pragma once

namespace qvutil {

// Receives the answers of the game-controller input service, on the GL thread.
class InputDelegate {
public:
    virtual ~InputDelegate() {}
};

}  // namespace qvutil
