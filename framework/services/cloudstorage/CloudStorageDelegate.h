#pragma once

#include <string>
#include <vector>

namespace qvutil {

class CloudStorageSnapshot;

// Receives the answers of the cloud storage service, on the GL thread. Snapshots belong to the
// module's connector; a delegate retains what it keeps.
class CloudStorageDelegate {
public:
    virtual ~CloudStorageDelegate() {}

    virtual void onLogin(const std::string& moduleId) = 0;
    virtual void onLoginFailed(const std::string& moduleId) = 0;
    virtual void onLogout(const std::string& moduleId) = 0;
    virtual void onReceivedSnapshots(const std::string& moduleId,
                                     const std::vector<CloudStorageSnapshot*>& snapshots) = 0;
    virtual void onFailedToReceiveSnapshots(const std::string& moduleId) = 0;
    virtual void onSnapshotOpened(const std::string& moduleId, CloudStorageSnapshot* snapshot, bool created) = 0;
    virtual void onFailedToOpenSnapshot(const std::string& moduleId, const std::string& snapshotId) = 0;
    // The snapshot carries both versions in its conflict data.
    virtual void onSnapshotOpenConflict(const std::string& moduleId, CloudStorageSnapshot* snapshot) = 0;
    virtual void onSnapshotSaved(const std::string& moduleId, CloudStorageSnapshot* snapshot) = 0;
    virtual void onFailedToSaveSnapshot(const std::string& moduleId, const std::string& snapshotId) = 0;
    virtual void onSnapshotDeleted(const std::string& moduleId, CloudStorageSnapshot* snapshot) = 0;
    virtual void onFailedToDeleteSnapshot(const std::string& moduleId, const std::string& snapshotId) = 0;
    virtual void onSnapshotSelected(const std::string& moduleId, CloudStorageSnapshot* snapshot, bool flag) = 0;
    virtual void onUIClosed(const std::string& moduleId) = 0;
};

}  // namespace qvutil
