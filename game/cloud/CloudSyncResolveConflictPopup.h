#ifndef ASHVALE_CLOUD_CLOUDSYNCRESOLVECONFLICTPOPUP_H
#define ASHVALE_CLOUD_CLOUDSYNCRESOLVECONFLICTPOPUP_H

#include "game/cloud/CloudSyncPopup.h"
#include "game/ui/MenuButton.h"

#include <string>

namespace qvutil {
class KTData;
}

namespace ashvale {

class CloudsyncInformationBox;
class MenuButtonSpriteWithLabel;

// This device's save and the cloud's side by side; the player picks the one the cloud keeps.
// The device's files stay as they are until a download. Closes on the adapter's answer, or when
// the player accepts the error shown for a failure or a silent cloud, and then tells its parent.
class CloudSyncResolveConflictPopup : public CloudSyncPopup
{
public:
    static constexpr int kTagChoiceNode = 99;
    static constexpr int kTagTimeout = 98;
    static constexpr float kTimeout = 10.0f;

    static CloudSyncResolveConflictPopup* create(CloudSyncPopup* parent, qvutil::CloudStorageSnapshot* snapshot);

    CloudSyncResolveConflictPopup();
    ~CloudSyncResolveConflictPopup() override;

    using CloudSyncPopup::init;

    void onCancelClicked(MenuButton* button) override;
    void onMetaDataReceived(CloudDataAdapter* adapter, SnapshotMetaData meta) override;
    void onDataReceived(CloudDataAdapter* adapter, qvutil::CloudStorageSnapshot* snapshot) override;
    void onDataReceiveFailed(CloudDataAdapter* adapter) override;
    void onDataSent(CloudDataAdapter* adapter) override;
    void onDataSendFailed(CloudDataAdapter* adapter) override;
    virtual bool init(CloudSyncPopup* parent, qvutil::CloudStorageSnapshot* snapshot);

    Popup* getPopup() const { return frame; }
    kite::KTNodeRGBA* createSettingsNode(SnapshotMetaData local, SnapshotMetaData cloud);

    void onLocalClicked(MenuButton* button);
    void onRemoteClicked(MenuButton* button);
    void onTimeout();
    void onFailPopupAccepted();
    void onSyncing() {}

    MenuButton* getLocalButton() const { return localButton; }
    MenuButton* getCloudButton() const { return cloudButton; }
    CloudsyncInformationBox* getLocalBox() const { return localBox; }
    CloudsyncInformationBox* getCloudBox() const { return cloudBox; }
    Popup* getErrorPopup() const { return errorPopup; }

private:
    bool showsChoice() const;
    void resolveWith(qvutil::KTData* data, const SnapshotMetaData& meta, CloudsyncInformationBox* spinning);
    void showError(const char* textKey);
    void close();

    MenuButton* localButton = nullptr;
    MenuButton* cloudButton = nullptr;
    CloudsyncInformationBox* cloudBox = nullptr;
    CloudsyncInformationBox* localBox = nullptr;
    kite::KTSize size;
    qvutil::KTData* localData = nullptr;
    SnapshotMetaData localMetaData;
    qvutil::KTData* cloudData = nullptr;
    SnapshotMetaData cloudMetaData;
    // Retained: a parent that closed first is told nothing, but must not be freed memory.
    CloudSyncPopup* parent = nullptr;
    // At most one error popup; it keeps this popup alive while it is shown.
    Popup* errorPopup = nullptr;
};

} // namespace ashvale

#endif
