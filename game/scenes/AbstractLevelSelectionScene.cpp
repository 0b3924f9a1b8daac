/*
 * The common frame of the level selection screens: backdrop, header, status bar, and the menu and
 * shop buttons around either a level selector or a faction choice. initScene builds the parts
 * outside the visible area, onEnter registers for input and makes the rank insignia, and
 * onEnterTransitionDidFinish slides things in. Leaving runs through exitAnimated, which remembers
 * the target, slides the parts out and swaps the scene when the header has gone. Gamepad focus
 * sits either with the header's control handler or with the content below, and that handler's
 * active flag decides how keys are read.
 */
#include "game/scenes/AbstractLevelSelectionScene.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/scene/KTTransition.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/ktRetained.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTextureCache.h"
#include "framework/core/Log.h"
#include "framework/extensions/SpriteSheetParser.h"
#include "framework/services/input/InputDevice.h"
#include "framework/services/input/InputManager.h"
#include "game/core/LambdaAction.h"
#include "game/core/Utility.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/model/StartSettings.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/AbstractLevelSelectorNode.h"
#include "game/scenes/CampaignBox.h"
#include "game/scenes/FactionSelectionNode.h"
#include "game/scenes/ImagesLoader.h"
#include "game/scenes/LevelSelectorMP.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/SceneHelpers.h"
#include "game/scenes/SceneLinks.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/BackdropCache.h"
#include "engine/scene/KTLayerGradient.h"
#include "game/ui/EdgeShade.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuStatusBarTop.h"
#include "game/ui/RankPopup.h"
#include "game/ui/RankSprite.h"
#include "game/ui/SpriteFrameComponent.h"

namespace ashvale {

namespace {

// A stick deflection that moves the focus between the faction choice and the header.
constexpr float kAxisThreshold = 0.2f;

// Layers from back to front. The selector at 3 passes under the header at 5, while the buttons,
// the arrows and the insignia at 15 lie over both and over the shade at 10.
constexpr int kZBackground = 0;
// The bottom edge's shade darkens the battlefield behind the page, as in the main menu: over the
// page it made the buttons along the bottom edge look disabled.
constexpr int kZBottomGradient = 1;
constexpr int kZSelector = 3;
constexpr int kZHeader = 5;
constexpr int kZGradient = 10;
constexpr int kZTop = 15;
// Also used as a delay when the screen opens: the status bar and the two buttons wait this long
// before they start to move.
constexpr float kSlideTime = 0.3f;
constexpr float kButtonSlideTime = 0.4f;
constexpr float kArrowFadeTime = 0.2f;
constexpr float kSceneFadeTime = 1.0f;
constexpr float kRankScale = 0.8f;
// Above the cards' buttons (the faction tiles take touches at -2).
constexpr int kRankTouchPriority = -3;
constexpr float kWobbleTime = 1.0f;
constexpr float kWobbleScale = 1.07f;
constexpr float kStickThreshold = 0.2f;

} // namespace

AbstractLevelSelectionScene::AbstractLevelSelectionScene() = default;

AbstractLevelSelectionScene::~AbstractLevelSelectionScene()
{
    // The children go first, while the references held in the fields still keep those objects
    // alive for the releases below.
    removeAllChildrenWithCleanup(true);
    kite::ktReleaseAndNull(header);
    kite::ktReleaseAndNull(rankSprite);
    kite::ktReleaseAndNull(leftArrow);
    kite::ktReleaseAndNull(rightArrow);
    kite::ktReleaseAndNull(levelSelectorNode);
    kite::ktReleaseAndNull(factionSelectionNode);
    kite::ktReleaseAndNull(menuButton);
    kite::ktReleaseAndNull(shopButton);
    kite::ktReleaseAndNull(statusBar);
    kite::ktReleaseAndNull(controlHandler);
    // Filled only if the scene dies while its handlers are still suspended; each entry carries the
    // reference taken in suspendForRankCard.
    for (const auto& suspended : suspendedHandlers) {
        suspended.first->release();
    }
    // Comes last because it keeps a texture that something still refers to. Run earlier, this
    // scene's own sprites would count as users and the sheets would stay in memory.
    unloadTextures();
}

// Must succeed before the other methods are used, since many of them reach for the header, the
// buttons and the control handler without a check. A false result can leave a half-built scene,
// which the destructor cleans up.
bool AbstractLevelSelectionScene::initScene(GameMode mode)
{
    if (!KTScene::init()) {
        return false;
    }
    gameMode = mode;
    // Nothing moves here but what the player starts: left alone, the selection rests at a low frame rate.
    setRestful(true);
    // The sprites below are found by frame name, so the sheets have to be loaded before them.
    loadTextures();
    const kite::KTSize w = winSize();

    // Nothing of the battlefield moves here: drawn once, it costs one opaque fill a frame.
    BackdropCache* background = BackdropCache::create(w);
    if (background == nullptr) {
        return false;
    }
    background->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    background->setPosition(kite::KTPoint(0.0f, 0.0f));
    // The link is optional. If it is not set, the backdrop is added with nothing drawn by it.
    if (SceneLinks::menuBackground) {
        SceneLinks::menuBackground(background, true, 0, false, false);
    }
    addChild(background, kZBackground);

    header = kite::KTSprite::createWithSpriteFrameName("LSmenuHeader");
    statusBar = MenuStatusBarTop::create();
    // Neither object has been retained yet. The fields go back to null so that the destructor does
    // not release references this scene never took.
    if (header == nullptr || statusBar == nullptr) {
        header = nullptr;
        statusBar = nullptr;
        qvutil::logError("AbstractLevelSelectionScene: the header or the status bar cannot be made");
        return false;
    }
    header->retain();
    statusBar->retain();
    header->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    // With the anchor on its lower edge, the header waits kHeaderOverhang above the top of the
    // screen until the scene transition has finished.
    header->setPosition(kite::KTPoint(w.width / 2.0f, w.height + kHeaderOverhang));
    // Stretches a narrow header to the screen's width but never shrinks a wide one: 1024 on a 1536
    // wide screen gives 1.5, on an 800 wide screen it stays 1. The inner max avoids a division by
    // zero.
    header->setScale(std::max(w.width / std::max(header->getContentSize().width, 1.0f), 1.0f));
    addChild(header, kZHeader);
    kite::KTSprite* texture = kite::KTSprite::createWithSpriteFrameName("LSmenuHeaderTexture");
    if (texture != nullptr) {
        texture->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        texture->setPosition(kite::KTPoint(0.0f, 0.0f));
        texture->setScale(std::max(w.width / texture->getContentSize().width, 1.0f));
        header->addChild(texture);
    }

    statusBar->setAnchorPoint(kite::KTPoint(0.5f, 0.65f));
    // Starts one bar height above the header's lower edge and, with the -1 below, behind the
    // header's picture. It later slides down to 0 and so comes out from under the header.
    statusBar->setPosition(kite::KTPoint(header->getContentSize().width / 2.0f, statusBar->getContentSize().height));
    header->addChild(statusBar, -1);

    // Only the bottom shade is moved to the lower layer; the rest of what the call adds stays at
    // kZGradient.
    if (kite::KTNode* bottomShade = addCornerGradients(this, kZGradient).bottom) {
        reorderChild(bottomShade, kZBottomGradient);
    }

    MenuButtonSprite* menu = MenuButtonSprite::createWithFrame(
        "ButtonLeft1", "ButtonLeftPressed1", "ButtonLeft1Select", this,
        static_cast<SEL_MenuButton>(&AbstractLevelSelectionScene::onBackButtonClicked));
    menuIcon = SpriteFrameComponent::createFromSpriteFrameName(menu, 0, "IconMenu", "IconMenuPressed", "IconMenu");
    menuIcon->getSprite()->setPositionX(menuIcon->getSprite()->getPositionX() - kEdgeTabIconShift);
    menu->addButtonComponent(menuIcon);
    backIcon = SpriteFrameComponent::createFromSpriteFrameName(menu, 0, "IconBack", "IconBackPressed", "IconBack");
    backIcon->getSprite()->setPosition(backIcon->getSprite()->getPosition() + kite::KTPoint(-kEdgeTabIconShift, 2.0f));
    // The button carries both icons and starts with the menu one. Whoever shows the back icon has
    // to hide menuIcon as well, or the two overlap.
    backIcon->setVisible(false);
    menu->addButtonComponent(backIcon);
    menu->addButtonComponent(new ControllerButtonComponent(menu, 'a', false, 0.0f, 0.0f, false, 1.0f));
    menu->setHintKey("T_HINT_MAIN_MENU");
    menu->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    // The anchor is on the left edge, so a button 120 wide waits at x = -120, just out of sight.
    // The shop button mirrors this with its anchor on the right, at the screen's width + 120.
    menu->setPosition(kite::KTPoint(-menu->getContentSize().width, w.height - kTopButtonOffset));
    menu->setIgnoresBlockedUI(false);
    menuButton = menu;
    menuButton->retain();
    addChild(menuButton, kZTop);

    MenuButtonSprite* shop = MenuButtonSprite::createWithFrame(
        "ButtonRight1", "ButtonRightPressed1", "ButtonRight1Select", this,
        static_cast<SEL_MenuButton>(&AbstractLevelSelectionScene::onShopButtonClicked));
    SpriteFrameComponent* shopIcon =
        SpriteFrameComponent::createFromSpriteFrameName(shop, 0, "IconShop", "IconShopPressed", "IconShop");
    shopIcon->getSprite()->setPositionX(shopIcon->getSprite()->getPositionX() + kEdgeTabIconShift);
    shop->addButtonComponent(shopIcon);
    shop->addButtonComponent(new ControllerButtonComponent(shop, 'a', false, 0.0f, 0.0f, false, 1.0f));
    shop->setHintKey("T_HINT_SHOP");
    shop->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    shop->setPosition(kite::KTPoint(w.width + shop->getContentSize().width, w.height - kTopButtonOffset));
    shop->setIgnoresBlockedUI(false);
    shopButton = shop;
    shopButton->retain();
    addChild(shopButton, kZTop);

    // With only two buttons in the row, each is the other's neighbour on both sides, so left and
    // right wrap around.
    shopButton->setNextFocusLeft(menuButton);
    shopButton->setNextFocusRight(menuButton);
    menuButton->setNextFocusLeft(shopButton);
    menuButton->setNextFocusRight(shopButton);

    controlHandler = ControlHandler::create(false);
    controlHandler->retain();
    addChild(controlHandler);
    controlHandler->registerButton(menuButton);
    controlHandler->registerButton(shopButton);
    // The handler is set up here but not started; startControlHandler does that when the header
    // gets the focus.
    controlHandler->setSelection(shopButton);
    return true;
}

bool AbstractLevelSelectionScene::initWithMultiplayerPager(GameMode mode)
{
    if (!initScene(mode)) {
        return false;
    }
    LevelSelectorMP* selector = LevelSelectorMP::create(getPreferredLevelSelectorHeight(), this);
    if (selector == nullptr) {
        return false;
    }
    selector->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    selector->setPosition(kite::KTPoint(0.0f, 0.0f));
    // Hidden with no duration, so the pager is out of view from the start and showSelector can
    // slide it in later.
    selector->hide(0.0f);
    setLevelSelectorNode(selector);
    return true;
}

// Takes its own reference on top of the parent's. The old node loses both of its references before
// the new one is retained, so pass a different node from the one already set. Null just removes
// the selector.
void AbstractLevelSelectionScene::setLevelSelectorNode(AbstractLevelSelectorNode* node)
{
    if (levelSelectorNode != nullptr) {
        levelSelectorNode->removeFromParentAndCleanup(true);
        levelSelectorNode->release();
    }
    levelSelectorNode = node;
    if (levelSelectorNode != nullptr) {
        addChild(levelSelectorNode, kZSelector);
        levelSelectorNode->retain();
    }
    // The arrows depend on the selector's getShowArrows, so they are built anew for each selector
    // and go away with a null one.
    reInitArrows();
}

// Follows the same ownership rules as setLevelSelectorNode, but the faction choice has no paging
// arrows to rebuild.
void AbstractLevelSelectionScene::setFactionSelectionNode(FactionSelectionNode* node)
{
    if (factionSelectionNode != nullptr) {
        factionSelectionNode->removeFromParentAndCleanup(true);
        factionSelectionNode->release();
    }
    factionSelectionNode = node;
    if (factionSelectionNode != nullptr) {
        addChild(factionSelectionNode, kZSelector);
        factionSelectionNode->retain();
    }
}

void AbstractLevelSelectionScene::reInitArrows()
{
    for (kite::KTSprite** arrow : {&leftArrow, &rightArrow}) {
        if (*arrow != nullptr) {
            (*arrow)->removeFromParentAndCleanup(true);
            (*arrow)->release();
            *arrow = nullptr;
        }
    }
    if (levelSelectorNode == nullptr || !levelSelectorNode->getShowArrows()) {
        return;
    }
    const kite::KTSize w = winSize();
    // Half the height of the area below the header: with a screen 720 high and a header of 100,
    // the arrows sit at 310.
    const float y = (w.height - kHeaderHeight) / 2.0f;
    leftArrow = kite::KTSprite::createWithSpriteFrameName("LSmenuArrow");
    rightArrow = kite::KTSprite::createWithSpriteFrameName("LSmenuArrow");
    if (leftArrow == nullptr || rightArrow == nullptr) {
        // Neither arrow is retained at this point, so the fields are only cleared. The arrows come
        // as a pair or not at all.
        leftArrow = rightArrow = nullptr;
        return;
    }
    leftArrow->retain();
    rightArrow->retain();
    leftArrow->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    leftArrow->setPosition(kite::KTPoint(w.width / 2.0f - kArrowOffset, y));
    // Both arrows use the same frame, so the left one is mirrored.
    leftArrow->setFlipX(true);
    rightArrow->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    rightArrow->setPosition(kite::KTPoint(w.width / 2.0f + kArrowOffset, y));
    for (kite::KTSprite* arrow : {leftArrow, rightArrow}) {
        // Invisible until one of the fade-in methods finds that there is content on that side.
        arrow->setOpacity(0);
        addChild(arrow, kZTop);
    }
}

// Hiding fades both arrows out, but showing is decided for each arrow from the selector's
// position: at 0 only the right one fades in, at 1 only the left one, in between both.
void AbstractLevelSelectionScene::updateArrows(bool hide)
{
    if (hide) {
        fadeOutLeftArrow();
        fadeOutRightArrow();
    } else {
        fadeInLeftArrow();
        fadeInRightArrow();
    }
}


void AbstractLevelSelectionScene::fadeInLeftArrow()
{
    // State 1 stands for shown and -1 for hidden, so repeated calls while the selector moves do
    // not restart a fade. The selector needs no null check here because arrows are only built when
    // there is one.
    if (leftArrow != nullptr && levelSelectorNode->getRelativeContentPosition() > 0.0f && leftArrowState != 1) {
        fadeArrow(leftArrow, leftArrowState, 255, 1, kArrowFadeTime);
    }
}

void AbstractLevelSelectionScene::fadeInRightArrow()
{
    if (rightArrow != nullptr && levelSelectorNode->getRelativeContentPosition() < 1.0f && rightArrowState != 1) {
        fadeArrow(rightArrow, rightArrowState, 255, 1, kArrowFadeTime);
    }
}

void AbstractLevelSelectionScene::fadeOutLeftArrow()
{
    // The position does not matter for fading out, so an arrow can be hidden wherever the selector
    // stands.
    if (leftArrow != nullptr && leftArrowState != -1) {
        fadeArrow(leftArrow, leftArrowState, 0, -1, kArrowFadeTime);
    }
}

void AbstractLevelSelectionScene::fadeOutRightArrow()
{
    if (rightArrow != nullptr && rightArrowState != -1) {
        fadeArrow(rightArrow, rightArrowState, 0, -1, kArrowFadeTime);
    }
}

bool AbstractLevelSelectionScene::replaceWithFade(kite::KTScene* scene)
{
    // Callers pass on what a scene link returned. Null means that scene could not be made; the
    // current one then stays and the caller learns of it through false.
    if (scene == nullptr) {
        return false;
    }
    kite::KTDirector::sharedDirector()->replaceScene(kite::KTTransitionFade::create(kSceneFadeTime, scene));
    return true;
}

// Returns false, with the current scene untouched, if the link is not set or gives no scene. The
// check of the link comes first because calling an empty one would fail.
bool AbstractLevelSelectionScene::startLevel(int levelId, const StartSettings& settings)
{
    // The level's saved match goes only once the new match exists: the match loading removes it.
    return SceneLinks::loadingGame && replaceWithFade(SceneLinks::loadingGame(levelId, settings, false));
}

bool AbstractLevelSelectionScene::continueLevel(int levelId)
{
    // The save is looked up before the link is called, so no loading scene is made for a level
    // that has nothing to continue.
    if (!Utility::isSavegameAvailable(levelId, 0) || !SceneLinks::loadingGameWithSavegame) {
        return false;
    }
    return replaceWithFade(SceneLinks::loadingGameWithSavegame(levelId, 0, gameMode, false, false));
}

void AbstractLevelSelectionScene::showSelector()
{
    if (levelSelectorNode == nullptr) {
        return;
    }
    levelSelectorNode->show(kSlideTime);
    // The slide takes 0.3 seconds and the callback comes after 0.5, so touches are accepted only
    // when the selector stands still.
    runAction(kite::KTSequence::create(kite::KTDelayTime::create(0.5f),
                                       ostrevia::LambdaAction::create([this] { onSelectorShowAnimationFinished(); }), nullptr));
}

void AbstractLevelSelectionScene::onSelectorShowAnimationFinished()
{
    // Matches the increment in onEnter. As each showSelector ends here and lowers the count by
    // one, call it once for each time the scene is entered.
    Utility::decrementBlockCount();
    enableSelector();
}

void AbstractLevelSelectionScene::hideSelector()
{
    if (levelSelectorNode == nullptr) {
        return;
    }
    // Touches go off before the slide begins, so a card on its way out cannot be tapped.
    disableSelector();
    levelSelectorNode->hide(kSlideTime);
}

void AbstractLevelSelectionScene::enableSelector()
{
    if (levelSelectorNode != nullptr) {
        levelSelectorNode->setTouchEnabled(true);
    }
}

void AbstractLevelSelectionScene::disableSelector()
{
    if (levelSelectorNode != nullptr) {
        levelSelectorNode->setTouchEnabled(false);
    }
}

void AbstractLevelSelectionScene::showMenuButton(float delay)
{
    // The target is the button's left edge. With a border of 20 on a 1280 wide screen it ends at
    // 20, and the shop button's right edge at 1260.
    moveAfter(menuButton, delay, kButtonSlideTime,
              kite::KTPoint(PlayerProfile::sharedInstance()->getButtonBorderLR(), menuButton->getPositionY()));
}

void AbstractLevelSelectionScene::showShopButton(float delay)
{
    if (shopButton != nullptr) {
        moveAfter(shopButton, delay, kButtonSlideTime,
                  kite::KTPoint(winSize().width - PlayerProfile::sharedInstance()->getButtonBorderLR(),
                                shopButton->getPositionY()));
    }
}

void AbstractLevelSelectionScene::hideMenuButton(float delay)
{
    // Goes back to the spot where initScene placed the button, so a later showMenuButton starts
    // from the same place. hideShopButton does the same on the right.
    moveAfter(menuButton, delay, kButtonSlideTime,
              kite::KTPoint(-menuButton->getContentSize().width, menuButton->getPositionY()));
}

void AbstractLevelSelectionScene::hideShopButton(float delay)
{
    if (shopButton != nullptr) {
        moveAfter(shopButton, delay, kButtonSlideTime,
                  kite::KTPoint(winSize().width + shopButton->getContentSize().width, shopButton->getPositionY()));
    }
}

// This is also the lock against leaving twice: the back and shop handlers check getIsEnabled
// before they call exitAnimated, which switches both buttons off.
void AbstractLevelSelectionScene::setButtonsEnabled(bool enabled)
{
    menuButton->setIsEnabled(enabled);
    shopButton->setIsEnabled(enabled);
}

// The flag and the start belong together. The gamepad methods take an active handler to mean that
// the header has the focus, so use this pair of methods rather than one of the two calls alone.
void AbstractLevelSelectionScene::startControlHandler()
{
    controlHandler->setActive(true);
    controlHandler->onStart();
}

void AbstractLevelSelectionScene::stopControlHandler()
{
    controlHandler->setActive(false);
    controlHandler->onStop();
}

void AbstractLevelSelectionScene::moveToCampaignPosition(unsigned index, bool open)
{
    if (levelSelectorNode == nullptr) {
        return;
    }
    levelSelectorNode->moveToCampaign(index, AbstractLevelSelectorNode::kKeyPageTime);
    CampaignBox* box = levelSelectorNode->getCampaignBoxByIndex(index);
    // The popup is opened right after the paging has been asked for, without waiting for
    // kKeyPageTime. An index without a box is still passed to the selector, but nothing opens.
    if (open && box != nullptr) {
        box->openFirstPopup();
    }
}

bool AbstractLevelSelectionScene::moveLeft()
{
    // The header gives up the focus only if the selector took the key. When it refuses, the focus
    // stays where it was. moveRight works the same way.
    if (levelSelectorNode == nullptr || !levelSelectorNode->forwardKey(qvutil::InputTypes::KEY_SHOULDER_LEFT)) {
        return false;
    }
    stopControlHandler();
    return true;
}

bool AbstractLevelSelectionScene::moveRight()
{
    if (levelSelectorNode == nullptr || !levelSelectorNode->forwardKey(qvutil::InputTypes::KEY_SHOULDER_RIGHT)) {
        return false;
    }
    stopControlHandler();
    return true;
}

void AbstractLevelSelectionScene::wobbleNode(kite::KTNode* node)
{
    // One round takes two seconds, from 1 up to 1.07 and back, and repeats until the node's
    // actions are stopped. It returns to a scale of exactly 1, so a node with another scale of its
    // own would lose it.
    node->runAction(kite::KTRepeatForever::create(kite::KTSequence::create(
        kite::KTEaseSineInOut::create(kite::KTScaleTo::create(kWobbleTime, kWobbleScale)),
        kite::KTEaseSineInOut::create(kite::KTScaleTo::create(kWobbleTime, 1.0f)), nullptr)));
}

float AbstractLevelSelectionScene::getPreferredLevelSelectorHeight()
{
    return winSize().height - kHeaderHeight;
}

void AbstractLevelSelectionScene::focusDown()
{
    // The selector must be set, which both callers check. The header's handler stops before
    // another one starts, so that a key press does not move two selections at once.
    stopControlHandler();
    CampaignBox* box = levelSelectorNode->getCurrentCampaignBox();
    if (box == nullptr) {
        return;
    }
    // An open popup lies over its box, so it gets the focus instead of the box's own buttons.
    if (box->isPopupOpen()) {
        box->startPopupControlHandler(true);
    } else {
        box->startControlHandler();
    }
}

void AbstractLevelSelectionScene::onGamepadButtonPressed(const std::string&, qvutil::InputDevice*,
                                                         qvutil::InputTypes::KeyCodes key)
{
    // Without a selector the screen is still at the faction choice, which has its own rules for
    // moving the focus.
    if (levelSelectorNode == nullptr) {
        onFactionChoiceKey(key);
        return;
    }
    // Down and the shoulder keys count only while the header has the focus. Otherwise they are
    // left to the handler of the box or popup below.
    const bool active = controlHandler->getIsActive();
    switch (key) {
    case qvutil::InputTypes::KEY_DPAD_DOWN:
        if (active) {
            focusDown();
        }
        break;
    case qvutil::InputTypes::KEY_BUTTON_B:
        keyBackClicked();
        stopControlHandler();
        break;
    case qvutil::InputTypes::KEY_SHOULDER_LEFT:
        if (active) {
            moveLeft();
        }
        break;
    case qvutil::InputTypes::KEY_SHOULDER_RIGHT:
        if (active) {
            moveRight();
        }
        break;
    default:
        break;
    }
}

void AbstractLevelSelectionScene::onGamepadAxisChanged(const std::string&, qvutil::InputDevice*,
                                                       qvutil::InputTypes::Axes axis, float value, float)
{
    if (axis != qvutil::InputTypes::AXIS_LEFT_Y && axis != qvutil::InputTypes::AXIS_RIGHT_Y) {
        return;
    }
    const bool active = controlHandler->getIsActive();
    if (levelSelectorNode != nullptr) {
        // At the levels any deflection below zero is enough, while the faction choice needs more
        // than 0.2: a value of -0.1 moves the focus here but not there. Once focusDown has run,
        // the header is no longer active, so further values from the same push do nothing.
        if (value < 0.0f && active) {
            focusDown();
        }
    } else if (value < -kAxisThreshold && active) {
        // Past the threshold the stick is treated as the matching direction key, so stick and pad
        // share the rules in onFactionChoiceKey.
        onFactionChoiceKey(qvutil::InputTypes::KEY_DPAD_DOWN);
    } else if (value > kAxisThreshold && !active) {
        onFactionChoiceKey(qvutil::InputTypes::KEY_DPAD_UP);
    }
}

void AbstractLevelSelectionScene::onFactionChoiceKey(qvutil::InputTypes::KeyCodes key)
{
    if (factionSelectionNode == nullptr) {
        return;
    }
    const bool active = controlHandler->getIsActive();
    // Back works whichever side has the focus, so both handlers are stopped afterwards.
    if (key == qvutil::InputTypes::KEY_BUTTON_B) {
        keyBackClicked();
        stopControlHandler();
        factionSelectionNode->stopControlHandler();
    } else if (key == qvutil::InputTypes::KEY_DPAD_DOWN && active) {
        // Exactly one of the two handlers changes over to the other: down leaves the header, and
        // up returns to it only from the tutorial button, so that up can move between the other
        // buttons.
        stopControlHandler();
        factionSelectionNode->startControlHandler();
    } else if (key == qvutil::InputTypes::KEY_DPAD_UP && !active && factionSelectionNode->isTutorialButtonSelected()) {
        startControlHandler();
        factionSelectionNode->stopControlHandler();
    }
}

void AbstractLevelSelectionScene::onDeviceConnected(const std::string&, qvutil::InputDevice* device)
{
    // The device's own identifier is what a later connection is compared with.
    if (device != nullptr && device->getIdentifier() != Utility::lastControllerIdentifier) {
        Utility::lastControllerIdentifier = device->getIdentifier();
    }
    if (levelSelectorNode != nullptr) {
        // The buttons' own actions rest while a controller is connected, and onDeviceDisconnected
        // starts them again.
        levelSelectorNode->stopAllButtonsActions();
    }
    PlayerProfile::sharedInstance()->disableControllerPopup();
}

void AbstractLevelSelectionScene::onDeviceDisconnected(const std::string&, qvutil::InputDevice*)
{
    if (levelSelectorNode != nullptr) {
        levelSelectorNode->startAllButtonsActions();
    }
}

// Back is handled in steps, and the first that applies ends it: blocked UI swallows the key, a
// notification may take it, an open popup closes, and only then does the screen leave for the main
// menu.
void AbstractLevelSelectionScene::keyBackClicked()
{
    if (Utility::isUIBlocked() || NotificationManager::sharedInstance()->handleBackKey()) {
        return;
    }
    CampaignBox* box = levelSelectorNode != nullptr ? levelSelectorNode->getCurrentCampaignBox() : nullptr;
    if (box != nullptr) {
        if (box->isPopupOpen()) {
            box->closePopup();
            return;
        }
        box->stopButtonActions();
        box->stopControlHandlerForPopup(true);
    } else if (levelSelectorNode == nullptr && factionSelectionNode != nullptr) {
        factionSelectionNode->stopControlHandler();
    }
    // During the exit animation the button is disabled, so a second press of back does not start
    // another exit.
    if (menuButton->getIsEnabled()) {
        exitAnimated(TARGET_MAIN_MENU);
    }
}

// Unlike the back key this does not stop at an open popup. It ends the box's handler and the
// popup's and leaves at once.
void AbstractLevelSelectionScene::onBackButtonClicked(MenuButton*)
{
    CampaignBox* box = levelSelectorNode != nullptr ? levelSelectorNode->getCurrentCampaignBox() : nullptr;
    if (box != nullptr) {
        box->stopButtonActions();
        box->stopControlHandler();
        box->stopControlHandlerForPopup(true);
    } else if (levelSelectorNode == nullptr && factionSelectionNode != nullptr) {
        factionSelectionNode->stopControlHandler();
    }
    if (menuButton->getIsEnabled()) {
        exitAnimated(TARGET_MAIN_MENU);
    }
}

void AbstractLevelSelectionScene::onRankClicked(MenuButton*)
{
    // While another notification is up, a tap on the insignia does nothing, so cards do not pile
    // up.
    if (NotificationManager::sharedInstance()->isActive()) {
        return;
    }
    if (RankPopup* popup = RankPopup::create()) {
        // The first callback gives the keys back and the second takes them away; swapped, the card
        // would open with the screen's handlers still running. onExit withdraws this scene as the
        // target.
        popup->setControlerCallbacks(this,
                                     static_cast<kite::SEL_CallFunc>(&AbstractLevelSelectionScene::resumeAfterRankCard),
                                     static_cast<kite::SEL_CallFunc>(&AbstractLevelSelectionScene::suspendForRankCard));
        popup->setHandleBackKeyLikeCancel(true);
        popup->show(true);
    }
}

namespace {

// Walks the tree from the node downwards, parents before children, and collects handlers that are
// started, whether active or not. The pointers are not retained, so the caller has to do that
// before anything can remove them. The node must not be null.
void collectStartedHandlers(kite::KTNode* node, std::vector<ControlHandler*>& found)
{
    if (auto* handler = dynamic_cast<ControlHandler*>(node); handler != nullptr && handler->getIsStarted()) {
        found.push_back(handler);
    }
    kite::KTArray* children = node->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        collectStartedHandlers(static_cast<kite::KTNode*>(children->objectAtIndex(i)), found);
    }
}

} // namespace

// Which focus had the keys depends on where the player was (the header, the levels, a level's
// page, the faction choice): all of the screen's started handlers stop, and the screen's own keys
// (down into the levels, paging, back) go with them.
void AbstractLevelSelectionScene::suspendForRankCard()
{
    // Suspended twice, the handlers are only ever stopped once.
    resumeAfterRankCard();
    // The handlers are gathered before the first one is stopped, so nothing that onStop does can
    // disturb the walk through the children.
    std::vector<ControlHandler*> started;
    collectStartedHandlers(this, started);
    for (ControlHandler* handler : started) {
        // The card may stay open while parts of the screen are removed. This reference keeps the
        // pointer valid until resumeAfterRankCard or the destructor gives it back.
        handler->retain();
        // The flag must be read before the next line clears it, as a handler can be started and
        // yet inactive, and it should come back that way.
        suspendedHandlers.emplace_back(handler, handler->getIsActive());
        handler->setActive(false);
        handler->onStop();
    }
    qvutil::InputManager* input = qvutil::InputManager::sharedInstance();
    const std::vector<qvutil::InputDelegate*> delegates = input->getDelegates("");
    // Remembers whether the scene was registered at all. The shop button, for one, takes the
    // registration away, and resuming must not add one that was not there before.
    suspendedSceneKeys = std::find(delegates.begin(), delegates.end(), this) != delegates.end();
    if (suspendedSceneKeys) {
        input->removeDelegate(this, "");
    }
}

// Gives the handlers and the screen's keys back. With nothing suspended it does nothing, so the
// card's callback and suspendForRankCard can both call it freely.
void AbstractLevelSelectionScene::resumeAfterRankCard()
{
    // The list is taken out of the field before any handler starts. If starting one led back to
    // this method, it would find an empty list and not release the same handler twice.
    const std::vector<std::pair<ControlHandler*, bool>> suspended = std::move(suspendedHandlers);
    suspendedHandlers.clear();
    for (const auto& [handler, active] : suspended) {
        // A handler whose screen part went meanwhile stays stopped.
        if (handler->getParent() != nullptr && handler->isRunning()) {
            // Started first and then given its old flag, so that the flag from before the card has
            // the last word.
            handler->onStart();
            handler->setActive(active);
        }
        // Runs for skipped handlers too, since each entry holds a reference.
        handler->release();
    }
    // A scene that has left the stage must not register again, because its onExit has already run
    // and would not take it off.
    if (suspendedSceneKeys && isRunning()) {
        qvutil::InputManager::sharedInstance()->addDelegate(this, "");
    }
    suspendedSceneKeys = false;
}

void AbstractLevelSelectionScene::onShopButtonClicked(MenuButton*)
{
    CampaignBox* box = levelSelectorNode != nullptr ? levelSelectorNode->getCurrentCampaignBox() : nullptr;
    if (box != nullptr) {
        box->stopButtonActions();
        box->stopControlHandler();
        box->stopControlHandlerForPopup(true);
    }
    stopControlHandler();
    // The scene stops listening before the slide out, so gamepad keys cannot act on the screen
    // while it leaves. onExit removes the delegate on the other ways out.
    qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    if (shopButton->getIsEnabled()) {
        exitAnimated(TARGET_SHOP);
    }
}

void AbstractLevelSelectionScene::exitAnimated(TargetScene target)
{
    const kite::KTSize w = winSize();
    // Stored first, because onExitAnimationFinished reads it only when the animation is over.
    targetScene = target;
    SoundSystem::sharedInstance()->playSoundWithDelay("sfx_popup_close", 0.3f);
    onExitAnimationStart();
    setButtonsEnabled(false);
    // The parts leave one after another. The buttons are done after 0.1 + 0.4 = 0.5 seconds, the
    // status bar after 0.3 + 0.3 = 0.6, the insignia and the header after 0.4 + 0.3 = 0.7.
    hideMenuButton(0.1f);
    hideShopButton(0.1f);
    moveAfter(statusBar, 0.3f, kSlideTime, kite::KTPoint(statusBar->getPositionX(), statusBar->getContentSize().height));
    moveAfter(rankSprite, 0.4f, kSlideTime, kite::KTPoint(w.width / 2.0f, w.height));
    // The header carries the callback that swaps the scene, so it has to be among the last to
    // finish. If another delay here is made longer, that part is cut off in mid-move.
    moveAfter(header, 0.4f, kSlideTime, kite::KTPoint(w.width / 2.0f, w.height + kHeaderOverhang),
              [this] { onExitAnimationFinished(); });
}

void AbstractLevelSelectionScene::onExitAnimationStart()
{
    // The selector comes first: if it is set, the faction choice is left alone even when that is
    // set too.
    if (levelSelectorNode != nullptr) {
        hideSelector();
        fadeOutLeftArrow();
        fadeOutRightArrow();
    } else if (factionSelectionNode != nullptr) {
        factionSelectionNode->startExitAnimation();
    }
}

void AbstractLevelSelectionScene::onExitAnimationFinished()
{
    kite::KTScene* next = nullptr;
    if (targetScene == TARGET_SHOP) {
        next = SceneLinks::shop ? SceneLinks::shop(gameMode, false) : nullptr;
    } else {
        // Any target but the shop leads to the main menu. If the link is not set or returns null,
        // no scene is replaced and this one stays.
        next = SceneLinks::mainMenu ? SceneLinks::mainMenu(false, false) : nullptr;
    }
    if (next != nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(next);
    }
}

void AbstractLevelSelectionScene::loadTextures()
{
    kite::KTTextureCache* cache = kite::KTTextureCache::sharedTextureCache();
    for (const auto& sheet : ImagesLoader::getMissionImages(GRAPHICS_SET_STANDARD)) {
        const std::string file = sheet.first + ".png";
        // A cached sheet is skipped, which relies on its frames having been registered when it was
        // loaded. unloadTextures keeps to this by registering the frames again for a texture it
        // leaves in the cache.
        if (cache->textureForKey(file.c_str()) != nullptr) {
            continue;
        }
        // The pixel format is a global setting that applies to images loaded after it. It is set
        // for this sheet and put back right after, or textures loaded later elsewhere would take
        // it over.
        kite::KTTexture2D::setDefaultAlphaPixelFormat(sheet.second);
        kite::KTTexture2D* texture = cache->addImage(file.c_str());
        kite::KTTexture2D::setDefaultAlphaPixelFormat(kite::kKTTexture2DPixelFormat_RGBA8888);
        if (texture != nullptr) {
            qvutil::SpriteSheetParser::loadSpriteSheet(sheet.first.c_str(), texture, 0);
        }
    }
}

// A following scene can be built before this one is destroyed. It then finds the sheets in the
// cache and does not load them, so sheets still in use must survive here together with their
// frames.
void AbstractLevelSelectionScene::unloadTextures()
{
    kite::KTTextureCache* cache = kite::KTTextureCache::sharedTextureCache();
    for (const auto& sheet : ImagesLoader::getMissionImages(GRAPHICS_SET_STANDARD)) {
        const std::string file = sheet.first + ".png";
        kite::KTTexture2D* texture = cache->textureForKey(file.c_str());
        if (texture == nullptr) {
            continue;
        }
        // The frames go first so that references held through them do not count below. A count of
        // 1 then means only the cache still holds the texture, and it can be dropped; 2 or more
        // means someone uses it, and its frames are registered again.
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromTexture(texture);
        if (texture->retainCount() > 1) {
            qvutil::SpriteSheetParser::loadSpriteSheet(sheet.first.c_str(), texture, 0);
        } else {
            cache->removeTexture(texture);
        }
    }
}

// Runs each time the scene is entered, so the insignia and the status bar are taken from the
// profile anew and show what changed meanwhile. The registrations made here are undone in onExit.
void AbstractLevelSelectionScene::onEnter()
{
    KTScene::onEnter();
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->getKeypadDispatcher()->addDelegate(this);
    director->getTouchDispatcher()->setIsMultiTouchEnabled(false);
    qvutil::InputManager::sharedInstance()->addDelegate(this, "");
    // The old button is a child of the old insignia and goes away with it, so the pointer is
    // cleared first.
    rankButton = nullptr;
    if (rankSprite != nullptr) {
        rankSprite->removeFromParentAndCleanup(true);
        rankSprite->release();
        rankSprite = nullptr;
    }
    rankSprite = RankSprite::createWithProfileData();
    if (rankSprite != nullptr) {
        const kite::KTSize w = winSize();
        rankSprite->retain();
        rankSprite->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
        // On the first visit the insignia waits just above the screen and is slid in later. On
        // later visits it stands at its final place at once.
        rankSprite->setPosition(kite::KTPoint(w.width / 2.0f, firstEnter ? w.height : w.height - kRankOffset));
        rankSprite->setScale(kRankScale);
        addChild(rankSprite, kZTop);
        rankButton = new MenuButton();
        rankButton->autorelease();
        // The button is a child of the scaled insignia, so it takes the unscaled size and shrinks
        // along with it. Multiplying by kRankScale here would make the tap area too small.
        rankButton->setContentSize(rankSprite->getContentSize());
        // The insignia hangs over the top of the cards (Boot Camp's among them): a tap on it is its own.
        rankButton->setTouchPriority(kRankTouchPriority);
        rankButton->setTarget(this);
        rankButton->setClickCallback(static_cast<SEL_MenuButton>(&AbstractLevelSelectionScene::onRankClicked));
        rankSprite->addChild(rankButton);
    }
    statusBar->updateFromProfile();
    // Blocks the UI while the screen comes in. On the way with a level selector the count is
    // lowered again in onSelectorShowAnimationFinished.
    Utility::incrementBlockCount();
}

void AbstractLevelSelectionScene::onEnterTransitionDidFinish()
{
    SoundSystem* sound = SoundSystem::sharedInstance();
    // The loop is left alone if it is already playing, so coming from another menu does not start
    // the music again.
    if (!sound->isMenuBackgroundLoopPlaying()) {
        sound->playBackgroundLoop("menu_loop", false, 0.0f);
    }
    sound->playSound("sfx_open_menu");
    const kite::KTSize w = winSize();
    // Times count from the end of the transition: the header moves from 0.1 to 0.4 seconds, the
    // status bar comes out from behind it from 0.3 to 0.6, and the buttons follow from 0.3 to 0.7.
    moveAfter(header, 0.1f, kSlideTime, kite::KTPoint(w.width / 2.0f, w.height - kHeaderHeight));
    if (firstEnter) {
        moveAfter(rankSprite, 0.1f, kSlideTime, kite::KTPoint(w.width / 2.0f, w.height - kRankOffset));
    }
    moveAfter(statusBar, kSlideTime, kSlideTime, kite::KTPoint(statusBar->getPositionX(), 0.0f));
    showMenuButton(kSlideTime);
    showShopButton(kSlideTime);
    if (levelSelectorNode != nullptr) {
        disableSelector();
        // The selector appears after 0.4 seconds and takes touches about 0.5 seconds after that.
        // With the flag off, showSelector has to be called from somewhere else, as it is what
        // enables touches.
        if (autoShowSelector) {
            runAction(kite::KTSequence::create(kite::KTDelayTime::create(0.4f),
                                               ostrevia::LambdaAction::create([this] { showSelector(); }), nullptr));
        }
    } else if (factionSelectionNode != nullptr) {
        // The entry animation starts after 0.4 seconds and the gamepad focus follows at 0.8. Both
        // steps read the field when they run, so the faction choice must not be set to null in
        // between.
        runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(0.4f),
            ostrevia::LambdaAction::create([this] { factionSelectionNode->startEnterAnimation(); }),
            kite::KTDelayTime::create(0.4f),
            ostrevia::LambdaAction::create([this] { factionSelectionNode->startControlHandler(); }), nullptr));
    }
    // Cleared only after the check above, so that the insignia slides in on the first visit alone.
    firstEnter = false;
    KTScene::onEnterTransitionDidFinish();
}

void AbstractLevelSelectionScene::onExit()
{
    // A rank card still open gives nothing back to a screen that has gone.
    NotificationManager::dropControlerTarget(this);
    // Cleared so that a later resumeAfterRankCard does not register a scene whose delegates are
    // being removed here.
    suspendedSceneKeys = false;
    kite::KTDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(this);
    qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    KTScene::onExit();
    CampaignBox* box = levelSelectorNode != nullptr ? levelSelectorNode->getCurrentCampaignBox() : nullptr;
    if (box != nullptr) {
        // The popup's handler, the box's, the faction choice's and the header's are stopped
        // whichever of them had the focus, so none goes on reacting to keys after the screen has
        // gone.
        box->stopPopupControlHandler();
        box->stopControlHandler();
    }
    if (factionSelectionNode != nullptr) {
        factionSelectionNode->stopControlHandler();
    }
    stopControlHandler();
}

} // namespace ashvale
