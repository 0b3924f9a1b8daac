#pragma once

#include "framework/services/cloudstorage/CloudStorageConnector.h"

namespace qvinternal {

// The cloud storage connector whose module runs a platform backend of the given class.
class CloudStorageConnectorObjC : public CloudStorageConnector {
public:
    CloudStorageConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                              const std::string& platformClass);

    void login() override;
    void logout() override;
    bool isCloudStorageAvailable() override;
    void showSnapshots(const std::string& title, bool allowAdd, bool allowDelete) override;
    void loadSnapshots(bool forceReload) override;
    void openSnapshot(const std::string& name, bool createIfMissing) override;
    void takeSnapshot(const std::string& name) override;
    void saveSnapshot(const std::string& name, const std::string& description, long long playedTime,
                      unsigned long dataLength, const char* data) override;
    void deleteSnapshot(const std::string& name) override;
    // Sends the snapshot's id, its conflict id and the version the client wrote into it.
    void resolveSnapshotConflict(qvutil::CloudStorageSnapshot* snapshot) override;
    void requestCoverImage(qvutil::CloudStorageSnapshot* snapshot) override;
};

}  // namespace qvinternal
