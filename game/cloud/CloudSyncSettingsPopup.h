#ifndef ASHVALE_CLOUD_CLOUDSYNCSETTINGSPOPUP_H
#define ASHVALE_CLOUD_CLOUDSYNCSETTINGSPOPUP_H

#include "game/cloud/CloudSyncPopup.h"

#include <string>

namespace ashvale {

class CloudsyncInformationBox;

// The cloud save screen while cloud saving is on: this device's save on the left with an upload
// button, the cloud's on the right with a download button. A cloud save written by a newer version
// of the game is shown but not offered; transfer failures show one error popup at a time. A
// conflict hands over to the conflict popup until it is resolved. A third button chooses the
// cloud folder.
class CloudSyncSettingsPopup : public CloudSyncPopup
{
public:
    static constexpr int kTagSettingsNode = 99;
    static constexpr int kTagCancelButton = 7;
    // Configuration key of the game's page in the application store.
    static const char* const kStorePageKey;

    // Results of checkVersion.
    enum VersionCheck : int {
        VERSION_UPDATE_REQUIRED = 1,
        VERSION_EQUAL = 2,
        VERSION_NOT_NEWER = 4,
        VERSION_INCOMPARABLE = 8
    };

    static CloudSyncSettingsPopup* create();

    CloudSyncSettingsPopup();
    ~CloudSyncSettingsPopup() override;

    bool init() override;

    kite::KTNodeRGBA* createSettingsNode(SnapshotMetaData local, SnapshotMetaData cloud);
    // Compares dotted versions piece by piece as numbers: 1 when the save's is newer, 2 when both
    // texts are equal, 4 when the save's is the same or older, 8 when they cannot be compared
    // (the save's has fewer than three pieces or the piece counts differ). A piece counts by its
    // leading digits, 0 without any.
    static int checkVersion(std::string saveVersion, std::string appVersion);

    void onLocalClicked(MenuButton* button);
    void onRemoteClicked(MenuButton* button);
    // Opens the choice of the cloud folder; once it closes, the cloud side is read again.
    void onFolderClicked(MenuButton* button);
    void onFolderChosen();

    void onMetaDataReceived(CloudDataAdapter* adapter, SnapshotMetaData meta) override;
    void onDataReceived(CloudDataAdapter* adapter, qvutil::CloudStorageSnapshot* snapshot) override;
    void onDataReceiveFailed(CloudDataAdapter* adapter) override;
    void onDataSent(CloudDataAdapter* adapter) override;
    void onDataSendFailed(CloudDataAdapter* adapter) override;
    void onConflictOccured(CloudDataAdapter* adapter, qvutil::CloudStorageSnapshot* snapshot) override;
    void onConflictResolved() override;

    void onUpdatePopupAccept();
    void onUpdatePopupDeclined();
    void onFailPopupAccepted();
    void onMetaDataReceivedDebug();
    void onSyncing() {}

    MenuButton* getUploadButton() const { return uploadButton; }
    MenuButton* getDownloadButton() const { return downloadButton; }
    MenuButton* getFolderButton() const { return folderButton; }
    CloudsyncInformationBox* getLocalBox() const { return localBox; }
    CloudsyncInformationBox* getCloudBox() const { return cloudBox; }
    MenuButton* getCancelButton() const { return cancelButton; }
    Popup* getFailPopup() const { return failPopup; }
    const kite::KTSize& getSize() const { return size; }

private:
    bool showsSettings() const;
    void addCancelButton();
    void showTransferError(const char* textKey);

    MenuButton* uploadButton = nullptr;
    MenuButton* downloadButton = nullptr;
    MenuButton* folderButton = nullptr;
    CloudsyncInformationBox* cloudBox = nullptr;
    CloudsyncInformationBox* localBox = nullptr;
    kite::KTSize size;
    MenuButton* cancelButton = nullptr;
    Popup* failPopup = nullptr;
};

} // namespace ashvale

#endif
