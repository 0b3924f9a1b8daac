/*
 * Implements the cloud storage operations as empty bodies and reports the storage as unavailable,
 * so callers can use a backend without checking for null.
 */
#include "framework/services/cloudstorage/CloudStorageBackendDummy.h"

#include "framework/services/cloudstorage/CloudStorageManager.h"

namespace qvinternal {

// The connector base still gets the real module identifier; the platform name is "dummy" and the
// platform data is default-built.
CloudStorageBackendDummy::CloudStorageBackendDummy(const std::string& moduleIdentifier)
    : CloudStorageConnector(moduleIdentifier, "dummy", "", PlatformData())
{
}

void CloudStorageBackendDummy::login() {}

void CloudStorageBackendDummy::logout() {}

bool CloudStorageBackendDummy::isCloudStorageAvailable()
{
    return false;
}

void CloudStorageBackendDummy::showSnapshots(const std::string& /*title*/, bool /*allowAdd*/, bool /*allowDelete*/) {}

// Fires no event, so a caller must not wait for an answer from this backend.
void CloudStorageBackendDummy::loadSnapshots(bool /*forceReload*/) {}

void CloudStorageBackendDummy::openSnapshot(const std::string& /*name*/, bool /*createIfMissing*/) {}

void CloudStorageBackendDummy::takeSnapshot(const std::string& /*name*/) {}

// The bytes are neither read, kept nor freed here; they stay with the caller.
void CloudStorageBackendDummy::saveSnapshot(const std::string& /*name*/, const std::string& /*description*/,
                                            long long /*playedTime*/, unsigned long /*dataLength*/,
                                            const char* /*data*/)
{
}

void CloudStorageBackendDummy::deleteSnapshot(const std::string& /*name*/) {}

void CloudStorageBackendDummy::resolveSnapshotConflict(qvutil::CloudStorageSnapshot* /*snapshot*/) {}

void CloudStorageBackendDummy::requestCoverImage(qvutil::CloudStorageSnapshot* /*snapshot*/) {}

}  // namespace qvinternal
