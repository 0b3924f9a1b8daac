#pragma once

#include "framework/services/cloudstorage/CloudStorageBackend.h"
#include "framework/services/cloudstorage/platform/CloudSnapshotFile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace qvplatform {

// The cloud storage backend of type "cloudkit". Its cloud is a folder: by default "cloud" in the
// writable folder, or the folder named by the framework setting "cloudstorage.folder" (any folder
// a sync service keeps, to carry saves between machines). Each snapshot is "<id>.snapshot" there,
// its cover "_snapshot_<id>.png" beside it.
//
// Revisions work as in a version-control system. This device (its writable folder,
// "cloudstorage/") remembers the revision its own state is based on. An open hands a revision
// over; the base moves to it only once the client took its data (takeSnapshot), so a download the
// game could not use leaves the base where it was. A resolved conflict moves the base to the
// chosen version. A save succeeds only while the folder still holds the base revision; otherwise
// the save is kept here as the local version of a conflict, which is reported at once with both
// versions (and again at every open until it is resolved). Whatever reads and then writes the
// folder holds its lock, and every file goes in through a temporary of its own, so two copies
// writing at once never leave a torn snapshot or overwrite a revision unseen. An operation that
// did not get the lock in time (another copy kept it) is tried again on a later run of the main
// queue, a few times, before it answers failure; a later operation on the same snapshot takes the
// place of one still waiting. Answers go through the dispatcher's queue, so they arrive in the
// next frame.
class CloudStorageBackendCloudKit : public qvinternal::CloudStorageBackend {
public:
    static constexpr const char* kClassName = "CloudStorageBackendCloudKit";
    static constexpr const char* kFolderSetting = "cloudstorage.folder";

    // Attempts of an operation whose lock another copy held (the first included), and the pause
    // before each further one.
    static constexpr int kDefaultLockAttempts = 3;
    static constexpr double kDefaultLockRetryPause = 0.5;

    static void registerBackendClass();
    // Tests change the attempts and the pause; `attempts` below 1 counts as 1.
    static void setLockRetries(int attempts, double pauseSeconds);

    const std::string& moduleIdentifier() const { return mModuleIdentifier; }
    // The folder the setting names now, ending in '/'; a change of the setting takes effect with
    // the next operation.
    std::string cloudFolder() const;
    // The same for the device whose writable folder is `writableFolder` (ending in '/').
    static std::string cloudFolderOf(const std::string& writableFolder);
    // Whether `folder` (an absolute path) is a folder this device can write, made when missing.
    static bool isUsableCloudFolder(const std::string& folder);
    // Whether `snapshotId` may name files: not empty, no '/', '\', NUL or "..".
    static bool isValidSnapshotId(const std::string& snapshotId);

    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override;
    // Creates the cloud and device folders, private to the user, when missing.
    void setup() override;
    void dispose() override;
    // Signed in when the cloud folder exists and is writable.
    void login() override;
    void logout() override;
    bool isCloudStorageAvailable() override;
    void showSnapshots(const std::string& title, bool allowAdd, bool allowDelete) override;
    // A damaged snapshot file is left out of the list (with an error line).
    void loadSnapshots(bool forceReload) override;
    // An open that may create is a place to save into; an open that may not is a download, whose
    // revision becomes the base once the client takes it.
    void openSnapshot(const std::string& snapshotId, bool createIfMissing) override;
    // This device now holds the data of the revision the last download handed over; nothing
    // happens without one. No answer.
    void takeSnapshot(const std::string& snapshotId) override;
    void saveSnapshot(const std::string& snapshotId, const std::string& description, int64_t playtime,
                      const ByteBuffer& data) override;
    void deleteSnapshot(const std::string& snapshotId) override;
    // Writes the chosen version as a new revision and reports it as opened; when the folder moved
    // on again meanwhile, the chosen version becomes the local side of a new conflict.
    void resolveSnapshotConflict(const std::string& snapshotId, const std::string& conflictId,
                                 const std::string& description, int64_t playtime, const ByteBuffer& data) override;
    // The cover from the cloud folder; a cover image record without bytes when there is none.
    void requestCoverImage(const std::string& snapshotId) override;

private:
    // isValidSnapshotId, with an error line for a refused id.
    static bool acceptsId(const std::string& snapshotId);
    std::string snapshotPath(const std::string& snapshotId) const;
    std::string coverPath(const std::string& snapshotId) const;
    // This device's record of the revision it last saw (revision field only).
    std::string basePath(const std::string& snapshotId) const;
    // A save kept here because the folder had moved on; its revision is the one it was based on.
    std::string localPath(const std::string& snapshotId) const;
    // The revision this device's state is based on; false when it has none.
    bool baseRevision(const std::string& snapshotId, CloudSnapshotFile& base) const;
    bool rememberRevision(const std::string& snapshotId, const CloudSnapshotFile& revision) const;
    // Writes the version as the revision after `previous` (0 when the folder holds none); the
    // device's base moves to it. With the folder's lock held.
    bool writeRevision(const std::string& snapshotId, CloudSnapshotFile& version, int64_t previous) const;
    // Keeps the version as this device's side of a conflict, based on `base`.
    bool keepLocal(const std::string& snapshotId, CloudSnapshotFile version, const CloudSnapshotFile& base) const;
    // Opens the snapshot with the folder's lock held.
    void openLocked(const std::string& snapshotId, bool createIfMissing);
    void saveLocked(const std::string& snapshotId, const std::string& description, int64_t playtime,
                    const ByteBuffer& data);
    void resolveLocked(const std::string& snapshotId, const std::string& conflictId, const std::string& description,
                       int64_t playtime, const ByteBuffer& data);
    void deleteLocked(const std::string& snapshotId);
    // Runs `work` with the folder's lock held, now or, when another copy kept the lock, on a later
    // run of the main queue; `gaveUp` answers when no attempt had it. Each call takes the place of
    // the snapshot's earlier one that still waits.
    void withFolderLock(const std::string& snapshotId, const std::function<void()>& work,
                        const std::function<void()>& gaveUp);
    void lockedAttempt(const std::string& snapshotId, uint64_t generation, int attempt,
                       const std::function<void()>& work, const std::function<void()>& gaveUp);
    void reportSnapshot(const std::string& snapshotId, const CloudSnapshotFile& file) const;
    void reportConflict(const std::string& snapshotId, const CloudSnapshotFile& local,
                        const CloudSnapshotFile& remote) const;
    void copyCoverToCloud(const std::string& snapshotId) const;
    void debugLog(const std::string& operation, const std::string& detail) const;

    std::string mModuleIdentifier;
    bool mEnableDebugLogs = true;
    std::string mWritableFolder;
    std::string mDeviceFolder;
    // Per snapshot: the number of the latest locked operation, and the revision the last download
    // handed over.
    std::map<std::string, uint64_t> mGenerations;
    std::map<std::string, CloudSnapshotFile> mOffered;
};

}  // namespace qvplatform
