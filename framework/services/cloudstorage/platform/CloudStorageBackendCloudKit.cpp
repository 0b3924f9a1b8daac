#include "framework/services/cloudstorage/platform/CloudStorageBackendCloudKit.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTLog.h"
#include "framework/core/Convert.h"
#include "framework/core/Log.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/core/Platform.h"
#include "framework/services/cloudstorage/platform/CloudStorageManager.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace qvplatform {

namespace fs = std::filesystem;

namespace {

const std::string kSnapshotSuffix = ".snapshot";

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
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    return true;
}

// The file's bytes; false when it is absent or unreadable.
bool readBytes(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void removeFile(const std::string& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

std::string conflictIdFor(const std::string& snapshotId, int64_t remoteRevision)
{
    return snapshotId + "#" + std::to_string(remoteRevision);
}

// The remote revision a conflict id was made for; 0 when it names none.
int64_t revisionOfConflict(const std::string& conflictId)
{
    const size_t mark = conflictId.rfind('#');
    int64_t revision = 0;
    if (mark != std::string::npos) {
        qvutil::convert(conflictId.substr(mark + 1), revision);
    }
    return revision;
}

}  // namespace

void CloudStorageBackendCloudKit::registerBackendClass()
{
    qvinternal::PlatformBackend::registerBackendClass(kClassName, []() { return new CloudStorageBackendCloudKit(); });
}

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
    mEnableDebugLogs = valueOf(backendData, "cloudkit.debug.logs", "true") == "true";
    const std::string writable = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
    const std::string setting = qvinternal::Platform::getConfigurationKey(kFolderSetting, "");
    mCloudFolder = asFolder(setting.empty() ? writable + "cloud" : setting);
    mWritableFolder = writable;
    mDeviceFolder = writable + "cloudstorage/";
    debugLog("initWithModuleIdentifier", "cloud folder " + mCloudFolder);
    return true;
}

void CloudStorageBackendCloudKit::setup()
{
    makeFolder(mCloudFolder);
    makeFolder(mDeviceFolder);
}

void CloudStorageBackendCloudKit::dispose()
{
    debugLog("dispose", "");
}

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

bool CloudStorageBackendCloudKit::isCloudStorageAvailable()
{
    std::error_code error;
    return fs::is_directory(mCloudFolder, error) && access(mCloudFolder.c_str(), W_OK | X_OK) == 0;
}

void CloudStorageBackendCloudKit::showSnapshots(const std::string& /*title*/, bool /*allowAdd*/,
                                                bool /*allowDelete*/)
{
}

void CloudStorageBackendCloudKit::loadSnapshots(bool /*forceReload*/)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(mCloudFolder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() > kSnapshotSuffix.size() &&
            name.compare(name.size() - kSnapshotSuffix.size(), kSnapshotSuffix.size(), kSnapshotSuffix) == 0) {
            names.push_back(name.substr(0, name.size() - kSnapshotSuffix.size()));
        }
    }
    // A cloud folder nobody has saved to yet holds no snapshots; it is made by the first save.
    if (error && error != std::errc::no_such_file_or_directory) {
        qvutil::logError("Cloud folder " + mCloudFolder + " could not be listed: " + error.message());
        CloudStorageManager::fireOnLoadSnapshotsFailure(mModuleIdentifier);
        return;
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> listed;
    for (const std::string& snapshotId : names) {
        CloudSnapshotFile file;
        bool missing = false;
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
    if (!acceptsId(snapshotId)) {
        CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    CloudSnapshotFile remote;
    bool remoteMissing = false;
    const bool remoteRead = remote.read(snapshotPath(snapshotId), &remoteMissing);
    CloudSnapshotFile local;
    bool localMissing = false;
    const bool localRead = local.read(localPath(snapshotId), &localMissing);
    if ((!remoteRead && !remoteMissing) || (!localRead && !localMissing)) {
        if (!localRead && !localMissing) {
            // A damaged local version is no version: the next open goes on without it.
            removeFile(localPath(snapshotId));
        }
        CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    const int64_t remoteRevision = remoteRead ? remote.revision : 0;
    if (localRead && local.revision < remoteRevision) {
        reportConflict(snapshotId, local, remote);
        return;
    }
    if (localRead) {
        // The folder did not move on since the local version was kept: it simply goes up.
        if (!writeRevision(snapshotId, local, remoteRevision)) {
            CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
            return;
        }
        removeFile(localPath(snapshotId));
        reportSnapshot(snapshotId, local);
        CloudStorageManager::fireOnOpenSnapshotSuccess(mModuleIdentifier, snapshotId, false);
        return;
    }
    if (remoteRead) {
        rememberRevision(snapshotId, remote.revision);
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
    created.modificationTime = now();
    reportSnapshot(snapshotId, created);
    CloudStorageManager::fireOnOpenSnapshotSuccess(mModuleIdentifier, snapshotId, true);
}

void CloudStorageBackendCloudKit::saveSnapshot(const std::string& snapshotId, const std::string& description,
                                               int64_t playtime, const ByteBuffer& data)
{
    debugLog("saveSnapshot", snapshotId + ", " + std::to_string(data.size()) + " bytes");
    CloudSnapshotFile remote;
    bool remoteMissing = false;
    if (!acceptsId(snapshotId) || (!remote.read(snapshotPath(snapshotId), &remoteMissing) && !remoteMissing)) {
        CloudStorageManager::fireOnSaveSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    const int64_t remoteRevision = remoteMissing ? 0 : remote.revision;
    const int64_t base = baseRevision(snapshotId);
    CloudSnapshotFile version;
    version.description = description;
    version.playtime = playtime;
    version.data = data;
    version.modificationTime = now();
    if (remoteRevision > base) {
        // Another device saved since this one last looked: keep this version for the next open.
        version.revision = base;
        if (!version.write(localPath(snapshotId))) {
            qvutil::logError("Local version of cloud snapshot " + snapshotId + " could not be kept");
        }
        CloudStorageManager::fireOnSaveSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    if (!writeRevision(snapshotId, version, std::max(remoteRevision, base))) {
        CloudStorageManager::fireOnSaveSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    removeFile(localPath(snapshotId));
    copyCoverToCloud(snapshotId);
    CloudStorageManager::fireOnSaveSnapshotSuccess(mModuleIdentifier, snapshotId);
}

void CloudStorageBackendCloudKit::deleteSnapshot(const std::string& snapshotId)
{
    debugLog("deleteSnapshot", snapshotId);
    std::error_code error;
    if (!acceptsId(snapshotId) || !fs::remove(snapshotPath(snapshotId), error)) {
        CloudStorageManager::fireOnDeleteSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    removeFile(coverPath(snapshotId));
    removeFile(basePath(snapshotId));
    removeFile(localPath(snapshotId));
    CloudStorageManager::fireOnDeleteSnapshotSuccess(mModuleIdentifier, snapshotId);
}

void CloudStorageBackendCloudKit::resolveSnapshotConflict(const std::string& snapshotId,
                                                          const std::string& conflictId,
                                                          const std::string& description, int64_t playtime,
                                                          const ByteBuffer& data)
{
    debugLog("resolveSnapshotConflict", snapshotId + ", " + conflictId);
    CloudSnapshotFile remote;
    bool remoteMissing = false;
    if (!acceptsId(snapshotId) || (!remote.read(snapshotPath(snapshotId), &remoteMissing) && !remoteMissing)) {
        CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    const int64_t remoteRevision = remoteMissing ? 0 : remote.revision;
    CloudSnapshotFile chosen;
    chosen.description = description;
    chosen.playtime = playtime;
    chosen.data = data;
    chosen.modificationTime = now();
    if (conflictId != conflictIdFor(snapshotId, remoteRevision)) {
        // The folder moved on since the conflict was reported: the choice meets the newer version.
        chosen.revision = revisionOfConflict(conflictId);
        if (chosen.write(localPath(snapshotId))) {
            openSnapshot(snapshotId, false);
        } else {
            CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
        }
        return;
    }
    if (!writeRevision(snapshotId, chosen, remoteRevision)) {
        CloudStorageManager::fireOnOpenSnapshotFailure(mModuleIdentifier, snapshotId);
        return;
    }
    removeFile(localPath(snapshotId));
    reportSnapshot(snapshotId, chosen);
    CloudStorageManager::fireOnOpenSnapshotSuccess(mModuleIdentifier, snapshotId, false);
}

void CloudStorageBackendCloudKit::requestCoverImage(const std::string& snapshotId)
{
    ByteBuffer image;
    if (!acceptsId(snapshotId) || !readBytes(coverPath(snapshotId), image)) {
        image.clear();
    }
    debugLog("requestCoverImage", snapshotId + ", " + std::to_string(image.size()) + " bytes");
    CloudStorageManager::fireCreateNativeCoverImage(mModuleIdentifier, snapshotId, image);
}

std::string CloudStorageBackendCloudKit::snapshotPath(const std::string& snapshotId) const
{
    return mCloudFolder + snapshotId + kSnapshotSuffix;
}

std::string CloudStorageBackendCloudKit::coverPath(const std::string& snapshotId) const
{
    return mCloudFolder + "_snapshot_" + snapshotId + ".png";
}

std::string CloudStorageBackendCloudKit::basePath(const std::string& snapshotId) const
{
    return mDeviceFolder + snapshotId + ".base";
}

std::string CloudStorageBackendCloudKit::localPath(const std::string& snapshotId) const
{
    return mDeviceFolder + snapshotId + ".local";
}

int64_t CloudStorageBackendCloudKit::baseRevision(const std::string& snapshotId) const
{
    CloudSnapshotFile base;
    bool missing = false;
    return base.read(basePath(snapshotId), &missing) ? base.revision : 0;
}

bool CloudStorageBackendCloudKit::rememberRevision(const std::string& snapshotId, int64_t revision) const
{
    CloudSnapshotFile base;
    base.revision = revision;
    base.modificationTime = now();
    return makeFolder(mDeviceFolder) && base.write(basePath(snapshotId));
}

bool CloudStorageBackendCloudKit::writeRevision(const std::string& snapshotId, CloudSnapshotFile& version,
                                                int64_t current) const
{
    version.revision = current + 1;
    version.modificationTime = now();
    if (!makeFolder(mCloudFolder) || !version.write(snapshotPath(snapshotId))) {
        return false;
    }
    if (!rememberRevision(snapshotId, version.revision)) {
        qvutil::logError("Revision of cloud snapshot " + snapshotId + " could not be remembered");
    }
    return true;
}

void CloudStorageBackendCloudKit::reportSnapshot(const std::string& snapshotId, const CloudSnapshotFile& file) const
{
    CloudStorageManager::fireCreateNativeSnapshot(mModuleIdentifier, snapshotId, file.description, file.playtime,
                                                  file.modificationTime, file.data);
}

void CloudStorageBackendCloudKit::reportConflict(const std::string& snapshotId, const CloudSnapshotFile& local,
                                                 const CloudSnapshotFile& remote) const
{
    const std::string conflictId = conflictIdFor(snapshotId, remote.revision);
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

void CloudStorageBackendCloudKit::copyCoverToCloud(const std::string& snapshotId) const
{
    std::vector<char> image;
    if (readBytes(mWritableFolder + "_snapshot_" + snapshotId + ".png", image) && !image.empty() &&
        !kite::KTFileUtils::writeFileAtomically(coverPath(snapshotId), image.data(), image.size())) {
        qvutil::logError("Cover of cloud snapshot " + snapshotId + " could not be copied");
    }
}

void CloudStorageBackendCloudKit::debugLog(const std::string& operation, const std::string& detail) const
{
    if (mEnableDebugLogs) {
        kite::KTLog("CloudStorageBackendCloudKit(%s): %s()\n%s    Thread: UI Thread", mModuleIdentifier.c_str(),
                    operation.c_str(), detail.empty() ? "" : ("    " + detail + "\n").c_str());
    }
}

}  // namespace qvplatform
