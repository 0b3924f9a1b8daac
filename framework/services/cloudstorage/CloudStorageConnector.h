#pragma once

#include "framework/core/AbstractBackendConnector.h"

#include <string>

namespace qvutil {
class CloudStorageManager;
}
namespace qvutil {
class CloudStorageSnapshot;
}

namespace qvinternal {

// Base of the connectors of the cloud storage service: the service operations one module performs.
class CloudStorageConnector : public AbstractBackendConnector<qvutil::CloudStorageManager> {
public:
    CloudStorageConnector(const std::string& moduleIdentifier, const std::string& backendType,
                          const std::string& platformClass, PlatformData platformData)
        : AbstractBackendConnector<qvutil::CloudStorageManager>(moduleIdentifier, backendType, platformClass,
                                                                platformData)
    {
    }

    virtual void login() = 0;
    virtual void logout() = 0;
    virtual bool isCloudStorageAvailable() = 0;
    virtual void showSnapshots(const std::string& title, bool allowAdd, bool allowDelete) = 0;
    virtual void loadSnapshots(bool forceReload) = 0;
    virtual void openSnapshot(const std::string& name, bool createIfMissing) = 0;
    virtual void saveSnapshot(const std::string& name, const std::string& description, long long playedTime,
                              unsigned long dataLength, const char* data) = 0;
    virtual void deleteSnapshot(const std::string& name) = 0;
    virtual void resolveSnapshotConflict(qvutil::CloudStorageSnapshot* snapshot) = 0;
    virtual void requestCoverImage(qvutil::CloudStorageSnapshot* snapshot) = 0;
};

}  // namespace qvinternal
