/*
 * Keeps a module's snapshots in a map from id to object and holds one reference on each entry. The
 * list that getSnapshots hands out is a cache of that map: adding, updating or removing sets the
 * dirty flag, and the next getSnapshots refills the same vector. Entries leave through
 * removeSnapshot, which gives the reference back, also when the connector is destroyed.
 */
#include "framework/services/cloudstorage/CloudStorageConnector.h"

#include "framework/services/cloudstorage/CloudStorageManager.h"
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"

#include <algorithm>

namespace qvinternal {

namespace {
const std::string kConflictPrefix = "conflict://";
}

CloudStorageConnector::~CloudStorageConnector()
{
    clearKnownSnapshots({});
}

const std::vector<qvutil::CloudStorageSnapshot*>& CloudStorageConnector::getSnapshots()
{
    if (snapshotListDirty) {
        snapshotList.clear();
        for (const auto& [identifier, snapshot] : knownSnapshots) {
            if (identifier.compare(0, kConflictPrefix.size(), kConflictPrefix) != 0) {
                snapshotList.push_back(snapshot);
            }
        }
        snapshotListDirty = false;
    }
    return snapshotList;
}

qvutil::CloudStorageSnapshot* CloudStorageConnector::getSnapshot(const std::string& snapshotId) const
{
    auto found = knownSnapshots.find(snapshotId);
    return found != knownSnapshots.end() ? found->second : nullptr;
}

void CloudStorageConnector::addSnapshot(qvutil::CloudStorageSnapshot* snapshot)
{
    if (snapshot == nullptr) {
        return;
    }
    // Retained before the removal, since the known entry may be this very object and its release
    // could otherwise destroy it.
    snapshot->retain();
    removeSnapshot(snapshot->getSnapshotIdentifier());
    knownSnapshots[snapshot->getSnapshotIdentifier()] = snapshot;
    snapshotListDirty = true;
}

qvutil::CloudStorageSnapshot* CloudStorageConnector::addSnapshot(const std::string& snapshotId,
                                                                 const std::string& description, int64_t playtime,
                                                                 int64_t modificationTime)
{
    snapshotListDirty = true;
    if (qvutil::CloudStorageSnapshot* known = getSnapshot(snapshotId)) {
        known->updateSnapshot(description, playtime, modificationTime);
        return known;
    }
    auto* snapshot = new qvutil::CloudStorageSnapshot(moduleIdentifier, snapshotId, description, playtime,
                                                      modificationTime);
    // The map takes over the reference that new created, so there is no retain here, unlike in the
    // other overload.
    knownSnapshots[snapshotId] = snapshot;
    return snapshot;
}

void CloudStorageConnector::removeSnapshot(const std::string& snapshotId)
{
    auto found = knownSnapshots.find(snapshotId);
    if (found == knownSnapshots.end()) {
        return;
    }
    qvutil::CloudStorageSnapshot* snapshot = found->second;
    knownSnapshots.erase(found);
    snapshotListDirty = true;
    snapshot->release();
}

void CloudStorageConnector::clearKnownSnapshots(const std::vector<std::string>& snapshotIds)
{
    // The ids are collected first because removeSnapshot erases from the map that this loop walks.
    std::vector<std::string> forgotten;
    for (const auto& entry : knownSnapshots) {
        const bool listed = std::find(snapshotIds.begin(), snapshotIds.end(), entry.first) != snapshotIds.end();
        if (snapshotIds.empty() || !listed) {
            forgotten.push_back(entry.first);
        }
    }
    for (const std::string& snapshotId : forgotten) {
        removeSnapshot(snapshotId);
    }
    snapshotListDirty = true;
}

}  // namespace qvinternal
