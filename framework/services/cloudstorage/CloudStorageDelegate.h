#pragma once

namespace qvutil {

// Receives the answers of the cloud storage service, on the GL thread.
class CloudStorageDelegate {
public:
    virtual ~CloudStorageDelegate() {}
};

}  // namespace qvutil
