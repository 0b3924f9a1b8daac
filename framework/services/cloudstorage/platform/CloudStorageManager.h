/*
 * Passes cloud storage requests to the backend registered under a module id and carries that
 * backend's answers back. Apart from the availability check, a request returns no outcome; the
 * backend reports it through one of the fire calls, naming the module and, where it matters, the
 * snapshot. Contents travel as separate records that must be queued first, because the events
 * themselves carry only identifiers and flags. The free functions at the end take the same
 * requests as plain C strings.
 */
#pragma once

#include "framework/services/ServiceDispatcher.h"
#include "framework/services/cloudstorage/CloudStorageBackend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvplatform {

// The platform half of the cloud storage service. Unlike the other dispatchers it calls the
// module's backend at once on the calling thread for every operation but setup, and disposes a
// backend at once; answers still reach the manager through the GL thread's queue, in the order
// they were fired.
class CloudStorageManager : public ServiceDispatcher<CloudStorageManager, qvinternal::CloudStorageBackend> {
public:
    using ByteBuffer = qvinternal::CloudStorageBackend::ByteBuffer;

    // Runs the backend's dispose before it leaves the dictionary.
    static void disposeModule(const std::string& moduleId);

    // Answered by fireOnLoginSuccess or fireOnLoginFailure. The CloudKit backend fails it when its
    // cloud folder cannot be made.
    static void login(const std::string& moduleId);
    static void logout(const std::string& moduleId);
    // False for a module without a backend.
    static bool isCloudStorageAvailable(const std::string& moduleId);
    static void showSnapshots(const std::string& moduleId, const std::string& title, bool allowAdd, bool allowDelete);
    // Answered with the list of ids. With the CloudKit backend a cloud folder that does not exist
    // yet is an empty list, not a failure, and damaged files are left out of the list.
    static void loadSnapshots(const std::string& moduleId, bool forceReload);
    // A missing snapshot is a failure unless createIfMissing is set; then the answer is a success
    // with `created` true. With the CloudKit backend such a new snapshot stays out of the cloud
    // folder until its first save.
    static void openSnapshot(const std::string& moduleId, const std::string& snapshotId, bool createIfMissing);
    // Tells the backend that the client took the data of the last open, and has no answer of its
    // own. The CloudKit backend bases later saves on the revision taken here, so a save after an
    // open without this call meets that same revision as a conflict.
    static void takeSnapshot(const std::string& moduleId, const std::string& snapshotId);
    // Has three outcomes: success, failure, or fireOnOpenSnapshotConflict when the cloud holds a
    // revision this device has not taken.
    static void saveSnapshot(const std::string& moduleId, const std::string& snapshotId,
                             const std::string& description, int64_t playtime, const ByteBuffer& data);
    // Deleting a snapshot that another device already removed is answered as a failure by the
    // CloudKit backend.
    static void deleteSnapshot(const std::string& moduleId, const std::string& snapshotId);
    // A settled conflict is answered by fireOnOpenSnapshotSuccess, as there is no event of its
    // own. If the cloud moved on in the meantime, the CloudKit backend answers with another
    // conflict under a new conflictId, so callers must not keep the old one.
    static void resolveSnapshotConflict(const std::string& moduleId, const std::string& snapshotId,
                                        const std::string& conflictId, const std::string& description,
                                        int64_t playtime, const ByteBuffer& data);
    // Cover images have no failure event: a request that finds no usable image is still answered,
    // only without bytes.
    static void requestCoverImage(const std::string& moduleId, const std::string& snapshotId);

    // The backends' answers; any thread.
    static void fireOnLoginSuccess(const std::string& moduleId);
    static void fireOnLoginFailure(const std::string& moduleId);
    static void fireOnLogoutSuccess(const std::string& moduleId);
    static void fireOnSnapshotUIClosed(const std::string& moduleId);
    static void fireOnLoadSnapshotsSuccess(const std::string& moduleId, const std::vector<std::string>& snapshotIds);
    static void fireOnLoadSnapshotsFailure(const std::string& moduleId);
    static void fireOnOpenSnapshotSuccess(const std::string& moduleId, const std::string& snapshotId, bool created);
    static void fireOnOpenSnapshotFailure(const std::string& moduleId, const std::string& snapshotId);
    // Also the answer to a save or a resolution, not just to an open. Both conflict records for
    // this conflictId have to be fired before it, or the client has no versions to show.
    static void fireOnOpenSnapshotConflict(const std::string& moduleId, const std::string& snapshotId,
                                           const std::string& conflictId);
    static void fireOnSaveSnapshotSuccess(const std::string& moduleId, const std::string& snapshotId);
    static void fireOnSaveSnapshotFailure(const std::string& moduleId, const std::string& snapshotId);
    static void fireOnDeleteSnapshotSuccess(const std::string& moduleId, const std::string& snapshotId);
    static void fireOnDeleteSnapshotFailure(const std::string& moduleId, const std::string& snapshotId);
    static void fireOnSnapshotSelected(const std::string& moduleId, const std::string& snapshotId, bool flag);
    static void fireOnPendingSnapshotReceived(const std::string& moduleId, const std::string& snapshotId, bool flag);

    // Records, pushed before the events that name their snapshots.
    static void fireCreateNativeSnapshot(const std::string& moduleId, const std::string& snapshotId,
                                         const std::string& description, int64_t playtime, int64_t modificationTime,
                                         const ByteBuffer& data);
    static void fireCreateNativeCoverImage(const std::string& moduleId, const std::string& snapshotId,
                                           const ByteBuffer& image);
    // The version this device tried to save; the remote record below holds the one found in the
    // cloud. If B saves "b1" over A's "a2", local is "b1" and remote is "a2".
    static void fireCreateNativeConflictDataLocal(const std::string& moduleId, const std::string& conflictId,
                                                  const std::string& snapshotId, const std::string& description,
                                                  int64_t playtime, int64_t modificationTime, const ByteBuffer& data);
    static void fireCreateNativeConflictDataRemote(const std::string& moduleId, const std::string& conflictId,
                                                   const std::string& snapshotId, const std::string& description,
                                                   int64_t playtime, int64_t modificationTime, const ByteBuffer& data);

private:
    // Runs `operation` on the module's backend now; nothing for a module without one.
    static void call(const std::string& moduleId,
                     const std::function<void(qvinternal::CloudStorageBackend&)>& operation);
    // Everything but the callback id and the bytes goes as text here, so a number sent this way
    // has to be turned into a string first.
    static void fireBytes(int callbackId, const std::string& moduleId, const std::vector<std::string>& texts,
                          const ByteBuffer& bytes);
};

}  // namespace qvplatform

// The bridge between qvinternal::CloudStorageConnectorObjC and the platform half.
void CloudStorageManager_configure(int receiverId);
bool CloudStorageManager_createModule(const char* moduleId, const char* platformClass);
void CloudStorageManager_initModule(const char* moduleId);
void CloudStorageManager_disposeModule(const char* moduleId);
void CloudStorageManager_login(const char* moduleId);
void CloudStorageManager_logout(const char* moduleId);
bool CloudStorageManager_isCloudStorageAvailable(const char* moduleId);
void CloudStorageManager_showSnapshots(const char* moduleId, const char* title, bool allowAdd, bool allowDelete);
void CloudStorageManager_loadSnapshots(const char* moduleId, bool forceReload);
void CloudStorageManager_openSnapshot(const char* moduleId, const char* snapshotId, bool createIfMissing);
void CloudStorageManager_takeSnapshot(const char* moduleId, const char* snapshotId);
// The bytes are copied; a size below 1 or no bytes pass an empty buffer.
void CloudStorageManager_saveSnapshot(const char* moduleId, const char* snapshotId, const char* description,
                                      long long playtime, int size, const char* bytes);
void CloudStorageManager_deleteSnapshot(const char* moduleId, const char* snapshotId);
void CloudStorageManager_resolveSnapshotConflict(const char* moduleId, const char* snapshotId, const char* conflictId,
                                                 const char* description, long long playtime, int size,
                                                 const char* bytes);
void CloudStorageManager_requestCoverImage(const char* moduleId, const char* snapshotId);
