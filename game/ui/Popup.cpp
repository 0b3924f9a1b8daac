/*
 * Shows a framed window over the game, with a page of content and buttons at its sides, and keeps
 * input from what lies beneath while it is on screen. initPopup builds the frame at scale 0, show
 * grows it and starts listening, and dismiss shrinks it until remove takes it off the screen.
 * replaceContentNode changes the page and the frame's height in two halves of 0.15 seconds, joined
 * by placeNewContent. Popups share one list, popupsOnScreen, whose last running entry owns the
 * input.
 */
#include "game/ui/Popup.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/base/KTLog.h"
#include "engine/scene/KTScene.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/services/input/InputManager.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IBannerArea.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/core/ControllerManager.h"
#include "game/profile/PlayerProfile.h"
#include "game/core/LanguageConfig.h"
#include "game/core/INotificationLayer.h"
#include "game/ui/SharedData.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/BasicSettingsNode.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/KTScrollLayer.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/SpriteFrameComponent.h"

namespace ashvale {

const kite::ktColor3B Popup::TEXT_COLOR_DEFAULT = {80, 70, 40};

namespace {

// Of the paper's width, on each side between its edge and the content.
constexpr float kMarginShare = 0.1f;

// Two tags, so that a slide in or out can stop an earlier one of its own kind without touching the
// button's other actions.
constexpr int kActionTagShow = 111;
constexpr int kActionTagHide = 112;
constexpr int kRightStickVertical = 4;
// Points kept free between two buttons on one side edge.
constexpr float kSideButtonGap = 4.0f;
// Points kept free between a popup's buttons and the window's side edges.
constexpr float kScreenMargin = 2.0f;

// Retains the new value before releasing the old one, so storing the object a slot already holds
// cannot free it in between. A null value empties the slot.
template <class T>
void setRetained(T*& slot, T* value)
{
    if (value != nullptr) {
        value->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = value;
}

// The vertical anchor decides which way a piece grows when its height is scaled: 0 grows it
// upwards, 1 downwards. The result is null when the frame is missing, and the callers test for
// that.
kite::KTSprite* skinSprite(const std::string& name, float anchorY)
{
    kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrameName(name.c_str());
    if (sprite != nullptr) {
        sprite->setAnchorPoint(kite::KTPoint(0.5f, anchorY));
    }
    return sprite;
}

void fadeIn(kite::KTNode* node)
{
    if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(node)) {
        rgba->setOpacity(0);
    }
    node->runAction(kite::KTFadeTo::create(0.15f, 255));
}

// What a popup's icon says on hover and focus where the popup names nothing of its own.
const char* defaultHint(const char* icon)
{
    static const std::pair<const char*, const char*> hints[] = {{"IconConfirm", "T_HINT_CONFIRM"},
                                                                {"IconCancel", "T_HINT_CLOSE"}};
    for (const auto& [frame, hint] : hints) {
        if (std::strcmp(frame, icon) == 0) {
            return hint;
        }
    }
    return "";
}

// Popups on screen in the order they came; the last takes the input.
std::vector<Popup*>& popupsOnScreen()
{
    static std::vector<Popup*> popups;
    return popups;
}

// Installed as a popup is shown (the dispatcher and the input service may have been made anew
// since the last one); with no popup on screen they let everything through.
void filterInput()
{
    if (kite::KTKeypadDispatcher* keys = kite::KTDirector::sharedDirector()->getKeypadDispatcher()) {
        // A delegate that is no KTObject turns into null in the cast, and letsThrough lets null
        // pass.
        keys->setDelegateFilter([](kite::KTKeypadDelegate* delegate) {
            return Popup::letsThrough(dynamic_cast<kite::KTObject*>(delegate));
        });
    }
    qvutil::InputManager::sharedInstance()->setDelegateFilter([](qvutil::InputDelegate* delegate) {
        return Popup::letsThrough(dynamic_cast<kite::KTObject*>(delegate));
    });
}

} // namespace

// Searches from the newest popup backwards and passes over those that are not running or have no
// parent. A popup that is listed but not on the stage therefore does not block the one below it.
Popup* Popup::getInputOwner()
{
    const std::vector<Popup*>& popups = popupsOnScreen();
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        if ((*it)->isRunning() && (*it)->getParent() != nullptr) {
            return *it;
        }
    }
    return nullptr;
}

// Climbs from the listener towards the root and stops at the first answer. The popup itself and
// its descendants are let through. A branch beside the popup in the same layer passes only with a
// higher order: beside a popup at 5, an overlay at 10 hears the input, while another popup at 5 or
// 4 does not. Without an owner, or for a listener that is no node, everything passes.
bool Popup::letsThrough(kite::KTObject* listener)
{
    Popup* owner = getInputOwner();
    auto* node = dynamic_cast<kite::KTNode*>(listener);
    if (owner == nullptr || node == nullptr) {
        return true;
    }
    kite::KTNode* layer = owner->getParent();
    kite::KTNode* root = node;
    for (kite::KTNode* at = node; at != nullptr; at = at->getParent()) {
        if (at == owner) {
            return true;
        }
        // In the popup's own layer, what is drawn above it hears the input (the pause overlay).
        if (layer != nullptr && at->getParent() == layer) {
            return at->getZOrder() > owner->getZOrder();
        }
        // Ends up as the topmost ancestor, which tells below whether the listener belongs to a
        // scene.
        root = at;
    }
    // A screen hears nothing beneath a popup; layers outside every screen (the framework's own
    // alerts and overlays, the popups' layer itself, which hands the back key on) do.
    return dynamic_cast<kite::KTScene*>(root) == nullptr;
}

// Gives back the references taken during the popup's life. Entries may be null, since a popup
// built another way, such as OptionsPopup, has no skin pieces. The side buttons and the OK, cancel
// and back key targets are missing here because this class does not retain them.
Popup::~Popup()
{
    std::vector<Popup*>& popups = popupsOnScreen();
    popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
    kite::KTObject* nodes[] = {frameNode, mainContentNode, contentNode, pendingContent, skinTop,
                               skinBottom, skinUpper, skinLower, greyLayer, scrollLayer,
                               scrollHandle, controllerTarget, controlHandler};
    for (kite::KTObject* node : nodes) {
        if (node != nullptr) {
            node->release();
        }
    }
}

// The width a page can fill before a popup exists: the top piece less a tenth on each side, so 500
// gives 400. It has to agree with the margins in initPopup. A missing frame gives 0.
float Popup::contentWidthFor(int size)
{
    kite::KTSpriteFrame* top = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(
        size == POPUP_SIZE_SMALL ? "PopupSmall_01" : "PopupLarge_01");
    return top != nullptr ? top->getOriginalSize().width * (1.0f - 2.0f * kMarginShare) : 0.0f;
}

Popup* Popup::createWithNode(kite::KTNode* content)
{
    Popup* popup = new Popup();
    if (!popup->initPopup(content, POPUP_SIZE_SMALL)) {
        // Nobody else holds the new popup yet, so it is deleted directly, and the destructor
        // releases whatever initPopup had already retained.
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

Popup* Popup::createWithNodeLarge(kite::KTNode* content)
{
    Popup* popup = new Popup();
    if (!popup->initPopup(content, POPUP_SIZE_LARGE)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

// initPopup counts the banner only while it is visible; replaceContentNode passes false and keeps
// its height free even when it is hidden.
float Popup::getBannerHeight(bool onlyVisible) const
{
    if (onlyVisible && !IBannerArea::visible()) {
        return 0.0f;
    }
    return IBannerArea::height();
}

// The order matters: the skin gives the frame's size, the size gives the content area, and
// createContentNode needs both the area and the frame node to place the page. Fails on an unknown
// size or when one of the four skin frames is missing.
bool Popup::initPopup(kite::KTNode* content, int size)
{
    if (!KTNodeRGBA::init() || (size != POPUP_SIZE_SMALL && size != POPUP_SIZE_LARGE)) {
        return false;
    }
    popupSize = size;
    if (content == nullptr) {
        // An empty node stands in for missing content, so the code below can use it without null
        // checks.
        content = kite::KTNodeRGBA::create();
    }
    setRetained(mainContentNode, content);

    const std::string prefix = size == POPUP_SIZE_SMALL ? "PopupSmall" : "PopupLarge";
    setRetained(skinTop, skinSprite(prefix + "_01", 1.0f));
    setRetained(skinBottom, skinSprite(prefix + "_04", 0.0f));
    setRetained(skinUpper, skinSprite(prefix + "_02", 0.0f));
    setRetained(skinLower, skinSprite(prefix + "_03", 1.0f));
    if (skinTop == nullptr || skinBottom == nullptr || skinUpper == nullptr || skinLower == nullptr) {
        return false;
    }
    // The resting height of the middle pieces, a tenth of their own. stretchSkin adds the same 0.1
    // to its result, so the two values must change together.
    skinUpper->setScaleY(0.1f);
    skinLower->setScaleY(0.1f);

    // With a top piece of 500 by 100 and a bottom piece 100 high, the frame is 500 by 200, the
    // margins are 50 and 40, and the content area is 400 wide and 120 high.
    const kite::KTSize top = skinTop->getContentSize();
    frameHeight = int(top.height + skinBottom->getContentSize().height);
    frameWidth = int(top.width);
    marginX = top.width * kMarginShare;
    marginY = top.height * 0.4f;
    contentArea.width = top.width - 2.0f * marginX;
    skinUpper->setPosition(kite::KTPoint(float(frameWidth / 2), float(frameHeight / 2)));
    skinLower->setPosition(kite::KTPoint(float(frameWidth / 2), float(frameHeight / 2)));

    const kite::KTSize screen = kite::KTDirector::sharedDirector()->getWinSize();
    const float banner = getBannerHeight(true);
    const float available = float(frameHeight) - 2.0f * marginY;
    const float contentHeight = content->getContentSize().height;
    if (contentHeight > available) {
        // The 4 points are slack, so that content which fits does not count as too tall. In the
        // 200 high frame with 120 available, content of 300 asks for 184. On a screen 320 high
        // without a banner only 120 is left: the frame becomes 320, the area 240, and the page
        // scrolls.
        float extra = contentHeight - available + 4.0f;
        if (extra + float(frameHeight) + banner > screen.height) {
            extra = screen.height - banner - float(frameHeight);
        }
        stretchSkin(extra, 0.0f);
    }
    // Taken again after the stretch, because createContentNode compares the page with this height
    // to decide about scrolling.
    contentArea.height = float(frameHeight) - 2.0f * marginY;
    skinTop->setPosition(kite::KTPoint(float(frameWidth / 2), float(frameHeight - 1)));
    skinBottom->setPosition(kite::KTPoint(float(frameWidth / 2), 0.0f));

    frameNode = kite::KTNodeRGBA::create();
    frameNode->retain();
    frameNode->addChild(skinUpper);
    frameNode->addChild(skinLower);
    frameNode->addChild(skinTop);
    frameNode->addChild(skinBottom);
    addChild(frameNode);

    if (auto* label = dynamic_cast<kite::KTLabelTTF*>(content)) {
        label->setColor(TEXT_COLOR_DEFAULT);
    }
    createContentNode(content);

    // The centre anchor makes the frame grow from its middle as it opens. It stands in the middle
    // of the height that the banner leaves free.
    frameNode->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    frameNode->setPosition(kite::KTPoint(screen.width * 0.5f, (screen.height - banner) * 0.5f));
    frameNode->setContentSize(kite::KTSize(float(frameWidth), float(frameHeight)));
    frameNode->ignoreAnchorPointForPosition(false);
    // Invisible until show scales it up.
    frameNode->setScale(0.0f);

    // Buttons can be added only after this, as createButton registers them with the handler.
    createControlHandler();
    scheduleUpdate();
    return true;
}

void Popup::createControlHandler()
{
    // A child, so that it runs its stick polling while the popup is on screen.
    setRetained(controlHandler, ControlHandler::create(true));
    addChild(controlHandler);
    // Releasing the pad's B button takes the same way as the back key.
    controlHandler->addOnReleaseCallback(qvutil::InputTypes::KEY_BUTTON_B, this,
                                         static_cast<kite::SEL_CallFunc>(&Popup::onControllerBackClicked), false);
    controlHandler->addOnPressPauseCallback(this, static_cast<kite::SEL_CallFunc>(&Popup::onControllerPausePressed));
}

// Refuses once the popup is closing, so that a late call cannot bring the pad's control back after
// dismiss has ended it.
void Popup::startControlHandler()
{
    if (dismissed) {
        return;
    }
    controlHandler->setActive(true);
    controlHandler->onStart();
}

// Acts only on an active handler, so a second call does not run its onStop again.
void Popup::stopControlHandler()
{
    if (controlHandler->getIsActive()) {
        controlHandler->setActive(false);
        controlHandler->onStop();
    }
}

// Lengthens the frame by `extra` points, counted from the resting height; frameHeight must hold
// that height on entry. With middle pieces 100 high, an extra of 50 gives a scale of 0.6, and the
// upper piece alone covers 30 points on either side of the centre. An extra of 184 gives 1.94,
// split into 0.97 for each piece, 97 points up and 97 down. A duration of 0 applies the result at
// once; otherwise it is animated.
void Popup::stretchSkin(float extra, float duration)
{
    float stretch = extra / skinUpper->getContentSize().height + 0.1f;
    // Has to be updated before the centre is computed, since the pieces meet at the middle of the
    // new height.
    frameHeight = int(float(frameHeight) + extra);
    const kite::KTPoint centre(float(frameWidth / 2), float(frameHeight / 2));
    kite::KTPoint upperPosition = centre;
    if (stretch > 1.25f) {
        // Both middle pieces share the stretch: one grows up, the other down.
        stretch *= 0.5f;
        skinLower->stopAllActions();
        if (duration > 0.0f) {
            skinLower->runAction(kite::KTSpawn::createWithTwoActions(kite::KTScaleTo::create(duration, 1.0f, stretch),
                                                                     kite::KTMoveTo::create(duration, centre)));
        } else {
            skinLower->setScaleY(stretch);
            skinLower->setPosition(centre);
        }
    } else {
        upperPosition.y -= skinUpper->getContentSize().height * stretch * 0.5f;
    }
    // Ends a shrinking that replaceContentNode may just have started, which would pull against the
    // new target.
    skinUpper->stopAllActions();
    if (duration > 0.0f) {
        skinUpper->runAction(kite::KTSpawn::createWithTwoActions(kite::KTScaleTo::create(duration, 1.0f, stretch),
                                                                 kite::KTMoveTo::create(duration, upperPosition)));
    } else {
        skinUpper->setScaleY(stretch);
        skinUpper->setPosition(upperPosition);
    }
}

// Takes the page and its scrollbar out of the frame and can be called when there is none. The loop
// runs until no child with the scroll tag is left, the scroll layer included, so below only the
// popup's own reference to that layer is dropped. The handle carries no such tag and is removed by
// itself.
void Popup::removeContentNode()
{
    if (contentNode != nullptr) {
        contentNode->stopAllActions();
        contentNode->removeFromParentAndCleanup(true);
        contentNode->release();
        contentNode = nullptr;
    }
    while (kite::KTNode* part = frameNode->getChildByTag(kTagScrollPart)) {
        part->removeFromParentAndCleanup(true);
    }
    if (scrollLayer != nullptr) {
        scrollLayer->release();
        scrollLayer = nullptr;
    }
    if (scrollHandle != nullptr) {
        scrollHandle->removeFromParentAndCleanup(true);
        scrollHandle->release();
        scrollHandle = nullptr;
    }
}

// Puts a page into the frame, directly or in a scroll layer, and lets it grow in. The old page is
// released before the new one is retained, so the caller must make sure that `content` survives
// that step, as placeNewContent does with its own reference.
void Popup::createContentNode(kite::KTNode* content)
{
    removeContentNode();
    setRetained(contentNode, content);
    content->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    // The settings panel holds sliders that a drag must reach: it never scrolls.
    if (content->getContentSize().height > contentArea.height && dynamic_cast<BasicSettingsNode*>(content) == nullptr) {
        creatScrollbar(dynamic_cast<kite::KTLabelTTF*>(content));
    } else {
        content->setPosition(kite::KTPoint(float(frameWidth / 2), float(frameHeight / 2)));
        frameNode->addChild(content);
    }
    // creatScrollbar narrows the area by the track's width for a label; this restores the full
    // width for the next page.
    contentArea.width = float(frameWidth) - 2.0f * marginX;
    // Read before the scale is set to 0, so the page returns to the scale it came with.
    const float scale = content->getScale();
    // Second half of the move begun in replaceContentNode. When the frame grows from 200 to 280,
    // its centre rises from 100 to 140: the old page goes from 100 to 120 while it shrinks, and
    // the new one starts at 120 and reaches 140.
    const float drop = growth * 0.25f;
    content->setScale(0.0f);
    content->setPositionY(content->getPositionY() - drop);
    content->runAction(kite::KTSpawn::createWithTwoActions(kite::KTScaleTo::create(0.15f, scale),
                                                           kite::KTMoveBy::create(0.15f, kite::KTPoint(0.0f, drop))));
    isReplacing = false;
}

// Builds the track with its two caps at the right edge of the content area, a handle whose length
// shows the visible share, and the layer that moves the page. contentNode and contentArea must be
// set before the call. The track parts and the layer carry kTagScrollPart, by which they are later
// faded, shifted and removed.
void Popup::creatScrollbar(kite::KTLabelTTF* label)
{
    kite::KTSprite* track = skinSprite("PopupScrollBar", 0.0f);
    kite::KTSprite* bottomCap = kite::KTSprite::createWithSpriteFrameName("PopupScrollBarBottom");
    kite::KTSprite* topCap = kite::KTSprite::createWithSpriteFrameName("PopupScrollBarTop");
    kite::KTSprite* handle = skinSprite("PopupScroHandle", 1.0f);
    kite::KTSprite* handleBottom = skinSprite("PopupScrollHandleBottom", 1.0f);
    if (track == nullptr || bottomCap == nullptr || topCap == nullptr || handle == nullptr || handleBottom == nullptr) {
        return;
    }
    const float x = float(frameWidth) - marginX;
    const float capTop = topCap->getContentSize().height;
    const float capBottom = bottomCap->getContentSize().height;
    // The track runs between the middles of the two caps: an area 240 high with caps of 20 gives
    // 220.
    const float trackLength = contentArea.height - capTop * 0.5f - capBottom * 0.5f;
    track->setScaleY(trackLength / track->getContentSize().height);
    track->setPosition(kite::KTPoint(x, marginY + capBottom * 0.5f));
    bottomCap->setPosition(kite::KTPoint(x, marginY));
    topCap->setPosition(kite::KTPoint(x, marginY + contentArea.height));
    for (kite::KTSprite* part : {track, bottomCap, topCap}) {
        frameNode->addChild(part, 0, kTagScrollPart);
        fadeIn(part);
    }

    // The handle may run a little past the track into the caps. With a margin of 40 and the
    // track's foot at 50, the range is 50 - 5 = 45 up to 270 + 8 = 278. Both ends are cut to whole
    // points.
    trackBottom = int(track->getPositionY());
    trackBottom = int(float(trackBottom) - capBottom * 0.25f);
    trackTop = int(track->getPositionY() + trackLength);
    trackTop = int(float(trackTop) + capTop / 2.5f);

    const int trackWidth = int(track->getContentSize().width);
    // The track takes some of the width, so a text is wrapped again in what remains. That may
    // change its height, which is why the handle's length is worked out afterwards.
    if (label != nullptr) {
        contentArea.width -= float(trackWidth);
        std::string text = label->getString();
        label->setDimensions(kite::KTSize(contentArea.width, 0.0f));
        label->setHorizontalAlignment(kite::kKTTextAlignmentCenter);
        label->setString(text.c_str());
        label->setColor(TEXT_COLOR_DEFAULT);
    }

    kite::KTNode* content = contentNode;
    const float handleHeight = handle->getContentSize().height;
    // The visible share of the page, applied to the range: 240 of 300 over 233 points gives about
    // 186. Long pages would make it tiny, so it does not fall below the height of its own image.
    handleLength = std::max(contentArea.height / content->getContentSize().height * float(trackTop - trackBottom),
                            handleHeight);
    const float bottomHeight = handleBottom->getContentSize().height;
    // The handle's image is stretched to the length less the bottom piece, which hangs right below
    // it. Both hang from their top edge, so the position of scrollHandle is the top of the handle.
    handle->setScaleY((handleLength - bottomHeight) / handleHeight);
    handle->setPosition(kite::KTPoint(0.0f, 0.0f));
    handleBottom->setPosition(kite::KTPoint(0.0f, -(handleLength - bottomHeight)));
    scrollHandle = kite::KTNode::create();
    scrollHandle->retain();
    scrollHandle->setContentSize(kite::KTSize(handle->getContentSize().width, handleLength));
    scrollHandle->addChild(handle);
    scrollHandle->addChild(handleBottom);
    scrollHandle->setPosition(kite::KTPoint(x, float(trackTop)));
    frameNode->addChild(scrollHandle);
    fadeIn(handle);
    fadeIn(handleBottom);

    scrollLayer = KTScrollLayer::createWithItems(contentArea, KTScrollDirectionVertical, true, int(marginY), 1,
                                                 &content, kite::KTPoint(0.0f, 0.0f), kite::KTSize(0.0f, 0.0f));
    scrollLayer->retain();
    scrollLayer->setPosition(kite::KTPoint(float(frameWidth / 2 - trackWidth / (label != nullptr ? 2 : 4)),
                                           float(frameHeight) * 0.5f + bottomHeight));
    frameNode->addChild(scrollLayer, 0, kTagScrollPart);
    scrollLayer->registerOnMovedCallback(this, static_cast<kite::SEL_CallFuncO>(&Popup::contentMoved));
}

// Places the handle for the page's relative position, where 1 is the upper end and 0 the lower.
// With the range 45 to 278 and a handle of 186, its top moves between 278 and 231, and at the
// lower end its foot stands at 45.
void Popup::contentMoved(kite::KTObject*)
{
    if (scrollLayer == nullptr || scrollHandle == nullptr) {
        return;
    }
    const float relative = scrollLayer->getRelativeContentPosition();
    scrollHandle->setPositionY(float(trackTop) -
                               (float(trackTop - trackBottom) - handleLength) * (1.0f - relative));
}

void Popup::show(bool greyBackground)
{
    if (INotificationLayer* layer = INotificationLayer::shared()) {
        layer->displayPopup(this);
    }
    // A popup takes the input from being shown until it has left the screen; one only built or
    // kept aside (a page of another) takes nothing.
    std::vector<Popup*>& popups = popupsOnScreen();
    if (std::find(popups.begin(), popups.end(), this) == popups.end()) {
        popups.push_back(this);
    }
    filterInput();
    SoundSystem::sharedInstance()->playSound("sfx_popup_open");
    sendGameEvent(94);
    sendGameEvent(10);
    frameNode->runAction(kite::KTSequence::createWithTwoActions(
        kite::KTEaseSineInOut::create(kite::KTScaleTo::create(0.3f, fittingScale())),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&Popup::onOpened))));
    if (greyBackground) {
        greyOutBackground();
    }
    updateButtons();
    qvutil::SocialGamingManager::sharedInstance()->addDelegate(this, "");
    // Remembers the registration, so that it is undone once, whichever of remove and onExit comes
    // first.
    listensToSocialGaming = true;
    // Quiets the controls of whatever lies below; remove calls the matching resume.
    if (controllerTarget != nullptr && controllerSuspend != nullptr) {
        (controllerTarget->*controllerSuspend)();
    }
}

// The scale at which the frame and the buttons on both sides fit the window's width. A frame of
// 500 with buttons of 80 reaches 72 further on each side, 644 in all; a window of 568 leaves 564,
// so the scale is about 0.88. It does not go above 1. The wider of the two button frames counts
// for both sides, and missing frames count as 0.
float Popup::fittingScale() const
{
    // A side button stands out of the frame by nine tenths of its width; a popup may show one on
    // either side whenever it likes.
    const valeshare::PopupData& data = valeshare::SharedData::sharedInstance()->getPopupData();
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    float reach = 0.0f;
    for (const std::string& name : {data.leftNormalFrame, data.rightNormalFrame}) {
        if (kite::KTSpriteFrame* frame = cache->spriteFrameByName(name.c_str())) {
            reach = std::max(reach, 0.9f * frame->getOriginalSize().width);
        }
    }
    const float whole = float(frameWidth) + 2.0f * reach;
    const float room = kite::KTDirector::sharedDirector()->getWinSize().width - 2.0f * kScreenMargin;
    return whole > room && whole > 0.0f ? room / whole : 1.0f;
}

// Moves the frame by half the change in window size instead of centring it anew, so a position set
// by setPopupPositionX or setPopupPositionY keeps its offset. From 480 to 568 wide it moves 44 to
// the right.
void Popup::followWindow(const kite::KTSize& from, const kite::KTSize& to)
{
    frameNode->setPosition(frameNode->getPosition() +
                           kite::KTPoint((to.width - from.width) * 0.5f, (to.height - from.height) * 0.5f));
    if (greyLayer != nullptr) {
        greyLayer->setContentSize(to);
    }
    // While the frame grows in or shrinks away, its scale is the action's.
    if (!dismissed && frameNode->numberOfRunningActions() == 0) {
        frameNode->setScale(fittingScale());
    }
}

void Popup::onOpened()
{
    // Closed while it was still opening: nothing may start listening any more.
    if (dismissed) {
        return;
    }
    // Keys need a button to start from: OK, else cancel, else the first button.
    if (controlHandler->getSelection() == nullptr && controlHandler->getPendingSelection() == nullptr) {
        MenuButtonSprite* first = okButton != nullptr       ? okButton
                                  : cancelButton != nullptr ? cancelButton
                                  : !leftButtons.empty()    ? leftButtons.front()
                                  : !rightButtons.empty()   ? rightButtons.front()
                                                            : nullptr;
        if (first != nullptr) {
            controlHandler->setSelection(first);
        }
    }
    controlHandler->onStart();
    controlHandler->setActive(true);
    if (!listensToControllers) {
        qvutil::InputManager::sharedInstance()->addDelegate(this, "");
        listensToControllers = true;
    }
}

// Gives the pad its input back when the platform's social gaming screen closes.
void Popup::onSocialGamingGUIFinished(const std::string&)
{
    if (ControllerManager* controllers = ControllerManager::sharedInstance()) {
        controllers->inputEnabled = true;
    }
}

// Runs whenever the popup leaves the stage, also when a parent is taken down without dismiss. The
// listeners hold this popup as a delegate, so they must be cleared here too.
void Popup::onExit()
{
    stopListeningToControllers();
    stopListeningToSocialGaming();
    std::vector<Popup*>& popups = popupsOnScreen();
    popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
    KTNodeRGBA::onExit();
}

void Popup::stopListeningToSocialGaming()
{
    if (listensToSocialGaming) {
        qvutil::SocialGamingManager::sharedInstance()->removeDelegate(this, "");
        listensToSocialGaming = false;
    }
}

// The flag makes repeated calls harmless: dismiss calls this first, and onExit calls it again when
// the popup is removed.
void Popup::stopListeningToControllers()
{
    if (listensToControllers) {
        qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
        listensToControllers = false;
    }
}

void Popup::onControllerBackClicked()
{
    handleBackKey(nullptr);
}

// Lays a black layer far behind the frame and fades it to 153 of 255, which is 60 percent. The
// layer is created once and reused. The popup also registers itself for touches, and ktTouchBegan
// claims whatever arrives, so that a tap beside the buttons does not reach the game.
void Popup::greyOutBackground()
{
    if (greyLayer == nullptr) {
        greyLayer = kite::KTLayerColor::create(kite::ktColor4B{0, 0, 0, 0});
        greyLayer->retain();
        addChild(greyLayer, -500);
        greyLayer->setTouchEnabled(true);
    }
    greyLayer->runAction(kite::KTFadeTo::create(0.25f, 153));
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kGreyTouchPriority, true);
}

bool Popup::ktTouchBegan(kite::KTTouch*, kite::KTEvent*)
{
    return true;
}

// Starts the closing, which ends 0.3 seconds later in remove. The flag is set first, because
// onOpened, showButtons, startControlHandler and handleBackKey test it to stay quiet while the
// frame shrinks. The popup still exists and has its parent when this returns.
void Popup::dismiss()
{
    dismissed = true;
    // A closing popup takes no more presses while it shrinks away: the one its buttons call may be
    // gone already (a cloud popup frees itself as its frame closes).
    disableButtons(this);
    controlHandler->setActive(false);
    controlHandler->onStop();
    stopListeningToControllers();
    sendGameEvent(11);
    frameNode->runAction(kite::KTSequence::createWithTwoActions(
        kite::KTEaseSineInOut::create(kite::KTScaleTo::create(0.3f, 0.0f)),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&Popup::remove))));
    // Fades in 0.25 seconds, a little faster than the frame shrinks, so the grey is gone before
    // the popup is removed.
    if (greyLayer != nullptr) {
        greyLayer->runAction(kite::KTFadeTo::create(0.25f, 0));
    }
    SoundSystem::sharedInstance()->playSound("sfx_popup_close");
}

// Last step of closing, called when the frame has shrunk to nothing. The popup leaves the input
// list before the notification layer is told, so it no longer owns the input if another popup is
// shown in response. The controls below are resumed at the very end.
void Popup::remove()
{
    // Leaving the notification layer drops its reference; this call still needs the popup.
    retain();
    autorelease();
    sendGameEvent(95);
    // The touch registration was made together with the grey layer, so the layer's existence tells
    // whether there is one to undo.
    if (greyLayer != nullptr) {
        kite::KTDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    }
    removeFromParentAndCleanup(true);
    std::vector<Popup*>& popups = popupsOnScreen();
    popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
    if (INotificationLayer* layer = INotificationLayer::shared()) {
        layer->onDismissedPopup();
    }
    stopListeningToSocialGaming();
    if (controllerTarget != nullptr && controllerResume != nullptr) {
        (controllerTarget->*controllerResume)();
    }
}

// Disables the button before the callback, so a second press cannot run it twice. The callback
// runs while the popup is still open and must not free it, because dismiss follows. Without a
// target or callback the popup just closes.
void Popup::onOkClicked(MenuButton* button)
{
    if (button != nullptr) {
        button->setIsEnabled(false);
    }
    if (okTarget != nullptr && okCallback != nullptr) {
        (okTarget->*okCallback)();
    }
    dismiss();
}

// Works like onOkClicked with the cancel target. The back key passes null here when it counts as
// cancel, as no button was pressed then.
void Popup::onCancelClicked(MenuButton* button)
{
    if (button != nullptr) {
        button->setIsEnabled(false);
    }
    if (cancelTarget != nullptr && cancelCallback != nullptr) {
        (cancelTarget->*cancelCallback)();
    }
    dismiss();
}

// Tries the answers in a fixed order: cancel when the popup is set that way, then the callback
// from setBackKeyBehaviour, then an enabled cancel button, and last an enabled OK button. The key
// counts as taken even when none applies. It is refused only while the pause overlay is shown,
// which leaves it to the overlay.
bool Popup::handleBackKey(MenuButton*)
{
    if (PauseOverlay::getIsShown()) {
        return false;
    }
    if (dismissed) {
        // Already closing: a second back must not run its work again, whose target may be gone
        // (a cloud popup frees itself once its frame is cancelled).
    } else if (handleBackKeyLikeCancel) {
        onCancelClicked(nullptr);
    } else if (backKeyTarget != nullptr && backKeyCallback != nullptr) {
        (backKeyTarget->*backKeyCallback)();
    } else if (cancelButton != nullptr && cancelButton->getIsEnabled()) {
        onCancelClicked(cancelButton);
    } else if (okButton != nullptr && okButton->getIsEnabled() && leftButtons.size() + rightButtons.size() == 1) {
        onOkClicked(okButton);
    }
    return true;
}

// The target is not retained, so it must outlive its use here. With handleBackKeyLikeCancel set,
// this callback is not reached.
void Popup::setBackKeyBehaviour(kite::SEL_CallFunc selector, kite::KTObject* target)
{
    backKeyCallback = selector;
    backKeyTarget = target;
}

void Popup::setControlerCallbacks(kite::KTObject* target, kite::SEL_CallFunc resume, kite::SEL_CallFunc suspend)
{
    // Retained, because remove calls the resume callback on it at the end of the popup's life.
    setRetained(controllerTarget, target);
    controllerResume = resume;
    controllerSuspend = suspend;
}

// Builds a side button hidden behind the frame and adds it to the list of its side; it appears
// with the next showButtons. The control handler and the frame node must exist already. The list
// holds no reference of its own, so the button lives through its parent until removeButton.
MenuButtonSprite* Popup::createButton(kite::KTObject* target, SEL_MenuButton selector, const char* icon, bool left)
{
    const valeshare::PopupData& data = valeshare::SharedData::sharedInstance()->getPopupData();
    const std::string& normal = left ? data.leftNormalFrame : data.rightNormalFrame;
    const std::string& pressed = left ? data.leftPressedFrame : data.rightPressedFrame;
    const std::string& selected = left ? data.leftSelectedFrame : data.rightSelectedFrame;
    MenuButtonSprite* button =
        MenuButtonSprite::createWithFrame(normal.c_str(), pressed.c_str(), selected.c_str(), target, selector);
    if ((left ? data.flipLeft : data.flipRight) && button->getMainFrameComponent()->getSprite() != nullptr) {
        button->getMainFrameComponent()->getSprite()->setFlipX(true);
    }
    const std::string iconPressed = std::string(icon) + "Pressed";
    SpriteFrameComponent* iconComponent =
        SpriteFrameComponent::createFromSpriteFrameName(button, 1, icon, iconPressed.c_str(), icon);
    button->addButtonComponent(iconComponent);
    if (kite::KTSprite* sprite = iconComponent->getSprite()) {
        sprite->setPositionX(sprite->getPositionX() + (left ? 10.0f : -5.0f));
    }
    button->setHintKey(defaultHint(icon));
    button->setIgnoresBlockedUI(true);
    button->setVisible(false);
    // Marks a button that has not been shown yet. showButtons changes the tag to kTagButtonOut,
    // and the next hideButtons takes that as the sign to remove the button.
    button->setTag(kTagButtonNew);
    button->setTouchPriority(kButtonTouchPriority);
    button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
    controlHandler->registerButton(button);
    // Behind the skin pieces, so the paper covers the button until it slides out.
    frameNode->addChild(button, -1);
    const float width = button->getContentSize().width;
    // Starts one button width inside the edge, which showButtons then moves it back by. A left
    // button 80 wide starts at 80 and ends at 0; with the anchor at 0.9 it covers -72 to 8, so
    // nine tenths stick out, the share fittingScale counts with.
    if (left) {
        button->setAnchorPoint(kite::KTPoint(0.9f, 0.5f));
        button->setPosition(kite::KTPoint(width, float(frameHeight / 2)));
        leftButtons.push_back(button);
    } else {
        button->setAnchorPoint(kite::KTPoint(0.1f, 0.5f));
        button->setPosition(kite::KTPoint(float(frameWidth) - width, float(frameHeight / 2)));
        rightButtons.push_back(button);
    }
    return button;
}

MenuButtonSprite* Popup::addButtonLeft(kite::KTObject* target, SEL_MenuButton selector, const char* icon)
{
    return createButton(target, selector, icon, true);
}

MenuButtonSprite* Popup::addButtonRight(kite::KTObject* target, SEL_MenuButton selector, const char* icon)
{
    return createButton(target, selector, icon, false);
}

// The button calls onOkClicked, which passes the press on to the target stored here and then
// closes the popup. The target is not retained.
MenuButtonSprite* Popup::addOkButton(kite::KTObject* target, kite::SEL_CallFunc selector)
{
    okTarget = target;
    okCallback = selector;
    okButton = addButtonLeft(this, static_cast<SEL_MenuButton>(&Popup::onOkClicked), "IconConfirm");
    return okButton;
}

// With two buttons, left and right both lead to the other one, so the focus goes round in either
// direction. OK is selected at the start.
void Popup::linkOkAndCancel(MenuButton* ok, MenuButton* cancel)
{
    ok->setNextFocusLeft(cancel);
    ok->setNextFocusRight(cancel);
    cancel->setNextFocusLeft(ok);
    cancel->setNextFocusRight(ok);
    controlHandler->setSelection(ok);
}

MenuButtonSprite* Popup::addCancelButton(kite::KTObject* target, kite::SEL_CallFunc selector, const char* icon)
{
    cancelTarget = target;
    cancelCallback = selector;
    cancelButton = addButtonRight(this, static_cast<SEL_MenuButton>(&Popup::onCancelClicked), icon);
    // A cross or a tick, it closes the popup.
    cancelButton->setHintKey("T_HINT_CLOSE");
    return cancelButton;
}

// Takes a button out of everything that points to it before the frame lets go of it, since that
// may free it. The selection is handed on first, while the button is still registered. Objects of
// another type are ignored.
void Popup::removeButton(kite::KTObject* object)
{
    auto* button = dynamic_cast<MenuButtonSprite*>(object);
    if (button == nullptr) {
        return;
    }
    if (controlHandler->getSelection() == button) {
        controlHandler->onCurrentSelectionDestroyed();
    }
    controlHandler->unregisterButton(button);
    // Clearing these pointers keeps handleBackKey and onOpened from using a button that is gone.
    if (button == okButton) {
        okButton = nullptr;
    }
    if (button == cancelButton) {
        cancelButton = nullptr;
    }
    leftButtons.erase(std::remove(leftButtons.begin(), leftButtons.end(), button), leftButtons.end());
    rightButtons.erase(std::remove(rightButtons.begin(), rightButtons.end(), button), rightButtons.end());
    if (button->getParent() == frameNode) {
        frameNode->removeChild(button, true);
    }
}

// Gives removeButton the signature that the call action in hideButtons needs.
void Popup::removeButtonNode(kite::KTNode* button)
{
    removeButton(button);
}

// Exchanges the side buttons: those on show slide out and are removed within 0.1 seconds, and
// after 0.2 the ones added since slide in. Calls during that time are dropped, but showButtons
// reads the lists only at the end, so buttons added meanwhile still appear.
void Popup::updateButtons()
{
    if (!canUpdate) {
        return;
    }
    canUpdate = false;
    runAction(kite::KTSequence::create(
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&Popup::hideButtons)),
        kite::KTDelayTime::create(0.2f),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&Popup::showButtons)),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&Popup::enableUpdate)), nullptr));
}

void Popup::enableUpdate()
{
    canUpdate = true;
}

// Goes through the whole tree below the node, so buttons inside the page are reached as well as
// those at the sides. A node without children may give null for the list.
void Popup::disableButtons(kite::KTNode* node)
{
    if (auto* button = dynamic_cast<MenuButton*>(node)) {
        button->setIsEnabled(false);
    }
    if (kite::KTArray* children = node->getChildren()) {
        for (unsigned i = 0; i < children->count(); ++i) {
            disableButtons(static_cast<kite::KTNode*>(children->objectAtIndex(i)));
        }
    }
}

void Popup::showButtons()
{
    // dismiss has disabled the buttons, and going on would enable them again.
    if (dismissed) {
        return;
    }
    for (int side = 0; side < 2; ++side) {
        const std::vector<MenuButtonSprite*>& buttons = side == 0 ? leftButtons : rightButtons;
        const int count = int(buttons.size());
        for (int i = 0; i < count; ++i) {
            MenuButtonSprite* button = buttons[size_t(i)];
            // Spreads the buttons evenly over the frame's height, from the bottom up: two in a
            // frame of 300 stand at 100 and 200. Buttons already visible are only moved to their
            // new height, while hidden ones also slide out.
            button->setPositionY(float(frameHeight / (count + 1) * (i + 1)));
            if (button->isVisible()) {
                continue;
            }
            button->setIsEnabled(true);
            button->setTouchPriority(kButtonTouchPriority);
            button->setVisible(true);
            button->setTag(kTagButtonOut);
            button->stopActionByTag(kActionTagShow);
            const float width = button->getContentSize().width;
            kite::KTAction* slide = kite::KTMoveBy::create(0.2f, kite::KTPoint(side == 0 ? -width : width, 0.0f));
            slide->setTag(kActionTagShow);
            button->runAction(slide);
        }
    }
}

// Slides the visible buttons back behind the frame, by the same distance showButtons moved them
// out. One tagged as shown is removed when it arrives, and any other is hidden and kept. The
// removal ends before showButtons runs, so the new buttons are spaced without counting the old
// ones.
void Popup::hideButtons()
{
    for (int side = 0; side < 2; ++side) {
        const std::vector<MenuButtonSprite*> buttons = side == 0 ? leftButtons : rightButtons;
        for (MenuButtonSprite* button : buttons) {
            if (!button->isVisible()) {
                continue;
            }
            const float width = button->getContentSize().width;
            kite::KTFiniteTimeAction* slide =
                kite::KTMoveBy::create(0.1f, kite::KTPoint(side == 0 ? width : -width, 0.0f));
            // A button on its way out takes no more presses.
            button->setIsEnabled(false);
            button->stopActionByTag(kActionTagHide);
            kite::KTFiniteTimeAction* after = nullptr;
            if (button->getTag() == kTagButtonOut) {
                button->setTag(0);
                after = kite::KTCallFuncN::create(this, static_cast<kite::SEL_CallFuncN>(&Popup::removeButtonNode));
            } else {
                button->setTag(kTagButtonHidden);
                after = kite::KTHide::create();
            }
            kite::KTAction* sequence = kite::KTSequence::createWithTwoActions(slide, after);
            sequence->setTag(kActionTagHide);
            button->runAction(sequence);
        }
    }
}

// Swaps the page while the frame moves to a height that suits the new one. The first 0.15 seconds
// shrink the old page and fade its scrollbar; placeNewContent then brings in the new page while
// the frame finishes its 0.3 seconds. `sideButtons` is the number of buttons the new page will
// have on a side, and 0 asks for no extra height.
void Popup::replaceContentNode(kite::KTNode* content, int sideButtons)
{
    if (content == nullptr) {
        content = kite::KTNodeRGBA::create();
    }
    isReplacing = true;
    SoundSystem::sharedInstance()->playSound("sfx_popup_switch");
    const int oldHeight = frameHeight;
    // Back to the unstretched height, which stretchSkin counts from.
    frameHeight = int(skinTop->getContentSize().height + skinBottom->getContentSize().height);
    const kite::KTPoint centre(float(frameWidth / 2), float(frameHeight / 2));
    for (kite::KTSprite* piece : {skinUpper, skinLower}) {
        piece->stopAllActions();
        piece->runAction(kite::KTSpawn::createWithTwoActions(kite::KTScaleTo::create(0.3f, 1.0f, 0.1f),
                                                             kite::KTMoveTo::create(0.3f, centre)));
    }
    // A page gets at least three times the vertical margin, however short it is.
    float needed = std::max(content->getContentSize().height, 3.0f * marginY);
    // The side buttons stand at even steps of the frame's height, so a short page would stack
    // them over each other.
    if (sideButtons > 0) {
        const std::string& frame = valeshare::SharedData::sharedInstance()->getPopupData().leftNormalFrame;
        if (kite::KTSpriteFrame* button = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame.c_str())) {
            const float step = button->getOriginalSize().height + kSideButtonGap;
            // Solves the spacing of showButtons for the height: three buttons with a step of 74
            // need a frame of 4 * 74 = 296, so 216 of content with margins of 40. In the 200 high
            // frame the stretch is then 216 - 120 + 4 = 100, and the buttons stand 75 apart.
            needed = std::max(needed, float(sideButtons + 1) * step - 2.0f * marginY);
        }
    }
    const float available = float(frameHeight) - 2.0f * marginY;
    if (needed > available) {
        const kite::KTSize screen = kite::KTDirector::sharedDirector()->getWinSize();
        // What the screen can still give: 320 high without a banner, less 32 for the margin and
        // 200 for the frame, leaves 88. A page that needs more gets a scrollbar in
        // createContentNode.
        const float cap = screen.height - getBannerHeight(false) - float(int(0.8f * marginY)) - float(frameHeight);
        stretchSkin(std::min(needed - available + 4.0f, cap), 0.3f);
    }
    contentArea.height = float(frameHeight) - 2.0f * marginY;
    // Moves add up: a move still running from the last replacement would carry the top piece past
    // its place.
    skinTop->stopAllActions();
    skinTop->runAction(
        kite::KTMoveTo::create(0.3f, kite::KTPoint(float(frameWidth / 2), float(frameHeight - 1))));
    // The frame is anchored at its centre, so a new height would move its bottom edge at once.
    // Going from 200 to 300 would drop that edge by 50; the jump of 50 upwards cancels this, and
    // the move back down takes as long as the top piece takes to rise. To the eye, the frame grows
    // evenly both ways.
    const float change = float(frameHeight - oldHeight);
    frameNode->setPositionY(frameNode->getPositionY() + change * 0.5f);
    frameNode->runAction(kite::KTMoveBy::create(0.3f, kite::KTPoint(0.0f, -change * 0.5f)));
    frameNode->setContentSize(kite::KTSize(float(frameWidth), float(frameHeight)));
    if (contentNode != nullptr) {
        contentNode->runAction(kite::KTSpawn::createWithTwoActions(
            kite::KTScaleTo::create(0.15f, 0.0f), kite::KTMoveBy::create(0.15f, kite::KTPoint(0.0f, change * 0.25f))));
    }
    kite::KTArray* children = frameNode->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        if (child->getTag() == kTagScrollPart) {
            child->runAction(kite::KTFadeTo::create(0.15f, 0));
        }
    }
    // The handle's images are faded one by one, since scrollHandle itself is a plain node without
    // opacity.
    if (scrollHandle != nullptr) {
        kite::KTArray* parts = scrollHandle->getChildren();
        for (unsigned int i = 0; parts != nullptr && i < parts->count(); ++i) {
            static_cast<kite::KTNode*>(parts->objectAtIndex(i))->runAction(kite::KTFadeTo::create(0.15f, 0));
        }
    }
    // Kept for createContentNode, which carries out the second half of the page's move.
    growth = change;
    if (pendingContent != nullptr) {
        // Replaced before it was placed: its running actions would keep it alive for good.
        pendingContent->cleanup();
    }
    setRetained(pendingContent, content);
    // The delay equals the old page's shrinking time, so one is gone as the other appears. A
    // second replacement in that time changes pendingContent, and the first call to arrive places
    // the newer page.
    runAction(kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(0.15f),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&Popup::placeNewContent))));
}

// Changes a small popup to the wide skin while it stands, keeping its height, page and buttons.
// The frames are looked up first and nothing is altered until all four are found, so a false
// result leaves the popup as it was. A popup that is already large returns true without any
// change.
bool Popup::growToLargeWidth()
{
    if (popupSize == POPUP_SIZE_LARGE) {
        return true;
    }
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    // The order must follow the numbers of the frames: 01 top, 02 upper, 03 lower, 04 bottom.
    kite::KTSprite* pieces[] = {skinTop, skinUpper, skinLower, skinBottom};
    kite::KTSpriteFrame* large[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "PopupLarge_0" + std::to_string(i + 1);
        large[i] = cache->spriteFrameByName(name.c_str());
        if (large[i] == nullptr) {
            kite::KTLog("Popup: the frame %s is missing; the popup keeps its width", name.c_str());
            return false;
        }
    }
    popupSize = POPUP_SIZE_LARGE;
    const int oldWidth = frameWidth;
    for (int i = 0; i < 4; ++i) {
        pieces[i]->setDisplayFrame(large[i]);
    }
    frameWidth = int(skinTop->getContentSize().width);
    marginX = float(frameWidth) * kMarginShare;
    contentArea.width = float(frameWidth) - 2.0f * marginX;
    // From 400 to 600 wide the shift is 200: the right buttons move by 200 to stay at their edge,
    // and the page by 100 to stay in the middle.
    const float shift = float(frameWidth - oldWidth);
    for (kite::KTSprite* piece : pieces) {
        piece->setPositionX(float(frameWidth / 2));
    }
    // The frame grows about its middle: the node's anchor is its centre, so the left edge and
    // what stands at it move out by themselves; the right buttons and the page move with them.
    frameNode->setContentSize(kite::KTSize(float(frameWidth), float(frameHeight)));
    for (MenuButtonSprite* button : rightButtons) {
        button->setPositionX(button->getPositionX() + shift);
    }
    for (kite::KTNode* content : {contentNode, pendingContent}) {
        // A page in a scroll layer has that layer as parent, and a waiting page has no place yet,
        // so neither is moved here.
        if (content != nullptr && content->getParent() == frameNode) {
            content->setPositionX(content->getPositionX() + shift * 0.5f);
        }
    }
    kite::KTArray* children = frameNode->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        if (child->getTag() == kTagScrollPart) {
            child->setPositionX(child->getPositionX() + shift);
        }
    }
    if (scrollHandle != nullptr) {
        scrollHandle->setPositionX(scrollHandle->getPositionX() + shift);
    }
    // The wider frame may no longer fit the window. A scale of 0 means the popup has not been
    // opened, and it must stay 0 for show to grow it.
    if (!dismissed && frameNode->numberOfRunningActions() == 0 && frameNode->getScale() > 0.0f) {
        frameNode->setScale(fittingScale());
    }
    return true;
}

void Popup::placeNewContent()
{
    kite::KTNode* content = pendingContent;
    // A second replacement within the delay placed its content with the first call already.
    if (content == nullptr) {
        return;
    }
    // The reference held by the slot is kept over the call, which takes one for contentNode, and
    // is given back afterwards.
    pendingContent = nullptr;
    createContentNode(content);
    content->release();
}

// Stores the stick's position, and update scrolls by it in every frame until the next event
// changes it. Without a scroll layer the value is not taken.
void Popup::onGamepadAxisChanged(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::Axes axis, float value,
                                 float)
{
    // Kept as a number: truncating it left only a full deflection and ignored the sensitivity.
    if (axis == kRightStickVertical && scrollLayer != nullptr) {
        stickValue = value;
    }
}

// Scrolls the page with the stick once it is pushed at least as far as the player's sensitivity
// setting. Full deflection moves 50 points a second, so a frame of 0.02 seconds moves 1 point.
// Upwards the layer says whether there is more to see; downwards the page stops once its position
// reaches 0.
void Popup::update(float dt)
{
    if (scrollLayer == nullptr) {
        return;
    }
    const float sensitivity = PlayerProfile::sharedInstance()->getGamepadStickSensitivity();
    const bool up = stickValue >= sensitivity && scrollLayer->canScrollUp();
    const bool down = stickValue <= -sensitivity && scrollLayer->isVertical() &&
                      scrollLayer->getContentNode()->getPositionY() < 0.0f;
    if (up || down) {
        scrollLayer->move(0.0f, stickValue * -50.0f * dt);
        // Brings the handle along with the page.
        contentMoved(nullptr);
    }
}

// The popup's position means that of its frame. The popup node and the grey layer behind the frame
// stay where they are when it is changed.
float Popup::getPopupPositionX() const
{
    return frameNode->getPositionX();
}

float Popup::getPopupPositionY() const
{
    return frameNode->getPositionY();
}

void Popup::setPopupPositionX(float x)
{
    frameNode->setPositionX(x);
}

void Popup::setPopupPositionY(float y)
{
    frameNode->setPositionY(y);
}

} // namespace ashvale
