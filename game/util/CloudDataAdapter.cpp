/*
 * Turns the base adapter's snapshot events into listener calls with plain metadata, and holds the
 * upload that the base class sends later. sendData stores the bytes, and the base calls
 * writePendingUpload once it has a snapshot to fill.
 */
#include "game/util/CloudDataAdapter.h"

#include "framework/services/cloudstorage/CloudStorageSnapshot.h"

namespace ostrevia {

SnapshotMetaData SnapshotMetaData::createEmpty()
{
    return SnapshotMetaData();
}

SnapshotMetaData SnapshotMetaData::fromSnapshot(qvutil::CloudStorageSnapshot* snapshot)
{
    SnapshotMetaData metaData;
    metaData.snapshotId = snapshot->getSnapshotIdentifier();
    metaData.description = snapshot->getDescription();
    metaData.timestamp = snapshot->getLastModificationTimestamp();
    metaData.playtime = snapshot->getPlaytime();
    return metaData;
}

CloudDataAdapter::CloudDataAdapter(CloudSyncManager* manager, std::string snapshotName)
    : CloudSyncListenerAdapter(manager, std::move(snapshotName))
{
}

void CloudDataAdapter::sendData(DataBuffer data, SnapshotMetaData metaData)
{
    // Must come before the new upload is stored, because it drops the pending one and fails any
    // other running request. startUpload comes last, as it may write the bytes at once.
    beginUpload();
    pendingUpload = std::make_shared<SnapshotData>(SnapshotData{std::move(metaData), std::move(data)});
    startUpload();
}

void CloudDataAdapter::reportMetaData(qvutil::CloudStorageSnapshot* snapshot)
{
    forEachListener([&](CloudDataAdapterListener* listener) {
        if (snapshot == nullptr) {
            listener->onMetaDataReceived(this, nullptr);
            return;
        }
        // Lives only for this call, so a listener that needs the metadata later has to copy it.
        const SnapshotMetaData metaData = SnapshotMetaData::fromSnapshot(snapshot);
        listener->onMetaDataReceived(this, &metaData);
    });
}

void CloudDataAdapter::reportOpened(Request request, qvutil::CloudStorageSnapshot* snapshot)
{
    forEachListener([&](CloudDataAdapterListener* listener) {
        const SnapshotMetaData metaData = SnapshotMetaData::fromSnapshot(snapshot);
        listener->onMetaDataReceived(this, &metaData);
        // After a resolved conflict the listener gets the metadata alone.
        if (request == REQUEST_DOWNLOAD) {
            listener->onDataReceived(this, snapshot);
        }
    });
}

void CloudDataAdapter::uploadSaved(qvutil::CloudStorageSnapshot* /*snapshot*/)
{
    // With no current snapshot, the next upload or download lists the cloud again before it acts.
    setCurrentSnapshot(nullptr);
}

void CloudDataAdapter::writePendingUpload(qvutil::CloudStorageSnapshot* snapshot)
{
    snapshot->setPlaytime(pendingUpload->metaData.playtime);
    snapshot->setDescription(pendingUpload->metaData.description);
    snapshot->setData(pendingUpload->data.size(), reinterpret_cast<char*>(pendingUpload->data.begin()), true);
}

} // namespace ostrevia
