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

// This device's save and the cloud's side by side, each with its time, gold and rank, the newer
// one named; the player keeps one of them, on both sides. Keeping this device's stores it in the
// cloud over the cloud's newest revision; keeping the cloud's puts it in place on this device
// first, and only then tells the cloud, so that the device is never counted as holding a save it
// does not hold. The frame then says what happened (stored, taken from the cloud, or failed) until
// the player closes it, and the popup tells its parent. Should the cloud change again while the
// choice is made, the choice is offered again with the newer save.
class CloudSyncResolveConflictPopup : public CloudSyncPopup
{
public:
    static constexpr int kTagChoiceNode = 99;
    static constexpr int kTagTimeout = 98;
    static constexpr int kTagResultNode = 97;
    static constexpr float kTimeout = 10.0f;

    enum class Choice { NONE, LOCAL, CLOUD };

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
    // A newer conflict while a choice is on its way: the choice is offered again.
    void onConflictOccured(CloudDataAdapter* adapter, qvutil::CloudStorageSnapshot* snapshot) override;
    virtual bool init(CloudSyncPopup* parent, qvutil::CloudStorageSnapshot* snapshot);

    Popup* getPopup() const { return frame; }
    kite::KTNodeRGBA* createSettingsNode(SnapshotMetaData local, SnapshotMetaData cloud);
    // The text above the two saves: that they differ, and which of them is newer.
    static std::string headerText(const SnapshotMetaData& local, const SnapshotMetaData& cloud);

    void onLocalClicked(MenuButton* button);
    void onRemoteClicked(MenuButton* button);
    void onTimeout();
    // The player closes the message: a choice still on its way is given up, and the popup closes.
    void onResultAccepted();
    void onSyncing() {}

    MenuButton* getLocalButton() const { return localButton; }
    MenuButton* getCloudButton() const { return cloudButton; }
    CloudsyncInformationBox* getLocalBox() const { return localBox; }
    CloudsyncInformationBox* getCloudBox() const { return cloudBox; }
    Choice getChoice() const { return choice; }
    // The text key of the message the frame shows; empty while the choice is shown.
    const std::string& getResultKey() const { return resultKey; }

private:
    bool showsChoice() const;
    // Takes the two sides of the snapshot's conflict.
    void takeConflict(qvutil::CloudStorageSnapshot* snapshot);
    void resolveWith(qvutil::KTData* data, const SnapshotMetaData& meta, CloudsyncInformationBox* spinning);
    // Replaces the frame's content with the message of `textKey` and an accept button.
    void showResult(const char* textKey);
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
    // The save the player chose, while the cloud has not answered yet (and after it answered).
    Choice choice = Choice::NONE;
    bool waiting = false;
    std::string resultKey;
    MenuButton* acceptButton = nullptr;
};

} // namespace ashvale

#endif
