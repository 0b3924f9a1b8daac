/*
 * Joins the library's snapshot requests to the game's listeners and holds the one upload that is
 * waiting. sendData puts bytes and metadata into pendingUpload, writePendingUpload copies them
 * into a snapshot, and uploadSaved handles the stored result. Downloads and metadata go straight
 * on to the listeners.
 */
#include "game/cloud/CloudDataAdapter.h"

#include "engine/base/KTLog.h"
#include "framework/core/KTData.h"
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"
#include "game/cloud/AshvaleCloudManager.h"
#include "game/profile/PlayerProfile.h"

namespace ashvale {

SnapshotData::SnapshotData(SnapshotMetaData metaData, qvutil::KTData* data) : metaData(std::move(metaData)), data(data)
{
    // The bytes may be null. A retain here is matched by one release in the destructor, which is
    // why copying is deleted: a copy would release the same bytes a second time.
    if (data != nullptr) {
        data->retain();
    }
}

SnapshotData::~SnapshotData()
{
    if (data != nullptr) {
        data->release();
    }
}

CloudDataAdapter::CloudDataAdapter(AshvaleCloudManager* manager, std::string snapshotName)
    : CloudSyncListenerAdapter(manager, std::move(snapshotName))
{
}

AshvaleCloudManager* CloudDataAdapter::getManager() const
{
    // The cast holds because the constructor accepts no other kind of manager.
    return static_cast<AshvaleCloudManager*>(getSyncManager());
}

void CloudDataAdapter::sendData(qvutil::KTData* data, SnapshotMetaData metaData)
{
    beginUpload();
    // Must be set before startUpload, since writePendingUpload reads it without a null check.
    // Assigning it also lets go of an earlier upload here, and of its bytes if nobody else holds
    // them.
    pendingUpload = std::make_shared<SnapshotData>(std::move(metaData), data);
    startUpload();
}

void CloudDataAdapter::reportMetaData(qvutil::CloudStorageSnapshot* snapshot)
{
    kite::KTLog("%s", snapshot != nullptr ? "has currentsnapshot" : "has no currentsnapshot WTF");
    // Listeners are called in either case; a missing snapshot reaches them as empty metadata, not
    // as a failure.
    const SnapshotMetaData metaData =
        snapshot != nullptr ? SnapshotMetaData::fromSnapshot(snapshot) : SnapshotMetaData::createEmpty();
    forEachListener([&](CloudDataAdapterListener* listener) { listener->onMetaDataReceived(this, metaData); });
}

void CloudDataAdapter::reportOpened(Request /*request*/, qvutil::CloudStorageSnapshot* snapshot)
{
    kite::KTLog("%s", "TEST TEST THE TEST!!!");
    forEachListener([&](CloudDataAdapterListener* listener) { listener->onDataReceived(this, snapshot); });
}

void CloudDataAdapter::uploadSaved(qvutil::CloudStorageSnapshot* snapshot)
{
    setCurrentSnapshot(snapshot);
    // The bytes sent are not kept; a later download opens the snapshot afresh.
    snapshot->setData(0, nullptr, true);
    PlayerProfile::sharedInstance()->incrementCloudsaveProgress();
}

void CloudDataAdapter::writePendingUpload(qvutil::CloudStorageSnapshot* snapshot)
{
    snapshot->setPlaytime(pendingUpload->metaData.playtime);
    snapshot->setDescription(pendingUpload->metaData.description);
    snapshot->setData(pendingUpload->data);
}

} // namespace ashvale
