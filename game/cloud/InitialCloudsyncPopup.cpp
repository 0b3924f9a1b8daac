/*
 * Offers to keep the saves in the cloud and, on a yes, carries out the first sync. One frame stays
 * open throughout and each step replaces its content: a spinner, the question, a spinner again,
 * then a result, an error or a choice between two saves. After the yes the adapter answers through
 * the callbacks: an empty cloud leads to an upload, a save found there is loaded or offered.
 * useCloudRequested, set by the yes, is cleared when such an answer is taken up, so it is acted on
 * once. onCancelClicked ends the popup and hands control back to the menu.
 */
#include "game/cloud/InitialCloudsyncPopup.h"

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/KTData.h"
#include "framework/core/Language.h"
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"
#include "game/cloud/AshvaleCloudManager.h"
#include "game/cloud/CloudsyncInformationBox.h"
#include "game/cloud/SavegameBundle.h"
#include "game/profile/PlayerProfile.h"
#include "game/core/LanguageConfig.h"
#include "game/scenes/MainMenu.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/FolderPopup.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/Popup.h"
#include "game/ui/Spinner.h"

#include <filesystem>
#include <vector>
#include <system_error>

namespace ashvale {

InitialCloudsyncPopup* InitialCloudsyncPopup::create(MainMenu* menu, MenuCallback callback)
{
    auto* popup = new InitialCloudsyncPopup();
    if (!popup->init(menu, callback)) {
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

InitialCloudsyncPopup::~InitialCloudsyncPopup()
{
    // These are the references taken by retain: the snapshot's in showChoice, the frame's in init.
    if (offeredSnapshot != nullptr) {
        offeredSnapshot->release();
    }
    if (frame != nullptr) {
        frame->release();
    }
}

bool InitialCloudsyncPopup::init(MainMenu* menu, MenuCallback menuCallback)
{
    if (!CloudSyncPopup::init()) {
        return false;
    }
    frame = Popup::createWithNode(Spinner::create());
    if (frame == nullptr) {
        kite::KTLog("InitialCloudsyncPopup: the popup cannot be drawn");
        removeFromLayer();
        return false;
    }
    // The callbacks go on using the frame through this pointer, so the popup holds its own
    // reference until the destructor.
    frame->retain();
    frame->show(true);
    frame->setHandleBackKeyLikeCancel(true);
    // The back key during the first tenth of a second declines as well.
    cancelButton = replaceCancelButton(nullptr, static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::onDontUseCloudSave));
    runAction(kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(kQuestionDelay),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::init2))));
    // Stored after the last failing exit: a popup that could not be built never calls the menu
    // back.
    mainMenu = menu;
    callback = menuCallback;
    return true;
}

// Stacks the picture, the wrapped text and the folder line, and keeps that line in folderLabel for
// later changes. A null picture is left out. The tag lets onFolderChosen tell which page is
// showing.
kite::KTNodeRGBA* InitialCloudsyncPopup::pageWithFolder(kite::KTNode* picture, const char* textKey, int tag)
{
    const kite::ktColor3B colour{80, 70, 40};
    kite::KTLabelTTF* text = kite::KTLabelTTF::create(
        qvutil::Language::getString(textKey).c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
        float(LanguageConfig::getFontSize(18)), kite::KTSize(kTextWidth, 0.0f), kite::kKTTextAlignmentCenter);
    text->setColor(colour);
    // A path has no spaces to break at: a long one is drawn smaller instead.
    folderLabel = kite::KTLabelTTF::create(
        qvutil::Language::getStringWithParams("T_CLOUD_FOLDER_IS", "FOLDER",
                                              AshvaleCloudManager::getCloudFolderInUse().c_str(), nullptr)
            .c_str(),
        LanguageConfig::getFontName(FONT_TYPE_SYSTEM), float(LanguageConfig::getFontSize(7)));
    folderLabel->setColor(colour);
    fitFolderLabel();
    std::vector<kite::KTNode*> parts;
    if (picture != nullptr) {
        parts.push_back(picture);
    }
    parts.push_back(text);
    parts.push_back(folderLabel);
    // Starting one gap below zero leaves gaps only between the parts: with heights 20 and 10 and a
    // gap of 8, -8 + 28 + 18 = 38, which is 20 + 8 + 10. The scale counts because the folder line
    // may be drawn smaller.
    float height = -kPageGap;
    for (kite::KTNode* part : parts) {
        height += part->getContentSize().height * part->getScaleY() + kPageGap;
    }
    // From the top down: the picture, the text, the folder.
    kite::KTNodeRGBA* page = kite::KTNodeRGBA::create();
    page->setContentSize(kite::KTSize(kTextWidth, height));
    float top = height;
    for (kite::KTNode* part : parts) {
        part->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
        part->setPosition(kite::KTPoint(kTextWidth / 2.0f, top));
        page->addChild(part);
        top -= part->getContentSize().height * part->getScaleY() + kPageGap;
    }
    page->setTag(tag);
    return page;
}

// The content width does not include the scale, so the fit can be worked out afresh for each new
// text. A path twice as wide as kTextWidth gets 0.5; one that fits goes back to 1.
void InitialCloudsyncPopup::fitFolderLabel()
{
    const float width = folderLabel->getContentSize().width;
    folderLabel->setScale(width > kTextWidth ? kTextWidth / width : 1.0f);
}

void InitialCloudsyncPopup::init2()
{
    // The question names the folder the saves will go to, which the folder button changes.
    frame->replaceContentNode(pageWithFolder(nullptr, "T_CLOUD_FIRST_START", kTagQuestionNode), 2);
    confirmButton = frame->addButtonLeft(this, static_cast<SEL_MenuButton>(&InitialCloudsyncPopup::onUseCloudSave),
                                         "IconConfirm");
    folderButton = frame->addButtonLeft(this, static_cast<SEL_MenuButton>(&InitialCloudsyncPopup::onFolderClicked),
                                        "IconMenu");
    confirmButton->setHintKey("T_HINT_USE_CLOUD");
    folderButton->setHintKey("T_HINT_CLOUD_FOLDER");
    cancelButton =
        replaceCancelButton(cancelButton, static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::onDontUseCloudSave));
    frame->linkOkAndCancel(confirmButton, cancelButton);
    // Up and down move between confirm and folder; from the folder button, left and right both
    // reach cancel.
    confirmButton->setNextFocusDown(folderButton);
    folderButton->setNextFocusUp(confirmButton);
    folderButton->setNextFocusRight(cancelButton);
    folderButton->setNextFocusLeft(cancelButton);
}

void InitialCloudsyncPopup::onFolderClicked(MenuButton*)
{
    if (closed || useCloudRequested) {
        return;
    }
    if (FolderPopup* popup = FolderPopup::create(
            "T_CLOUD_FOLDER_QUESTION", "T_CLOUD_FOLDER_NOT_WRITABLE", AshvaleCloudManager::getCloudFolder(),
            &AshvaleCloudManager::useCloudFolder, this,
            static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::onFolderChosen))) {
        // The frame below gives up controller navigation while the folder popup is open and takes
        // it back afterwards, so one press does not steer both.
        popup->setControlerCallbacks(this, static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::resumeFrameNavigation),
                                     static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::pauseFrameNavigation));
        popup->show(true);
    }
}

void InitialCloudsyncPopup::onFolderChosen()
{
    // The page may have changed by the time the folder popup reports. folderLabel belongs to its
    // page and is null once the yes is given; the tag tells the question from the saved page,
    // which has a folder line too.
    if (closed || folderLabel == nullptr || frame->getCurrentContentNode() == nullptr ||
        frame->getCurrentContentNode()->getTag() != kTagQuestionNode) {
        return;
    }
    folderLabel->setString(qvutil::Language::getStringWithParams("T_CLOUD_FOLDER_IS", "FOLDER",
                                                                 AshvaleCloudManager::getCloudFolderInUse().c_str(),
                                                                 nullptr)
                               .c_str());
    fitFolderLabel();
}

void InitialCloudsyncPopup::setCloudSaving(bool enabled)
{
    // Through the cloud manager, which starts the cloud storage when it comes on.
    AshvaleCloudManager::sharedInstance()->setCloudStorageEnabled(enabled);
}

void InitialCloudsyncPopup::onUseCloudSave(MenuButton*)
{
    if (closed || useCloudRequested) {
        return;
    }
    stopActionByTag(kTagTimeout);
    kite::KTAction* timer = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(kReceiveTimeout),
        kite::KTCallFunc::create(this,
                                 static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::onDataReceiveFailedTimeOut)));
    // The tag is what lets a later result or an error stop the timer.
    timer->setTag(kTagTimeout);
    runAction(timer);
    useCloudRequested = true;
    // The question is answered and the folder settled: their buttons go, and the spinner waits
    // for the cloud. All of it before the cloud is asked, whose answer may come at once and
    // replace the spinner and the cancel button (a second "yes" failed the first request).
    removeFrameButton(confirmButton);
    removeFrameButton(folderButton);
    folderLabel = nullptr;
    frame->replaceContentNode(Spinner::create());
    cancelButton =
        replaceCancelButton(cancelButton, static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::onDontUseCloudSave));
    frame->updateButtons();
    setCloudSaving(true);
    // Switching cloud saving on may call back into this popup; if it was closed on the way, no
    // data is asked for.
    if (!closed) {
        adapter->requestData();
    }
}

// Serves as cancel on the question, while waiting, on the choice and on the error page, so leaving
// from any of them switches cloud saving off. The request is cleared first, which makes a download
// still under way count for nothing.
void InitialCloudsyncPopup::onDontUseCloudSave()
{
    useCloudRequested = false;
    setCloudSaving(false);
    // Only the frame's cancel button (or the back key acting like it) comes here; it closes the frame.
    frameClosing = true;
    onCancelClicked(nullptr);
}

// Reports the timeout as a failure of the popup's own adapter, so the source check passes. A timer
// still running after an upload began has no effect: useCloudRequested is false by then and the
// failure is dropped.
void InitialCloudsyncPopup::onDataReceiveFailedTimeOut()
{
    onDataReceiveFailed(adapter.get());
}

bool InitialCloudsyncPopup::hasLocalProgress()
{
    // What a player makes of a new profile: experience, gold, a name of his own, a level won.
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // A fresh profile supplies the starting gold and name to compare with; if there is none, those
    // two comparisons are left out.
    const PlayerProfile* fresh = PlayerProfile::create();
    if (profile->getXp() > 0 || profile->getWonMaps() > 0 ||
        (fresh != nullptr && (profile->getGold() != fresh->getGold() || profile->getName() != fresh->getName()))) {
        return true;
    }
    std::error_code error;
    // With the error code, a folder that cannot be opened yields no entries instead of throwing,
    // and counts as holding no saves.
    for (const auto& entry :
         std::filesystem::directory_iterator(kite::KTFileUtils::sharedFileUtils()->getWritablePath(), error)) {
        const std::string name = entry.path().filename().string();
        // The profile file alone proves nothing, as the profile was judged above; another bundle
        // file counts as progress.
        if (name != SavegameBundle::PROFILE_FILE && SavegameBundle::isBundleFileName(name)) {
            return true;
        }
    }
    return false;
}

// The same description goes into the bundle and the metadata, so it must be set before packing.
// The outcome arrives in onDataSent or onDataSendFailed.
void InitialCloudsyncPopup::uploadLocalSaves()
{
    SnapshotMetaData meta = SnapshotMetaData::fromLocal();
    meta.description = generateDescriptionText(meta);
    qvutil::KTData* bundle = SavegameBundle::packAllSavegames(meta.description);
    adapter->sendData(bundle, meta);
    // The reference that came with the packed bundle is given up here, after the adapter has been
    // handed it.
    if (bundle != nullptr) {
        bundle->release();
    }
}

void InitialCloudsyncPopup::onMetaDataReceived(CloudDataAdapter* source, SnapshotMetaData meta)
{
    // Only an empty cloud is handled here: an id of two characters or more means a save exists,
    // which is left to onDataReceived.
    if (source != adapter.get() || closed || !useCloudRequested || meta.snapshotId.size() >= 2 ||
        meta.installationId.size() >= 2) {
        return;
    }
    // Cleared before the upload, so that repeated metadata cannot start a second one and the
    // timeout no longer shows a download error.
    useCloudRequested = false;
    uploadLocalSaves();
}

void InitialCloudsyncPopup::onDataReceived(CloudDataAdapter* source, qvutil::CloudStorageSnapshot* snapshot)
{
    if (source != adapter.get() || closed || !useCloudRequested) {
        return;
    }
    useCloudRequested = false;
    stopActionByTag(kTagTimeout);
    // Both hold a save and they differ: the player chooses, as an upload that meets another save
    // asks. Nothing of this device's is replaced unasked.
    qvutil::KTData* data = snapshot->getDataObject();
    // The choice is skipped when this device has nothing to lose or its saves match the cloud's. A
    // snapshot without data cannot be compared, so with local progress it leads to the choice as
    // well.
    if (hasLocalProgress() &&
        (data == nullptr || !SavegameBundle::matchesLocalSaves(data->getData(), data->getSize()))) {
        showChoice(snapshot);
        return;
    }
    // A bundle that fails to load ends on the error page before takeDownload, so later uploads are
    // not based on a save this device never took.
    if (!SavegameBundle::downloadSavegame(snapshot->getDataObject())) {
        showError("T_CLOUD_ERROR_DAMAGED", 200.0f);
        return;
    }
    adapter->takeDownload();
    showSaved("T_CLOUD_CONFLICT_TAKEN");
}

void InitialCloudsyncPopup::showChoice(qvutil::CloudStorageSnapshot* snapshot)
{
    MenuButtonSpriteWithLabel* keep = createSavegameButton(
        qvutil::Language::getString("T_CLOUD_UPLOAD"), static_cast<SEL_MenuButton>(&InitialCloudsyncPopup::onKeepLocalClicked));
    MenuButtonSpriteWithLabel* take =
        createSavegameButton(qvutil::Language::getString("T_CLOUD_DOWNLOAD"),
                             static_cast<SEL_MenuButton>(&InitialCloudsyncPopup::onTakeCloudClicked));
    localBox = CloudsyncInformationBox::create(keep, qvutil::Language::getString("T_CLOUD_LOCAL"));
    cloudBox = CloudsyncInformationBox::create(take, qvutil::Language::getString("T_CLOUD_CLOUD"));
    if (localBox == nullptr || cloudBox == nullptr) {
        showError("T_CLOUD_ERROR_DOWNLOAD", 200.0f);
        return;
    }
    // Retained before the old one is released, as both may be the same object. The reference keeps
    // the data at hand until the player chooses.
    snapshot->retain();
    if (offeredSnapshot != nullptr) {
        offeredSnapshot->release();
    }
    offeredSnapshot = snapshot;
    kite::KTNodeRGBA* node = kite::KTNodeRGBA::create();
    CloudsyncInformationBox::showPair(node, localBox, SnapshotMetaData::fromLocal(), cloudBox,
                                      SnapshotMetaData::fromSnapshot(snapshot));
    CloudsyncInformationBox::placeSideBySide(node, localBox, cloudBox);
    node->setTag(kTagChoiceNode);
    // The two saves stand side by side as in the cloud settings, in a frame as wide.
    frame->growToLargeWidth();
    frame->replaceContentNode(node);
    ControlHandler* navigation = frame->getControlHandler();
    // These buttons lie in the content and were not added through the frame, so they are
    // registered by hand. Focus then runs in a ring from keep to take to cancel and back, starting
    // at keep.
    navigation->registerButton(keep);
    navigation->registerButton(take);
    cancelButton =
        replaceCancelButton(cancelButton, static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::onDontUseCloudSave));
    keep->setNextFocusRight(take);
    take->setNextFocusRight(cancelButton);
    cancelButton->setNextFocusRight(keep);
    keep->setNextFocusLeft(cancelButton);
    take->setNextFocusLeft(keep);
    cancelButton->setNextFocusLeft(take);
    navigation->setSelection(keep);
    frame->updateButtons();
}

void InitialCloudsyncPopup::onKeepLocalClicked(MenuButton*)
{
    // Both buttons go off first, so that one choice cannot be followed by the other while the
    // upload runs. The cloud side spins until the result replaces the page.
    localBox->disableButton();
    cloudBox->disableButton();
    cloudBox->showSyncing();
    // The player saw the cloud's save and chose to replace it: the upload is based on it. Should
    // the cloud have changed since, the upload meets the newer save as a conflict.
    adapter->takeDownload();
    uploadLocalSaves();
}

void InitialCloudsyncPopup::onTakeCloudClicked(MenuButton*)
{
    localBox->disableButton();
    cloudBox->disableButton();
    // The data comes from the snapshot that showChoice retained, so nothing has to be fetched
    // again.
    if (offeredSnapshot == nullptr || !SavegameBundle::downloadSavegame(offeredSnapshot->getDataObject())) {
        showError("T_CLOUD_ERROR_DAMAGED", 200.0f);
        return;
    }
    adapter->takeDownload();
    showSaved("T_CLOUD_CONFLICT_TAKEN");
}

// The sync is done, so the cancel button must no longer lead to onDontUseCloudSave, which would
// switch cloud saving off again.
void InitialCloudsyncPopup::showSaved(const char* doneKey)
{
    frame->replaceContentNode(
        pageWithFolder(kite::KTSprite::createWithSpriteFrameName("CloudSaved"), doneKey, kTagSavedNode));
    // Closing takes what was done: a tick, not a cross.
    cancelButton = replaceCancelButton(cancelButton, static_cast<kite::SEL_CallFunc>(&CloudSyncPopup::onFrameCancelled),
                                       "IconConfirm");
    frame->updateButtons();
}

// useCloudRequested is not checked here or in onDataSendFailed: both ways to an upload have
// cleared it already.
void InitialCloudsyncPopup::onDataSent(CloudDataAdapter* source)
{
    if (source == adapter.get() && !closed) {
        showSaved("T_CLOUD_CONFLICT_STORED");
    }
}

void InitialCloudsyncPopup::onDataReceiveFailed(CloudDataAdapter* source)
{
    if (source == adapter.get() && !closed && useCloudRequested) {
        showError("T_CLOUD_ERROR_DOWNLOAD", 200.0f);
    }
}

void InitialCloudsyncPopup::onDataSendFailed(CloudDataAdapter* source)
{
    if (source == adapter.get() && !closed) {
        showError("T_CLOUD_ERROR_SYNC", 230.0f);
    }
}

// The text wraps at width and the page takes the height that results. The timer is stopped first,
// or it could replace this message with its own. Closing the page goes through onDontUseCloudSave
// and so leaves cloud saving off.
void InitialCloudsyncPopup::showError(const char* textKey, float width)
{
    stopActionByTag(kTagTimeout);
    kite::KTNodeRGBA* node = kite::KTNodeRGBA::create();
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(
        qvutil::Language::getString(textKey).c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
        float(LanguageConfig::getFontSize(18)), kite::KTSize(width, 0.0f), kite::kKTTextAlignmentCenter);
    label->setColor(kite::ktColor3B{80, 70, 40});
    node->addChild(label);
    node->setContentSize(label->getContentSize());
    label->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    frame->replaceContentNode(node);
    leaveAdapter();
    cancelButton =
        replaceCancelButton(cancelButton, static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::onDontUseCloudSave));
    frame->updateButtons();
}

void InitialCloudsyncPopup::onCancelClicked(MenuButton* button)
{
    if (closed) {
        return;
    }
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // Set before the profile is saved, so that the offer is stored as made whether the player
    // accepted or declined.
    profile->setCloudSaveEnabledPopupShown(true);
    if (cancelButton != nullptr) {
        removeFrameButton(cancelButton);
        frame->updateButtons();
    }
    profile->save();
    // The base class may give up the last other reference to this popup, while mainMenu and
    // callback are still read below.
    retain();
    CloudSyncPopup::onCancelClicked(button);
    // The menu may have left the stage while the popup was open.
    if (mainMenu != nullptr && mainMenu == MainMenu::getCurrentInstance()) {
        mainMenu->enableButtons();
        if (callback != nullptr) {
            (mainMenu->*callback)();
        }
    }
    release();
}

} // namespace ashvale
