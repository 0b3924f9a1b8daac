/*
 * Ties one cloud storage module to the game: it starts and ends the framework's cloud storage,
 * requests the snapshot list and hands out adapters by name. The product's calls and the
 * framework's callbacks meet in fetchingSnapshots, which fetchSnapshots sets and a list answer, a
 * failed login or a logout clears. A fetch does nothing until the framework runs, which
 * initCloudStorage sees to. The initialised flag records that this manager has registered itself,
 * and without it neither shutdown nor the destructor touches the framework. Callbacks about a
 * single snapshot only write a debug line.
 */
#include "game/util/CloudSyncManager.h"

#include "engine/base/KTLog.h"
#include "framework/services/cloudstorage/CloudStorageManager.h"
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "game/util/CloudDataAdapter.h"

namespace ostrevia {

const char* const CloudSyncManager::BACKEND_TYPE = "cloudkit";

namespace {

// The one backend whose players must be signed in to the game service.
const char* const kSignInBackend = "googleplay";

// Gives an empty id for a null snapshot, so the log callbacks can pass on whatever pointer they
// receive.
std::string idOf(const qvutil::CloudStorageSnapshot* snapshot)
{
    return snapshot != nullptr ? snapshot->getSnapshotIdentifier() : std::string();
}

} // namespace

CloudSyncManager::CloudSyncManager() : CloudSyncManager(std::string(), Flags()) {}

CloudSyncManager::CloudSyncManager(std::string moduleId, Flags flags)
    : moduleId(std::move(moduleId)), flags(flags), initialised(false), fetchingSnapshots(false)
{
}

CloudSyncManager::~CloudSyncManager()
{
    // After shutdownCloudStorage the flag is false and this block is skipped, so the framework is
    // not purged a second time. The delegate is removed before the purge, while the instance it
    // was registered with still exists.
    if (initialised) {
        qvutil::CloudStorageManager::sharedInstance()->removeDelegate(this, moduleId);
        qvutil::CloudStorageManager::purgeInstance();
        initialised = false;
    }
}

std::shared_ptr<CloudDataAdapter> CloudSyncManager::createDataAdapter(const std::string& name)
{
    // Two calls with the same name return the same adapter as long as someone holds the first one.
    // Once the last holder lets go, the map's weak pointer has expired and the next call builds a
    // fresh adapter in its place.
    return sharedAdapter<CloudDataAdapter>(this, name);
}

void CloudSyncManager::fetchSnapshots()
{
    qvutil::CloudStorageManager* storage = qvutil::CloudStorageManager::sharedInstance();
    // Before the cloud storage runs no request could go out, and none may be waited for.
    if (fetchingSnapshots || !storage->isInitialized()) {
        return;
    }
    // The flag goes up before the request leaves. If the answer came back inside loadSnapshots,
    // setting it afterwards would overwrite the cleared flag and block every later fetch.
    fetchingSnapshots = true;
    storage->loadSnapshots(true, moduleId);
}

void CloudSyncManager::login()
{
    qvutil::CloudStorageManager::sharedInstance()->login(moduleId);
}

void CloudSyncManager::initCloudStorage()
{
    // Turning cloud saving on later does not start anything by itself; this method has to be
    // called again then.
    if (!isCloudStorageEnabled() || initialised) {
        return;
    }
    qvutil::CloudStorageManager* storage = qvutil::CloudStorageManager::sharedInstance();
    // A framework already started keeps the modules it was started with.
    if (!storage->isInitialized()) {
        // For a module id of "save" the keys are "module.save", set to the backend type, and
        // "save.cloudkit.debug.logs", set to "true" or "false".
        storage->setBackendData("module." + moduleId, BACKEND_TYPE);
        storage->setBackendData(moduleId + "." + BACKEND_TYPE + ".debug.logs",
                                isFlagSet(Flag::DEBUG_LOGS) ? "true" : "false");
    }
    // Registering before init means that a callback sent during the start already reaches this
    // manager. Such a callback can fetch at once, because fetchSnapshots asks the framework
    // whether it runs and not the initialised flag, which is still false here.
    storage->addDelegate(this, moduleId);
    storage->init();
    initialised = true;
}

void CloudSyncManager::shutdownCloudStorage()
{
    if (!initialised) {
        return;
    }
    qvutil::CloudStorageManager::purgeInstance();
    initialised = false;
}

bool CloudSyncManager::isCloudStorageAvailable()
{
    // False when the framework was already running with another backend for this module, since
    // initCloudStorage then leaves the backend settings alone.
    return qvutil::CloudStorageManager::sharedInstance()->getModuleType(moduleId) == BACKEND_TYPE;
}

bool CloudSyncManager::isLoggedIn() const
{
    // Every backend but the sign-in one counts as logged in without a check, so true does not
    // prove that a player account exists.
    if (qvutil::CloudStorageManager::sharedInstance()->getModuleType(moduleId) != kSignInBackend) {
        return true;
    }
    return qvutil::SocialGamingManager::sharedInstance()->getActivePlayer("") != nullptr;
}

void CloudSyncManager::debugLog(const std::string& line) const
{
    if (isFlagSet(Flag::DEBUG_LOGS)) {
        // The line is passed as an argument and not as the format, so a percent sign in a snapshot
        // id is printed as it stands.
        kite::KTLog("%s", line.c_str());
    }
}

void CloudSyncManager::logCallback(const std::string& module, const char* callback) const
{
    debugLog("CloudSyncManager: " + module + ": " + callback + "()");
}

void CloudSyncManager::logCallback(const std::string& module, const char* callback,
                                   const std::string& snapshotId) const
{
    debugLog("CloudSyncManager: " + module + ": " + callback + "(id: " + snapshotId + ")");
}

void CloudSyncManager::logCallback(const std::string& module, const char* callback,
                                   qvutil::CloudStorageSnapshot* snapshot, bool flag) const
{
    // The flag is written as 1 or 0: module "m", id "a" and true give "CloudSyncManager: m:
    // onSnapshotOpened(id: a, new: 1)". onSnapshotSelected shares this form, so its flag also
    // appears under "new".
    debugLog("CloudSyncManager: " + module + ": " + callback + "(id: " + idOf(snapshot) + ", new: " + (flag ? "1" : "0") + ")");
}

void CloudSyncManager::onLogin(const std::string& module)
{
    logCallback(module, "onLogin");
    // Sends nothing if a list request is already open; the answer to that one serves the login
    // too.
    fetchSnapshots();
}

void CloudSyncManager::onLoginFailed(const std::string& module)
{
    logCallback(module, "onLoginFailed");
    // No list answer is waited for after a failed login. Left set, the flag would make
    // fetchSnapshots return early from then on.
    fetchingSnapshots = false;
}

void CloudSyncManager::onLogout(const std::string& module)
{
    logCallback(module, "onLogout");
    fetchingSnapshots = false;
}

void CloudSyncManager::onReceivedSnapshots(const std::string& module,
                                           const std::vector<qvutil::CloudStorageSnapshot*>& snapshots)
{
    logCallback(module, "onReceivedSnapshots");
    fetchingSnapshots = false;
    // Identifiers only: descriptions carry player names and device ids.
    for (qvutil::CloudStorageSnapshot* snapshot : snapshots) {
        debugLog("CloudSyncManager:   - snapshot: " + idOf(snapshot));
    }
}

void CloudSyncManager::onFailedToReceiveSnapshots(const std::string& module)
{
    logCallback(module, "onFailedToReceiveSnapshots");
    // A failed request counts as finished, so the next fetchSnapshots can try again; there is no
    // retry from here.
    fetchingSnapshots = false;
}

void CloudSyncManager::onSnapshotOpened(const std::string& module, qvutil::CloudStorageSnapshot* snapshot,
                                        bool created)
{
    logCallback(module, "onSnapshotOpened", snapshot, created);
}

void CloudSyncManager::onFailedToOpenSnapshot(const std::string& module, const std::string& snapshotId)
{
    logCallback(module, "onFailedToOpenSnapshot", snapshotId);
}

void CloudSyncManager::onSnapshotOpenConflict(const std::string& module, qvutil::CloudStorageSnapshot* snapshot)
{
    // Passing the id picks the overload without a flag; a pointer and a bool, as in
    // onSnapshotOpened, pick the one that also prints "new".
    logCallback(module, "onSnapshotOpenConflict", idOf(snapshot));
}

void CloudSyncManager::onSnapshotSaved(const std::string& module, qvutil::CloudStorageSnapshot* snapshot)
{
    logCallback(module, "onSnapshotSaved", idOf(snapshot));
}

void CloudSyncManager::onFailedToSaveSnapshot(const std::string& module, const std::string& snapshotId)
{
    logCallback(module, "onFailedToSaveSnapshot", snapshotId);
}

void CloudSyncManager::onSnapshotDeleted(const std::string& module, qvutil::CloudStorageSnapshot* snapshot)
{
    logCallback(module, "onSnapshotDeleted", idOf(snapshot));
}

void CloudSyncManager::onFailedToDeleteSnapshot(const std::string& module, const std::string& snapshotId)
{
    logCallback(module, "onFailedToDeleteSnapshot", snapshotId);
}

void CloudSyncManager::onSnapshotSelected(const std::string& module, qvutil::CloudStorageSnapshot* snapshot,
                                          bool flag)
{
    logCallback(module, "onSnapshotSelected", snapshot, flag);
}

void CloudSyncManager::onUIClosed(const std::string& module)
{
    logCallback(module, "onUIClosed");
}

} // namespace ostrevia
