/*
 * Drives one named cloud snapshot through a single request slot that holds a download, an upload,
 * a conflict resolution or a delete. A public call clears the slot, fills it and hands over to
 * trySyncData, except for a resolution, which goes straight to the storage. trySyncData acts on
 * the current snapshot or first asks the manager for the list. The storage answers through the
 * callbacks, which carry the request on or end it and ignore events of other modules. Results
 * reach listeners through the report methods, state changes through updateState.
 */
#include "game/util/CloudSyncAdapter.h"

#include "framework/core/KTData.h"
#include "framework/services/cloudstorage/CloudStorageManager.h"
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"
#include "game/util/CloudSyncManager.h"

namespace ostrevia {

namespace {

qvutil::CloudStorageManager* storage()
{
    return qvutil::CloudStorageManager::sharedInstance();
}

} // namespace

CloudSyncAdapter::CloudSyncAdapter(CloudSyncManager* manager, std::string snapshotName)
    : initialised(true)
    , lastReportedState(STATE_NOT_INITIALIZED)
    , manager(manager)
    , snapshotName(std::move(snapshotName))
    , currentSnapshot(nullptr)
    , currentRequest(REQUEST_NONE)
{
    // From here on the storage can call this object. The destructor unregisters it under the
    // manager's module id, so the manager has to outlive the adapter.
    storage()->addDelegate(this, manager->getModuleId());
}

CloudSyncAdapter::~CloudSyncAdapter()
{
    storage()->removeDelegate(this, manager->getModuleId());
    setCurrentSnapshot(nullptr);
}

CloudSyncAdapter::CloudDataState CloudSyncAdapter::getState() const
{
    // Indexed by the Request value, so the order here has to follow that enum.
    static const CloudDataState kRequestStates[] = {STATE_NO_SNAPSHOT, STATE_DOWNLOADING, STATE_UPLOADING,
                                                    STATE_RESOLVING_CONFLICT, STATE_FETCHING};
    // The checks run from the broadest obstacle down, and the first that applies hides the rest: a
    // download waiting while logged out gives STATE_NOT_LOGGED_IN, not STATE_DOWNLOADING.
    if (!initialised) {
        return STATE_NOT_INITIALIZED;
    }
    if (!manager->isLoggedIn()) {
        return STATE_NOT_LOGGED_IN;
    }
    if (!manager->isCloudStorageEnabled()) {
        return STATE_DISABLED;
    }
    if (manager->isFetchingSnapshots()) {
        return STATE_FETCHING;
    }
    if (currentRequest != REQUEST_NONE) {
        return kRequestStates[currentRequest];
    }
    if (currentSnapshot == nullptr) {
        return STATE_NO_SNAPSHOT;
    }
    return currentSnapshot->getConflictData() != nullptr ? STATE_CONFLICT : STATE_SNAPSHOT;
}

bool CloudSyncAdapter::isResponsibleFor(const std::string& moduleId) const
{
    return moduleId == manager->getModuleId();
}

bool CloudSyncAdapter::isResponsibleFor(const std::string& moduleId, const std::string& snapshotId) const
{
    return isResponsibleFor(moduleId) && snapshotId == snapshotName;
}

bool CloudSyncAdapter::isResponsibleFor(const std::string& moduleId,
                                        const qvutil::CloudStorageSnapshot* snapshot) const
{
    // A null snapshot counts as not ours, which lets the callbacks use the pointer freely after
    // this check.
    return snapshot != nullptr && isResponsibleFor(moduleId, snapshot->getSnapshotIdentifier());
}

void CloudSyncAdapter::debugLog(const char* callback, const std::string& detail) const
{
    manager->debugLog("CloudSync: " + manager->getModuleId() + "|" + snapshotName + ": " + callback + "(" + detail +
                      ")");
}

void CloudSyncAdapter::fetch()
{
    const auto alive = keepAlive();
    manager->fetchSnapshots();
    updateState();
}

void CloudSyncAdapter::requestData()
{
    const auto alive = keepAlive();
    // Closing a running download first lets a repeated call restart it without a failure report. A
    // running upload, by contrast, is failed by the next line and its listeners are told.
    closeRequestIfCurrent(REQUEST_DOWNLOAD);
    failAnySyncRequests();
    setRequest(REQUEST_DOWNLOAD);
    updateState();
    trySyncData();
}

void CloudSyncAdapter::takeDownload()
{
    // Goes by name, so it does not depend on currentSnapshot being set.
    storage()->takeSnapshot(snapshotName, manager->getModuleId());
}

// Clears the old upload and the slot, so that the caller can store new data before it calls
// startUpload.
void CloudSyncAdapter::beginUpload()
{
    const auto alive = keepAlive();
    dropPendingUpload();
    closeRequestIfCurrent(REQUEST_UPLOAD);
    failAnySyncRequests();
}

// Expects the pending upload to be stored already: with a snapshot at hand, trySyncData writes and
// saves it at once.
void CloudSyncAdapter::startUpload()
{
    const auto alive = keepAlive();
    setRequest(REQUEST_UPLOAD);
    trySyncData();
    updateState();
}

void CloudSyncAdapter::resolveConflictWith(qvutil::KTData* data, const std::string& description, int64_t playtime)
{
    const auto alive = keepAlive();
    closeRequestIfCurrent(REQUEST_RESOLVE_CONFLICT);
    failAnySyncRequests();
    // Without a snapshot, as after a save or a logout, there is nothing to resolve and the call
    // ends with no request set.
    if (currentSnapshot == nullptr) {
        return;
    }
    currentSnapshot->setPlaytime(playtime);
    currentSnapshot->setDescription(description);
    currentSnapshot->setData(data);
    setRequest(REQUEST_RESOLVE_CONFLICT);
    updateState();
    storage()->resolveSnapshotConflict(currentSnapshot, manager->getModuleId());
    // The request stays set after the snapshot is let go, so that onSnapshotOpened can report the
    // resolved version.
    setCurrentSnapshot(nullptr);
}

void CloudSyncAdapter::deleteInCloud()
{
    const auto alive = keepAlive();
    closeRequestIfCurrent(REQUEST_DELETE);
    failAnySyncRequests();
    // A delete needs a snapshot from an earlier list or open. Unlike a download, it does not fetch
    // one, and no delete failure is reported.
    if (currentSnapshot == nullptr) {
        return;
    }
    setRequest(REQUEST_DELETE);
    updateState();
    trySyncData();
}

void CloudSyncAdapter::setRequest(Request request)
{
    // A request already in the slot wins, so callers have to clear the slot first.
    if (currentRequest == REQUEST_NONE) {
        currentRequest = request;
    }
}

void CloudSyncAdapter::closeRequestIfCurrent(Request request)
{
    if (currentRequest == request) {
        currentRequest = REQUEST_NONE;
    }
}

// Ends the request without telling listeners. onSnapshotOpenConflict relies on this, so that they
// hear of the conflict and not of a failure as well.
void CloudSyncAdapter::cancelAnySyncRequests()
{
    currentRequest = REQUEST_NONE;
    dropPendingUpload();
}

void CloudSyncAdapter::failAnySyncRequests()
{
    const auto alive = keepAlive();
    // Copied because the next line empties the slot. Emptying it before the reports means that a
    // request started by a listener from inside one is not wiped out here.
    const Request failed = currentRequest;
    cancelAnySyncRequests();
    switch (failed) {
    case REQUEST_DOWNLOAD:
    case REQUEST_RESOLVE_CONFLICT:
        // A resolution waits for the chosen data, like a download.
        reportDataReceiveFailed();
        break;
    case REQUEST_UPLOAD:
        reportDataSendFailed();
        break;
    case REQUEST_DELETE:
        reportSnapshotDeleteFailed();
        break;
    case REQUEST_NONE:
        break;
    }
    updateState();
}

void CloudSyncAdapter::setCurrentSnapshot(qvutil::CloudStorageSnapshot* snapshot)
{
    // Retaining before releasing keeps the object alive when the same snapshot is set again: a
    // count of 1 goes to 2 and back to 1, never through 0.
    if (snapshot != nullptr) {
        snapshot->retain();
    }
    if (currentSnapshot != nullptr) {
        currentSnapshot->release();
    }
    currentSnapshot = snapshot;
}

void CloudSyncAdapter::updateState()
{
    const CloudDataState state = getState();
    if (state == lastReportedState) {
        return;
    }
    // Stored before the report, so an updateState call made from inside a listener compares with
    // the new state and does not report it twice.
    lastReportedState = state;
    reportStateChanged(state);
}

void CloudSyncAdapter::trySyncData()
{
    if (currentRequest == REQUEST_NONE) {
        return;
    }
    // Checked on each attempt, since the login or the setting can change while a request waits for
    // the list.
    if (!manager->isCloudStorageEnabled() || !manager->isLoggedIn()) {
        failAnySyncRequests();
        return;
    }
    // The request stays in the slot while the list is fetched; onReceivedSnapshots calls this
    // method again once the name is found.
    if (currentSnapshot == nullptr) {
        manager->fetchSnapshots();
        return;
    }
    switch (currentRequest) {
    case REQUEST_DOWNLOAD:
        // Always through an open, never from the bytes a list brought: the open names the revision
        // the listener takes (takeDownload), so that the next upload is based on it.
        storage()->openSnapshot(currentSnapshot, manager->getModuleId());
        break;
    case REQUEST_UPLOAD:
        // Never opened first: an open would count as having seen whatever the cloud holds now,
        // and the upload would then replace another device's save unseen.
        writePendingUpload(currentSnapshot);
        storage()->saveSnapshot(currentSnapshot, manager->getModuleId());
        break;
    case REQUEST_RESOLVE_CONFLICT:
        // resolveConflictWith sends the resolution itself, so there is nothing to send from here.
        currentRequest = REQUEST_NONE;
        break;
    case REQUEST_DELETE:
        storage()->deleteSnapshot(currentSnapshot, manager->getModuleId());
        break;
    case REQUEST_NONE:
        break;
    }
}

void CloudSyncAdapter::onLogin(const std::string& moduleId)
{
    const auto alive = keepAlive();
    if (!isResponsibleFor(moduleId)) {
        return;
    }
    debugLog("onLogin", "");
    updateState();
}

void CloudSyncAdapter::onLoginFailed(const std::string& moduleId)
{
    const auto alive = keepAlive();
    if (!isResponsibleFor(moduleId)) {
        return;
    }
    debugLog("onLoginFailed", "");
    setCurrentSnapshot(nullptr);
    updateState();
}

void CloudSyncAdapter::onLogout(const std::string& moduleId)
{
    const auto alive = keepAlive();
    if (!isResponsibleFor(moduleId)) {
        return;
    }
    debugLog("onLogout", "");
    // A snapshot listed before the logout is not reused: the next upload or download after a login
    // fetches the list again.
    setCurrentSnapshot(nullptr);
    updateState();
}

void CloudSyncAdapter::onReceivedSnapshots(const std::string& moduleId,
                                           const std::vector<qvutil::CloudStorageSnapshot*>& snapshots)
{
    const auto alive = keepAlive();
    if (!isResponsibleFor(moduleId)) {
        return;
    }
    debugLog("onReceivedSnapshots", "");
    // Also when the manager does not hear the module itself, so no adapter stays fetching.
    manager->setFetchingSnapshots(false);
    // Cleared first so that a list without this name leaves no stale snapshot behind. If the name
    // occurs twice, the last one is kept.
    setCurrentSnapshot(nullptr);
    // Snapshots of other names belong to someone else and are left alone.
    for (qvutil::CloudStorageSnapshot* snapshot : snapshots) {
        if (snapshot != nullptr && snapshot->getSnapshotIdentifier() == snapshotName) {
            setCurrentSnapshot(snapshot);
        }
    }
    reportMetaData(currentSnapshot);
    updateState();
    // A waiting request goes on with the snapshot just found. If none was found and an upload is
    // pending, the storage is asked to create one, and onSnapshotOpened then fills and saves it.
    if (currentSnapshot != nullptr) {
        if (currentRequest != REQUEST_NONE) {
            trySyncData();
        }
    } else if (hasPendingUpload()) {
        storage()->createSnapshot(snapshotName, moduleId);
    }
}

void CloudSyncAdapter::onFailedToReceiveSnapshots(const std::string& moduleId)
{
    const auto alive = keepAlive();
    if (!isResponsibleFor(moduleId)) {
        return;
    }
    debugLog("onFailedToReceiveSnapshots", "");
    // Has to precede the state updates below, since getState puts fetching ahead of requests and
    // snapshots.
    manager->setFetchingSnapshots(false);
    setCurrentSnapshot(nullptr);
    failAnySyncRequests();
    updateState();
}

void CloudSyncAdapter::onSnapshotOpened(const std::string& moduleId, qvutil::CloudStorageSnapshot* snapshot,
                                        bool created)
{
    const auto alive = keepAlive();
    if (!isResponsibleFor(moduleId, snapshot)) {
        return;
    }
    debugLog("onSnapshotOpened", "id: " + snapshot->getSnapshotIdentifier() + ", new: " + (created ? "1" : "0"));
    updateState();
    switch (currentRequest) {
    case REQUEST_DOWNLOAD:
    case REQUEST_RESOLVE_CONFLICT: {
        const Request request = currentRequest;
        // Emptied before the report, so a request that a listener starts from inside it finds the
        // slot free, and this one is not reported as failed.
        currentRequest = REQUEST_NONE;
        reportOpened(request, snapshot);
        break;
    }
    case REQUEST_UPLOAD:
        // After createSnapshot the adapter still holds no snapshot, and without one trySyncData
        // would fetch the list again instead of saving.
        setCurrentSnapshot(snapshot);
        trySyncData();
        break;
    case REQUEST_DELETE:
        trySyncData();
        break;
    case REQUEST_NONE:
        break;
    }
    updateState();
}

void CloudSyncAdapter::onFailedToOpenSnapshot(const std::string& moduleId, const std::string& snapshotId)
{
    const auto alive = keepAlive();
    if (!isResponsibleFor(moduleId, snapshotId)) {
        return;
    }
    debugLog("onFailedToOpenSnapshot", "id: " + snapshotId);
    setCurrentSnapshot(nullptr);
    failAnySyncRequests();
    updateState();
}

void CloudSyncAdapter::onSnapshotOpenConflict(const std::string& moduleId, qvutil::CloudStorageSnapshot* snapshot)
{
    const auto alive = keepAlive();
    if (!isResponsibleFor(moduleId, snapshot)) {
        return;
    }
    debugLog("onSnapshotOpenConflict", "id: " + snapshot->getSnapshotIdentifier());
    cancelAnySyncRequests();
    // The resolution works on this snapshot, so it is the current one from here on.
    setCurrentSnapshot(snapshot);
    // By now the slot is empty and the snapshot is set, so a listener can call resolveConflictWith
    // from inside this report.
    reportConflict(snapshot);
    updateState();
}

void CloudSyncAdapter::onSnapshotSaved(const std::string& moduleId, qvutil::CloudStorageSnapshot* snapshot)
{
    const auto alive = keepAlive();
    if (!isResponsibleFor(moduleId, snapshot)) {
        return;
    }
    debugLog("onSnapshotSaved", "id: " + snapshot->getSnapshotIdentifier());
    // The finished upload is cleared before reportDataSent: a listener may send the next one from
    // inside that report, and clearing afterwards would throw it away.
    dropPendingUpload();
    closeRequestIfCurrent(REQUEST_UPLOAD);
    uploadSaved(snapshot);
    reportDataSent();
    updateState();
}

void CloudSyncAdapter::onFailedToSaveSnapshot(const std::string& moduleId, const std::string& snapshotId)
{
    const auto alive = keepAlive();
    if (!isResponsibleFor(moduleId, snapshotId)) {
        return;
    }
    debugLog("onFailedToSaveSnapshot", "id: " + snapshotId);
    // A save over a version another device wrote meanwhile comes back as a conflict, not here. No
    // open follows a failure: an open hands a revision over, and this device took nothing.
    failAnySyncRequests();
    // The next upload or download starts from a fresh list rather than from the snapshot that
    // could not be saved.
    setCurrentSnapshot(nullptr);
    updateState();
}

void CloudSyncAdapter::onSnapshotDeleted(const std::string& moduleId, qvutil::CloudStorageSnapshot* snapshot)
{
    const auto alive = keepAlive();
    if (!isResponsibleFor(moduleId, snapshot)) {
        return;
    }
    debugLog("onSnapshotDeleted", "id: " + snapshot->getSnapshotIdentifier());
    // Closes nothing but a delete; another request in the slot stays.
    closeRequestIfCurrent(REQUEST_DELETE);
    setCurrentSnapshot(nullptr);
    reportSnapshotDeleted();
    updateState();
}

void CloudSyncAdapter::onFailedToDeleteSnapshot(const std::string& moduleId, const std::string& snapshotId)
{
    const auto alive = keepAlive();
    if (!isResponsibleFor(moduleId, snapshotId)) {
        return;
    }
    debugLog("onFailedToDeleteSnapshot", "id: " + snapshotId);
    // Reports directly instead of through failAnySyncRequests, so listeners hear of the failed
    // delete even if the slot no longer holds it, and a different request is kept.
    closeRequestIfCurrent(REQUEST_DELETE);
    setCurrentSnapshot(nullptr);
    reportSnapshotDeleteFailed();
    updateState();
}

void CloudSyncAdapter::onSnapshotSelected(const std::string& moduleId, qvutil::CloudStorageSnapshot* snapshot,
                                          bool flag)
{
    const auto alive = keepAlive();
    // The snapshot may be null here, so only the module is checked and the log falls back to an
    // empty id.
    if (!isResponsibleFor(moduleId)) {
        return;
    }
    debugLog("onSnapshotSelected",
             "id: " + (snapshot != nullptr ? snapshot->getSnapshotIdentifier() : std::string()) +
                 ", new: " + (flag ? "1" : "0"));
    updateState();
}

void CloudSyncAdapter::onUIClosed(const std::string& moduleId)
{
    const auto alive = keepAlive();
    if (!isResponsibleFor(moduleId)) {
        return;
    }
    debugLog("onUIClosed", "");
    updateState();
}

} // namespace ostrevia
