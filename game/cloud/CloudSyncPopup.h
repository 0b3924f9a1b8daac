#ifndef ASHVALE_CLOUD_CLOUDSYNCPOPUP_H
#define ASHVALE_CLOUD_CLOUDSYNCPOPUP_H

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTNodeRGBA.h"
#include "game/cloud/CloudDataAdapter.h"
#include "game/ui/MenuButton.h"

#include <memory>
#include <string>

namespace ashvale {

class MenuButton;
class MenuButtonSpriteWithLabel;
class Popup;

// The invisible half of a cloud popup: it lives in the notification layer's cloud-sync slot,
// holds the savegame bundle's adapter and hears its events; the subclass builds and shows the
// visible frame. A conflict any popup hears opens the conflict popup over it.
class CloudSyncPopup : public kite::KTNodeRGBA, public CloudDataAdapterListener
{
public:
    CloudSyncPopup() = default;
    ~CloudSyncPopup() override;

    bool init() override;

    std::string generateDescriptionText(SnapshotMetaData meta);
    static constexpr float kSavegameButtonWidth = 158.0f;

    // The long choice button of the cloud popups, calling this popup back.
    MenuButtonSpriteWithLabel* createSavegameButton(std::string text, SEL_MenuButton selector);

    // Closes this popup, and its frame unless the frame's own cancel button is closing it.
    virtual void onCancelClicked(MenuButton* button);
    // The callback for a frame's cancel button, which dismisses the frame itself.
    void onFrameCancelled();
    virtual void onBackClicked();
    virtual void onConflictResolved();

    void onStateChanged(CloudDataAdapter*, CloudDataState) override {}
    void onMetaDataReceived(CloudDataAdapter*, SnapshotMetaData) override {}
    void onDataReceived(CloudDataAdapter*, qvutil::CloudStorageSnapshot*) override {}
    void onDataReceiveFailed(CloudDataAdapter*) override {}
    void onDataSent(CloudDataAdapter*) override {}
    void onDataSendFailed(CloudDataAdapter*) override {}
    void onConflictOccured(CloudDataAdapter* adapter, qvutil::CloudStorageSnapshot* snapshot) override;
    void onSnapshotDeleted(CloudDataAdapter*) override {}
    void onSnapshotDeleteFailed(CloudDataAdapter*) override {}

    CloudDataAdapter* getAdapter() const { return adapter.get(); }
    Popup* getFrame() const { return frame; }
    bool getConflictShown() const { return conflictShown; }
    // True once the popup has left the notification layer and its adapter.
    bool isClosed() const { return closed; }

protected:
    // Takes the bundle's adapter and joins its listeners.
    void joinAdapter();
    void leaveAdapter();
    // Takes `button` out of the frame, when there is one, and forgets it. It may be the button
    // being pressed: it lives to the end of the frame.
    void removeFrameButton(MenuButton*& button);
    // Takes the frame's cancel button out (it may be the button being pressed, so it lives to the
    // end of the frame) and adds a new one calling `callback`, showing `icon`; the new one is
    // selected.
    MenuButton* replaceCancelButton(MenuButton* old, kite::SEL_CallFunc callback, const char* icon = "IconCancel");
    // A small error popup over this one with the text of `textKey`; its cancel button calls
    // `accepted` (may be null). It stops this popup's frame navigation while shown and keeps this
    // popup alive until it is gone, so its callback never reaches freed memory.
    Popup* openErrorPopup(const char* textKey, kite::SEL_CallFunc accepted);
    void pauseFrameNavigation();
    void resumeFrameNavigation();
    // Leaves the adapter and the notification layer. Frees this popup at the end of the frame at
    // the earliest: it may be inside one of its own callbacks.
    void removeFromLayer();

    std::shared_ptr<CloudDataAdapter> adapter;
    Popup* frame = nullptr;
    qvutil::CloudStorageSnapshot* conflictSnapshot = nullptr;
    bool conflictShown = false;
    bool frameClosing = false;
    bool closed = false;
};

} // namespace ashvale

#endif
