/*
 * Runs the full shop screen, opened from the menus or pushed over a match. initScene builds the
 * parts out of sight: header, status bar and back button are parked outside their places, the item
 * pager is hidden and the arrows are transparent. onEnterTransitionDidFinish brings them in, and
 * leaving plays the way back through runExitAnimation, which ends in leave(). Controller focus
 * passes between two handlers, the scene's own for the back button and the pager's for the items.
 * Whether a match lies underneath decides the back button's look and how leave() changes scene.
 */
#include "game/shop/ShopScene.h"

#include <algorithm>
#include <functional>

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/scene/KTTransition.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/ktRetained.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/services/input/InputDevice.h"
#include "framework/services/input/InputManager.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/LambdaAction.h"
#include "game/core/Message.h"
#include "game/core/Utility.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/core/ControllerManager.h"
#include "game/profile/PlayerProfile.h"
#include "game/core/LanguageConfig.h"
#include "game/core/INotificationLayer.h"
#include "game/ui/SceneHelpers.h"
#include "game/shop/ShopScrollLayer.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/ClipNode.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuBackdrop.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuScreen.h"
#include "game/ui/MenuStatusBarTop.h"
#include "game/ui/Popup.h"
#include "game/ui/SpriteFrameComponent.h"

namespace ashvale {

namespace {

constexpr float kHeaderHeight = MenuScreen::kHeaderHeight;
constexpr float kHeaderOverhang = MenuScreen::kHeaderOverhang;
constexpr float kArrowInset = 17.0f;
constexpr float kBackButtonHalfHeight = 31.0f;

// Drawing order from back to front: the pager slides beneath the header, and the arrows and the
// back button lie above the corner gradients.
constexpr int kZBackground = 0;
constexpr int kZPager = 3;
constexpr int kZHeader = 5;
constexpr int kZGradient = 10;
constexpr int kZTop = 15;

// Shared by all shop scenes and read in leave(), so setLinks has to be called before a shop that
// was not opened from a match is left.
ShopScene::Links links;

} // namespace

void ShopScene::setLinks(Links given)
{
    links = std::move(given);
}

ShopScene* ShopScene::create(GameMode mode, bool openedFromMatch)
{
    auto* scene = new ShopScene();
    // The scene is not autoreleased until it is fully built, so a failed one is deleted here and
    // its destructor gives back what was already made.
    if (!scene->initScene(mode, openedFromMatch)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

void ShopScene::pushOverMatch(GameMode mode)
{
    ShopScene* shop = create(mode, true);
    if (shop == nullptr) {
        return;
    }
    // Pushing keeps the match on the stack beneath the shop, which is what lets leave() pop back
    // to it.
    kite::KTDirector::sharedDirector()->pushScene(kite::KTTransitionFade::create(kTransitionTime, shop));
    INotificationLayer* notifications = INotificationLayer::shared();
    if (notifications != nullptr && notifications->isActive()) {
        // The popup is dismissed after the push; had create() failed, the return above would have
        // left it open.
        if (Popup* popup = notifications->getTopPopup()) {
            popup->dismiss();
        }
    }
}

ShopScene::~ShopScene()
{
    if (GameEventDispatcher::isAvailable()) {
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
    // The children go while the members still hold their references, so the pointers stay valid
    // during the removal. The references are given up afterwards.
    removeAllChildrenWithCleanup(true);
    kite::ktReleaseAndNull(header);
    kite::ktReleaseAndNull(title);
    kite::ktReleaseAndNull(leftArrow);
    kite::ktReleaseAndNull(rightArrow);
    kite::ktReleaseAndNull(scrollLayer);
    kite::ktReleaseAndNull(backButton);
    kite::ktReleaseAndNull(statusBar);
    kite::ktReleaseAndNull(controlHandler);
}

bool ShopScene::initScene(GameMode mode, bool fromMatch)
{
    if (!KTScene::init()) {
        return false;
    }
    // Made before the other parts because buildBackButton registers the back button with it.
    controlHandler = ControlHandler::create(false);
    controlHandler->retain();
    addChild(controlHandler);
    gameMode = mode;
    openedFromMatch = fromMatch;
    const kite::KTSize w = winSize();

    kite::KTNode* background = kite::KTNode::create();
    background->setContentSize(w);
    background->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    background->setPosition(kite::KTPoint(0.0f, 0.0f));
    MenuBackdrop::paint(background, true, 0, false, false);
    addChild(background, kZBackground);

    scrollLayer = ShopScrollLayer::createWithHeight(w.height - kHeaderHeight, this);
    if (scrollLayer == nullptr) {
        qvutil::logError("ShopScene: the item pager cannot be made");
        return false;
    }
    scrollLayer->retain();
    // Hidden at once; onEnterTransitionDidFinish shows it when the scene change is over.
    scrollLayer->hide(0.0f);
    // Only whole columns show; the next ones slide in through the band's edge as the pager pages
    // instead of peeking in cut by the window's edge.
    const kite::KTRect band = scrollLayer->getWholeColumnsBand();
    ClipNode* clip = ClipNode::createWithSize(band.size);
    clip->setPosition(band.origin);
    // The offset cancels the clip's own position, so the pager stays where it would be without the
    // clip: with a band starting at x = 40 the pager is at -40 inside it, which is 0 on the
    // screen.
    scrollLayer->setPosition(kite::KTPoint(-band.origin.x, -band.origin.y));
    clip->addChild(scrollLayer);
    addChild(clip, kZPager);

    buildHeader();
    // buildHeader returns nothing; a null header is its sign of failure.
    if (header == nullptr) {
        return false;
    }
    MenuScreen::addCornerGradients(this, kZGradient);

    if (scrollLayer->getShowArrows()) {
        const float y = (w.height - kHeaderHeight) / 2.0f;
        leftArrow = kite::KTSprite::createWithSpriteFrameName("LSmenuArrow");
        rightArrow = kite::KTSprite::createWithSpriteFrameName("LSmenuArrow");
        if (leftArrow != nullptr && rightArrow != nullptr) {
            leftArrow->retain();
            rightArrow->retain();
            // Both arrows use the same frame, and the left one is its mirror image.
            leftArrow->setFlipX(true);
            leftArrow->setPosition(kite::KTPoint(kArrowInset, y));
            rightArrow->setPosition(kite::KTPoint(w.width - kArrowInset, y));
            for (kite::KTSprite* arrow : {leftArrow, rightArrow}) {
                // They start transparent; updateArrows fades them in once the pager is at rest.
                arrow->setOpacity(0);
                addChild(arrow, kZTop);
            }
        } else {
            // It is both arrows or none. The fade methods test for null, so a shop without arrows
            // needs no other handling.
            leftArrow = rightArrow = nullptr;
        }
    }

    buildBackButton();
    // Down on the D-pad hands the controller from the back button to the items.
    controlHandler->addOnPressCallback(qvutil::InputTypes::KEY_DPAD_DOWN, this,
                                       static_cast<kite::SEL_CallFunc>(&ShopScene::focusScrollLayer), false);
    // Registered last, when the status bar that the gold event updates exists.
    GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventGoldChanged, 0);
    return true;
}

void ShopScene::buildHeader()
{
    const kite::KTSize w = winSize();
    header = kite::KTSprite::createWithSpriteFrameName("LSmenuHeader");
    statusBar = MenuStatusBarTop::create();
    if (header == nullptr || statusBar == nullptr) {
        // Neither sprite has been retained yet, so both pointers are cleared, even if just one is
        // missing. Otherwise the destructor would release an object the scene holds no reference
        // to.
        header = nullptr;
        statusBar = nullptr;
        qvutil::logError("ShopScene: the header or the status bar cannot be made");
        return;
    }
    header->retain();
    statusBar->retain();
    // Widens the header to the window but does not shrink it: a 1280 window over a 1024 header
    // gives 1.25, while an 800 window gives 1. The inner max keeps a width of zero from being
    // divided by.
    const float scale = std::max(w.width / std::max(header->getContentSize().width, 1.0f), 1.0f);
    header->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    // Anchored at its lower edge, the header waits above the top of the window until the entry
    // animation.
    header->setPosition(kite::KTPoint(w.width / 2.0f, w.height + kHeaderOverhang));
    header->setScale(scale);
    addChild(header, kZHeader);
    if (kite::KTSprite* texture = kite::KTSprite::createWithSpriteFrameName("LSmenuHeaderTexture")) {
        texture->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        texture->setPosition(kite::KTPoint(0.0f, 0.0f));
        texture->setScale(scale);
        header->addChild(texture);
    }
    // The content size leaves out the scale, which is right for placing children, since they are
    // scaled along with the header.
    const float headerWidth = header->getContentSize().width;
    statusBar->setAnchorPoint(kite::KTPoint(0.5f, 0.65f));
    // Parked one bar height up and drawn behind the header because of the negative order; the
    // entry animation lowers it to y = 0.
    statusBar->setPosition(kite::KTPoint(headerWidth / 2.0f, statusBar->getContentSize().height));
    header->addChild(statusBar, -1);

    title = kite::KTSprite::createWithSpriteFrameName("ShopTitle");
    // The title is optional: without its frame the header is shown bare, and building goes on.
    if (title != nullptr) {
        title->retain();
        title->setPosition(kite::KTPoint(headerWidth / 2.0f, 25.0f));
        header->addChild(title);
        kite::KTLabelTTF* name = kite::KTLabelTTF::create(qvutil::Language::getString("T_SHOP_NAME").c_str(),
                                                          LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                          float(LanguageConfig::getFontSize(0)));
        name->setColor(kite::ktColor3B{0, 0, 0});
        const kite::KTSize plate = title->getContentSize();
        name->setPosition(kite::KTPoint(0.5f * plate.width, 0.6f * plate.height));
        title->addChild(name);
    }
}

void ShopScene::buildBackButton()
{
    const kite::KTSize w = winSize();
    MenuButtonSprite* back =
        MenuButtonSprite::createWithFrame("ButtonLeft1", "ButtonLeftPressed1", "ButtonLeft1Select", this,
                                          static_cast<SEL_MenuButton>(&ShopScene::onBackButtonClicked));
    SpriteFrameComponent* icon =
        openedFromMatch
            ? SpriteFrameComponent::createFromSpriteFrameName(back, 0, "IconBack", "IconBackPressed", "IconBack")
            : SpriteFrameComponent::createFromSpriteFrameName(back, 0, "IconMenu", "IconMenuPressed", "IconMenu");
    const kite::KTPoint shift =
        openedFromMatch ? kite::KTPoint(-kEdgeTabIconShift, 1.5f) : kite::KTPoint(-kEdgeTabIconShift, 0.0f);
    icon->getSprite()->setPosition(icon->getSprite()->getPosition() + shift);
    back->addButtonComponent(icon);
    back->setHintKey(openedFromMatch ? "T_HINT_BACK_TO_BATTLE" : "T_HINT_BACK");
    back->addButtonComponent(new ControllerButtonComponent(back, 'a', false, 0.0f, 0.0f, false, 1.0f));
    back->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    const float border = PlayerProfile::sharedInstance()->getButtonBorderUD();
    // Anchored at its left edge, the button starts one full width outside the window. Its centre
    // lies at least 31 below the top: a button 50 high with a border of 10 gives 25 + 10 = 35,
    // while with no border the 31 applies.
    back->setPosition(kite::KTPoint(-back->getContentSize().width,
                                    w.height - std::max(kBackButtonHalfHeight,
                                                        back->getContentSize().height / 2.0f + border)));
    back->setIgnoresBlockedUI(true);
    backButton = back;
    backButton->retain();
    addChild(backButton, kZTop);
    controlHandler->registerButton(backButton);
    // The back button is the first selection of the scene's own handler; the items belong to the
    // pager's handler.
    controlHandler->setSelection(backButton);
}

void ShopScene::onEnter()
{
    KTScene::onEnter();
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->getKeypadDispatcher()->addDelegate(this);
    director->getTouchDispatcher()->setIsMultiTouchEnabled(false);
    // Gold events keep the bar current later on; this sets it on each entry of the scene.
    statusBar->updateFromProfile();
    qvutil::InputManager::sharedInstance()->addDelegate(this, "");
    // With a controller already connected no connection event need follow, so the pager's handler
    // is started here, and focus begins on the items.
    if (ControllerManager::isConnected()) {
        scrollLayer->startControlHandler();
    }
}

void ShopScene::onEnterTransitionDidFinish()
{
    KTScene::onEnterTransitionDidFinish();
    SoundSystem* sound = SoundSystem::sharedInstance();
    // Music that is already playing is left alone instead of starting over.
    if (!sound->isBackgroundLoopPlaying()) {
        sound->playBackgroundLoop("menu_loop", false, 0.0f);
    }
    const kite::KTSize w = winSize();
    // The three targets undo the parking positions from buildHeader and buildBackButton; the
    // positions that runExitAnimation moves to are the parked ones again.
    MenuScreen::moveAfter(header, 0.1f, 0.3f, kite::KTPoint(w.width / 2.0f, w.height - kHeaderHeight));
    MenuScreen::moveAfter(statusBar, 0.3f, 0.3f, kite::KTPoint(statusBar->getPositionX(), 0.0f));
    MenuScreen::moveAfter(backButton, 0.3f, 0.4f,
              kite::KTPoint(PlayerProfile::sharedInstance()->getButtonBorderLR(), backButton->getPositionY()));
    // The pager takes no touches while it comes in: show() is called after 0.4 seconds and touches
    // are allowed after 0.9. The sequence runs on the scene itself, so the captured pointer does
    // not outlive it.
    scrollLayer->setTouchEnabled(false);
    runAction(kite::KTSequence::create(
        kite::KTDelayTime::create(0.4f), ostrevia::LambdaAction::create([this] { scrollLayer->show(0.3f); }),
        kite::KTDelayTime::create(0.5f), ostrevia::LambdaAction::create([this] { scrollLayer->setTouchEnabled(true); }),
        nullptr));
}

void ShopScene::onExit()
{
    // Undoes the registrations made in onEnter, so that keys and devices no longer reach a scene
    // that has left the screen.
    kite::KTDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(this);
    qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    stopControlHandler();
    Utility::decrementSoundPauseCount();
    KTScene::onExit();
}

void ShopScene::handleEvent(const Message& message)
{
    if (message.getEventID() == kGameEventGoldChanged) {
        updateFromProfile();
    }
}

void ShopScene::updateFromProfile()
{
    statusBar->updateFromProfile();
}

void ShopScene::keyBackClicked()
{
    // An open notification gets the back key first. If it uses the key, the shop stays.
    INotificationLayer* notifications = INotificationLayer::shared();
    if (notifications != nullptr && notifications->handleBackKey()) {
        return;
    }
    onBackButtonClicked(backButton);
}

void ShopScene::onBackButtonClicked(MenuButton*)
{
    // The enabled flag keeps the exit from running twice: the first press clears it below, and
    // later presses, including the back key and button B, end here.
    if (!backButton->getIsEnabled()) {
        return;
    }
    resetConnectedDevices();
    qvutil::InputManager::sharedInstance()->setDispatchEvents(true);
    backButton->setIsEnabled(false);
    runExitAnimation();
    // Asked first, so that the count is not lowered when nothing has raised it.
    if (Utility::isControllerBlocked()) {
        Utility::decrementControllerBlockCount();
    }
}

void ShopScene::runExitAnimation()
{
    const kite::KTSize w = winSize();
    SoundSystem::sharedInstance()->playSoundWithDelay("sfx_popup_close", 0.3f);
    // Touches are shut off before anything moves, so no item can be tapped on its way out.
    scrollLayer->setTouchEnabled(false);
    scrollLayer->hide(0.3f);
    fadeOutLeftArrow();
    fadeOutRightArrow();
    MenuScreen::moveAfter(backButton, 0.1f, 0.4f,
                          kite::KTPoint(-backButton->getContentSize().width, backButton->getPositionY()));
    MenuScreen::moveAfter(statusBar, 0.3f, 0.3f,
                          kite::KTPoint(statusBar->getPositionX(), statusBar->getContentSize().height));
    // The header's move carries the call to leave(). Its two times add up to 0.7 seconds, against
    // 0.5 for the back button and 0.6 for the status bar, so these are gone when the scene
    // changes.
    MenuScreen::moveAfter(header, 0.4f, 0.3f, kite::KTPoint(w.width / 2.0f, w.height + kHeaderOverhang),
                          [this] { leave(); });
}

void ShopScene::leave()
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    // The match is still on the stack under the shop, so it is popped back to and not built again.
    if (openedFromMatch) {
        director->popSceneWithTransition<kite::KTTransitionFade>(kTransitionTime);
        return;
    }
    // The link makes the next scene for the mode the shop was opened with. It may be unset or
    // return null, and the scene is replaced just when there is one.
    kite::KTScene* next = links.levelSelection ? links.levelSelection(gameMode) : nullptr;
    if (next != nullptr) {
        director->replaceScene(next);
    }
}

void ShopScene::onDeviceConnected(const std::string&, qvutil::InputDevice* device)
{
    // The scene's handler is stopped before the pager's starts, so that the two do not answer the
    // same controller.
    stopControlHandler();
    scrollLayer->startControlHandler();
    PlayerProfile::sharedInstance()->disableControllerPopup();
    // The device's own identifier is what a later connection is compared with.
    if (device != nullptr && device->getIdentifier() != Utility::lastControllerIdentifier) {
        Utility::lastControllerIdentifier = device->getIdentifier();
    }
}

void ShopScene::onDeviceDisconnected(const std::string&, qvutil::InputDevice*)
{
    // Either handler may have had the focus, so both are stopped.
    stopControlHandler();
    scrollLayer->stopControlHandler();
}

void ShopScene::onGamepadButtonPressed(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes key)
{
    if (key == qvutil::InputTypes::KEY_BUTTON_B) {
        keyBackClicked();
    }
}

void ShopScene::updateArrows(bool moving)
{
    // Arrows vanish while the pager moves and return at rest, but just on a side with more to
    // show: at position 0 the right one, at 0.5 both, at 1 the left one.
    if (moving) {
        fadeOutLeftArrow();
        fadeOutRightArrow();
    } else {
        fadeInLeftArrow();
        fadeInRightArrow();
    }
}

void ShopScene::fadeInLeftArrow()
{
    // The fade value is 1 for in and -1 for out. Comparing it first keeps a fade from being
    // started again in the direction it already has.
    if (leftArrow != nullptr && scrollLayer->getRelativeContentPosition() > 0.0f && leftArrowFade != 1) {
        MenuScreen::fadeArrow(leftArrow, leftArrowFade, 255, 1, kArrowFadeTime);
    }
}

void ShopScene::fadeInRightArrow()
{
    if (rightArrow != nullptr && scrollLayer->getRelativeContentPosition() < 1.0f && rightArrowFade != 1) {
        MenuScreen::fadeArrow(rightArrow, rightArrowFade, 255, 1, kArrowFadeTime);
    }
}

void ShopScene::fadeOutLeftArrow()
{
    // No position is tested here, unlike for fading in, so the arrow can go wherever the pager
    // stands.
    if (leftArrow != nullptr && leftArrowFade != -1) {
        MenuScreen::fadeArrow(leftArrow, leftArrowFade, 0, -1, kArrowFadeTime);
    }
}

void ShopScene::fadeOutRightArrow()
{
    if (rightArrow != nullptr && rightArrowFade != -1) {
        MenuScreen::fadeArrow(rightArrow, rightArrowFade, 0, -1, kArrowFadeTime);
    }
}

void ShopScene::startControlHandler()
{
    kite::KTLog("control handler START from ShopScene");
    // Does not touch the pager's handler; a caller that brings the focus back to the back button
    // has to stop that one itself.
    controlHandler->setActive(true);
    controlHandler->onStart();
}

void ShopScene::stopControlHandler()
{
    kite::KTLog("control handler STOP from ShopScene");
    controlHandler->setActive(false);
    controlHandler->onStop();
}

void ShopScene::focusScrollLayer()
{
    // The same handover as on a device connection, set off by the D-pad callback that initScene
    // registers.
    stopControlHandler();
    scrollLayer->startControlHandler();
}

void ShopScene::updateSelectedButton()
{
    // A ShopItem knows the scene and not the pager, so its calls are passed on here. It
    // unregisters a retired plate first and then asks for this update.
    scrollLayer->updateSelectedButton();
}

void ShopScene::unregisterSelectableButton(MenuButton* button)
{
    scrollLayer->unregisterSelectableButton(button);
}

void ShopScene::setButtonsEnabled(bool enabled)
{
    // This is the flag onBackButtonClicked tests, so false also stops the back key and button B
    // from closing the shop. Setting it to true during the exit animation would let the exit start
    // a second time.
    backButton->setIsEnabled(enabled);
}

} // namespace ashvale
