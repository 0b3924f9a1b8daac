#ifndef ASHVALE_CLOUD_CLOUDDATAADAPTER_H
#define ASHVALE_CLOUD_CLOUDDATAADAPTER_H

#include "game/cloud/SnapshotMetaData.h"
#include "game/util/CloudSyncListenerAdapter.h"

#include <memory>
#include <string>

namespace ashvale {

class AshvaleCloudManager;
class CloudDataAdapter;

using CloudDataState = ostrevia::CloudSyncAdapter::CloudDataState;

// An upload waiting to be sent. It holds its own reference to the bytes, so the caller may let
// go of them at once.
class SnapshotData
{
public:
    SnapshotData(SnapshotMetaData metaData, qvutil::KTData* data);
    SnapshotData(const SnapshotData&) = delete;
    SnapshotData& operator=(const SnapshotData&) = delete;
    ~SnapshotData();

    SnapshotMetaData metaData;
    qvutil::KTData* data;
};

class CloudDataAdapterListener
{
public:
    virtual ~CloudDataAdapterListener() {}

    virtual void onStateChanged(CloudDataAdapter* adapter, CloudDataState state) = 0;
    // Empty metadata when no snapshot of the name was found.
    virtual void onMetaDataReceived(CloudDataAdapter* adapter, SnapshotMetaData metaData) = 0;
    virtual void onDataReceived(CloudDataAdapter* adapter, qvutil::CloudStorageSnapshot* snapshot) = 0;
    virtual void onDataReceiveFailed(CloudDataAdapter* adapter) = 0;
    virtual void onDataSent(CloudDataAdapter* adapter) = 0;
    virtual void onDataSendFailed(CloudDataAdapter* adapter) = 0;
    virtual void onConflictOccured(CloudDataAdapter* adapter, qvutil::CloudStorageSnapshot* snapshot) = 0;
    virtual void onSnapshotDeleted(CloudDataAdapter* adapter) = 0;
    virtual void onSnapshotDeleteFailed(CloudDataAdapter* adapter) = 0;
};

// The game's adapter of one named snapshot (the savegame bundle): the library's request machine
// with the game's metadata, the profile's cloud flag and its progress counter. Obtained from
// AshvaleCloudManager::createDataAdapter.
class CloudDataAdapter
    : public ostrevia::CloudSyncListenerAdapter<CloudDataAdapter, CloudDataAdapterListener, SnapshotData>
{
public:
    CloudDataAdapter(AshvaleCloudManager* manager, std::string snapshotName);

    AshvaleCloudManager* getManager() const;

    // The metadata's play time and description go with the data; the profile's progress counter
    // rises once the upload is stored.
    void sendData(qvutil::KTData* data, SnapshotMetaData metaData);

protected:
    void reportMetaData(qvutil::CloudStorageSnapshot* snapshot) override;
    void reportOpened(Request request, qvutil::CloudStorageSnapshot* snapshot) override;
    void uploadSaved(qvutil::CloudStorageSnapshot* snapshot) override;
    void writePendingUpload(qvutil::CloudStorageSnapshot* snapshot) override;
};

} // namespace ashvale

#endif
