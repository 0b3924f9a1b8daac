#ifndef ASHVALE_CLOUD_INITIALCLOUDSYNCPOPUP_H
#define ASHVALE_CLOUD_INITIALCLOUDSYNCPOPUP_H

#include "engine/base/KTObject.h"
#include "engine/text/KTLabelTTF.h"
#include "game/cloud/CloudSyncPopup.h"

namespace ashvale {

class CloudsyncInformationBox;
class MainMenu;

// The offer of cloud saving. It names the cloud folder, which the player may change before
// anything goes there (a folder a sync service shares between devices). Yes switches cloud saving
// on and asks the cloud: an empty cloud gets this device's saves, a cloud save comes down. When
// this device has progress of its own, both saves are shown and the player picks the one to keep;
// nothing local is overwritten unseen. The end says what was done and where the saves are. No
// switches cloud saving off. Closing records the offer as shown, saves the profile and hands the
// main menu back its buttons.
class InitialCloudsyncPopup : public CloudSyncPopup
{
public:
    typedef void (kite::KTObject::*MenuCallback)();

    static constexpr float kQuestionDelay = 0.1f;
    static constexpr float kReceiveTimeout = 60.0f;
    static constexpr int kTagTimeout = 60;
    static constexpr int kTagChoiceNode = 99;
    static constexpr int kTagQuestionNode = 98;
    static constexpr int kTagSavedNode = 97;
    static constexpr float kTextWidth = 220.0f;
    static constexpr float kPageGap = 6.0f;

    // `callback` (may be null) is called on the menu once the popup has closed.
    static InitialCloudsyncPopup* create(MainMenu* menu, MenuCallback callback);

    InitialCloudsyncPopup() = default;
    ~InitialCloudsyncPopup() override;

    using CloudSyncPopup::init;
    bool init(MainMenu* menu, MenuCallback callback);
    void init2();

    void onUseCloudSave(MenuButton* button);
    void onFolderClicked(MenuButton* button);
    void onFolderChosen();
    void onDontUseCloudSave();
    void onDataReceiveFailedTimeOut();
    void onKeepLocalClicked(MenuButton* button);
    void onTakeCloudClicked(MenuButton* button);

    void onCancelClicked(MenuButton* button) override;
    void onMetaDataReceived(CloudDataAdapter* adapter, SnapshotMetaData meta) override;
    void onDataReceived(CloudDataAdapter* adapter, qvutil::CloudStorageSnapshot* snapshot) override;
    void onDataReceiveFailed(CloudDataAdapter* adapter) override;
    void onDataSent(CloudDataAdapter* adapter) override;
    void onDataSendFailed(CloudDataAdapter* adapter) override;

    // Finished missions or level saves on this device.
    static bool hasLocalProgress();

    bool getUseCloudRequested() const { return useCloudRequested; }
    MenuButton* getConfirmButton() const { return confirmButton; }
    MenuButton* getCancelButton() const { return cancelButton; }
    MenuButton* getFolderButton() const { return folderButton; }
    // The line naming the cloud folder on the question and on the end, or null.
    kite::KTLabelTTF* getFolderLabel() const { return folderLabel; }
    CloudsyncInformationBox* getLocalBox() const { return localBox; }
    CloudsyncInformationBox* getCloudBox() const { return cloudBox; }

private:
    void uploadLocalSaves();
    void showChoice(qvutil::CloudStorageSnapshot* snapshot);
    // The end: the cloud's picture, what `doneKey` says was done and the folder the saves are in.
    void showSaved(const char* doneKey);
    // A page of the popup, `tag` its tag: `picture` (may be null) over the text of `textKey` over
    // the line naming the cloud folder, which becomes the folder label.
    kite::KTNodeRGBA* pageWithFolder(kite::KTNode* picture, const char* textKey, int tag);
    void fitFolderLabel();
    void showError(const char* textKey, float width);
    void setCloudSaving(bool enabled);

    MainMenu* mainMenu = nullptr;
    MenuButton* cancelButton = nullptr;
    MenuCallback callback = nullptr;
    bool useCloudRequested = false;
    MenuButton* confirmButton = nullptr;
    MenuButton* folderButton = nullptr;
    kite::KTLabelTTF* folderLabel = nullptr;
    // The cloud's save while the player chooses between it and this device's (retained).
    qvutil::CloudStorageSnapshot* offeredSnapshot = nullptr;
    CloudsyncInformationBox* localBox = nullptr;
    CloudsyncInformationBox* cloudBox = nullptr;
};

} // namespace ashvale

#endif
