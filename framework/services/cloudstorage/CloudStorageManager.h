#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/cloudstorage/CloudStorageConnector.h"
#include "framework/services/cloudstorage/CloudStorageDelegate.h"

#include <functional>
#include <string>
#include <vector>

namespace qvutil {

class CloudStorageSnapshot;

// The cloud storage service: saved games kept as named snapshots of a module. Backends push
// snapshot and conflict records before the events that name them; the module's connector keeps
// them and the delegates get the connector's snapshots. Operations before init() or for an
// unknown module do nothing.
class CloudStorageManager
    : public qvinternal::AbstractManager<CloudStorageManager, qvinternal::CloudStorageConnector, CloudStorageDelegate> {
public:
    CloudStorageManager();
    ~CloudStorageManager() override;

    qvinternal::CloudStorageConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    // True exactly when a record took over the bytes.
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;

    void login(const std::string& moduleIdentifier);
    void logout(const std::string& moduleIdentifier);
    bool isCloudStorageAvailable(const std::string& moduleIdentifier);
    void showSnapshots(const std::string& title, bool allowAdd, bool allowDelete, const std::string& moduleIdentifier);
    void loadSnapshots(bool forceReload, const std::string& moduleIdentifier);
    const std::vector<CloudStorageSnapshot*>& getSnapshots(const std::string& moduleIdentifier);
    void createSnapshot(const std::string& snapshotId, const std::string& moduleIdentifier);
    void openSnapshot(CloudStorageSnapshot* snapshot, const std::string& moduleIdentifier);
    void openSnapshot(const std::string& snapshotId, const std::string& moduleIdentifier);
    // This device now holds the data of the snapshot's last download: its module bases the next
    // save on that revision. A download the client could not use is not taken.
    void takeSnapshot(const std::string& snapshotId, const std::string& moduleIdentifier);
    void saveSnapshot(CloudStorageSnapshot* snapshot, const std::string& moduleIdentifier);
    void deleteSnapshot(CloudStorageSnapshot* snapshot, const std::string& moduleIdentifier);
    // Forwards the version the client wrote into the snapshot, while it still carries conflict data.
    void resolveSnapshotConflict(CloudStorageSnapshot* snapshot, const std::string& moduleIdentifier);
    void requestCoverImage(CloudStorageSnapshot* snapshot, const std::string& moduleIdentifier);
    CloudStorageSnapshot* getSnapshot(const std::string& snapshotId, const std::string& moduleIdentifier);
    CloudStorageSnapshot* getPendingSnapshot() const { return pendingSnapshot; }

private:
    void notify(const std::string& moduleIdentifier, const std::function<void(CloudStorageDelegate*)>& call);
    bool storeSnapshotRecord(qvinternal::CloudStorageConnector* connector, const std::vector<std::string>& arguments,
                             unsigned long dataLength, char* data);
    void deliverCoverImage(qvinternal::CloudStorageConnector* connector, const std::string& snapshotId,
                           unsigned long dataLength, char* data);
    bool storeConflictVersion(qvinternal::CloudStorageConnector* connector, bool local,
                              const std::vector<std::string>& arguments, unsigned long dataLength, char* data);

    std::vector<CloudStorageSnapshot*> emptySnapshotList;
    CloudStorageSnapshot* pendingSnapshot = nullptr;
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the cloud storage service, with their backend data.
void readCloudStorageManagerConfiguration(qvutil::CloudStorageManager* manager);

}  // namespace qvinternal
