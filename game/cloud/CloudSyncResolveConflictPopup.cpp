/*
 * Lets the player settle a conflict between two saves inside one frame, whose content switches
 * between the choice and a result message. A click records the choice and hands that side's data
 * to the adapter through resolveWith; the adapter's answer, or a timer, then leads to showResult.
 * The waiting flag marks a request that is still open, and the answer handlers ignore calls made
 * while it is false. A further conflict during the wait replaces both saves and brings the choice
 * back. Accepting the message closes the popup and tells the parent, which can then go on with its
 * own work.
 */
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
#include "game/cloud/SavegameBundle.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/core/LanguageConfig.h"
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
    // A failed init may already have entered and left the notification layer; the release gives up
    // the reference from new, and the destructor frees whatever init had retained.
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
    // Each of these was retained by init or takeConflict, and those not reached before a failed
    // init are still null. The base destructor leaves the adapter afterwards.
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
    // This is checked before the adapter and the layer are touched, so a rejected snapshot leaves
    // nothing to undo.
    if (snapshot == nullptr || snapshot->getConflictData() == nullptr) {
        kite::KTLog("CloudSyncResolveConflictPopup: the snapshot carries no conflict");
        return false;
    }
    if (!KTNodeRGBA::init()) {
        return false;
    }
    // The base init is not used, so opening this popup starts no fetch; both saves come from the
    // snapshot.
    joinAdapter();
    NotificationManager::sharedInstance()->displayCloudSync(this);
    onStateChanged(adapter.get(), adapter->getState());

    // The inherited onBackClicked ignores the back key while this is set, so back does not close
    // the popup without a choice.
    conflictShown = true;
    parent = opener;
    if (parent != nullptr) {
        parent->retain();
    }
    // This must come before createSettingsNode, which draws the meta data filled in here.
    takeConflict(snapshot);

    kite::KTNodeRGBA* choiceNode = createSettingsNode(localMetaData, cloudMetaData);
    frame = choiceNode != nullptr ? Popup::createWithNodeLarge(choiceNode) : nullptr;
    if (frame == nullptr) {
        kite::KTLog("CloudSyncResolveConflictPopup: the choice cannot be drawn");
        removeFromLayer();
        return false;
    }
    // Held until the destructor, because close still works on the frame after the frame's own
    // button has started to close it.
    frame->retain();
    frame->getControlHandler()->registerButton(localButton);
    frame->getControlHandler()->registerButton(cloudButton);
    frame->getControlHandler()->setSelection(localButton);
    return true;
}

void CloudSyncResolveConflictPopup::takeConflict(qvutil::CloudStorageSnapshot* snapshot)
{
    qvutil::CloudStorageConflictData* conflict = snapshot->getConflictData();
    qvutil::KTData* local = conflict->getLocalData();
    qvutil::KTData* remote = conflict->getRemoteData();
    // The new objects are retained before the old ones are released: a repeated conflict may bring
    // the same snapshot or data again, and releasing first could free it.
    for (kite::KTObject* taken :
         {static_cast<kite::KTObject*>(local), static_cast<kite::KTObject*>(remote), static_cast<kite::KTObject*>(snapshot)}) {
        if (taken != nullptr) {
            taken->retain();
        }
    }
    for (kite::KTObject* dropped : {static_cast<kite::KTObject*>(localData), static_cast<kite::KTObject*>(cloudData),
                                    static_cast<kite::KTObject*>(conflictSnapshot)}) {
        if (dropped != nullptr) {
            dropped->release();
        }
    }
    localData = local;
    cloudData = remote;
    conflictSnapshot = snapshot;
    localMetaData = SnapshotMetaData::fromConflictSnapshot(snapshot, true);
    cloudMetaData = SnapshotMetaData::fromConflictSnapshot(snapshot, false);
}

std::string CloudSyncResolveConflictPopup::headerText(const SnapshotMetaData& local, const SnapshotMetaData& cloud)
{
    std::string text = qvutil::Language::getString("T_CLOUD_CONFLICT_IN_CLOUD") + " ";
    // With equal times neither save is called newer and only the first and last sentences remain.
    // A local time of 200 against a cloud time of 100 adds the local-newer sentence between them.
    if (local.timestamp != cloud.timestamp) {
        text += qvutil::Language::getString(local.timestamp > cloud.timestamp ? "T_CLOUD_CONFLICT_LOCAL_NEWER"
                                                                              : "T_CLOUD_CONFLICT_CLOUD_NEWER") +
                " ";
    }
    return text + qvutil::Language::getString("T_CLOUD_CONFLICT_CHOOSE");
}

kite::KTNodeRGBA* CloudSyncResolveConflictPopup::createSettingsNode(SnapshotMetaData local, SnapshotMetaData cloud)
{
    kite::KTNodeRGBA* node = kite::KTNodeRGBA::create();

    MenuButtonSpriteWithLabel* keepLocal =
        createSavegameButton(qvutil::Language::getString("T_CLOUD_CONFLICT_KEEP_LOCAL"),
                             static_cast<SEL_MenuButton>(&CloudSyncResolveConflictPopup::onLocalClicked));
    keepLocal->addButtonComponent(new ControllerButtonComponent(keepLocal, 'a', false, 0.0f, 0.0f, false, 1.0f));
    CloudsyncInformationBox* left = CloudsyncInformationBox::create(keepLocal, qvutil::Language::getString("T_CLOUD_LOCAL"));
    MenuButtonSpriteWithLabel* keepCloud =
        createSavegameButton(qvutil::Language::getString("T_CLOUD_CONFLICT_KEEP_CLOUD"),
                             static_cast<SEL_MenuButton>(&CloudSyncResolveConflictPopup::onRemoteClicked));
    keepCloud->addButtonComponent(new ControllerButtonComponent(keepCloud, 'a', false, 0.0f, 0.0f, false, 1.0f));
    CloudsyncInformationBox* right = CloudsyncInformationBox::create(keepCloud, qvutil::Language::getString("T_CLOUD_CLOUD"));
    // The members are assigned only once both boxes exist, so a failure leaves the earlier
    // pointers as they were.
    if (left == nullptr || right == nullptr) {
        return nullptr;
    }
    localBox = left;
    cloudBox = right;
    localButton = keepLocal;
    cloudButton = keepCloud;
    CloudsyncInformationBox::showPair(node, localBox, local, cloudBox, cloud);

    // With boxes 200 wide and 150 high and a header 40 high, the node is 420 wide and 40 + 150 + 5
    // = 195 high. The width is kept in size, and showResult uses it to wrap its message.
    size.width = localBox->getContentSize().width * 2.0f + 20.0f;
    kite::KTLabelTTF* header = kite::KTLabelTTF::create(
        headerText(local, cloud).c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
        float(LanguageConfig::getFontSize(18)), kite::KTSize(size.width - 10.0f, 0.0f), kite::kKTTextAlignmentCenter);
    header->setColor(kite::ktColor3B{80, 70, 40});
    node->addChild(header);
    const float headerHeight = header->getContentSize().height;
    size.height = headerHeight + localBox->getContentSize().height + 5.0f;

    header->setPosition(kite::KTPoint(size.width / 2.0f, size.height - headerHeight / 2.0f));
    // Both boxes hang from this one point, the local one by its top right corner and the cloud one
    // by its top left, so they meet in the middle. In the example above that is (210, 150), which
    // puts their lower edges at 0.
    const kite::KTPoint boxes(size.width / 2.0f, size.height - headerHeight - 5.0f);
    localBox->setAnchorPoint(kite::KTPoint(1.0f, 1.0f));
    localBox->setPosition(boxes);
    cloudBox->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
    cloudBox->setPosition(boxes);

    node->setContentSize(size);
    node->setTag(kTagChoiceNode);
    // With two buttons, left and right both lead to the other one, so the focus wraps around.
    localButton->setNextFocusLeft(cloudButton);
    localButton->setNextFocusRight(cloudButton);
    cloudButton->setNextFocusLeft(localButton);
    cloudButton->setNextFocusRight(localButton);
    return node;
}

bool CloudSyncResolveConflictPopup::showsChoice() const
{
    // The tag tells the choice from a result message. After showResult the box pointers are null,
    // so the click handlers must ask here before they use them.
    return !closed && frame != nullptr && frame->getCurrentContentNode() != nullptr &&
           frame->getCurrentContentNode()->getTag() == kTagChoiceNode;
}

void CloudSyncResolveConflictPopup::resolveWith(qvutil::KTData* data, const SnapshotMetaData& meta,
                                                CloudsyncInformationBox* spinning)
{
    // Set before the call because the adapter may answer inside resolveConflict, and the handlers
    // drop an answer that nobody waits for.
    waiting = true;
    adapter->resolveConflict(data, meta);
    // An answer that came inside the call has already replaced the content, so spinning may point
    // at a box that is gone, and a timer would have nothing to wait for.
    if (closed || !waiting) {
        return;
    }
    spinning->showSyncing();
    kite::KTAction* timer = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(kTimeout),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&CloudSyncResolveConflictPopup::onTimeout)));
    // The timer runs on the frame, and the tag lets the answer handlers and close stop it.
    timer->setTag(kTagTimeout);
    frame->runAction(timer);
}

void CloudSyncResolveConflictPopup::onLocalClicked(MenuButton*)
{
    if (!showsChoice() || choice != Choice::NONE) {
        return;
    }
    // Both buttons go grey before the adapter may answer, so a second tap does nothing.
    localBox->disableButton();
    cloudBox->disableButton();
    choice = Choice::LOCAL;
    resolveWith(localData, localMetaData, cloudBox);
}

void CloudSyncResolveConflictPopup::onRemoteClicked(MenuButton*)
{
    if (!showsChoice() || choice != Choice::NONE) {
        return;
    }
    localBox->disableButton();
    cloudBox->disableButton();
    choice = Choice::CLOUD;
    // The cloud's save is put in place here before the cloud counts this device as holding it; a
    // save that cannot be put in place leaves everything as it was, the conflict included.
    if (!SavegameBundle::downloadSavegame(cloudData)) {
        // Nothing was asked of the adapter, so waiting is still false and accepting this message
        // has no request to give up.
        showResult("T_CLOUD_ERROR_DAMAGED");
        return;
    }
    resolveWith(cloudData, cloudMetaData, localBox);
}

void CloudSyncResolveConflictPopup::onTimeout()
{
    // A late answer still replaces this message.
    if (!closed && waiting) {
        showResult("T_CLOUD_NETWORK_ERROR");
    }
}

void CloudSyncResolveConflictPopup::showResult(const char* textKey)
{
    resultKey = textKey;
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(
        qvutil::Language::getString(textKey).c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
        float(LanguageConfig::getFontSize(18)), kite::KTSize(size.width - 40.0f, 0.0f), kite::kKTTextAlignmentCenter);
    label->setColor(kite::ktColor3B{80, 70, 40});
    kite::KTNodeRGBA* node = kite::KTNodeRGBA::create();
    node->addChild(label);
    node->setContentSize(label->getContentSize());
    label->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    node->setTag(kTagResultNode);
    // The boxes leave with the choice.
    frame->getControlHandler()->unregisterAllButtons();
    // These point into the content that replaceContentNode is about to drop, so they are cleared
    // to keep the click handlers and getters off freed objects.
    localBox = nullptr;
    cloudBox = nullptr;
    localButton = nullptr;
    cloudButton = nullptr;
    frame->replaceContentNode(node);
    // A second message, such as an answer after the timeout, keeps the accept button that the
    // first one added.
    if (acceptButton == nullptr) {
        acceptButton = replaceCancelButton(
            nullptr, static_cast<kite::SEL_CallFunc>(&CloudSyncResolveConflictPopup::onResultAccepted));
        frame->setHandleBackKeyLikeCancel(true);
        frame->updateButtons();
    }
}

void CloudSyncResolveConflictPopup::onResultAccepted()
{
    if (closed) {
        return;
    }
    // The frame's own button closes the frame.
    frameClosing = true;
    if (waiting) {
        // Cleared first, so that a failure reported from inside failAnySyncRequests is ignored
        // instead of drawing another message in a closing frame.
        waiting = false;
        adapter->failAnySyncRequests();
    }
    close();
}

void CloudSyncResolveConflictPopup::close()
{
    if (closed) {
        return;
    }
    frame->stopActionByTag(kTagTimeout);
    // The parent may rejoin the adapter and fetch in here while this popup still listens; the
    // answers are ignored because waiting is false by now.
    if (parent != nullptr && !parent->isClosed()) {
        parent->onConflictResolved();
    }
    leaveAdapter();
    if (!frameClosing && frame->getParent() != nullptr) {
        frame->dismiss();
    }
    removeFromLayer();
}

void CloudSyncResolveConflictPopup::onDataReceived(CloudDataAdapter* source, qvutil::CloudStorageSnapshot*)
{
    if (source != adapter.get() || closed || !waiting) {
        return;
    }
    waiting = false;
    frame->stopActionByTag(kTagTimeout);
    // An answer to either kind of request ends up here, so the recorded choice, not the callback,
    // picks the text. The snapshot is not used, which is why onDataSent can pass null.
    showResult(choice == Choice::LOCAL ? "T_CLOUD_CONFLICT_STORED" : "T_CLOUD_CONFLICT_TAKEN");
}

void CloudSyncResolveConflictPopup::onDataSent(CloudDataAdapter* source)
{
    onDataReceived(source, nullptr);
}

void CloudSyncResolveConflictPopup::onDataReceiveFailed(CloudDataAdapter* source)
{
    if (source != adapter.get() || closed || !waiting) {
        return;
    }
    waiting = false;
    frame->stopActionByTag(kTagTimeout);
    // For the cloud's save onRemoteClicked has already put it in place here, so a failure then
    // means only that the cloud was not told, and the text differs from that of a failed upload.
    showResult(choice == Choice::LOCAL ? "T_CLOUD_CONFLICT_NOT_STORED" : "T_CLOUD_CONFLICT_TAKEN_NOT_STORED");
}

void CloudSyncResolveConflictPopup::onDataSendFailed(CloudDataAdapter* source)
{
    onDataReceiveFailed(source);
}

void CloudSyncResolveConflictPopup::onConflictOccured(CloudDataAdapter* source, qvutil::CloudStorageSnapshot* snapshot)
{
    // Unlike the base version this opens no further popup; a conflict is taken up only as the
    // answer to a choice.
    if (source != adapter.get() || closed || !waiting || snapshot == nullptr ||
        snapshot->getConflictData() == nullptr) {
        return;
    }
    waiting = false;
    choice = Choice::NONE;
    resultKey.clear();
    // A timer left running would cut the next wait short: started at 0 s, with a new choice at 9
    // s, it would report a network error after 1 s instead of 10.
    frame->stopActionByTag(kTagTimeout);
    takeConflict(snapshot);
    kite::KTNodeRGBA* choiceNode = createSettingsNode(localMetaData, cloudMetaData);
    if (choiceNode == nullptr) {
        showResult("T_CLOUD_CONFLICT_NOT_STORED");
        return;
    }
    // The accept button is there when the timeout message was already showing. The choice has no
    // cancel button, so it goes together with the back key, and the next showResult adds a new
    // one.
    if (acceptButton != nullptr) {
        removeFrameButton(acceptButton);
        frame->setHandleBackKeyLikeCancel(false);
        frame->updateButtons();
    }
    // The handler lets go of the old buttons before their node is replaced; createSettingsNode has
    // already pointed the members at the new ones.
    frame->getControlHandler()->unregisterAllButtons();
    frame->replaceContentNode(choiceNode);
    frame->getControlHandler()->registerButton(localButton);
    frame->getControlHandler()->registerButton(cloudButton);
    frame->getControlHandler()->setSelection(localButton);
}

void CloudSyncResolveConflictPopup::onMetaDataReceived(CloudDataAdapter*, SnapshotMetaData) {}

void CloudSyncResolveConflictPopup::onCancelClicked(MenuButton* button)
{
    // A parent that is not told would keep conflictShown set and go on ignoring the back key, and
    // the settings popup would also stay out of the adapter's listeners.
    if (parent != nullptr && !parent->isClosed()) {
        parent->onConflictResolved();
    }
    CloudSyncPopup::onCancelClicked(button);
}

} // namespace ashvale
