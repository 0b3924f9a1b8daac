/*
 * Routes cloud storage requests to the backend of one module and sends the backends' answers back
 * as numbered callbacks. A request enters through a plain C-style function near the end, which
 * turns its character pointers into strings and byte buffers; the manager method of the same name
 * then looks up the backend by module id and forwards the call. Answers take the other direction:
 * a fire method packs its values into an ordered list of texts, with an optional byte block, and
 * hands them to the shared fire routine under a callback id. The module id links both directions,
 * and the backends live in one static table, so a module has to be disposed here to leave it.
 */
#include "framework/services/cloudstorage/platform/CloudStorageManager.h"

#include "framework/services/cloudstorage/CloudStorageCallbacks.h"

namespace {

// The bridge functions below convert their string arguments here, createModule excepted, so the
// manager methods work on strings that no longer depend on the caller's pointers.
std::string text(const char* value)
{
    return FrameworkWrapperInterop::generateNSStringFromCString(value);
}

// Callback values travel as texts, so a flag needs a fixed spelling: true becomes "1" and false
// "0". Changing it changes what the receiver has to parse.
const char* flagText(bool value)
{
    return value ? "1" : "0";
}

// Copies by length and not up to a terminator, so zero bytes inside the data survive. With size 3
// the result holds bytes[0] to bytes[2]. The caller's memory must be readable for the full size.
qvplatform::CloudStorageManager::ByteBuffer copyBytes(const char* bytes, int size)
{
    // A null pointer with any size, or a size of zero or less, gives an empty buffer; a negative
    // size would otherwise form an invalid range.
    if (bytes == nullptr || size < 1) {
        return {};
    }
    return qvplatform::CloudStorageManager::ByteBuffer(bytes, bytes + size);
}

}  // namespace

namespace qvplatform {

using namespace qvinternal;

// Runs the operation before returning, which is why the callers' lambdas may capture their
// arguments by reference. When the module has no backend the operation is skipped without an
// error, and nothing is fired from here, so a client waiting for an answer gets none from this
// path.
void CloudStorageManager::call(const std::string& moduleId, const std::function<void(CloudStorageBackend&)>& operation)
{
    if (BackendPointer backend = backendFor(moduleId)) {
        operation(*backend);
    }
}

void CloudStorageManager::disposeModule(const std::string& moduleId)
{
    // An id that is not in the table is ignored, so disposing the same module twice does no harm
    // the second time.
    auto found = sBackends.find(moduleId);
    if (found == sBackends.end()) {
        return;
    }
    // The backend is told to shut down while its entry still holds it. The iterator is used again
    // on the next line, so dispose() must not remove this entry itself.
    found->second->dispose();
    sBackends.erase(found);
}

void CloudStorageManager::login(const std::string& moduleId)
{
    call(moduleId, [](CloudStorageBackend& backend) { backend.login(); });
}

void CloudStorageManager::logout(const std::string& moduleId)
{
    call(moduleId, [](CloudStorageBackend& backend) { backend.logout(); });
}

// Looks the backend up directly because call() cannot return a value. A module without a backend
// counts as unavailable, and the null test must stay first.
bool CloudStorageManager::isCloudStorageAvailable(const std::string& moduleId)
{
    BackendPointer backend = backendFor(moduleId);
    return backend && backend->isCloudStorageAvailable();
}

void CloudStorageManager::showSnapshots(const std::string& moduleId, const std::string& title, bool allowAdd,
                                        bool allowDelete)
{
    call(moduleId, [&](CloudStorageBackend& backend) { backend.showSnapshots(title, allowAdd, allowDelete); });
}

void CloudStorageManager::loadSnapshots(const std::string& moduleId, bool forceReload)
{
    call(moduleId, [&](CloudStorageBackend& backend) { backend.loadSnapshots(forceReload); });
}

void CloudStorageManager::openSnapshot(const std::string& moduleId, const std::string& snapshotId,
                                       bool createIfMissing)
{
    call(moduleId, [&](CloudStorageBackend& backend) { backend.openSnapshot(snapshotId, createIfMissing); });
}

// Belongs after a download whose data the client has really kept. For example, with the CloudKit
// backend at base revision 4 and the folder at 5, opening without this call leaves the base at 4,
// and the next save ends in a conflict.
void CloudStorageManager::takeSnapshot(const std::string& moduleId, const std::string& snapshotId)
{
    call(moduleId, [&](CloudStorageBackend& backend) { backend.takeSnapshot(snapshotId); });
}

void CloudStorageManager::saveSnapshot(const std::string& moduleId, const std::string& snapshotId,
                                       const std::string& description, int64_t playtime, const ByteBuffer& data)
{
    // The captured references, data included, are valid only until this call returns. A backend
    // that finishes the save later needs its own copies.
    call(moduleId,
         [&](CloudStorageBackend& backend) { backend.saveSnapshot(snapshotId, description, playtime, data); });
}

void CloudStorageManager::deleteSnapshot(const std::string& moduleId, const std::string& snapshotId)
{
    call(moduleId, [&](CloudStorageBackend& backend) { backend.deleteSnapshot(snapshotId); });
}

// The description, playtime and data must all describe the chosen version, since they are passed
// on together as its content; conflictId is the one reported with the conflict.
void CloudStorageManager::resolveSnapshotConflict(const std::string& moduleId, const std::string& snapshotId,
                                                  const std::string& conflictId, const std::string& description,
                                                  int64_t playtime, const ByteBuffer& data)
{
    call(moduleId, [&](CloudStorageBackend& backend) {
        backend.resolveSnapshotConflict(snapshotId, conflictId, description, playtime, data);
    });
}

void CloudStorageManager::requestCoverImage(const std::string& moduleId, const std::string& snapshotId)
{
    call(moduleId, [&](CloudStorageBackend& backend) { backend.requestCoverImage(snapshotId); });
}

void CloudStorageManager::fireBytes(int callbackId, const std::string& moduleId, const std::vector<std::string>& texts,
                                    const ByteBuffer& bytes)
{
    // An empty buffer is sent as a null pointer with size 0, because data() of an empty vector may
    // or may not be null. Receivers can thus test either value.
    fire(callbackId, moduleId, texts, bytes.empty() ? nullptr : bytes.data(), bytes.size());
}

void CloudStorageManager::fireOnLoginSuccess(const std::string& moduleId)
{
    fire(CLOUDSTORAGE_CALLBACK_LOGIN, moduleId, {});
}

void CloudStorageManager::fireOnLoginFailure(const std::string& moduleId)
{
    fire(CLOUDSTORAGE_CALLBACK_LOGIN_FAILED, moduleId, {});
}

void CloudStorageManager::fireOnLogoutSuccess(const std::string& moduleId)
{
    fire(CLOUDSTORAGE_CALLBACK_LOGOUT, moduleId, {});
}

void CloudStorageManager::fireOnSnapshotUIClosed(const std::string& moduleId)
{
    fire(CLOUDSTORAGE_CALLBACK_UI_CLOSED, moduleId, {});
}

// The ids themselves form the text list, one per snapshot. An empty list looks just like the
// failure event's, so only the callback id tells "no snapshots" from "could not load".
void CloudStorageManager::fireOnLoadSnapshotsSuccess(const std::string& moduleId,
                                                     const std::vector<std::string>& snapshotIds)
{
    fire(CLOUDSTORAGE_CALLBACK_SNAPSHOTS_LOADED, moduleId, snapshotIds);
}

void CloudStorageManager::fireOnLoadSnapshotsFailure(const std::string& moduleId)
{
    fire(CLOUDSTORAGE_CALLBACK_SNAPSHOTS_FAILED, moduleId, {});
}

// The texts carry no names, so their order is the contract with the receiver: a new snapshot
// "slot1" arrives as "slot1", "1", and an existing one as "slot1", "0".
void CloudStorageManager::fireOnOpenSnapshotSuccess(const std::string& moduleId, const std::string& snapshotId,
                                                    bool created)
{
    fire(CLOUDSTORAGE_CALLBACK_SNAPSHOT_OPENED, moduleId, {snapshotId, flagText(created)});
}

void CloudStorageManager::fireOnOpenSnapshotFailure(const std::string& moduleId, const std::string& snapshotId)
{
    fire(CLOUDSTORAGE_CALLBACK_OPEN_FAILED, moduleId, {snapshotId});
}

// Here the snapshot id comes before the conflict id, while the two conflict data records below put
// the conflict id first. Keep both orders in step with the receiver.
void CloudStorageManager::fireOnOpenSnapshotConflict(const std::string& moduleId, const std::string& snapshotId,
                                                     const std::string& conflictId)
{
    fire(CLOUDSTORAGE_CALLBACK_OPEN_CONFLICT, moduleId, {snapshotId, conflictId});
}

void CloudStorageManager::fireOnSaveSnapshotSuccess(const std::string& moduleId, const std::string& snapshotId)
{
    fire(CLOUDSTORAGE_CALLBACK_SNAPSHOT_SAVED, moduleId, {snapshotId});
}

void CloudStorageManager::fireOnSaveSnapshotFailure(const std::string& moduleId, const std::string& snapshotId)
{
    fire(CLOUDSTORAGE_CALLBACK_SAVE_FAILED, moduleId, {snapshotId});
}

void CloudStorageManager::fireOnDeleteSnapshotSuccess(const std::string& moduleId, const std::string& snapshotId)
{
    fire(CLOUDSTORAGE_CALLBACK_SNAPSHOT_DELETED, moduleId, {snapshotId});
}

void CloudStorageManager::fireOnDeleteSnapshotFailure(const std::string& moduleId, const std::string& snapshotId)
{
    fire(CLOUDSTORAGE_CALLBACK_DELETE_FAILED, moduleId, {snapshotId});
}

void CloudStorageManager::fireOnSnapshotSelected(const std::string& moduleId, const std::string& snapshotId, bool flag)
{
    fire(CLOUDSTORAGE_CALLBACK_SNAPSHOT_SELECTED, moduleId, {snapshotId, flagText(flag)});
}

void CloudStorageManager::fireOnPendingSnapshotReceived(const std::string& moduleId, const std::string& snapshotId,
                                                        bool flag)
{
    fire(CLOUDSTORAGE_CALLBACK_PENDING_SNAPSHOT, moduleId, {snapshotId, flagText(flag)});
}

// Numbers are sent as decimal texts after the id and description: a playtime of 90 arrives as "90"
// in third place, the modification time in fourth. The snapshot's content goes separately as
// bytes, so it needs no text encoding.
void CloudStorageManager::fireCreateNativeSnapshot(const std::string& moduleId, const std::string& snapshotId,
                                                   const std::string& description, int64_t playtime,
                                                   int64_t modificationTime, const ByteBuffer& data)
{
    fireBytes(CLOUDSTORAGE_CALLBACK_SNAPSHOT_RECORD, moduleId,
              {snapshotId, description, std::to_string(playtime), std::to_string(modificationTime)}, data);
}

// Fires for an empty image too, as a null pointer with size 0, so a request for a missing cover
// can still be answered.
void CloudStorageManager::fireCreateNativeCoverImage(const std::string& moduleId, const std::string& snapshotId,
                                                     const ByteBuffer& image)
{
    fireBytes(CLOUDSTORAGE_CALLBACK_COVER_IMAGE, moduleId, {snapshotId}, image);
}

// Uses the same five texts in the same order as the remote record; the callback id alone says
// which side a record describes. A change to the layout has to be made in both methods.
void CloudStorageManager::fireCreateNativeConflictDataLocal(const std::string& moduleId, const std::string& conflictId,
                                                            const std::string& snapshotId,
                                                            const std::string& description, int64_t playtime,
                                                            int64_t modificationTime, const ByteBuffer& data)
{
    fireBytes(CLOUDSTORAGE_CALLBACK_CONFLICT_LOCAL, moduleId,
              {conflictId, snapshotId, description, std::to_string(playtime), std::to_string(modificationTime)}, data);
}

void CloudStorageManager::fireCreateNativeConflictDataRemote(const std::string& moduleId,
                                                             const std::string& conflictId,
                                                             const std::string& snapshotId,
                                                             const std::string& description, int64_t playtime,
                                                             int64_t modificationTime, const ByteBuffer& data)
{
    fireBytes(CLOUDSTORAGE_CALLBACK_CONFLICT_REMOTE, moduleId,
              {conflictId, snapshotId, description, std::to_string(playtime), std::to_string(modificationTime)}, data);
}

}  // namespace qvplatform

using qvplatform::CloudStorageManager;

void CloudStorageManager_configure(int receiverId)
{
    CloudStorageManager::configure(receiverId);
}

// Passes both raw pointers on unconverted, unlike the other functions here, and returns the
// creation result directly instead of through a callback.
bool CloudStorageManager_createModule(const char* moduleId, const char* platformClass)
{
    return CloudStorageManager::createModuleFromBridge(moduleId, platformClass);
}

void CloudStorageManager_initModule(const char* moduleId)
{
    CloudStorageManager::initModule(text(moduleId));
}

void CloudStorageManager_disposeModule(const char* moduleId)
{
    CloudStorageManager::disposeModule(text(moduleId));
}

void CloudStorageManager_login(const char* moduleId)
{
    CloudStorageManager::login(text(moduleId));
}

void CloudStorageManager_logout(const char* moduleId)
{
    CloudStorageManager::logout(text(moduleId));
}

bool CloudStorageManager_isCloudStorageAvailable(const char* moduleId)
{
    return CloudStorageManager::isCloudStorageAvailable(text(moduleId));
}

void CloudStorageManager_showSnapshots(const char* moduleId, const char* title, bool allowAdd, bool allowDelete)
{
    CloudStorageManager::showSnapshots(text(moduleId), text(title), allowAdd, allowDelete);
}

void CloudStorageManager_loadSnapshots(const char* moduleId, bool forceReload)
{
    CloudStorageManager::loadSnapshots(text(moduleId), forceReload);
}

void CloudStorageManager_openSnapshot(const char* moduleId, const char* snapshotId, bool createIfMissing)
{
    CloudStorageManager::openSnapshot(text(moduleId), text(snapshotId), createIfMissing);
}

void CloudStorageManager_takeSnapshot(const char* moduleId, const char* snapshotId)
{
    CloudStorageManager::takeSnapshot(text(moduleId), text(snapshotId));
}

void CloudStorageManager_saveSnapshot(const char* moduleId, const char* snapshotId, const char* description,
                                      long long playtime, int size, const char* bytes)
{
    // The byte copy is a temporary that lives until saveSnapshot returns, and the backend sees
    // only this copy. The caller may therefore reuse or free its own buffer as soon as this
    // function is done.
    CloudStorageManager::saveSnapshot(text(moduleId), text(snapshotId), text(description), playtime,
                                      copyBytes(bytes, size));
}

void CloudStorageManager_deleteSnapshot(const char* moduleId, const char* snapshotId)
{
    CloudStorageManager::deleteSnapshot(text(moduleId), text(snapshotId));
}

void CloudStorageManager_resolveSnapshotConflict(const char* moduleId, const char* snapshotId, const char* conflictId,
                                                 const char* description, long long playtime, int size,
                                                 const char* bytes)
{
    // Size and bytes are handled as in a save: a null pointer or a size below 1 passes an empty
    // buffer on as the chosen version, and the call is not refused here.
    CloudStorageManager::resolveSnapshotConflict(text(moduleId), text(snapshotId), text(conflictId), text(description),
                                                 playtime, copyBytes(bytes, size));
}

void CloudStorageManager_requestCoverImage(const char* moduleId, const char* snapshotId)
{
    CloudStorageManager::requestCoverImage(text(moduleId), text(snapshotId));
}
