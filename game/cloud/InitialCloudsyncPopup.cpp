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
#include "game/scenes/LanguageConfig.h"
#include "game/scenes/MainMenu.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/Popup.h"
#include "game/ui/Spinner.h"

#include <filesystem>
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
    frame->retain();
    frame->show(true);
    frame->setHandleBackKeyLikeCancel(true);
    // The back key during the first tenth of a second declines as well.
    cancelButton = replaceCancelButton(nullptr, static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::onDontUseCloudSave));
    runAction(kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(kQuestionDelay),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::init2))));
    mainMenu = menu;
    callback = menuCallback;
    return true;
}

void InitialCloudsyncPopup::init2()
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(
        qvutil::Language::getString("T_CLOUD_FIRST_START").c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
        float(LanguageConfig::getFontSize(18)), kite::KTSize(220.0f, 0.0f), kite::kKTTextAlignmentCenter);
    frame->replaceContentNode(label);
    label->setColor(kite::ktColor3B{80, 70, 40});
    confirmButton = frame->addButtonLeft(this, static_cast<SEL_MenuButton>(&InitialCloudsyncPopup::onUseCloudSave),
                                         "IconConfirm");
    cancelButton =
        replaceCancelButton(cancelButton, static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::onDontUseCloudSave));
    frame->linkOkAndCancel(confirmButton, cancelButton);
}

void InitialCloudsyncPopup::setCloudSaving(bool enabled)
{
    // Through the cloud manager, which starts the cloud storage when it comes on.
    AshvaleCloudManager::sharedInstance()->setCloudStorageEnabled(enabled);
}

void InitialCloudsyncPopup::onUseCloudSave(MenuButton*)
{
    stopActionByTag(kTagTimeout);
    kite::KTAction* timer = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(kReceiveTimeout),
        kite::KTCallFunc::create(this,
                                 static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::onDataReceiveFailedTimeOut)));
    timer->setTag(kTagTimeout);
    runAction(timer);
    useCloudRequested = true;
    setCloudSaving(true);
    adapter->requestData();
    if (closed) {
        return;
    }
    frame->replaceContentNode(Spinner::create());
    cancelButton =
        replaceCancelButton(cancelButton, static_cast<kite::SEL_CallFunc>(&InitialCloudsyncPopup::onDontUseCloudSave));
    frame->updateButtons();
}

void InitialCloudsyncPopup::onDontUseCloudSave()
{
    useCloudRequested = false;
    setCloudSaving(false);
    // Only the frame's cancel button (or the back key acting like it) comes here; it closes the frame.
    frameClosing = true;
    onCancelClicked(nullptr);
}

void InitialCloudsyncPopup::onDataReceiveFailedTimeOut()
{
    onDataReceiveFailed(adapter.get());
}

bool InitialCloudsyncPopup::hasLocalProgress()
{
    if (PlayerProfile::sharedInstance()->getXp() > 0) {
        return true;
    }
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(kite::KTFileUtils::sharedFileUtils()->getWritablePath(), error)) {
        const std::string name = entry.path().filename().string();
        if (name != SavegameBundle::PROFILE_FILE && SavegameBundle::isBundleFileName(name)) {
            return true;
        }
    }
    return false;
}

void InitialCloudsyncPopup::uploadLocalSaves()
{
    SnapshotMetaData meta = SnapshotMetaData::fromLocal();
    meta.description = generateDescriptionText(meta);
    qvutil::KTData* bundle = SavegameBundle::packAllSavegames(meta.description);
    adapter->sendData(bundle, meta);
    if (bundle != nullptr) {
        bundle->release();
    }
}

void InitialCloudsyncPopup::onMetaDataReceived(CloudDataAdapter* source, SnapshotMetaData meta)
{
    if (source != adapter.get() || closed || !useCloudRequested || meta.snapshotId.size() >= 2 ||
        meta.installationId.size() >= 2) {
        return;
    }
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
    if (hasLocalProgress()) {
        showChoice(snapshot);
        return;
    }
    if (!SavegameBundle::downloadSavegame(snapshot->getDataObject())) {
        showError("T_CLOUD_ERROR_DAMAGED", 200.0f);
        return;
    }
    adapter->takeDownload();
    showSaved();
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
    frame->replaceContentNode(node);
    if (confirmButton != nullptr) {
        frame->removeButton(confirmButton);
        confirmButton = nullptr;
    }
    ControlHandler* navigation = frame->getControlHandler();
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
    if (offeredSnapshot == nullptr || !SavegameBundle::downloadSavegame(offeredSnapshot->getDataObject())) {
        showError("T_CLOUD_ERROR_DAMAGED", 200.0f);
        return;
    }
    adapter->takeDownload();
    showSaved();
}

void InitialCloudsyncPopup::showSaved()
{
    frame->replaceContentNode(kite::KTSprite::createWithSpriteFrameName("CloudSaved"));
    cancelButton = replaceCancelButton(cancelButton, static_cast<kite::SEL_CallFunc>(&CloudSyncPopup::onFrameCancelled));
    frame->updateButtons();
}

void InitialCloudsyncPopup::onDataSent(CloudDataAdapter* source)
{
    if (source == adapter.get() && !closed) {
        showSaved();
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
    profile->setCloudSaveEnabledPopupShown(true);
    if (cancelButton != nullptr) {
        cancelButton->retain();
        cancelButton->autorelease();
        frame->removeButton(cancelButton);
        cancelButton = nullptr;
        frame->updateButtons();
    }
    profile->save();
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
