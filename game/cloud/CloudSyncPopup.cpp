/*
 * Gives the cloud popups their common life cycle: joining the savegame bundle's adapter, entering
 * the notification layer and leaving both again. init takes the adapter first, and a subclass then
 * builds the frame that the closing, button and error helpers work on. A conflict from the adapter
 * opens a second popup over that frame, and conflictShown stays set until onConflictResolved is
 * called. Closing runs from onCancelClicked to removeFromLayer, whose closed flag makes a repeated
 * close return at once.
 */
#include "game/cloud/CloudSyncPopup.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/cloud/AshvaleCloudManager.h"
#include "game/cloud/CloudSyncResolveConflictPopup.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/LanguageConfig.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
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
    // The handler is called once by hand, so that a subclass learns the state the adapter already
    // had when this popup joined it.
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
    // The adapter is null when init failed before joinAdapter. The pointer is kept after leaving,
    // so callers can still use it, and the destructor leaves once more after removeFromLayer
    // already did.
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
    // conflictShown stays false here, so a later conflict can try again and CloudSyncSettingsPopup
    // can tell that no popup came up.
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
        // A frame closed by its own cancel button dismisses itself; onFrameCancelled marks that
        // case with frameClosing, so the frame is not dismissed twice.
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
    // Back does nothing under an open conflict popup, so the popup that waits for its outcome is
    // not closed beneath it.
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
    // Leaving the layer may drop the last other reference while a method of this object is still
    // running. The extra retain keeps it alive and the autorelease gives that reference back
    // later.
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
}

void CloudSyncPopup::removeFrameButton(MenuButton*& button)
{
    // The parameter is a reference, so the caller's own pointer becomes null. The frame must exist
    // whenever the button does.
    if (button != nullptr) {
        button->retain();
        button->autorelease();
        frame->removeButton(button);
        button = nullptr;
    }
}

MenuButton* CloudSyncPopup::replaceCancelButton(MenuButton* old, kite::SEL_CallFunc callback, const char* icon)
{
    // old is a copy of the caller's pointer, so the caller has to store the returned button in its
    // place. With a null old nothing is removed and the new button is simply added.
    removeFrameButton(old);
    MenuButtonSprite* cancel = frame->addCancelButton(this, callback, icon);
    frame->getControlHandler()->setSelection(cancel);
    return cancel;
}

Popup* CloudSyncPopup::openErrorPopup(const char* textKey, kite::SEL_CallFunc accepted)
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(
        qvutil::Language::getString(textKey).c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
        float(LanguageConfig::getFontSize(18)), kite::KTSize(220.0f, 0.0f), kite::kKTTextAlignmentCenter);
    Popup* error = Popup::createWithNode(label);
    if (error == nullptr) {
        kite::KTLog("CloudSyncPopup: the error %s cannot be drawn", textKey);
        return nullptr;
    }
    MenuButtonSprite* cancel = error->addCancelButton(accepted != nullptr ? this : nullptr, accepted);
    error->setHandleBackKeyLikeCancel(true);
    error->getControlHandler()->setSelection(cancel);
    error->setControlerCallbacks(this, static_cast<kite::SEL_CallFunc>(&CloudSyncPopup::resumeFrameNavigation),
                                 static_cast<kite::SEL_CallFunc>(&CloudSyncPopup::pauseFrameNavigation));
    error->show(true);
    return error;
}

void CloudSyncPopup::pauseFrameNavigation()
{
    if (frame != nullptr && !closed) {
        frame->stopControlHandler();
    }
}

void CloudSyncPopup::resumeFrameNavigation()
{
    // The error popup may go away after this popup has closed, and a frame that was shut down must
    // not take up navigation again.
    if (frame != nullptr && !closed) {
        frame->startControlHandler();
    }
}

MenuButtonSpriteWithLabel* CloudSyncPopup::createSavegameButton(std::string text, SEL_MenuButton selector)
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                       float(LanguageConfig::getFontSize(18)));
    label->setColor(kite::ktColor3B{242, 233, 195});
    // A text wider than the button (a longer language, a wider font) is shrunk to stay on it.
    const float room = kSavegameButtonWidth - 24.0f;
    // With a button width of 158 the room is 134: a label 200 wide is scaled by 134 / 200 = 0.67,
    // and one of 134 or less keeps its size.
    if (label->getContentSize().width > room) {
        label->setScale(room / label->getContentSize().width);
    }
    MenuButtonSpriteWithLabel* button = MenuButtonSpriteWithLabel::createWithFrameAndLabel(
        "ButtonLongEdge", "ButtonLongBody", "ButtonLongEdgeSelect", "ButtonLongBodySelect", "ButtonLongEdgePressed",
        "ButtonLongBodyPressed", label, this, selector, kite::KTSize(kSavegameButtonWidth, 0.0f));
    button->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    button->setIgnoresBlockedUI(true);
    button->setIsEnabled(true);
    button->setTouchPriority(-2);
    return button;
}

} // namespace ashvale
