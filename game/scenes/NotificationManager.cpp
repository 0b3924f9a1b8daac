#include "game/scenes/NotificationManager.h"

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "game/ui/FullsceenOverlay.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/Popup.h"

namespace ashvale {

NotificationManager* NotificationManager::instance = nullptr;

NotificationManager* NotificationManager::sharedInstance()
{
    if (instance == nullptr) {
        instance = new NotificationManager();
        instance->init();
    }
    return instance;
}

void NotificationManager::purgeInstance()
{
    if (instance == nullptr) {
        return;
    }
    NotificationManager* layer = instance;
    instance = nullptr;
    layer->onExit();
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    if (director->getKeypadDispatcher() != nullptr) {
        director->getKeypadDispatcher()->removeDelegate(layer);
    }
    if (director->getNotificationNode() == layer) {
        director->setNotificationNode(nullptr);
    }
    layer->release();
}

NotificationManager::~NotificationManager()
{
    if (pauseOverlay != nullptr) {
        pauseOverlay->release();
    }
    if (overlay != nullptr) {
        overlay->release();
    }
    for (Popup* popup : popupQueue) {
        popup->release();
    }
}

bool NotificationManager::init()
{
    if (!KTNode::init()) {
        return false;
    }
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->setNotificationNode(this);
    if (director->getKeypadDispatcher() != nullptr) {
        director->getKeypadDispatcher()->addDelegate(this);
    }
    onEnter();
    scheduleUpdate();
    return true;
}

void NotificationManager::update(float) {}

void NotificationManager::setPauseOverlayNode(PauseOverlay* node)
{
    if (pauseOverlay != nullptr) {
        if (pauseOverlay->getParent() == this) {
            removeChild(pauseOverlay, false);
        }
        pauseOverlay->release();
        pauseOverlay = nullptr;
    }
    if (node != nullptr) {
        pauseOverlay = node;
        pauseOverlay->retain();
        addChild(pauseOverlay, 100, kTagPauseOverlay);
    }
}

void NotificationManager::removePauseOverlayNode()
{
    setPauseOverlayNode(nullptr);
}

void NotificationManager::closePauseOverlayNode()
{
    if (pauseOverlay != nullptr) {
        pauseOverlay->hide();
    }
}

void NotificationManager::setOverlayNode(FullsceenOverlay* node)
{
    if (overlay != nullptr) {
        if (overlay->getParent() == this) {
            removeChild(overlay, false);
        }
        overlay->release();
        overlay = nullptr;
    }
    if (node != nullptr) {
        overlay = node;
        overlay->retain();
        addChild(overlay, 0, kTagOverlay);
    }
}

void NotificationManager::removeOverlayNode()
{
    setOverlayNode(nullptr);
}

void NotificationManager::fadeOutAndRemoveOverlayNode(float duration)
{
    if (overlay == nullptr || overlay->getParent() != this) {
        return;
    }
    overlay->runAction(kite::KTSequence::createWithTwoActions(
        kite::KTFadeTo::create(duration, 0),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&NotificationManager::removeOverlayNode))));
}

void NotificationManager::displayPopup(Popup* popup)
{
    if (popup != nullptr) {
        addChild(popup, 2, kTagPopup);
    }
}

void NotificationManager::queuePopup(Popup* popup)
{
    if (popup == nullptr) {
        return;
    }
    if (getChildByTag(kTagPopup) == nullptr) {
        displayPopup(popup);
        return;
    }
    popup->retain();
    popupQueue.push_back(popup);
}

void NotificationManager::onDismissedPopup()
{
    if (popupQueue.empty() || getChildByTag(kTagPopup) != nullptr) {
        return;
    }
    Popup* popup = popupQueue.front();
    popupQueue.pop_front();
    if (popup != nullptr) {
        addChild(popup, 2, kTagPopup);
        popup->release();
    }
}

Popup* NotificationManager::getTopPopup()
{
    kite::KTArray* children = getChildren();
    if (children == nullptr) {
        return nullptr;
    }
    for (int i = int(children->count()) - 1; i >= 0; --i) {
        kite::KTNode* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        if (child->getTag() == kTagPopup) {
            return dynamic_cast<Popup*>(child);
        }
    }
    return nullptr;
}

bool NotificationManager::hasActivePopups()
{
    return getChildByTag(kTagPopup) != nullptr || !popupQueue.empty();
}

bool NotificationManager::isActive()
{
    // Quest notices do not count; none exist in this build, so every child does.
    return getChildrenCount() > 0;
}

bool NotificationManager::handleBackKey()
{
    if (!isActive()) {
        return false;
    }
    if (pauseOverlay != nullptr) {
        pauseOverlay->hide();
        return true;
    }
    Popup* popup = getTopPopup();
    if (popup != nullptr && popup->handleBackKey(nullptr)) {
        return true;
    }
    if (overlay != nullptr) {
        return overlay->handleBackKey();
    }
    return true;
}

void NotificationManager::keyBackClicked()
{
    handleBackKey();
}

} // namespace ashvale
