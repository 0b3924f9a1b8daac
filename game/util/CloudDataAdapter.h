#ifndef OSTREVIA_CLOUDDATAADAPTER_H
#define OSTREVIA_CLOUDDATAADAPTER_H

#include "game/util/CloudSyncListenerAdapter.h"
#include "game/util/DataBuffer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ostrevia {

class CloudDataAdapter;

// A snapshot as the cloud reports it; the description is kept as it is.
struct SnapshotMetaData
{
    static SnapshotMetaData createEmpty();
    static SnapshotMetaData fromSnapshot(qvutil::CloudStorageSnapshot* snapshot);

    std::string snapshotId;
    std::string description;
    int64_t timestamp = 0;
    int64_t playtime = 0;
};

// An upload waiting to be sent, with its own copy of the bytes.
struct SnapshotData
{
    SnapshotMetaData metaData;
    DataBuffer data;
};

class CloudDataAdapterListener
{
public:
    virtual ~CloudDataAdapterListener() {}

    virtual void onStateChanged(CloudDataAdapter* adapter, CloudSyncAdapter::CloudDataState state) = 0;
    // Null when no snapshot of the name was found.
    virtual void onMetaDataReceived(CloudDataAdapter* adapter, const SnapshotMetaData* metaData) = 0;
    virtual void onDataReceived(CloudDataAdapter* adapter, qvutil::CloudStorageSnapshot* snapshot) = 0;
    virtual void onDataReceiveFailed(CloudDataAdapter* adapter) = 0;
    virtual void onDataSent(CloudDataAdapter* adapter) = 0;
    virtual void onDataSendFailed(CloudDataAdapter* adapter) = 0;
    virtual void onConflictOccured(CloudDataAdapter* adapter, qvutil::CloudStorageSnapshot* snapshot) = 0;
    virtual void onSnapshotDeleted(CloudDataAdapter* adapter) = 0;
    virtual void onSnapshotDeleteFailed(CloudDataAdapter* adapter) = 0;
};

// The library's adapter of one named snapshot; obtained from CloudSyncManager::createDataAdapter.
class CloudDataAdapter : public CloudSyncListenerAdapter<CloudDataAdapter, CloudDataAdapterListener, SnapshotData>
{
public:
    CloudDataAdapter(CloudSyncManager* manager, std::string snapshotName);

    CloudSyncManager* getManager() const { return getSyncManager(); }

    // The adapter keeps its own copy of the bytes until they are sent or dropped.
    void sendData(DataBuffer data, SnapshotMetaData metaData);

protected:
    void reportMetaData(qvutil::CloudStorageSnapshot* snapshot) override;
    void reportOpened(Request request, qvutil::CloudStorageSnapshot* snapshot) override;
    void uploadSaved(qvutil::CloudStorageSnapshot* snapshot) override;
    void writePendingUpload(qvutil::CloudStorageSnapshot* snapshot) override;
};

} // namespace ostrevia

#endif
