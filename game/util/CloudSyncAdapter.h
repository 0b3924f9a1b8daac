#ifndef OSTREVIA_CLOUDSYNCADAPTER_H
#define OSTREVIA_CLOUDSYNCADAPTER_H

#include "framework/services/cloudstorage/CloudStorageDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvutil {
class CloudStorageSnapshot;
class KTData;
} // namespace qvutil

namespace ostrevia {

class CloudSyncManager;

// The request and state machine of one named snapshot of a cloud storage module: one request
// open at a time (download, upload, conflict resolution or delete), moved forward by the module's
// answers. Products derive from it to tell their listeners and to keep their pending upload.
// Game-loop thread only. A listener may let go of the adapter while it is told something: every
// entry holds the adapter until it returns.
class CloudSyncAdapter : private qvutil::CloudStorageDelegate, public std::enable_shared_from_this<CloudSyncAdapter>
{
public:
    enum Request : int32_t {
        REQUEST_NONE = 0,
        REQUEST_DOWNLOAD = 1,
        REQUEST_UPLOAD = 2,
        REQUEST_RESOLVE_CONFLICT = 3,
        REQUEST_DELETE = 4,
    };

    enum CloudDataState : int32_t {
        STATE_NOT_INITIALIZED = 0,
        STATE_DISABLED = 1,
        STATE_NOT_LOGGED_IN = 2,
        STATE_NO_SNAPSHOT = 3,
        STATE_SNAPSHOT = 4,
        STATE_FETCHING = 5,
        STATE_UPLOADING = 6,
        STATE_DOWNLOADING = 7,
        STATE_CONFLICT = 8,
        STATE_RESOLVING_CONFLICT = 9,
    };

    CloudSyncAdapter(const CloudSyncAdapter&) = delete;
    CloudSyncAdapter& operator=(const CloudSyncAdapter&) = delete;
    ~CloudSyncAdapter() override;

    CloudDataState getState() const;
    Request getCurrentRequest() const { return currentRequest; }
    bool isSyncing() const { return currentRequest != REQUEST_NONE; }
    const std::string& getSnapshotName() const { return snapshotName; }
    qvutil::CloudStorageSnapshot* getCurrentSnapshot() const { return currentSnapshot; }
    bool isResponsibleFor(const std::string& moduleId) const;
    bool isResponsibleFor(const std::string& moduleId, const std::string& snapshotId) const;

    void fetch();
    // A download: the listeners hear the snapshot as opened. The one that puts its data in place
    // calls takeDownload, so that later uploads are based on it; a download nobody takes leaves
    // them based on what this device held before, and an upload then meets the cloud's revision
    // as a conflict instead of replacing it.
    void requestData();
    void takeDownload();
    // Nothing is opened without a known snapshot.
    void deleteInCloud();
    // Ends the open request and reports it failed.
    void failAnySyncRequests();

protected:
    // Registers with the framework for the manager's module.
    CloudSyncAdapter(CloudSyncManager* manager, std::string snapshotName);

    CloudSyncManager* getSyncManager() const { return manager; }

    // An upload in two halves, with the product storing its pending upload in between: the first
    // ends whatever was open, the second opens the upload.
    void beginUpload();
    void startUpload();
    void resolveConflictWith(qvutil::KTData* data, const std::string& description, int64_t playtime);

    void setRequest(Request request);
    void closeRequestIfCurrent(Request request);
    void cancelAnySyncRequests();
    // Moves the open request on: a download opens the snapshot, an upload saves into it, a delete
    // deletes it; without a current snapshot the list is fetched first.
    void trySyncData();
    void setCurrentSnapshot(qvutil::CloudStorageSnapshot* snapshot);
    void updateState();

    virtual void reportStateChanged(CloudDataState state) = 0;
    // Null: no snapshot of the name was found.
    virtual void reportMetaData(qvutil::CloudStorageSnapshot* snapshot) = 0;
    virtual void reportDataReceiveFailed() = 0;
    virtual void reportDataSent() = 0;
    virtual void reportDataSendFailed() = 0;
    virtual void reportConflict(qvutil::CloudStorageSnapshot* snapshot) = 0;
    virtual void reportSnapshotDeleted() = 0;
    virtual void reportSnapshotDeleteFailed() = 0;
    // The snapshot a download or a conflict resolution waited for has opened.
    virtual void reportOpened(Request request, qvutil::CloudStorageSnapshot* snapshot) = 0;
    // The upload is stored; the product decides which snapshot it keeps as current.
    virtual void uploadSaved(qvutil::CloudStorageSnapshot* snapshot) = 0;
    virtual bool hasPendingUpload() const = 0;
    virtual void dropPendingUpload() = 0;
    // Puts the pending play time, description and bytes into the snapshot.
    virtual void writePendingUpload(qvutil::CloudStorageSnapshot* snapshot) = 0;

private:
    void onLogin(const std::string& moduleId) override;
    void onLoginFailed(const std::string& moduleId) override;
    void onLogout(const std::string& moduleId) override;
    void onReceivedSnapshots(const std::string& moduleId,
                             const std::vector<qvutil::CloudStorageSnapshot*>& snapshots) override;
    void onFailedToReceiveSnapshots(const std::string& moduleId) override;
    void onSnapshotOpened(const std::string& moduleId, qvutil::CloudStorageSnapshot* snapshot, bool created) override;
    void onFailedToOpenSnapshot(const std::string& moduleId, const std::string& snapshotId) override;
    void onSnapshotOpenConflict(const std::string& moduleId, qvutil::CloudStorageSnapshot* snapshot) override;
    void onSnapshotSaved(const std::string& moduleId, qvutil::CloudStorageSnapshot* snapshot) override;
    void onFailedToSaveSnapshot(const std::string& moduleId, const std::string& snapshotId) override;
    void onSnapshotDeleted(const std::string& moduleId, qvutil::CloudStorageSnapshot* snapshot) override;
    void onFailedToDeleteSnapshot(const std::string& moduleId, const std::string& snapshotId) override;
    void onSnapshotSelected(const std::string& moduleId, qvutil::CloudStorageSnapshot* snapshot, bool flag) override;
    void onUIClosed(const std::string& moduleId) override;

    bool isResponsibleFor(const std::string& moduleId, const qvutil::CloudStorageSnapshot* snapshot) const;
    // Null for an adapter that no shared pointer holds.
    std::shared_ptr<CloudSyncAdapter> keepAlive() { return weak_from_this().lock(); }
    void debugLog(const char* callback, const std::string& detail) const;

    bool initialised;
    CloudDataState lastReportedState;
    CloudSyncManager* manager;
    std::string snapshotName;
    qvutil::CloudStorageSnapshot* currentSnapshot;
    Request currentRequest;
};

} // namespace ostrevia

#endif
