/*
 * Keeps one node registered with the director as its notification node and holds on it the popups,
 * overlays and subtitle drawn above the scenes. Two static objects hook it into the map input, the
 * scripts and the daily reward, and sharedInstance makes it on the first question. The pause
 * overlay, the full-screen overlay and the subtitle each have a retained slot, while popups are
 * children found again by their tag, with later ones waiting in a retained queue until a dismissal
 * lets the next one in. isActive tells whether the input below is held back, and handleBackKey
 * asks what is shown, in a fixed order, to take the key.
 */
#include "game/scenes/NotificationManager.h"

#include "framework/platform/ServiceOverlay.h"

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "engine/base/KTLog.h"
#include "game/hud/ControllerPopupNode.h"
#include "game/hud/ControlsHelpNode.h"
#include "game/map/BaseInputComponent.h"
#include "game/match/WindowAnchors.h"
#include "game/ui/DailyRewardNode.h"
#include "game/profile/PlayerProfile.h"
#include "game/script/Subtitle.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/FullsceenOverlay.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/Popup.h"
#include "game/ui/ButtonHint.h"
#include "game/ui/QuestPopup.h"

#include <ctime>
#include <vector>

namespace ashvale {

NotificationManager* NotificationManager::instance = nullptr;

namespace {

// The map's input waits while a notification shows; the manager is made on the first question.
struct MapInputCheck {
    // Runs during static initialisation, so only the lambda is stored here; the manager, which
    // needs the director, is not made until the check is called.
    MapInputCheck()
    {
        BaseInputComponent::setNotificationCheck([] { return NotificationManager::sharedInstance()->isActive(); });
    }
    ~MapInputCheck() { BaseInputComponent::setNotificationCheck(nullptr); }
} mapInputCheck;

// The scripts' subtitles and waits go to the manager, made on their first question.
struct LayerGetter {
    LayerGetter()
    {
        INotificationLayer::setGetter([]() -> INotificationLayer* { return NotificationManager::sharedInstance(); });
        INotificationLayer::setTargetDropper(&NotificationManager::dropControlerTarget);
        DailyRewardNode::setNotificationSender(&NotificationManager::sendDailyRewardNotifications);
    }
    // The hooks are taken back so that nothing calls into the manager through them once this
    // static object is gone.
    ~LayerGetter()
    {
        INotificationLayer::setGetter(nullptr);
        INotificationLayer::setTargetDropper(nullptr);
        DailyRewardNode::setNotificationSender(nullptr);
    }
} layerGetter;

} // namespace

// The pointer is set before init runs, so a call that comes back here during init gets the same
// object instead of making a second one.
NotificationManager* NotificationManager::sharedInstance()
{
    if (instance == nullptr) {
        instance = new NotificationManager();
        instance->init();
    }
    return instance;
}

// Undoes init in one place: leaves the stage, gives up the back key and the director's slot, then
// drops the reference from new. The pointer is cleared first, so dropControlerTarget calls made
// during the teardown find no layer. A later sharedInstance call would make a new one.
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

// Gives back the references taken by the three slots and by queuePopup; popups already shown are
// held by the child list and need nothing here.
NotificationManager::~NotificationManager()
{
    if (pauseOverlay != nullptr) {
        pauseOverlay->release();
    }
    if (overlay != nullptr) {
        overlay->release();
    }
    if (subtitle != nullptr) {
        subtitle->release();
    }
    for (const QueuedPopup& queued : popupQueue) {
        queued.popup->release();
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
    // The layer is no scene's child, so it is entered by hand; purgeInstance makes the matching
    // onExit call.
    onEnter();
    scheduleUpdate();
    return true;
}

void NotificationManager::update(float)
{
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    // Needs a size recorded by an earlier update: with a zero width or height there is no old
    // layout to move from, so that pass just records the window.
    if (laidOutFor.width > 0.0f && laidOutFor.height > 0.0f && !laidOutFor.equals(window)) {
        // Gathered before anything moves, so the child array is not being walked while popups lay
        // themselves out. The list also tells WindowAnchors::follow below what to leave alone, as
        // these popups would otherwise be moved twice.
        std::vector<kite::KTNode*> popups;
        if (kite::KTArray* children = getChildren()) {
            for (unsigned int i = 0; i < children->count(); ++i) {
                if (auto* popup = dynamic_cast<Popup*>(children->objectAtIndex(i))) {
                    popups.push_back(popup);
                }
            }
        }
        for (kite::KTNode* popup : popups) {
            static_cast<Popup*>(popup)->followWindow(laidOutFor, window);
        }
        // Waiting popups are not children yet; without this they would open laid out for the old
        // window.
        for (const QueuedPopup& queued : popupQueue) {
            queued.popup->followWindow(laidOutFor, window);
        }
        // The hint is placed beside its button anew below.
        std::vector<kite::KTNode*> skipped = popups;
        if (kite::KTNode* hint = ButtonHint::sharedInstance()->getPlate()) {
            skipped.push_back(hint);
        }
        WindowAnchors::follow(this, laidOutFor, window, skipped);
    }
    // Recorded after the comparison, so a resize is handled in a single pass and the next update
    // sees equal sizes.
    laidOutFor = window;
    ButtonHint::sharedInstance()->follow();
}

// Swaps the slot's node: the old one leaves the layer and loses the slot's reference, the new one
// is retained and added. Null just empties the slot.
void NotificationManager::setPauseOverlayNode(PauseOverlay* node)
{
    if (pauseOverlay != nullptr) {
        // The node may already have been taken off the layer elsewhere; then just the slot's
        // reference is left to give back.
        if (pauseOverlay->getParent() == this) {
            removeChild(pauseOverlay, false);
        }
        pauseOverlay->release();
        pauseOverlay = nullptr;
    }
    if (node != nullptr) {
        pauseOverlay = node;
        pauseOverlay->retain();
        addChild(pauseOverlay, kZOrderPauseOverlay, kTagPauseOverlay);
    }
}

void NotificationManager::removePauseOverlayNode()
{
    setPauseOverlayNode(nullptr);
}

// Only asks the overlay to hide; the slot is not emptied here.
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
        addChild(overlay, kZOrderOverlay, kTagOverlay);
    }
}

void NotificationManager::removeOverlayNode()
{
    setOverlayNode(nullptr);
}

// The slot stays filled during the fade, so isActive keeps answering true until the sequence's
// last step calls removeOverlayNode. With a duration of 0.5 the overlay is removed half a second
// after this call.
void NotificationManager::fadeOutAndRemoveOverlayNode(float duration)
{
    if (overlay == nullptr || overlay->getParent() != this) {
        return;
    }
    overlay->runAction(kite::KTSequence::createWithTwoActions(
        kite::KTFadeTo::create(duration, 0),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&NotificationManager::removeOverlayNode))));
}

void NotificationManager::setSubtitle(Subtitle* node)
{
    // Showing the shown subtitle again would release the layer's only reference before taking it.
    if (node == subtitle) {
        return;
    }
    if (subtitle != nullptr) {
        if (subtitle->getParent() == this) {
            // Cleaned up on removal, unlike the two overlays, so the old subtitle's running
            // actions and timers stop with it.
            removeChild(subtitle, true);
        }
        subtitle->release();
        subtitle = nullptr;
    }
    if (node != nullptr) {
        subtitle = node;
        subtitle->retain();
        addChild(subtitle, kZOrderSubtitle, kTagSubtitle);
    }
}

void NotificationManager::removeSubtitle()
{
    setSubtitle(nullptr);
}

void NotificationManager::displayCloudSync(kite::KTNode* node)
{
    if (node != nullptr) {
        addChild(node, kZOrderCloudSync, kTagCloudSync);
    }
}

// The tag set here is what queuePopup, onDismissedPopup, getTopPopup and hasActivePopups search
// for; a popup added without it would not count as shown.
void NotificationManager::displayPopup(Popup* popup)
{
    if (popup != nullptr) {
        addChild(popup, kZOrderPopup, kTagPopup);
    }
}

void NotificationManager::queuePopup(Popup* popup, bool greyBackground)
{
    if (popup == nullptr) {
        return;
    }
    if (getChildByTag(kTagPopup) == nullptr) {
        popup->show(greyBackground);
        return;
    }
    // The queue needs its own reference, since a waiting popup has no parent to keep it alive.
    popup->retain();
    popupQueue.push_back({popup, greyBackground});
}

// Opens at most one waiting popup a call, in order of arrival. With A shown and B and C queued,
// the dismissal of A opens B, and that of B opens C. The dismissed popup must be off the layer
// before this is called, because a child with the popup tag ends it early.
void NotificationManager::onDismissedPopup()
{
    if (popupQueue.empty() || getChildByTag(kTagPopup) != nullptr) {
        return;
    }
    // Copied and taken off the queue before it is shown, so a call that comes back here during
    // show cannot open the same popup twice.
    const QueuedPopup next = popupQueue.front();
    popupQueue.pop_front();
    // Opened as any popup opens, so that its animation, sound and events (and with them the
    // interface's block count) are those of a shown popup.
    next.popup->show(next.greyBackground);
    // The queue's reference goes last, so the popup stays alive throughout show.
    next.popup->release();
}

void NotificationManager::dropControlerTarget(kite::KTObject* target)
{
    if (instance == nullptr || target == nullptr) {
        return;
    }
    // Popups are collected from both lists first and cleared afterwards, so whatever clearing the
    // callbacks sets off cannot disturb the walk.
    std::vector<Popup*> holding;
    kite::KTArray* children = instance->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* popup = dynamic_cast<Popup*>(static_cast<kite::KTObject*>(children->objectAtIndex(i)));
        if (popup != nullptr && popup->getControlerTarget() == target) {
            holding.push_back(popup);
        }
    }
    for (const QueuedPopup& queued : instance->popupQueue) {
        if (queued.popup->getControlerTarget() == target) {
            holding.push_back(queued.popup);
        }
    }
    for (Popup* popup : holding) {
        popup->setControlerCallbacks(nullptr, nullptr, nullptr);
    }
}

namespace {

// Searches depth first through the descendants; the node passed in is not tested itself.
bool holdsControllerHelp(kite::KTNode* node)
{
    kite::KTArray* children = node->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        if (dynamic_cast<ControllerPopupNode*>(child) != nullptr || holdsControllerHelp(child)) {
            return true;
        }
    }
    return false;
}

} // namespace

void NotificationManager::showControllerPopup()
{
    // Done before the popup is built, so the offer is spent even when building it fails.
    PlayerProfile::sharedInstance()->disableControllerPopup();
    ControlsHelpNode* help = ControlsHelpNode::create();
    Popup* popup = help != nullptr ? Popup::createWithNodeLarge(help) : nullptr;
    if (popup == nullptr) {
        kite::KTLog("NotificationManager: the controller help cannot be drawn");
        return;
    }
    MenuButtonSprite* cancel =
        popup->addCancelButton(this, static_cast<kite::SEL_CallFunc>(&NotificationManager::onControllerPopupCancel));
    popup->getControlHandler()->setSelection(cancel);
    popup->setHandleBackKeyLikeCancel(true);
    popup->show(true);
}

// Looks at shown children alone; a popup still waiting in the queue is not found.
Popup* NotificationManager::getActiveControllerPopup()
{
    kite::KTArray* children = getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* popup = dynamic_cast<Popup*>(static_cast<kite::KTNode*>(children->objectAtIndex(i)));
        if (popup != nullptr && holdsControllerHelp(popup)) {
            return popup;
        }
    }
    return nullptr;
}

void NotificationManager::dismissTopPopup()
{
    if (isActive() && getTopPopup() != nullptr) {
        getTopPopup()->dismiss();
    }
}

Popup* NotificationManager::getTopPopup()
{
    kite::KTArray* children = getChildren();
    if (children == nullptr) {
        return nullptr;
    }
    // Walked from the end, because popups share one z-order and the last one added lies on top.
    for (int i = int(children->count()) - 1; i >= 0; --i) {
        kite::KTNode* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        if (child->getTag() == kTagPopup) {
            return dynamic_cast<Popup*>(child);
        }
    }
    return nullptr;
}

// Unlike isActive, this counts waiting popups too and ignores overlays, subtitles and panels.
bool NotificationManager::hasActivePopups()
{
    return getChildByTag(kTagPopup) != nullptr || !popupQueue.empty();
}

// A child of another kind is enough for true, so a subtitle alone holds the input back, while a
// lone quest notice does not.
bool NotificationManager::isActive()
{
    kite::KTArray* children = getChildren();
    if (children == nullptr) {
        return false;
    }
    // Quest notices and a button's hint only tell; they hold nothing back.
    kite::KTObject* hint = ButtonHint::sharedInstance()->getPlate();
    for (unsigned int i = 0; i < children->count(); ++i) {
        kite::KTObject* child = children->objectAtIndex(i);
        if (dynamic_cast<QuestPopup*>(child) == nullptr && child != hint) {
            return true;
        }
    }
    return false;
}

bool NotificationManager::handleBackKey()
{
    // A service's own screen answers the back key itself; the scene below must not.
    if (qvplatform::ServiceOverlay::isAnyShown()) {
        return true;
    }
    if (!isActive()) {
        return false;
    }
    // The pause overlay has the highest z-order, so it gets the key before popups and the overlay.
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
    // Something is shown but did not use the key, a subtitle for instance; the key is swallowed so
    // that the scene does not act on it.
    return true;
}

void NotificationManager::keyBackClicked()
{
    kite::KTKeypadDispatcher* keys = kite::KTDirector::sharedDirector()->getKeypadDispatcher();
    // A registered scene that receives the key will call handleBackKey itself, so the layer stands
    // back here.
    if (backKeyScene != nullptr && keys->hasDelegate(backKeyScene) && keys->letsThrough(backKeyScene)) {
        return;
    }
    handleBackKey();
}

// Builds tomorrow's local midnight from today's date and adds the minute. At 23:30:00 that gives
// 1800 + 60 = 1860 seconds; at exactly 00:00:00 on a day of 24 hours it gives 86460, as the
// midnight just reached is not counted.
int64_t NotificationManager::getDailyRewardNotificationDelay(int64_t now)
{
    const time_t current = static_cast<time_t>(now);
    tm midnight{};
    localtime_r(&current, &midnight);
    midnight.tm_sec = 0;
    midnight.tm_min = 0;
    midnight.tm_hour = 0;
    // May run past the end of the month: mktime turns 32 January into 1 February.
    midnight.tm_mday += 1;
    // Left to the C library: on a day the clocks change, today's flag would put midnight an
    // hour off.
    midnight.tm_isdst = -1;
    const time_t next = mktime(&midnight);
    return static_cast<int64_t>(difftime(next, current) + kReminderAfterMidnight);
}

void NotificationManager::sendDailyRewardNotifications()
{
    qvutil::Framework::removeAllNotifications();
    // The delay is little more than a day at most, so the narrowing to int below loses nothing.
    const int64_t delay = getDailyRewardNotificationDelay(static_cast<int64_t>(time(nullptr)));
    qvutil::Framework::scheduleNotification(qvutil::Language::getString("T_APPNAME"),
                                            qvutil::Language::getString("T_DAILY_REWARD_NOTIFICATION"),
                                            static_cast<int>(delay), "", true);
}

} // namespace ashvale
