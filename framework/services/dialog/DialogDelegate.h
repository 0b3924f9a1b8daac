#pragma once

namespace qvutil {

// Receives the answers of the native dialog service, on the GL thread.
class DialogDelegate {
public:
    virtual ~DialogDelegate() {}
};

}  // namespace qvutil
