#include "game/cloud/CloudSyncPopup.h"

#include "engine/base/KTDirector.h"
#include "engine/text/KTLabelTTF.h"
#include "game/cloud/AshvaleCloudManager.h"
#include "game/cloud/CloudSyncResolveConflictPopup.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/LanguageConfig.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/Popup.h"

namespace ashvale {

CloudSyncPopup::~CloudSyncPopup()
{
    // Another popup may keep the adapter alive; it must not call a freed listener.
    leaveAdapter();
}

bool CloudSyncPopup::init()
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    joinAdapter();
    if (PlayerProfile::sharedInstance()->getCloudSaveEnabled()) {
        adapter->fetch();
    }
    NotificationManager::sharedInstance()->displayCloudSync(this);
    onStateChanged(adapter.get(), adapter->getState());
    return true;
}

void CloudSyncPopup::joinAdapter()
{
    adapter = AshvaleCloudManager::sharedInstance()->createDataAdapter(AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE);
    adapter->addListener(this);
}

void CloudSyncPopup::leaveAdapter()
{
    if (adapter != nullptr) {
        adapter->removeListener(this);
    }
}

std::string CloudSyncPopup::generateDescriptionText(SnapshotMetaData meta)
{
    return meta.toDescriptionText();
}

void CloudSyncPopup::onConflictOccured(CloudDataAdapter* source, qvutil::CloudStorageSnapshot* snapshot)
{
    if (source != adapter.get() || conflictShown) {
        return;
    }
    CloudSyncResolveConflictPopup* conflict = CloudSyncResolveConflictPopup::create(this, snapshot);
    if (conflict == nullptr) {
        return;
    }
    conflictShown = true;
    Popup* conflictFrame = conflict->getPopup();
    if (frame != nullptr) {
        conflictFrame->setControlerCallbacks(frame, static_cast<kite::SEL_CallFunc>(&Popup::startControlHandler),
                                             static_cast<kite::SEL_CallFunc>(&Popup::stopControlHandler));
    }
    conflictFrame->show(true);
}

void CloudSyncPopup::onCancelClicked(MenuButton*)
{
    if (closed) {
        return;
    }
    if (frame != nullptr) {
        frame->getControlHandler()->unregisterAllButtons();
        frame->stopControlHandler();
        if (!frameClosing && frame->getParent() != nullptr) {
            frame->dismiss();
        }
    }
    if (auto* menu = dynamic_cast<MainMenu*>(kite::KTDirector::sharedDirector()->getRunningScene())) {
        menu->startControlHandler();
    }
    removeFromLayer();
}

void CloudSyncPopup::onFrameCancelled()
{
    frameClosing = true;
    onCancelClicked(nullptr);
}

void CloudSyncPopup::onBackClicked()
{
    if (!conflictShown) {
        onCancelClicked(nullptr);
    }
}

void CloudSyncPopup::onConflictResolved()
{
    conflictShown = false;
}

void CloudSyncPopup::removeFromLayer()
{
    closed = true;
    leaveAdapter();
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
}

MenuButtonSpriteWithLabel* CloudSyncPopup::createSavegameButton(std::string text, SEL_MenuButton selector)
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                       float(LanguageConfig::getFontSize(18)));
    label->setColor(kite::ktColor3B{242, 233, 195});
    MenuButtonSpriteWithLabel* button = MenuButtonSpriteWithLabel::createWithFrameAndLabel(
        "ButtonLongEdge", "ButtonLongBody", "ButtonLongEdgeSelect", "ButtonLongBodySelect", "ButtonLongEdgePressed",
        "ButtonLongBodyPressed", label, this, selector, kite::KTSize(158.0f, 0.0f));
    button->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    button->setIgnoresBlockedUI(true);
    button->setIsEnabled(true);
    button->setTouchPriority(-2);
    return button;
}

} // namespace ashvale
