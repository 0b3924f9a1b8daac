/*
 * Passes the connector operations on to C functions of the platform module, with the module id as
 * the first argument so that one set of functions can serve several modules. Strings and bytes
 * cross as plain pointers into the caller's objects, and nothing is stored here. Apart from the
 * availability query the calls return nothing; their outcome comes in through
 * CloudStorageManager::onNativeCallback.
 */
#include "framework/services/cloudstorage/CloudStorageConnectorObjC.h"

#include "framework/core/KTData.h"
#include "framework/services/cloudstorage/CloudStorageConflictData.h"
#include "framework/services/cloudstorage/CloudStorageManager.h"
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"
#include "framework/services/cloudstorage/platform/CloudStorageManager.h"

namespace qvinternal {

// The bridge bundles the C functions for the module's life cycle and the base class receives them
// with the platform class, so the operations below need no more than the module id.
CloudStorageConnectorObjC::CloudStorageConnectorObjC(const std::string& moduleIdentifier,
                                                     const std::string& backendType, const std::string& platformClass)
    : CloudStorageConnector(moduleIdentifier, backendType, platformClass,
                            PlatformData::bridge(CloudStorageManager_configure, CloudStorageManager_createModule,
                                                 CloudStorageManager_initModule, CloudStorageManager_disposeModule))
{
}

void CloudStorageConnectorObjC::login()
{
    CloudStorageManager_login(moduleIdentifier.c_str());
}

void CloudStorageConnectorObjC::logout()
{
    CloudStorageManager_logout(moduleIdentifier.c_str());
}

bool CloudStorageConnectorObjC::isCloudStorageAvailable()
{
    return CloudStorageManager_isCloudStorageAvailable(moduleIdentifier.c_str());
}

void CloudStorageConnectorObjC::showSnapshots(const std::string& title, bool allowAdd, bool allowDelete)
{
    CloudStorageManager_showSnapshots(moduleIdentifier.c_str(), title.c_str(), allowAdd, allowDelete);
}

void CloudStorageConnectorObjC::loadSnapshots(bool forceReload)
{
    CloudStorageManager_loadSnapshots(moduleIdentifier.c_str(), forceReload);
}

void CloudStorageConnectorObjC::openSnapshot(const std::string& name, bool createIfMissing)
{
    CloudStorageManager_openSnapshot(moduleIdentifier.c_str(), name.c_str(), createIfMissing);
}

void CloudStorageConnectorObjC::takeSnapshot(const std::string& name)
{
    CloudStorageManager_takeSnapshot(moduleIdentifier.c_str(), name.c_str());
}

void CloudStorageConnectorObjC::saveSnapshot(const std::string& name, const std::string& description,
                                             long long playedTime, unsigned long dataLength, const char* data)
{
    // The C interface takes the length as an int, so dataLength has to fit one.
    CloudStorageManager_saveSnapshot(moduleIdentifier.c_str(), name.c_str(), description.c_str(), playedTime,
                                     static_cast<int>(dataLength), data);
}

void CloudStorageConnectorObjC::deleteSnapshot(const std::string& name)
{
    CloudStorageManager_deleteSnapshot(moduleIdentifier.c_str(), name.c_str());
}

// The snapshot must carry conflict data, because its conflict id is read from there.
// CloudStorageManager::resolveSnapshotConflict tests for that before it forwards.
void CloudStorageConnectorObjC::resolveSnapshotConflict(qvutil::CloudStorageSnapshot* snapshot)
{
    // The bytes sent are the snapshot's own data, not the local or remote version in its conflict
    // data, so the client has to put its choice there before the call.
    qvutil::KTData* data = snapshot->getDataObject();
    CloudStorageManager_resolveSnapshotConflict(
        moduleIdentifier.c_str(), snapshot->getSnapshotIdentifier().c_str(),
        snapshot->getConflictData()->getConflictIdentifier().c_str(), snapshot->getDescription().c_str(),
        snapshot->getPlaytime(), static_cast<int>(data->getSize()), data->getData());
}

void CloudStorageConnectorObjC::requestCoverImage(qvutil::CloudStorageSnapshot* snapshot)
{
    CloudStorageManager_requestCoverImage(moduleIdentifier.c_str(), snapshot->getSnapshotIdentifier().c_str());
}

}  // namespace qvinternal
