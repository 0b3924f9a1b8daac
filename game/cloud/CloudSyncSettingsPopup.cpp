/*
 * Shows this device's save beside the cloud's, with a button to upload the one and a button to
 * download the other. init opens the frame with an empty cloud side, which onMetaDataReceived
 * fills in after comparing the save's app version with this app's. A click greys both buttons and
 * starts a transfer, and the adapter's callbacks update the boxes or open an error popup. During a
 * conflict this popup stops listening to the adapter until onConflictResolved joins it again and
 * fetches anew.
 */
#include "game/cloud/CloudSyncSettingsPopup.h"

#include "engine/base/KTLog.h"
#include "framework/core/Framework.h"
#include "framework/core/KTData.h"
#include "framework/core/Language.h"
#include "framework/core/Platform.h"
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"
#include "game/cloud/AshvaleCloudManager.h"
#include "game/cloud/CloudsyncInformationBox.h"
#include "game/cloud/SavegameBundle.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/FolderPopup.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/Popup.h"

#include <vector>

namespace ashvale {

namespace {

std::vector<std::string> versionPieces(const std::string& version)
{
    // Starts with one piece, so an empty version gives a single empty piece. A dot at the very end
    // opens no new piece: "1.2." gives "1" and "2", while "1..2" gives "1", an empty piece and
    // "2".
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < version.size(); ++i) {
        if (version[i] != '.') {
            pieces.back() += version[i];
        } else if (i + 1 < version.size()) {
            pieces.emplace_back();
        }
    }
    return pieces;
}

// The leading digits of a piece without leading zeros, so that numbers of any length compare.
std::string pieceNumber(const std::string& piece)
{
    size_t end = 0;
    while (end < piece.size() && piece[end] >= '0' && piece[end] <= '9') {
        ++end;
    }
    size_t start = 0;
    while (start < end && piece[start] == '0') {
        ++start;
    }
    // "007b" gives "7"; "0", "beta" and an empty piece all give an empty string and so compare as
    // equal.
    return piece.substr(start, end - start);
}

// -1, 0 or 1 as the first piece is smaller than, equal to or greater than the second.
int comparePieces(const std::string& first, const std::string& second)
{
    const std::string a = pieceNumber(first);
    const std::string b = pieceNumber(second);
    // Without leading zeros the longer number is the greater one, so "10" beats "9". At equal
    // length the order of the text is the order of the numbers, and nothing is converted that
    // could overflow.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a == b ? 0 : (a < b ? -1 : 1);
}

} // namespace

const char* const CloudSyncSettingsPopup::kStorePageKey = "store.page";

CloudSyncSettingsPopup* CloudSyncSettingsPopup::create()
{
    auto* popup = new CloudSyncSettingsPopup();
    if (!popup->init()) {
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

CloudSyncSettingsPopup::CloudSyncSettingsPopup() = default;

CloudSyncSettingsPopup::~CloudSyncSettingsPopup()
{
    // Gives back the reference init took; the frame is null when init failed before it could be
    // made.
    if (frame != nullptr) {
        frame->release();
    }
}

bool CloudSyncSettingsPopup::init()
{
    if (!CloudSyncPopup::init()) {
        return false;
    }
    // The cloud side starts out empty, since its meta data arrives later through
    // onMetaDataReceived.
    kite::KTNodeRGBA* node = createSettingsNode(SnapshotMetaData::fromLocal(), SnapshotMetaData::createEmpty());
    frame = node != nullptr ? Popup::createWithNodeLarge(node) : nullptr;
    if (frame == nullptr) {
        kite::KTLog("CloudSyncSettingsPopup: the settings cannot be drawn");
        // The base init has already entered the layer and joined the adapter, so both have to be
        // left before create drops the object.
        removeFromLayer();
        return false;
    }
    frame->retain();
    frame->show(true);
    // The focus links below use cancelButton, so it has to exist first.
    addCancelButton();
    folderButton = frame->addButtonLeft(this, static_cast<SEL_MenuButton>(&CloudSyncSettingsPopup::onFolderClicked),
                                        "IconMenu");
    folderButton->setHintKey("T_HINT_CLOUD_FOLDER");
    // Right leads from upload to download to cancel and back to upload; left goes round the other
    // way.
    uploadButton->setNextFocusRight(downloadButton);
    downloadButton->setNextFocusRight(cancelButton);
    cancelButton->setNextFocusRight(uploadButton);
    uploadButton->setNextFocusLeft(cancelButton);
    downloadButton->setNextFocusLeft(uploadButton);
    cancelButton->setNextFocusLeft(downloadButton);
    // The frame's buttons outlive a rebuilt settings node, so the folder button points only at
    // the cancel button, never at the node's buttons.
    folderButton->setNextFocusRight(cancelButton);
    folderButton->setNextFocusLeft(cancelButton);
    frame->getControlHandler()->registerButton(uploadButton);
    frame->getControlHandler()->registerButton(downloadButton);
    frame->getControlHandler()->setSelection(cancelButton);
    return true;
}

void CloudSyncSettingsPopup::addCancelButton()
{
    // The frame dismisses itself on this button, so the callback is onFrameCancelled and not
    // onCancelClicked. The member is passed as the old button and takes the new one, so calling
    // this again after a rebuild leaves one cancel button.
    cancelButton = replaceCancelButton(cancelButton, static_cast<kite::SEL_CallFunc>(&CloudSyncPopup::onFrameCancelled));
    cancelButton->setTag(kTagCancelButton);
    frame->setHandleBackKeyLikeCancel(true);
}

kite::KTNodeRGBA* CloudSyncSettingsPopup::createSettingsNode(SnapshotMetaData local, SnapshotMetaData cloud)
{
    MenuButtonSpriteWithLabel* upload = createSavegameButton(
        qvutil::Language::getString("T_CLOUD_UPLOAD"), static_cast<SEL_MenuButton>(&CloudSyncSettingsPopup::onLocalClicked));
    upload->addButtonComponent(new ControllerButtonComponent(upload, 'a', false, 0.0f, 0.0f, false, 1.0f));
    CloudsyncInformationBox* left = CloudsyncInformationBox::create(upload, qvutil::Language::getString("T_CLOUD_LOCAL"));
    MenuButtonSpriteWithLabel* download =
        createSavegameButton(qvutil::Language::getString("T_CLOUD_DOWNLOAD"),
                             static_cast<SEL_MenuButton>(&CloudSyncSettingsPopup::onRemoteClicked));
    download->addButtonComponent(new ControllerButtonComponent(download, 'a', false, 0.0f, 0.0f, false, 1.0f));
    CloudsyncInformationBox* right = CloudsyncInformationBox::create(download, qvutil::Language::getString("T_CLOUD_CLOUD"));
    // Until both boxes exist the members keep their old values, so a failed rebuild does not leave
    // them half replaced.
    if (left == nullptr || right == nullptr) {
        return nullptr;
    }
    uploadButton = upload;
    downloadButton = download;
    localBox = left;
    cloudBox = right;

    kite::KTNodeRGBA* node = kite::KTNodeRGBA::create();
    CloudsyncInformationBox::showPair(node, localBox, local, cloudBox, cloud);

    CloudsyncInformationBox::placeSideBySide(node, localBox, cloudBox);
    size = node->getContentSize();
    node->setTag(kTagSettingsNode);
    return node;
}

int CloudSyncSettingsPopup::checkVersion(std::string saveVersion, std::string appVersion)
{
    // Identical texts are equal whatever their form, even with fewer than three pieces.
    if (saveVersion == appVersion) {
        return VERSION_EQUAL;
    }
    const std::vector<std::string> save = versionPieces(saveVersion);
    const std::vector<std::string> app = versionPieces(appVersion);
    // "1.2" against "1.2.3" cannot be ordered here, and neither can two different versions of two
    // pieces each.
    if (save.size() < 3 || save.size() != app.size()) {
        return VERSION_INCOMPARABLE;
    }
    for (size_t i = 0; i < save.size(); ++i) {
        const int order = comparePieces(save[i], app[i]);
        // The first differing piece decides. A save of "1.10.0" against an app of "1.9.5" is equal
        // at 1, then 10 is greater than 9, so an update is required whatever the last piece says.
        if (order != 0) {
            return order > 0 ? VERSION_UPDATE_REQUIRED : VERSION_NOT_NEWER;
        }
    }
    // Reached when the texts differ but their numbers do not, as with "1.02.0" and "1.2.0".
    return VERSION_NOT_NEWER;
}

bool CloudSyncSettingsPopup::showsSettings() const
{
    // The transfer callbacks ask this before they touch the boxes, which belong to the settings
    // node.
    return !closed && frame != nullptr && frame->getCurrentContentNode() != nullptr &&
           frame->getCurrentContentNode()->getTag() == kTagSettingsNode;
}

void CloudSyncSettingsPopup::onLocalClicked(MenuButton*)
{
    // The side about to change shows the progress. Both buttons stay grey until one of the
    // adapter's callbacks, or accepting an error, enables them again.
    cloudBox->showSyncing();
    localBox->disableButton();
    cloudBox->disableButton();
    SnapshotMetaData meta = SnapshotMetaData::fromLocal();
    meta.description = generateDescriptionText(meta);
    qvutil::KTData* bundle = SavegameBundle::packAllSavegames(meta.description);
    adapter->sendData(bundle, meta);
    // The bundle arrives with a reference that belongs to this method, which gives it back once
    // the adapter has been handed the data.
    if (bundle != nullptr) {
        bundle->release();
    }
}

void CloudSyncSettingsPopup::onRemoteClicked(MenuButton*)
{
    localBox->showSyncing();
    localBox->disableButton();
    cloudBox->disableButton();
    // This only asks for the data; the save on this device is replaced later, in onDataReceived.
    adapter->requestData();
}

void CloudSyncSettingsPopup::onMetaDataReceived(CloudDataAdapter* source, SnapshotMetaData meta)
{
    // A cloud box that already shows a save is left as it is, so a repeated answer does not run
    // the version check or open its error popup again.
    if (source != adapter.get() || closed || cloudBox->getState() == INFO_BOX_STATE_INFORMATION) {
        return;
    }
    // With other content in the frame the settings node is built anew around this meta data, and
    // the checks below are skipped.
    if (!showsSettings()) {
        kite::KTNodeRGBA* node = createSettingsNode(SnapshotMetaData::fromLocal(), meta);
        if (node == nullptr) {
            return;
        }
        frame->replaceContentNode(node);
        addCancelButton();
        return;
    }
    // A version shorter than two characters is treated as not given, and the save is shown without
    // a comparison.
    if (meta.appVersion.size() >= 2) {
        switch (checkVersion(meta.appVersion, qvutil::Framework::getVersionNumber())) {
        // The save comes from a newer app: its details are shown, but neither button is enabled on
        // this path.
        case VERSION_UPDATE_REQUIRED:
            cloudBox->showInformation(meta);
            openErrorPopup("T_MULTIPLAYER_UPDATE_REQUIRED",
                           static_cast<kite::SEL_CallFunc>(&CloudSyncSettingsPopup::onUpdatePopupAccept));
            return;
        // The versions cannot be ordered, so the cloud side is shown as empty and only uploading
        // is offered.
        case VERSION_INCOMPARABLE:
            cloudBox->showEmpty();
            localBox->enableButton();
            openErrorPopup("T_CLOUD_ERROR_SYNC", nullptr);
            return;
        default:
            break;
        }
    }
    // An id shorter than two characters counts as no save in the cloud: there is nothing to
    // download, but uploading is still offered.
    if (meta.snapshotId.size() < 2) {
        cloudBox->disableButton();
        cloudBox->showEmpty();
    } else {
        cloudBox->showInformation(meta);
        cloudBox->enableButton();
    }
    localBox->enableButton();
}

void CloudSyncSettingsPopup::onUpdatePopupAccept()
{
    const std::string page = qvinternal::Platform::getConfigurationKey(kStorePageKey, "");
    // rfind from position 0 matches only at the very start, so an unset key or an address of
    // another scheme is logged and not opened.
    if (page.rfind("https://", 0) != 0) {
        kite::KTLog("CloudSyncSettingsPopup: no store page is configured under %s", kStorePageKey);
        return;
    }
    qvutil::Framework::openURL(page);
}

void CloudSyncSettingsPopup::onUpdatePopupDeclined()
{
    if (frame != nullptr && frame->getParent() != nullptr) {
        frame->dismiss();
    }
}

void CloudSyncSettingsPopup::onMetaDataReceivedDebug()
{
    // Feeds this device's own meta data in as if the cloud had sent it, so it takes the same path
    // as a real answer.
    onMetaDataReceived(adapter.get(), SnapshotMetaData::fromLocal());
}

void CloudSyncSettingsPopup::onDataReceived(CloudDataAdapter* source, qvutil::CloudStorageSnapshot* snapshot)
{
    if (source != adapter.get() || !showsSettings()) {
        return;
    }
    // A bundle that cannot be unpacked changed nothing here; it must not look like a download.
    if (!SavegameBundle::downloadSavegame(snapshot->getDataObject())) {
        showTransferError("T_CLOUD_ERROR_DAMAGED");
        return;
    }
    // Only now is this device's state the cloud's: the next upload is based on it.
    adapter->takeDownload();
    localBox->enableButton();
    cloudBox->enableButton();
    cloudBox->showInformation(SnapshotMetaData::fromSnapshot(snapshot));
    // Read afresh, because the download has just replaced the save on this device.
    localBox->showInformation(SnapshotMetaData::fromLocal());
}

void CloudSyncSettingsPopup::onDataSent(CloudDataAdapter* source)
{
    if (source != adapter.get() || !showsSettings()) {
        return;
    }
    kite::KTLog("CloudSyncSettingsPopup::onDataSent");
    localBox->enableButton();
    cloudBox->enableButton();
    localBox->showInformation(SnapshotMetaData::fromLocal());
    // The cloud now holds what this device sent, so the local meta data describes both sides and
    // no fetch is needed.
    cloudBox->showInformation(SnapshotMetaData::fromLocal());
}

void CloudSyncSettingsPopup::onDataReceiveFailed(CloudDataAdapter* source)
{
    if (source == adapter.get() && showsSettings()) {
        showTransferError("T_CLOUD_ERROR_DOWNLOAD");
    }
}

void CloudSyncSettingsPopup::onDataSendFailed(CloudDataAdapter* source)
{
    if (source == adapter.get() && showsSettings()) {
        showTransferError("T_CLOUD_ERROR_SYNC");
    }
}

void CloudSyncSettingsPopup::showTransferError(const char* textKey)
{
    // One transfer error is shown at a time; a second failure keeps the first text. If the popup
    // cannot be created, failPopup stays null and the next failure tries again.
    if (failPopup == nullptr) {
        failPopup =
            openErrorPopup(textKey, static_cast<kite::SEL_CallFunc>(&CloudSyncSettingsPopup::onFailPopupAccepted));
    }
}

void CloudSyncSettingsPopup::onFailPopupAccepted()
{
    // Cleared before the closed check, because the error popup is going away in either case and
    // showTransferError and onFolderClicked both test this pointer.
    failPopup = nullptr;
    if (closed) {
        return;
    }
    adapter->fetch();
    localBox->enableButton();
    localBox->showInformation(SnapshotMetaData::fromLocal());
}

void CloudSyncSettingsPopup::onFolderClicked(MenuButton*)
{
    // The folder stays as it is while a transfer error is open, since accepting that error starts
    // a fetch of its own.
    if (closed || failPopup != nullptr) {
        return;
    }
    if (FolderPopup* popup = FolderPopup::create(
            "T_CLOUD_FOLDER_QUESTION", "T_CLOUD_FOLDER_NOT_WRITABLE", AshvaleCloudManager::getCloudFolder(),
            &AshvaleCloudManager::useCloudFolder, this,
            static_cast<kite::SEL_CallFunc>(&CloudSyncSettingsPopup::onFolderChosen))) {
        popup->show(true);
    }
}

void CloudSyncSettingsPopup::onFolderChosen()
{
    if (closed || !showsSettings()) {
        return;
    }
    // The cloud side is asked again, from whichever folder is in use now.
    cloudBox->showSyncing();
    cloudBox->disableButton();
    adapter->fetch();
}

void CloudSyncSettingsPopup::onConflictOccured(CloudDataAdapter* source, qvutil::CloudStorageSnapshot* snapshot)
{
    if (source != adapter.get() || closed) {
        return;
    }
    // The conflict popup sends its choice through the adapter, and this popup must not take the
    // answers for those of its own transfers.
    adapter->removeListener(this);
    CloudSyncPopup::onConflictOccured(source, snapshot);
    if (!conflictShown) {
        // No conflict popup came up: this one goes on listening.
        adapter->addListener(this);
        return;
    }
    localBox->showInformation(SnapshotMetaData::fromLocal());
    // The popup cannot be cancelled from under the open conflict; onConflictResolved enables the
    // button again.
    cancelButton->setIsEnabled(false);
}

void CloudSyncSettingsPopup::onConflictResolved()
{
    if (closed) {
        return;
    }
    // Undoes the removeListener in onConflictOccured, and comes before the fetch so that its
    // answer is heard here.
    adapter->addListener(this);
    adapter->fetch();
    CloudSyncPopup::onConflictResolved();
    cloudBox->showSyncing();
    // Downloading waits for the answer to the fetch, which onMetaDataReceived handles; uploading
    // is offered again at once.
    cloudBox->disableButton();
    // Keeping the cloud's save changed this device's.
    localBox->showInformation(SnapshotMetaData::fromLocal());
    localBox->enableButton();
    cancelButton->setIsEnabled(true);
}

} // namespace ashvale
