/*
 * Declares a cloud storage connector that does nothing, with the same signatures as the real ones
 * so that it can stand in for them.
 */
#pragma once

#include "framework/services/cloudstorage/CloudStorageConnector.h"

namespace qvinternal {

// The no-op backend of the cloud storage service, run by every module without a working connector.
class CloudStorageBackendDummy : public CloudStorageConnector {
public:
    // Explicit, so a plain string does not silently turn into a backend.
    explicit CloudStorageBackendDummy(const std::string& moduleIdentifier);

    void login() override;
    void logout() override;
    bool isCloudStorageAvailable() override;
    void showSnapshots(const std::string& title, bool allowAdd, bool allowDelete) override;
    void loadSnapshots(bool forceReload) override;
    void openSnapshot(const std::string& name, bool createIfMissing) override;
    void takeSnapshot(const std::string& name) override;
    // Length comes before data, as in the connector; override makes the compiler reject a
    // signature that drifts from the base.
    void saveSnapshot(const std::string& name, const std::string& description, long long playedTime,
                      unsigned long dataLength, const char* data) override;
    void deleteSnapshot(const std::string& name) override;
    void resolveSnapshotConflict(qvutil::CloudStorageSnapshot* snapshot) override;
    void requestCoverImage(qvutil::CloudStorageSnapshot* snapshot) override;
};

}  // namespace qvinternal
