#ifndef OSTREVIA_CLOUDSYNCMANAGER_H
#define OSTREVIA_CLOUDSYNCMANAGER_H

#include "framework/services/cloudstorage/CloudStorageDelegate.h"
#include "game/util/FlagSet.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrevia {

class CloudDataAdapter;
class CloudSyncAdapter;

// The cloud-save connection of a product: the framework module holding its snapshots, at most one
// snapshot-list request on its way, and one shared adapter per snapshot name. A product derives
// from it and says whether cloud saving is on. Game-loop thread only.
class CloudSyncManager : private qvutil::CloudStorageDelegate
{
public:
    enum class Flag : unsigned int {
        DEBUG_LOGS = 0,
    };
    using Flags = FlagSet<Flag, unsigned int>;

    // The framework backend that initCloudStorage declares for the module: the cloud folder.
    static const char* const BACKEND_TYPE;

    CloudSyncManager();
    CloudSyncManager(std::string moduleId, Flags flags);
    CloudSyncManager(const CloudSyncManager&) = delete;
    CloudSyncManager& operator=(const CloudSyncManager&) = delete;
    // Unregisters and ends the framework's cloud storage when this manager started it.
    ~CloudSyncManager() override;

    const std::string& getModuleId() const { return moduleId; }
    Flags getFlags() const { return flags; }
    bool isFlagSet(Flag flag) const { return flags.isSet(flag); }
    bool isInitialised() const { return initialised; }
    bool isFetchingSnapshots() const { return fetchingSnapshots; }
    void setFetchingSnapshots(bool fetching) { fetchingSnapshots = fetching; }
    void updateState() {}

    // The living adapter of the name, or a new one; the manager does not keep it alive.
    std::shared_ptr<CloudDataAdapter> createDataAdapter(const std::string& name);
    // Sends a snapshot-list request unless one is on its way or the cloud storage is not running.
    void fetchSnapshots();
    void login();
    // Declares the module with the cloud folder backend, registers, and starts the framework's
    // cloud storage; only while cloud saving is on, once.
    void initCloudStorage();
    void shutdownCloudStorage();
    // The module really runs the backend initCloudStorage declared.
    bool isCloudStorageAvailable();
    virtual bool isLoggedIn() const;

    virtual bool isCloudStorageEnabled() const = 0;
    virtual void setCloudStorageEnabled(bool enabled) = 0;

    // A line of the debug log, written only with DEBUG_LOGS.
    void debugLog(const std::string& line) const;

protected:
    // The adapter of the name held in the map when it lives and is of that type, or a new one.
    template <class Adapter, class Manager>
    std::shared_ptr<Adapter> sharedAdapter(Manager* owner, const std::string& name)
    {
        auto found = adapters.find(name);
        if (found != adapters.end()) {
            if (auto alive = std::dynamic_pointer_cast<Adapter>(found->second.lock())) {
                return alive;
            }
        }
        auto adapter = std::make_shared<Adapter>(owner, name);
        adapters[name] = adapter;
        return adapter;
    }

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

    void logCallback(const std::string& moduleId, const char* callback) const;
    void logCallback(const std::string& moduleId, const char* callback, const std::string& snapshotId) const;
    void logCallback(const std::string& moduleId, const char* callback, qvutil::CloudStorageSnapshot* snapshot,
                     bool flag) const;

    std::string moduleId;
    Flags flags;
    bool initialised;
    bool fetchingSnapshots;
    std::map<std::string, std::weak_ptr<CloudSyncAdapter>> adapters;
};

} // namespace ostrevia

#endif
