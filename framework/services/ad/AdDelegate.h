#pragma once

namespace qvutil {

// Receives the answers of the banner ad service, on the GL thread.
class AdDelegate {
public:
    virtual ~AdDelegate() {}
};

}  // namespace qvutil
