#pragma once

#include "framework/core/PlatformBackend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvinternal {

// A platform backend of the cloud storage service. The dispatcher calls it on the calling thread
// (all but setup); it answers through the fire operations and record builders of
// qvplatform::CloudStorageManager, from any thread, pushing every snapshot's record before an
// event that names it.
class CloudStorageBackend : public PlatformBackend {
public:
    using ByteBuffer = std::vector<char>;

    virtual void login() = 0;
    virtual void logout() = 0;
    virtual bool isCloudStorageAvailable() = 0;
    virtual void showSnapshots(const std::string& title, bool allowAdd, bool allowDelete) = 0;
    virtual void loadSnapshots(bool forceReload) = 0;
    virtual void openSnapshot(const std::string& snapshotId, bool createIfMissing) = 0;
    // The client took the data the last open of the snapshot handed over. No answer.
    virtual void takeSnapshot(const std::string& snapshotId) = 0;
    virtual void saveSnapshot(const std::string& snapshotId, const std::string& description, int64_t playtime,
                              const ByteBuffer& data) = 0;
    virtual void deleteSnapshot(const std::string& snapshotId) = 0;
    virtual void resolveSnapshotConflict(const std::string& snapshotId, const std::string& conflictId,
                                         const std::string& description, int64_t playtime,
                                         const ByteBuffer& data) = 0;
    virtual void requestCoverImage(const std::string& snapshotId) = 0;
};

}  // namespace qvinternal
