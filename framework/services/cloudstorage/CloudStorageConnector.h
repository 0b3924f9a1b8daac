#pragma once

#include "framework/core/AbstractBackendConnector.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvutil {
class CloudStorageManager;
class CloudStorageSnapshot;
}  // namespace qvutil

namespace qvinternal {

// Base of the connectors of the cloud storage service: the service operations one module performs,
// and the module's known snapshots as its backend pushed them.
class CloudStorageConnector : public AbstractBackendConnector<qvutil::CloudStorageManager> {
public:
    CloudStorageConnector(const std::string& moduleIdentifier, const std::string& backendType,
                          const std::string& platformClass, PlatformData platformData)
        : AbstractBackendConnector<qvutil::CloudStorageManager>(moduleIdentifier, backendType, platformClass,
                                                                platformData)
    {
    }
    ~CloudStorageConnector() override;

    virtual void login() = 0;
    virtual void logout() = 0;
    virtual bool isCloudStorageAvailable() = 0;
    virtual void showSnapshots(const std::string& title, bool allowAdd, bool allowDelete) = 0;
    virtual void loadSnapshots(bool forceReload) = 0;
    virtual void openSnapshot(const std::string& name, bool createIfMissing) = 0;
    virtual void takeSnapshot(const std::string& name) = 0;
    virtual void saveSnapshot(const std::string& name, const std::string& description, long long playedTime,
                              unsigned long dataLength, const char* data) = 0;
    virtual void deleteSnapshot(const std::string& name) = 0;
    virtual void resolveSnapshotConflict(qvutil::CloudStorageSnapshot* snapshot) = 0;
    virtual void requestCoverImage(qvutil::CloudStorageSnapshot* snapshot) = 0;

    // The known snapshots in identifier order, without those whose id begins with "conflict://".
    const std::vector<qvutil::CloudStorageSnapshot*>& getSnapshots();
    qvutil::CloudStorageSnapshot* getSnapshot(const std::string& snapshotId) const;
    // Replaces a known snapshot of the same id.
    void addSnapshot(qvutil::CloudStorageSnapshot* snapshot);
    // Updates the known snapshot of that id in place, or makes a new one.
    qvutil::CloudStorageSnapshot* addSnapshot(const std::string& snapshotId, const std::string& description,
                                              int64_t playtime, int64_t modificationTime);
    void removeSnapshot(const std::string& snapshotId);
    // Keeps only the listed snapshots; an empty list forgets all.
    void clearKnownSnapshots(const std::vector<std::string>& snapshotIds);

private:
    std::map<std::string, qvutil::CloudStorageSnapshot*> knownSnapshots;
    std::vector<qvutil::CloudStorageSnapshot*> snapshotList;
    bool snapshotListDirty = true;
};

}  // namespace qvinternal
