#ifndef ASHVALE_CLOUD_INITIALCLOUDSYNCPOPUP_H
#define ASHVALE_CLOUD_INITIALCLOUDSYNCPOPUP_H

#include "engine/base/KTObject.h"
#include "game/cloud/CloudSyncPopup.h"

namespace ashvale {

class CloudsyncInformationBox;
class MainMenu;

// The offer of cloud saving. Yes switches it on and asks the cloud: an empty cloud gets this
// device's saves, a cloud save comes down. When this device has progress of its own, both saves
// are shown and the player picks the one to keep; nothing local is overwritten unseen. No switches
// cloud saving off. Closing records the offer as shown, saves the profile and hands the main
// menu back its buttons.
class InitialCloudsyncPopup : public CloudSyncPopup
{
public:
    typedef void (kite::KTObject::*MenuCallback)();

    static constexpr float kQuestionDelay = 0.1f;
    static constexpr float kReceiveTimeout = 60.0f;
    static constexpr int kTagTimeout = 60;
    static constexpr int kTagChoiceNode = 99;

    // `callback` (may be null) is called on the menu once the popup has closed.
    static InitialCloudsyncPopup* create(MainMenu* menu, MenuCallback callback);

    InitialCloudsyncPopup() = default;
    ~InitialCloudsyncPopup() override;

    using CloudSyncPopup::init;
    bool init(MainMenu* menu, MenuCallback callback);
    void init2();

    void onUseCloudSave(MenuButton* button);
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
    CloudsyncInformationBox* getLocalBox() const { return localBox; }
    CloudsyncInformationBox* getCloudBox() const { return cloudBox; }

private:
    void uploadLocalSaves();
    void showChoice(qvutil::CloudStorageSnapshot* snapshot);
    void showSaved();
    void showError(const char* textKey, float width);
    void setCloudSaving(bool enabled);

    MainMenu* mainMenu = nullptr;
    MenuButton* cancelButton = nullptr;
    MenuCallback callback = nullptr;
    bool useCloudRequested = false;
    MenuButton* confirmButton = nullptr;
    // The cloud's save while the player chooses between it and this device's (retained).
    qvutil::CloudStorageSnapshot* offeredSnapshot = nullptr;
    CloudsyncInformationBox* localBox = nullptr;
    CloudsyncInformationBox* cloudBox = nullptr;
};

} // namespace ashvale

#endif
