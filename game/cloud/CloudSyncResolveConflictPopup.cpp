#include "game/cloud/CloudSyncResolveConflictPopup.h"

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTLog.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/KTData.h"
#include "framework/core/Language.h"
#include "framework/services/cloudstorage/CloudStorageConflictData.h"
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"
#include "game/cloud/CloudsyncInformationBox.h"
#include "game/hud/ControllerButtonComponent.h"
#include "game/scenes/LanguageConfig.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/Popup.h"

namespace ashvale {

CloudSyncResolveConflictPopup* CloudSyncResolveConflictPopup::create(CloudSyncPopup* parent,
                                                                     qvutil::CloudStorageSnapshot* snapshot)
{
    auto* popup = new CloudSyncResolveConflictPopup();
    if (!popup->init(parent, snapshot)) {
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

CloudSyncResolveConflictPopup::CloudSyncResolveConflictPopup()
    : localMetaData(SnapshotMetaData::createEmpty()), cloudMetaData(SnapshotMetaData::createEmpty())
{
}

CloudSyncResolveConflictPopup::~CloudSyncResolveConflictPopup()
{
    for (kite::KTObject* held : {static_cast<kite::KTObject*>(conflictSnapshot),
                                 static_cast<kite::KTObject*>(localData), static_cast<kite::KTObject*>(cloudData),
                                 static_cast<kite::KTObject*>(parent), static_cast<kite::KTObject*>(frame)}) {
        if (held != nullptr) {
            held->release();
        }
    }
}

bool CloudSyncResolveConflictPopup::init(CloudSyncPopup* opener, qvutil::CloudStorageSnapshot* snapshot)
{
    if (snapshot == nullptr || snapshot->getConflictData() == nullptr) {
        kite::KTLog("CloudSyncResolveConflictPopup: the snapshot carries no conflict");
        return false;
    }
    if (!KTNodeRGBA::init()) {
        return false;
    }
    joinAdapter();
    NotificationManager::sharedInstance()->displayCloudSync(this);
    onStateChanged(adapter.get(), adapter->getState());

    conflictShown = true;
    parent = opener;
    if (parent != nullptr) {
        parent->retain();
    }
    localMetaData = SnapshotMetaData::fromConflictSnapshot(snapshot, true);
    cloudMetaData = SnapshotMetaData::fromConflictSnapshot(snapshot, false);
    localData = snapshot->getConflictData()->getLocalData();
    cloudData = snapshot->getConflictData()->getRemoteData();
    for (kite::KTObject* held : {static_cast<kite::KTObject*>(localData), static_cast<kite::KTObject*>(cloudData),
                                 static_cast<kite::KTObject*>(snapshot)}) {
        if (held != nullptr) {
            held->retain();
        }
    }
    conflictSnapshot = snapshot;

    kite::KTNodeRGBA* choice = createSettingsNode(localMetaData, cloudMetaData);
    frame = choice != nullptr ? Popup::createWithNodeLarge(choice) : nullptr;
    if (frame == nullptr) {
        kite::KTLog("CloudSyncResolveConflictPopup: the choice cannot be drawn");
        removeFromLayer();
        return false;
    }
    frame->retain();
    frame->getControlHandler()->registerButton(localButton);
    frame->getControlHandler()->registerButton(cloudButton);
    frame->getControlHandler()->setSelection(localButton);
    return true;
}

kite::KTNodeRGBA* CloudSyncResolveConflictPopup::createSettingsNode(SnapshotMetaData local, SnapshotMetaData cloud)
{
    kite::KTNodeRGBA* node = kite::KTNodeRGBA::create();

    MenuButtonSpriteWithLabel* local1 = createSavegameButton(
        qvutil::Language::getStringWithParams(std::string("T_CLOUD_CONFLICT_SAVE"), {{"number", "1"}}),
        static_cast<SEL_MenuButton>(&CloudSyncResolveConflictPopup::onLocalClicked));
    local1->addButtonComponent(new ControllerButtonComponent(local1, 'a', false, 0.0f, 0.0f, false, 1.0f));
    localBox = CloudsyncInformationBox::create(local1, "  ");
    MenuButtonSpriteWithLabel* cloud2 = createSavegameButton(
        qvutil::Language::getStringWithParams(std::string("T_CLOUD_CONFLICT_SAVE"), {{"number", "2"}}),
        static_cast<SEL_MenuButton>(&CloudSyncResolveConflictPopup::onRemoteClicked));
    cloud2->addButtonComponent(new ControllerButtonComponent(cloud2, 'a', false, 0.0f, 0.0f, false, 1.0f));
    cloudBox = CloudsyncInformationBox::create(cloud2, "  ");
    if (localBox == nullptr || cloudBox == nullptr) {
        return nullptr;
    }
    localButton = local1;
    cloudButton = cloud2;
    CloudsyncInformationBox::showPair(node, localBox, local, cloudBox, cloud);

    size.width = localBox->getContentSize().width * 2.0f + 20.0f;
    kite::KTLabelTTF* header = kite::KTLabelTTF::create(
        qvutil::Language::getString("T_CLOUD_CONFLICT_IN_CLOUD").c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
        float(LanguageConfig::getFontSize(22)), kite::KTSize(size.width - 10.0f, size.height), kite::kKTTextAlignmentCenter);
    header->setColor(kite::ktColor3B{80, 70, 40});
    node->addChild(header);
    const float headerHeight = header->getContentSize().height;
    size.height = headerHeight + localBox->getContentSize().height + 5.0f;

    header->setPosition(kite::KTPoint(size.width / 2.0f, size.height - headerHeight / 3.0f));
    const kite::KTPoint boxes(size.width / 2.0f, size.height - headerHeight / 2.0f);
    localBox->setAnchorPoint(kite::KTPoint(1.0f, 1.0f));
    localBox->setPosition(boxes);
    cloudBox->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
    cloudBox->setPosition(boxes);

    node->setContentSize(size);
    node->setTag(kTagChoiceNode);
    localButton->setNextFocusLeft(cloudButton);
    localButton->setNextFocusRight(cloudButton);
    cloudButton->setNextFocusLeft(localButton);
    cloudButton->setNextFocusRight(localButton);
    return node;
}

bool CloudSyncResolveConflictPopup::showsChoice() const
{
    return !closed && frame != nullptr && frame->getCurrentContentNode() != nullptr &&
           frame->getCurrentContentNode()->getTag() == kTagChoiceNode;
}

void CloudSyncResolveConflictPopup::resolveWith(qvutil::KTData* data, const SnapshotMetaData& meta,
                                                CloudsyncInformationBox* spinning)
{
    // Both buttons go grey before the adapter may answer, so a second tap does nothing.
    spinning->showSyncing();
    localBox->disableButton();
    cloudBox->disableButton();
    adapter->resolveConflict(data, meta);
    if (closed) {
        return;
    }
    kite::KTAction* timer = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(kTimeout),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&CloudSyncResolveConflictPopup::onTimeout)));
    timer->setTag(kTagTimeout);
    frame->runAction(timer);
}

void CloudSyncResolveConflictPopup::onLocalClicked(MenuButton*)
{
    resolveWith(localData, localMetaData, cloudBox);
}

void CloudSyncResolveConflictPopup::onRemoteClicked(MenuButton*)
{
    resolveWith(cloudData, cloudMetaData, localBox);
}

void CloudSyncResolveConflictPopup::onTimeout()
{
    if (!closed) {
        showError("T_CLOUD_NETWORK_ERROR");
    }
}

void CloudSyncResolveConflictPopup::showError(const char* textKey)
{
    if (errorPopup == nullptr) {
        errorPopup = openErrorPopup(
            textKey, static_cast<kite::SEL_CallFunc>(&CloudSyncResolveConflictPopup::onFailPopupAccepted));
    }
}

void CloudSyncResolveConflictPopup::onFailPopupAccepted()
{
    // The failure this reports back must not open the error popup again, so it counts as open
    // until this popup has closed.
    if (!closed) {
        adapter->failAnySyncRequests();
        close();
    }
    errorPopup = nullptr;
}

void CloudSyncResolveConflictPopup::close()
{
    frame->stopActionByTag(kTagTimeout);
    if (parent != nullptr && !parent->isClosed()) {
        parent->onConflictResolved();
    }
    leaveAdapter();
    if (frame->getParent() != nullptr) {
        frame->dismiss();
    }
    removeFromLayer();
}

void CloudSyncResolveConflictPopup::onDataReceived(CloudDataAdapter* source, qvutil::CloudStorageSnapshot*)
{
    if (source == adapter.get() && showsChoice()) {
        close();
    }
}

void CloudSyncResolveConflictPopup::onDataSent(CloudDataAdapter* source)
{
    if (source == adapter.get() && showsChoice()) {
        close();
    }
}

void CloudSyncResolveConflictPopup::onDataReceiveFailed(CloudDataAdapter* source)
{
    if (source == adapter.get() && showsChoice()) {
        showError("T_CLOUD_ERROR_DOWNLOAD");
    }
}

void CloudSyncResolveConflictPopup::onDataSendFailed(CloudDataAdapter* source)
{
    if (source == adapter.get() && showsChoice()) {
        showError("T_CLOUD_ERROR_SYNC");
    }
}

void CloudSyncResolveConflictPopup::onMetaDataReceived(CloudDataAdapter*, SnapshotMetaData) {}

void CloudSyncResolveConflictPopup::onCancelClicked(MenuButton* button)
{
    if (parent != nullptr && !parent->isClosed()) {
        parent->onConflictResolved();
    }
    CloudSyncPopup::onCancelClicked(button);
}

} // namespace ashvale
