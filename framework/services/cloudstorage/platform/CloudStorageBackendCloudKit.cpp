/*
 * Keeps snapshots as files in a folder that other devices may write to, and reports each outcome
 * through CloudStorageManager. Opening, saving, deleting and resolving run under the folder's
 * lock, with timed retries while it is busy. The device folder holds two more files per snapshot:
 * the base, naming the revision this device last wrote or took, and the local version, which waits
 * there while a conflict is open. A write goes ahead only if the cloud file is absent or still the
 * revision it builds on; otherwise both versions go to the client, whose choice comes back through
 * resolveSnapshotConflict.
 */
#include "framework/services/cloudstorage/platform/CloudStorageBackendCloudKit.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "framework/core/Convert.h"
#include "framework/core/Log.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/core/Platform.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/cloudstorage/platform/CloudFolder.h"
#include "framework/services/cloudstorage/platform/CloudStorageManager.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace qvplatform {

namespace fs = std::filesystem;

namespace {

const std::string kSnapshotSuffix = ".snapshot";

// These two are shared by all backends in the process, whichever module they serve.
std::atomic<int> lockAttempts{CloudStorageBackendCloudKit::kDefaultLockAttempts};
std::atomic<double> lockRetryPause{CloudStorageBackendCloudKit::kDefaultLockRetryPause};

int64_t now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

std::string valueOf(const qvinternal::PlatformBackend::BackendData& data, const std::string& key,
                    const std::string& fallback)
{
    auto found = data.find(key);
    return found != data.end() ? found->second : fallback;
}

// The closing slash lets callers append a file name directly.
std::string asFolder(const std::string& path)
{
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

// Made private to the user when this creates it; a folder that exists keeps its permissions.
bool makeFolder(const std::string& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error)) {
        return true;
    }
    if (!fs::create_directories(folder, error)) {
        qvutil::logError("Cloud folder " + folder + " could not be created: " + error.message());
        return false;
    }
    // A failure to set the permissions is ignored; the folder counts as made all the same.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    return true;
}

// A file that is not there is as good as removed, so callers need not check first.
void removeFile(const std::string& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Names the remote revision the conflict was reported for, so a resolution can tell whether the
// folder still holds it.
std::string conflictIdFor(const std::string& snapshotId, const CloudSnapshotFile& remote)
{
    // Revision 3 with identity 0x2a gives "#3-000000000000002a". The longest text takes 39 bytes
    // with its closing zero: the mark, 20 for the number, a dash and 16 hex digits.
    char revision[48];
    std::snprintf(revision, sizeof(revision), "#%" PRId64 "-%016" PRIx64, remote.revision, remote.writeId);
    return snapshotId + revision;
}

// The remote revision a conflict id was made for; false when it names none.
bool revisionOfConflict(const std::string& conflictId, CloudSnapshotFile& seen)
{
    // The search starts from the end, so a '#' inside the snapshot id does no harm.
    const size_t mark = conflictId.rfind('#');
    int64_t revision = 0;
    uint64_t writeId = 0;
    char rest = 0;
    // The trailing %c catches leftovers: "#3-2a" converts two values and passes, while "#3-2a!"
    // converts three and is rejected.
    if (mark == std::string::npos ||
        std::sscanf(conflictId.c_str() + mark + 1, "%" SCNd64 "-%" SCNx64 "%c", &revision, &writeId, &rest) != 2) {
        return false;
    }
    seen.revision = revision;
    seen.writeId = writeId;
    return true;
}

}  // namespace

void CloudStorageBackendCloudKit::registerBackendClass()
{
    qvinternal::PlatformBackend::registerBackendClass(kClassName, []() { return new CloudStorageBackendCloudKit(); });
}

// Values out of range are raised to the lowest usable ones: 0 attempts become 1, and a pause of -1
// becomes 0.
void CloudStorageBackendCloudKit::setLockRetries(int attempts, double pauseSeconds)
{
    lockAttempts = std::max(attempts, 1);
    lockRetryPause = std::max(pauseSeconds, 0.0);
}

// On a free folder, work runs before this returns; otherwise it runs from a later task. Either
// work or gaveUp is called once, or neither if another locked operation on the same id starts
// first.
void CloudStorageBackendCloudKit::withFolderLock(const std::string& snapshotId, const std::function<void()>& work,
                                                 const std::function<void()>& gaveUp)
{
    // Raising the generation makes a retry still waiting for this id drop out at its next attempt.
    // Other ids have counters of their own.
    lockedAttempt(snapshotId, ++mGenerations[snapshotId], 1, work, gaveUp);
}

void CloudStorageBackendCloudKit::lockedAttempt(const std::string& snapshotId, uint64_t generation, int attempt,
                                                const std::function<void()>& work, const std::function<void()>& gaveUp)
{
    if (mGenerations[snapshotId] != generation) {
        // The client asked for something else meanwhile and no longer waits for this answer.
        debugLog("lockedAttempt", snapshotId + ": replaced by a later operation");
        return;
    }
    {
        // The lock lives only in this block: it covers the whole of work and is gone before a
        // retry is scheduled.
        const FolderLock lock = CloudFolder::lock(cloudFolder());
        if (lock.isLocked()) {
            work();
            return;
        }
    }
    // Held by the dispatcher while the module lives; the task keeps this backend alive until it ran.
    std::shared_ptr<qvinternal::CloudStorageBackend> self = CloudStorageManager::backendFor(mModuleIdentifier);
    // If the manager no longer hands out this very object, self would not keep it alive until the
    // retry, so the operation ends here instead.
    if (attempt >= lockAttempts.load() || self.get() != this) {
        qvutil::logError("Cloud snapshot " + snapshotId + ": the folder's lock was not had in " +
                         std::to_string(attempt) + " attempts");
        gaveUp();
        return;
    }
    debugLog("lockedAttempt", snapshotId + ": the folder is busy; attempt " + std::to_string(attempt + 1) + " follows");
    // Everything is captured by value, because the caller's arguments are gone by the time the
    // task runs.
    MainQueue::asyncAfter(lockRetryPause.load(), [self, this, snapshotId, generation, attempt, work, gaveUp]() {
        lockedAttempt(snapshotId, generation, attempt + 1, work, gaveUp);
    });
}

// Ids become parts of file names, so separators and ".." could lead out of the folder; "a..b" is
// refused as well. The length 3 is needed for the zero byte to count as one of the characters
// searched for.
bool CloudStorageBackendCloudKit::isValidSnapshotId(const std::string& snapshotId)
{
    return !snapshotId.empty() && snapshotId.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
           snapshotId.find("..") == std::string::npos;
}

bool CloudStorageBackendCloudKit::acceptsId(const std::string& snapshotId)
{
    if (isValidSnapshotId(snapshotId)) {
        return true;
    }
    qvutil::logError("Cloud snapshot id " + snapshotId + " refused");
    return false;
}

bool CloudStorageBackendCloudKit::initWithModuleIdentifier(const std::string& moduleIdentifier,
                                                           const BackendData& backendData)
{
    mModuleIdentifier = moduleIdentifier;
    // Logging is on unless the setting is present with a value other than "true".
    mEnableDebugLogs = valueOf(backendData, "cloudkit.debug.logs", "true") == "true";
    const std::string writable = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
    mWritableFolder = writable;
    mDeviceFolder = writable + "cloudstorage/";
    debugLog("initWithModuleIdentifier", "cloud folder " + cloudFolder());
    return true;
}

std::string CloudStorageBackendCloudKit::cloudFolder() const
{
    return cloudFolderOf(mWritableFolder);
}

// The setting is looked up on every call, so a changed folder applies from the next lookup. Only
// an empty setting falls back to "cloud" in the writable folder.
std::string CloudStorageBackendCloudKit::cloudFolderOf(const std::string& writableFolder)
{
    const std::string setting = qvinternal::Platform::getConfigurationKey(kFolderSetting, "");
    return asFolder(setting.empty() ? writableFolder + "cloud" : setting);
}

// Only absolute paths pass: "saves/cloud" is refused. A folder that does not exist yet is created
// by the check and stays.
bool CloudStorageBackendCloudKit::isUsableCloudFolder(const std::string& folder)
{
    if (folder.empty() || folder.front() != '/' || folder.find('\0') != std::string::npos) {
        return false;
    }
    const std::string path = asFolder(folder);
    if (!makeFolder(path)) {
        return false;
    }
    // Permissions do not tell everything (a read-only mount, root): a file of ours must go in.
    const std::string probe = path + ".probe";
    // An empty file goes through the same create, sync and rename as a real save, so each of those
    // steps is tried.
    const bool written = CloudFolder::writeFile(probe, "", 0);
    removeFile(probe);
    return written;
}

// It may run repeatedly, as each login calls it. When the lock is not had, the clean-up is left to
// a later call.
void CloudStorageBackendCloudKit::setup()
{
    makeFolder(mDeviceFolder);
    const std::string folder = cloudFolder();
    if (makeFolder(folder)) {
        // Under the lock no copy is writing, so every temporary of ours left there is a dead one's.
        const FolderLock lock = CloudFolder::lock(folder);
        if (lock.isLocked()) {
            CloudFolder::removeStaleTemporaries(folder);
        }
    }
}

void CloudStorageBackendCloudKit::dispose()
{
    debugLog("dispose", "");
}

// There is no account to sign in to: success means that the folder exists and can be written.
void CloudStorageBackendCloudKit::login()
{
    setup();
    const bool available = isCloudStorageAvailable();
    debugLog("login", available ? "signed in" : "cloud folder not writable");
    if (available) {
        CloudStorageManager::fireOnLoginSuccess(mModuleIdentifier);
    } else {
        CloudStorageManager::fireOnLoginFailure(mModuleIdentifier);
    }
}

void CloudStorageBackendCloudKit::logout()
{
    debugLog("logout", "");
    CloudStorageManager::fireOnLogoutSuccess(mModuleIdentifier);
}

// Adding a file to a directory takes both write and search permission, hence W_OK with X_OK.
bool CloudStorageBackendCloudKit::isCloudStorageAvailable()
{
    std::error_code error;
    return fs::is_directory(cloudFolder(), error) && access(cloudFolder().c_str(), W_OK | X_OK) == 0;
}

void CloudStorageBackendCloudKit::showSnapshots(const std::string& /*title*/, bool /*allowAdd*/,
                                                bool /*allowDelete*/)
{
}

// The folder is listed afresh each time, so forceReload changes nothing. No lock is taken: writers
// rename finished files into place, so a half-written one does not appear under a snapshot's name.
void CloudStorageBackendCloudKit::loadSnapshots(bool /*forceReload*/)
{
    std::vector<std::string> names;
    std::error_code error;
    // The overloads taking an error code are used so that a folder failing midway ends the loop
    // rather than throwing.
    for (fs::directory_iterator entry(cloudFolder(), error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // "slot1.snapshot" gives "slot1"; a file named just ".snapshot" is left out, as its id
        // would be empty.
        if (name.size() > kSnapshotSuffix.size() &&
            name.compare(name.size() - kSnapshotSuffix.size(), kSnapshotSuffix.size(), kSnapshotSuffix) == 0) {
            names.push_back(name.substr(0, name.size() - kSnapshotSuffix.size()));
        }
    }
    // A cloud folder nobody has saved to yet holds no snapshots; it is made by the first save.
    if (error && error != std::errc::no_such_file_or_directory) {
        qvutil::logError("Cloud folder " + cloudFolder() + " could not be listed: " + error.message());
        CloudStorageManager::fireOnLoadSnapshotsFailure(mModuleIdentifier);
        return;
    }
    // A directory is listed in no particular order; sorting makes the reports come in the same
    // order each time.
    std::sort(names.begin(), names.end());
    std::vector<std::string> listed;
    for (const std::string& snapshotId : names) {
        CloudSnapshotFile file;
        bool missing = false;
        // A file that cannot be read is left out of the list without failing the others.
        if (isValidSnapshotId(snapshotId) && file.read(snapshotPath(snapshotId), &missing)) {
            reportSnapshot(snapshotId, file);
            listed.push_back(snapshotId);
        }
    }
    debugLog("loadSnapshots", std::to_string(listed.size()) + " snapshots");
    CloudStorageManager::fireOnLoadSnapshotsSuccess(mModuleIdentifier, listed);
}

void CloudStorageBackendCloudKit::openSnapshot(const std::string& snapshotId, bool createIfMissing)
{
    debugLog("openSnapshot", snapshotId);
    // The lock file lies in the cloud folder, so the folder must exist before the lock is tried.
    if (!acceptsId(snapshotId) || !makeFolder(cloudFolder())) {
        CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    withFolderLock(
        snapshotId, [this, snapshotId, createIfMissing]() { openLocked(snapshotId, createIfMissing); },
        [this, snapshotId]() { CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId); });
}

// Recording the offered revision as the base lets the next save write over it. Without this call,
// that save meets a conflict, as the device never confirmed having the data.
void CloudStorageBackendCloudKit::takeSnapshot(const std::string& snapshotId)
{
    auto offered = mOffered.find(snapshotId);
    if (offered == mOffered.end()) {
        debugLog("takeSnapshot", snapshotId + ": no download to take");
        return;
    }
    debugLog("takeSnapshot", snapshotId);
    rememberRevision(snapshotId, offered->second);
    mOffered.erase(offered);
}

// The caller must hold the folder's lock. A waiting local version is dealt with first: it
// conflicts with the cloud file or goes up. Without one, the cloud file is handed out, and with
// neither, an empty snapshot is made if the caller allows it.
void CloudStorageBackendCloudKit::openLocked(const std::string& snapshotId, bool createIfMissing)
{
    // Only the latest download can be taken.
    mOffered.erase(snapshotId);
    CloudSnapshotFile remote;
    bool remoteMissing = false;
    const bool remoteRead = remote.read(snapshotPath(snapshotId), &remoteMissing);
    CloudSnapshotFile local;
    bool localMissing = false;
    const bool localRead = local.read(localPath(snapshotId), &localMissing);
    // A file that exists but cannot be read fails the open; treating it as absent could let a
    // write replace it.
    if ((!remoteRead && !remoteMissing) || (!localRead && !localMissing)) {
        if (!localRead && !localMissing) {
            // A damaged local version is no version: the next open goes on without it.
            removeFile(localPath(snapshotId));
        }
        CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    // The local file carries the revision it was built on, not one of its own. Equal revisions
    // thus mean that the cloud has not changed since.
    if (localRead && remoteRead && !local.isSameRevision(remote)) {
        reportConflict(snapshotId, local, remote);
        return;
    }
    if (localRead) {
        // The folder holds nothing this device has not seen: the local version simply goes up.
        if (!writeRevision(snapshotId, local, remoteRead ? remote.revision : local.revision)) {
            CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
            return;
        }
        // The local copy goes only after the cloud write succeeded; until then it may be the only
        // one.
        removeFile(localPath(snapshotId));
        reportSnapshot(snapshotId, local);
        CloudStorageManager::fireOnOpenSnapshotSuccess(mModuleIdentifier, snapshotId, false);
        return;
    }
    if (remoteRead) {
        // A download: the base follows once the client took the data. An open that may create is
        // a place to save into and hands nothing over.
        if (!createIfMissing) {
            // Only the revision's number and identity are kept, which is all that takeSnapshot
            // needs.
            CloudSnapshotFile& offered = mOffered[snapshotId];
            offered.revision = remote.revision;
            offered.writeId = remote.writeId;
        }
        reportSnapshot(snapshotId, remote);
        CloudStorageManager::fireOnOpenSnapshotSuccess(mModuleIdentifier, snapshotId, false);
        return;
    }
    if (!createIfMissing) {
        CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    // Made here only; the folder gets it with the first save.
    CloudSnapshotFile created;
    // The new snapshot has revision 0 and identity 0, and no base is noted for it.
    created.modificationTime = now();
    reportSnapshot(snapshotId, created);
    CloudStorageManager::fireOnOpenSnapshotSuccess(mModuleIdentifier, snapshotId, true);
}

void CloudStorageBackendCloudKit::saveSnapshot(const std::string& snapshotId, const std::string& description,
                                               int64_t playtime, const ByteBuffer& data)
{
    // The data are copied into the work below, since a retry may run after the caller's buffer is
    // gone.
    debugLog("saveSnapshot", snapshotId + ", " + std::to_string(data.size()) + " bytes");
    if (!acceptsId(snapshotId) || !makeFolder(cloudFolder())) {
        CloudStorageManager::fireOnSaveSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    withFolderLock(
        snapshotId,
        [this, snapshotId, description, playtime, data]() { saveLocked(snapshotId, description, playtime, data); },
        [this, snapshotId]() { CloudStorageManager::fireOnSaveSnapshotFailure(mModuleIdentifier, snapshotId); });
}

// The caller must hold the folder's lock, so that the revision compared here is still the one
// replaced by the write. An unreadable cloud file fails the save and is left as it is.
void CloudStorageBackendCloudKit::saveLocked(const std::string& snapshotId, const std::string& description,
                                             int64_t playtime, const ByteBuffer& data)
{
    CloudSnapshotFile remote;
    bool remoteMissing = false;
    if (!remote.read(snapshotPath(snapshotId), &remoteMissing) && !remoteMissing) {
        CloudStorageManager::fireOnSaveSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    CloudSnapshotFile base;
    // Without a readable base the revision is 0 with identity 0, which no written file has, so an
    // existing cloud file leads to a conflict.
    const bool hasBase = baseRevision(snapshotId, base);
    CloudSnapshotFile version;
    version.description = description;
    version.playtime = playtime;
    version.data = data;
    // With a base of 5 and the same identity in the cloud, the save becomes revision 6. If another
    // device has written 6 meanwhile, the save is kept here and a conflict is reported.
    if (!remoteMissing && !(hasBase && base.isSameRevision(remote))) {
        // The folder holds a revision this device has not taken: both go to the client to choose
        // from, and this version stays here until it is chosen or dropped.
        if (!keepLocal(snapshotId, version, base)) {
            CloudStorageManager::fireOnSaveSnapshotFailure(mModuleIdentifier, snapshotId);
            return;
        }
        // keepLocal worked on a copy, so the time has to be set here as well for the report.
        version.modificationTime = now();
        reportConflict(snapshotId, version, remote);
        return;
    }
    // If the cloud file is gone, the count goes on from the base: 5 gives 6, and no base gives 1.
    if (!writeRevision(snapshotId, version, remoteMissing ? base.revision : remote.revision)) {
        CloudStorageManager::fireOnSaveSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    removeFile(localPath(snapshotId));
    // A download offered before this save is out of date. Taking it later would set the base back
    // and cause a conflict with the device's own save.
    mOffered.erase(snapshotId);
    copyCoverToCloud(snapshotId);
    CloudStorageManager::fireOnSaveSnapshotSuccess(mModuleIdentifier, snapshotId);
}

void CloudStorageBackendCloudKit::deleteSnapshot(const std::string& snapshotId)
{
    debugLog("deleteSnapshot", snapshotId);
    if (!acceptsId(snapshotId)) {
        CloudStorageManager::fireOnDeleteSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    withFolderLock(
        snapshotId, [this, snapshotId]() { deleteLocked(snapshotId); },
        [this, snapshotId]() { CloudStorageManager::fireOnDeleteSnapshotFailure(mModuleIdentifier, snapshotId); });
}

void CloudStorageBackendCloudKit::deleteLocked(const std::string& snapshotId)
{
    std::error_code error;
    // remove gives false both on an error and when there was no file, so deleting an absent
    // snapshot is reported as a failure and the files below are left alone.
    if (!fs::remove(snapshotPath(snapshotId), error)) {
        CloudStorageManager::fireOnDeleteSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    removeFile(coverPath(snapshotId));
    removeFile(basePath(snapshotId));
    // A local version left behind would be uploaded by the next open and bring the deleted
    // snapshot back.
    removeFile(localPath(snapshotId));
    mOffered.erase(snapshotId);
    CloudStorageManager::fireOnDeleteSnapshotSuccess(mModuleIdentifier, snapshotId);
}

// The outcome arrives through the callbacks for opening, success, failure or a further conflict;
// there are none for resolving.
void CloudStorageBackendCloudKit::resolveSnapshotConflict(const std::string& snapshotId,
                                                          const std::string& conflictId,
                                                          const std::string& description, int64_t playtime,
                                                          const ByteBuffer& data)
{
    debugLog("resolveSnapshotConflict", snapshotId + ", " + conflictId);
    if (!acceptsId(snapshotId) || !makeFolder(cloudFolder())) {
        CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    withFolderLock(
        snapshotId,
        [this, snapshotId, conflictId, description, playtime, data]() {
            resolveLocked(snapshotId, conflictId, description, playtime, data);
        },
        [this, snapshotId]() { CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId); });
}

// The caller must hold the folder's lock. If the cloud file was deleted since the conflict was
// reported, the choice is written anew, counting on from the revision in the conflict id.
void CloudStorageBackendCloudKit::resolveLocked(const std::string& snapshotId, const std::string& conflictId,
                                                const std::string& description, int64_t playtime,
                                                const ByteBuffer& data)
{
    CloudSnapshotFile remote;
    bool remoteMissing = false;
    if (!remote.read(snapshotPath(snapshotId), &remoteMissing) && !remoteMissing) {
        CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    CloudSnapshotFile seen;
    const bool namesRevision = revisionOfConflict(conflictId, seen);
    CloudSnapshotFile chosen;
    chosen.description = description;
    chosen.playtime = playtime;
    chosen.data = data;
    // If the conflict named revision 6 and the folder now holds 7, the choice must not replace 7,
    // which the client has not seen. A conflict id without a readable revision is treated the same
    // way.
    if (!remoteMissing && !(namesRevision && seen.isSameRevision(remote))) {
        // The folder moved on since the conflict was reported: the choice meets the newer version.
        if (keepLocal(snapshotId, chosen, seen)) {
            // The lock is already held, so openLocked is called directly. It finds the stored
            // choice with a revision unlike the cloud's and reports a new conflict.
            openLocked(snapshotId, false);
        } else {
            CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
        }
        return;
    }
    // Nothing in the call says which side was chosen, so it is recognised by equal content:
    // description, playtime and data.
    if (!remoteMissing && chosen.description == remote.description && chosen.playtime == remote.playtime &&
        chosen.data == remote.data) {
        // The cloud's version was chosen: it stays the revision it is, so the device that wrote it
        // does not meet a conflict over its own save.
        chosen = remote;
        // Noting the base is the only write in this branch, so its failure fails the resolution.
        // The local version is still there, and the conflict can come up again.
        if (!rememberRevision(snapshotId, remote)) {
            CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
            return;
        }
    } else if (!writeRevision(snapshotId, chosen, remoteMissing ? seen.revision : remote.revision)) {
        CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    // The conflict is settled; a local version left here would be picked up by the next open.
    removeFile(localPath(snapshotId));
    mOffered.erase(snapshotId);
    reportSnapshot(snapshotId, chosen);
    CloudStorageManager::fireOnOpenSnapshotSuccess(mModuleIdentifier, snapshotId, false);
}

// An answer is sent in every case: a refused id and a missing or unreadable cover give an empty
// image.
void CloudStorageBackendCloudKit::requestCoverImage(const std::string& snapshotId)
{
    ByteBuffer image;
    if (acceptsId(snapshotId)) {
        CloudFolder::readFile(coverPath(snapshotId), CloudFolder::kMaxCoverSize, image);
    }
    debugLog("requestCoverImage", snapshotId + ", " + std::to_string(image.size()) + " bytes");
    CloudStorageManager::fireCreateNativeCoverImage(mModuleIdentifier, snapshotId, image);
}

std::string CloudStorageBackendCloudKit::snapshotPath(const std::string& snapshotId) const
{
    return cloudFolder() + snapshotId + kSnapshotSuffix;
}

std::string CloudStorageBackendCloudKit::coverPath(const std::string& snapshotId) const
{
    return cloudFolder() + "_snapshot_" + snapshotId + ".png";
}

// The base stays in the device folder because it tells what this device has seen, which differs
// from one device to another.
std::string CloudStorageBackendCloudKit::basePath(const std::string& snapshotId) const
{
    return mDeviceFolder + snapshotId + ".base";
}

std::string CloudStorageBackendCloudKit::localPath(const std::string& snapshotId) const
{
    return mDeviceFolder + snapshotId + ".local";
}

bool CloudStorageBackendCloudKit::baseRevision(const std::string& snapshotId, CloudSnapshotFile& base) const
{
    bool missing = false;
    if (base.read(basePath(snapshotId), &missing)) {
        return true;
    }
    // A failed read may have filled some fields, so they are reset; callers use the revision even
    // when this returns false.
    base = CloudSnapshotFile();
    return false;
}

// The base uses the snapshot format with description, playtime and data left empty; only number
// and identity matter when it is read back.
bool CloudStorageBackendCloudKit::rememberRevision(const std::string& snapshotId,
                                                   const CloudSnapshotFile& revision) const
{
    CloudSnapshotFile base;
    base.revision = revision.revision;
    base.writeId = revision.writeId;
    base.modificationTime = now();
    if (makeFolder(mDeviceFolder) && base.write(basePath(snapshotId))) {
        return true;
    }
    qvutil::logError("Revision of cloud snapshot " + snapshotId + " could not be remembered");
    return false;
}

// The version is changed in place, so that after success the caller can report it with its new
// revision and time. The caller must hold the folder's lock and have compared revisions.
bool CloudStorageBackendCloudKit::writeRevision(const std::string& snapshotId, CloudSnapshotFile& version,
                                                int64_t previous) const
{
    version.followRevision(previous);
    version.modificationTime = now();
    if (!version.write(snapshotPath(snapshotId))) {
        return false;
    }
    // The folder holds the version now; a base that could not be noted only costs a conflict later.
    rememberRevision(snapshotId, version);
    return true;
}

// The version is taken by value, as its revision is overwritten with that of the base. The next
// open compares this with the cloud to decide between upload and conflict.
bool CloudStorageBackendCloudKit::keepLocal(const std::string& snapshotId, CloudSnapshotFile version,
                                            const CloudSnapshotFile& base) const
{
    version.revision = base.revision;
    version.writeId = base.writeId;
    version.modificationTime = now();
    if (makeFolder(mDeviceFolder) && version.write(localPath(snapshotId))) {
        return true;
    }
    qvutil::logError("Local version of cloud snapshot " + snapshotId + " could not be kept");
    return false;
}

void CloudStorageBackendCloudKit::reportSnapshot(const std::string& snapshotId, const CloudSnapshotFile& file) const
{
    CloudStorageManager::fireCreateNativeSnapshot(mModuleIdentifier, snapshotId, file.description, file.playtime,
                                                  file.modificationTime, file.data);
}

// The order matters: the cloud's snapshot and both sides of the conflict are handed over first, so
// they are with the manager when the last call announces the conflict.
void CloudStorageBackendCloudKit::reportConflict(const std::string& snapshotId, const CloudSnapshotFile& local,
                                                 const CloudSnapshotFile& remote) const
{
    const std::string conflictId = conflictIdFor(snapshotId, remote);
    debugLog("openSnapshot", "conflict " + conflictId);
    reportSnapshot(snapshotId, remote);
    CloudStorageManager::fireCreateNativeConflictDataLocal(mModuleIdentifier, conflictId, snapshotId,
                                                           local.description, local.playtime,
                                                           local.modificationTime, local.data);
    CloudStorageManager::fireCreateNativeConflictDataRemote(mModuleIdentifier, conflictId, snapshotId,
                                                            remote.description, remote.playtime,
                                                            remote.modificationTime, remote.data);
    CloudStorageManager::fireOnOpenSnapshotConflict(mModuleIdentifier, snapshotId, conflictId);
}

// A device without a cover, or with an empty one, leaves the cloud's cover as it is. A failed copy
// is only logged, as the snapshot itself is already saved.
void CloudStorageBackendCloudKit::copyCoverToCloud(const std::string& snapshotId) const
{
    std::vector<char> image;
    if (CloudFolder::readFile(mWritableFolder + "_snapshot_" + snapshotId + ".png", CloudFolder::kMaxCoverSize,
                              image) == CloudFolder::Read::OK &&
        !image.empty() && !CloudFolder::writeFile(coverPath(snapshotId), image.data(), image.size())) {
        qvutil::logError("Cover of cloud snapshot " + snapshotId + " could not be copied");
    }
}

void CloudStorageBackendCloudKit::debugLog(const std::string& operation, const std::string& detail) const
{
    if (mEnableDebugLogs) {
        // The joined detail text is a temporary that lives until the call ends, so its c_str stays
        // valid while KTLog runs.
        kite::KTLog("CloudStorageBackendCloudKit(%s): %s()\n%s    Thread: UI Thread", mModuleIdentifier.c_str(),
                    operation.c_str(), detail.empty() ? "" : ("    " + detail + "\n").c_str());
    }
}

}  // namespace qvplatform
