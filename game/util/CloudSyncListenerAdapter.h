#ifndef OSTREVIA_CLOUDSYNCLISTENERADAPTER_H
#define OSTREVIA_CLOUDSYNCLISTENERADAPTER_H

#include "game/util/CloudSyncAdapter.h"
#include "game/util/ListenerSupport.h"

#include <memory>
#include <string>

namespace ostrevia {

// The request machine with a product's listener list and pending-upload record. Adapter is the
// product's adapter (the listeners are told about it); it reports metadata and opened snapshots
// in its own form and writes its pending upload into the snapshot.
template <class Adapter, class Listener, class Pending>
class CloudSyncListenerAdapter : public CloudSyncAdapter, public ListenerSupport<Listener>
{
public:
    using MetaData = decltype(Pending::metaData);

    // Resolves the conflict of the current snapshot in favour of the data, with the metadata's
    // play time and description.
    void resolveConflict(qvutil::KTData* data, MetaData metaData)
    {
        resolveConflictWith(data, metaData.description, metaData.playtime);
    }

protected:
    CloudSyncListenerAdapter(CloudSyncManager* manager, std::string snapshotName)
        : CloudSyncAdapter(manager, std::move(snapshotName))
    {
    }

    Adapter* self() { return static_cast<Adapter*>(this); }

    void tell(void (Listener::*call)(Adapter*))
    {
        this->forEachListener([&](Listener* listener) { (listener->*call)(self()); });
    }

    void reportStateChanged(CloudDataState state) override
    {
        this->forEachListener([&](Listener* listener) { listener->onStateChanged(self(), state); });
    }
    void reportDataReceiveFailed() override { tell(&Listener::onDataReceiveFailed); }
    void reportDataSent() override { tell(&Listener::onDataSent); }
    void reportDataSendFailed() override { tell(&Listener::onDataSendFailed); }
    void reportConflict(qvutil::CloudStorageSnapshot* snapshot) override
    {
        this->forEachListener([&](Listener* listener) { listener->onConflictOccured(self(), snapshot); });
    }
    void reportSnapshotDeleted() override { tell(&Listener::onSnapshotDeleted); }
    void reportSnapshotDeleteFailed() override { tell(&Listener::onSnapshotDeleteFailed); }

    bool hasPendingUpload() const override { return pendingUpload != nullptr; }
    void dropPendingUpload() override { pendingUpload.reset(); }

    std::shared_ptr<Pending> pendingUpload;
};

} // namespace ostrevia

#endif
