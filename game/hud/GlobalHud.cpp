#include "game/hud/GlobalHud.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTBlink.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/actions/KTTintTo.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTLayerColor.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/ktRetained.h"
#include "engine/platform/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelAtlas.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/LambdaAction.h"
#include "game/core/Message.h"
#include "game/core/MissionMessage.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/TwoPlayerMessage.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/Utility.h"
#include "game/core/UnitData.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/core/UnitMessage.h"
#include "game/hud/ControllerButtonComponent.h"
#include "game/hud/ControllerManager.h"
#include "game/hud/IconScrollLayer.h"
#include "game/hud/IconSelectionBar.h"
#include "game/hud/InteractionButtonTooltip.h"
#include "game/hud/ReinforcementChoice.h"
#include "game/hud/PausePopup.h"
#include "game/hud/TouchNode.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/PathFinder.h"
#include "game/match/ActionRecorder.h"
#include "game/match/GameScene.h"
#include "game/match/Player.h"
#include "game/match/TurnHandler.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/Quests.h"
#include "game/scenes/LanguageConfig.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/SceneHelpers.h"
#include "game/script/MissionLog.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptManager.h"
#include "game/script/ScriptMission.h"
#include "game/shop/AdBannerManager.h"
#include "game/shop/ShopPopup.h"
#include "game/shop/ShopScene.h"
#include "game/sound/SoundFadeAction.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/AutoScrollNode.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonToggleSprite.h"
#include "game/ui/SoundComponent.h"
#include "game/ui/SpriteFrameToggleComponent.h"
#include "game/units/SupplyComponent.h"
#include "game/units/TransportComponent.h"
#include "game/units/Unit.h"
#include "game/units/UnitCaptor.h"
#include "game/units/UnitTransportable.h"
#include "game/units/UnitUtils.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/Popup.h"
#include "game/ui/SpriteFrameComponent.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// GL_DST_COLOR and GL_ONE_MINUS_SRC_ALPHA: the replay layer tints what lies below it.
constexpr unsigned int kBlendDstColor = 0x0306;
constexpr unsigned int kBlendOneMinusSrcAlpha = 0x0303;

constexpr float kMoveTime = 0.5f;
constexpr float kCutsceneBarHeight = 40.0f;
constexpr float kReplayFlicker[4] = {0.0f, 0.3f, 1.0f, 0.7f};
const char* const kFactionNames[3] = {"Neutral", "German", "Soviet"};
const char* const kRewardModule = "UnityAdsRewardedInterstitial";
constexpr int kFrameMiddle = 0;
constexpr int kFrameEdge = 1;
constexpr int kFrameThird = 2;

GlobalHud::Advertising& advertising()
{
    static GlobalHud::Advertising calls;
    return calls;
}

std::function<void()>& cutsceneSkipper()
{
    static std::function<void()> skipper;
    return skipper;
}

kite::KTSize bannerSize()
{
    return AdBannerManager::sharedInstance()->getBannerSize();
}

PlayerProfile* profile()
{
    return PlayerProfile::sharedInstance();
}

kite::KTSize buttonBorder()
{
    return profile() != nullptr ? profile()->getButtonBorder() : kite::KTSize(0.0f, 0.0f);
}

float borderLR()
{
    return profile() != nullptr ? profile()->getButtonBorderLR() : 0.0f;
}

float borderUD()
{
    return profile() != nullptr ? profile()->getButtonBorderUD() : 0.0f;
}

kite::KTSpriteFrame* frameNamed(const std::string& name)
{
    return kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name.c_str());
}

kite::KTSprite* spriteOf(kite::KTSpriteFrame* frame)
{
    return frame != nullptr ? kite::KTSprite::createWithSpriteFrame(frame) : kite::KTSprite::create();
}

kite::KTSprite* spriteNamed(const char* name)
{
    return spriteOf(frameNamed(name));
}

void setFrame(kite::KTSprite* sprite, kite::KTSpriteFrame* frame)
{
    if (sprite != nullptr && frame != nullptr) {
        sprite->setDisplayFrame(frame);
    }
}

kite::KTActionInterval* easedMove(float duration, const kite::KTPoint& to)
{
    return kite::KTEaseSineOut::create(kite::KTMoveTo::create(duration, to));
}

float scaledWidth(kite::KTNode* node)
{
    return node != nullptr ? node->getContentSize().width * node->getScaleX() : 0.0f;
}

void retainFrame(kite::KTSpriteFrame*& slot, const std::string& name)
{
    slot = frameNamed(name);
    if (slot != nullptr) {
        slot->retain();
    }
}

} // namespace

void GlobalHud::setAdvertising(const Advertising& calls)
{
    advertising() = calls;
}

void GlobalHud::setCutsceneSkipper(std::function<void()> skipper)
{
    cutsceneSkipper() = std::move(skipper);
}

GlobalHud::GlobalHud()
    : scene(nullptr), map(nullptr), levelId(0), controlHandler(nullptr), pauseButton(nullptr),
      endTurnButton(nullptr), skipReplayButton(nullptr), skipCutsceneButton(nullptr), zoomInButton(nullptr),
      zoomOutButton(nullptr), focusedInteractionButton(nullptr), lastSelection(nullptr), replayIcon(nullptr),
      replayGradients{}, replayLayer(nullptr), replayFlickerIndex(0), replaySound(nullptr), cutsceneBarTop(nullptr),
      cutsceneBarBottom(nullptr), infoFrames{}, infoBar(nullptr), infoMiddle(nullptr), infoFlagLeft(nullptr),
      infoFlagRight(nullptr), infoLabel(nullptr), infoScroll(nullptr), infoBannerWidth(0.0f), goldFrames{},
      freeGoldFrames{}, goldBar(nullptr), goldMiddle(nullptr), goldRight(nullptr), goldLeft(nullptr),
      goldIcon(nullptr), goldLabel(nullptr), localGoldLabel(nullptr), goldBarHeight(0.0f), goldBarWidth(0.0f),
      freeGoldBar(nullptr), freeGoldMiddle(nullptr), freeGoldRight(nullptr), freeGoldLeft(nullptr),
      videoIcon(nullptr), freeGoldLabel(nullptr), freeGoldWidth(0.0f), goldPot(nullptr), prizePoolLabel(nullptr),
      shownGold(0), targetGold(0), shownLocalGold(0), targetLocalGold(0), currentSubtitle(nullptr),
      pendingTooltip(nullptr), missionBoxCount(0), interactionButtons{}, reinforcementCount(0), iconBar(nullptr),
      wingLeft(nullptr), wingRight(nullptr), wingMiddle(nullptr), interactionY(0.0f), endTurnAllowed(true), menuAllowed(true),
      skipCutsceneAllowed(true), skipReplayAllowed(true), zoomAllowed(true), uiBlocked(false), endTurnPulse(false),
      tutorial(false), missionUpdatesOn(false), gameOver(false), replay(false), cutscene(false),
      freeGoldClickBlocked(false), rewardedVideoReady(false)
{
}

GlobalHud::~GlobalHud()
{
    if (GameScene::getGlobalHud() == this) {
        GameScene::setGlobalHud(nullptr);
    }
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleAllForTarget(this);
    clearMissedMissions();
    kite::ktReleaseAndNull(currentSubtitle);
    kite::ktReleaseAndNull(pendingTooltip);
    for (auto& faction : infoFrames) {
        for (kite::KTSpriteFrame*& frame : faction) {
            kite::ktReleaseAndNull(frame);
        }
    }
    for (auto& faction : goldFrames) {
        for (kite::KTSpriteFrame*& frame : faction) {
            kite::ktReleaseAndNull(frame);
        }
    }
    for (kite::KTSpriteFrame*& frame : freeGoldFrames) {
        kite::ktReleaseAndNull(frame);
    }
    if (controlHandler != nullptr) {
        controlHandler->onStop();
    }
    kite::ktReleaseAndNull(pauseButton);
    kite::ktReleaseAndNull(endTurnButton);
    kite::ktReleaseAndNull(skipReplayButton);
    kite::ktReleaseAndNull(skipCutsceneButton);
    kite::ktReleaseAndNull(controlHandler);
    kite::ktReleaseAndNull(replayIcon);
    kite::ktReleaseAndNull(replayLayer);
    kite::ktReleaseAndNull(cutsceneBarTop);
    kite::ktReleaseAndNull(cutsceneBarBottom);
    kite::ktReleaseAndNull(infoBar);
    kite::ktReleaseAndNull(infoLabel);
    kite::ktReleaseAndNull(goldBar);
    kite::ktReleaseAndNull(freeGoldBar);
    kite::ktReleaseAndNull(goldPot);
    for (auto& entry : interactionIcons) {
        entry.second->release();
    }
    // The buttons may outlive the HUD in its children; they must not keep a freed group.
    for (MenuButtonToggleSprite* button : interactionButtons) {
        if (button != nullptr) {
            button->addToGroup(nullptr);
            // Actions of a button outside the row are never cleaned up with it, and hold it.
            button->stopAllActions();
        }
    }
    for (MenuButtonToggleSpriteGroup* group : toggleGroups) {
        delete group;
    }
    for (kite::KTSprite*& gradient : replayGradients) {
        kite::ktReleaseAndNull(gradient);
    }
    if (replaySound != nullptr) {
        replaySound->stop();
        replaySound->release();
    }
    kite::ktReleaseAndNull(map);
}

GlobalHud* GlobalHud::createWithContext(GameScene* gameScene, Context* context, int level)
{
    auto* hud = new GlobalHud();
    if (!hud->initWithContext(gameScene, context, level)) {
        hud->release();
        return nullptr;
    }
    hud->autorelease();
    return hud;
}

bool GlobalHud::initWithContext(GameScene* gameScene, Context* context, int level)
{
    if (!GameObject::initWithContext(context)) {
        return false;
    }
    scene = gameScene;
    controlHandler = ControlHandler::create(false);
    controlHandler->retain();
    addChild(controlHandler);
    controlHandler->addOnReleaseCallback(qvutil::InputTypes::KEY_BUTTON_B, this,
                                         static_cast<kite::SEL_CallFunc>(&GlobalHud::exitAbilityModeWithBack), false);
    controlHandler->addOnReleaseCallback(qvutil::InputTypes::KEY_BUTTON_X, this,
                                         static_cast<kite::SEL_CallFunc>(&GlobalHud::exitAbilityModeWithAbilityKey),
                                         false);
    controlHandler->addOnPressPauseCallback(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::onPauseButtonPressed));

    map = HexMap::retainCurrentMap();
    const kite::KTSize win = winSize();
    setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    setContentSize(win);
    levelId = level;

    setupInfoBar();
    setupInteractionButtons();
    setupResourceBar();

    const kite::KTSize banner = bannerSize();
    const kite::KTSize border = buttonBorder();
    replayIcon = spriteNamed("ReplayIcon");
    replayIcon->retain();
    replayIcon->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
    replayIcon->setPosition(
        kite::KTPoint(border.width + 16.0f, win.height - std::max(banner.height, 40.0f) - 16.0f - border.height));
    replayIcon->setVisible(false);
    addChild(replayIcon);

    const kite::KTPoint anchors[4] = {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const bool flipX[4] = {false, true, true, false};
    const bool flipY[4] = {false, false, true, true};
    for (int i = 0; i < 4; ++i) {
        kite::KTSprite* gradient = spriteNamed("ReplayGradient");
        const kite::KTSize size = gradient->getContentSize();
        if (size.width > 0.0f && size.height > 0.0f) {
            gradient->setScaleX(win.width * 0.5f / size.width);
            gradient->setScaleY(win.height * 0.5f / size.height);
        }
        gradient->setPosition(kite::KTPoint(win.width * 0.5f, win.height * 0.5f));
        gradient->setAnchorPoint(anchors[i]);
        gradient->setFlipX(flipX[i]);
        gradient->setFlipY(flipY[i]);
        gradient->setVisible(false);
        gradient->retain();
        addChild(gradient);
        replayGradients[static_cast<size_t>(i)] = gradient;
    }

    replayLayer = kite::KTLayerColor::create(kite::ktColor4B{0, 0, 0, 0});
    replayLayer->retain();
    replayLayer->setBlendFunc(kite::ktBlendFunc{kBlendDstColor, kBlendOneMinusSrcAlpha});
    replayLayer->setVisible(false);
    addChild(replayLayer);

    replaySound = SoundSystem::sharedInstance()->createPlayer("replay");
    if (replaySound != nullptr) {
        replaySound->retain();
        replaySound->setIsLooping(true);
    }

    pauseButton = createTopButton("ButtonLeft1", "ButtonLeftPressed1", "ButtonLeft1Select", "IconPause", -5.0f,
                                  static_cast<SEL_MenuButton>(&GlobalHud::onPauseClicked), true);
    endTurnButton = createTopButton("ButtonRight1", "ButtonRightPressed1", "ButtonRight1Select", "IconEndturn", 11.0f,
                                    static_cast<SEL_MenuButton>(&GlobalHud::onEndTurnClicked), false);
    skipReplayButton = createTopButton("ButtonRight1", "ButtonRightPressed1", "ButtonRight1Select", "IconSkip", 11.0f,
                                       static_cast<SEL_MenuButton>(&GlobalHud::onSkipReplayClicked), true);
    skipCutsceneButton =
        createTopButton("ButtonRight1", "ButtonRightPressed1", "ButtonRight1Select", "IconSkip", 11.0f,
                        static_cast<SEL_MenuButton>(&GlobalHud::onSkipCutsceneClicked), true);
    const float top = topControlsY(win.height, banner.height, border.height, pauseButton->getContentSize().height,
                                   goldBar->getContentSize().height);
    pauseButton->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    pauseButton->setPosition(kite::KTPoint(border.width, top));
    endTurnButton->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    endTurnButton->setPosition(kite::KTPoint(win.width - border.width, top));
    for (MenuButtonSprite* skip : {skipReplayButton, skipCutsceneButton}) {
        skip->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        skip->setPosition(kite::KTPoint(win.width + skip->getContentSize().width, top));
    }
    setButtonControllerFocus();

    cutsceneBarTop = kite::KTLayerColor::create(kite::ktColor4B{0, 0, 0, 255}, win.width, kCutsceneBarHeight);
    cutsceneBarBottom = kite::KTLayerColor::create(kite::ktColor4B{0, 0, 0, 255}, win.width, kCutsceneBarHeight);
    cutsceneBarTop->ignoreAnchorPointForPosition(false);
    cutsceneBarBottom->ignoreAnchorPointForPosition(false);
    cutsceneBarTop->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    cutsceneBarTop->setPosition(kite::KTPoint(0.0f, win.height));
    cutsceneBarBottom->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
    cutsceneBarBottom->setPosition(kite::KTPoint(0.0f, 0.0f));
    for (kite::KTLayerColor* bar : {cutsceneBarTop, cutsceneBarBottom}) {
        bar->retain();
        addChild(bar, 10);
    }

    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    for (int event : {1, 31, 27, 2, 3, 4, 5, 29, 6, 9, 12, 48, 38, 40, 34, 50, 52, 54, 56, 42, 44, 83, 20, 10, 11}) {
        dispatcher->registerEventReceiver(this, static_cast<GameEvent>(event), event == 31 ? -500 : 0);
    }
    for (int event = 62; event <= 82; ++event) {
        dispatcher->registerEventReceiver(this, static_cast<GameEvent>(event), 0);
    }
    for (int event : {90, 92, 91, 93}) {
        dispatcher->registerEventReceiver(this, static_cast<GameEvent>(event), 0);
    }
    return true;
}

float GlobalHud::topControlsY(float winHeight, float bannerHeight, float topBorder, float pauseHeight,
                              float goldBarHeight)
{
    const float top = winHeight - bannerHeight - pauseHeight * 0.5f - topBorder;
    // Without a banner or border above them the buttons would cover the gold bar's row.
    if (bannerHeight > 0.0f || topBorder > 0.0f) {
        return top - (goldBarHeight + 5.0f);
    }
    return top - 55.0f;
}

MenuButtonSprite* GlobalHud::createTopButton(const char* frame, const char* pressed, const char* selected,
                                             const char* icon, float iconShift, SEL_MenuButton callback,
                                             bool ignoresBlock)
{
    MenuButtonSprite* button = MenuButtonSprite::createWithFrame(frame, pressed, selected, this, callback);
    const std::string iconPressed = std::string(icon) + "Pressed";
    SpriteFrameComponent* iconComponent =
        SpriteFrameComponent::createFromSpriteFrameName(button, 1, icon, iconPressed.c_str(), icon);
    button->addButtonComponent(iconComponent);
    if (kite::KTSprite* sprite = iconComponent->getSprite()) {
        sprite->setPosition(kite::KTPoint(sprite->getPositionX() + iconShift, sprite->getPositionY()));
    }
    button->setIgnoresBlockedUI(ignoresBlock);
    button->retain();
    addChild(button);
    return button;
}

// Queries ---------------------------------------------------------------------------------------

bool GlobalHud::isEndTurnAvailable()
{
    return !uiBlocked && !cutscene && !gameOver && endTurnButton != nullptr && isEndTurnButtonEnabled();
}

bool GlobalHud::isEndTurnButtonEnabled()
{
    return endTurnButton->isVisible() && endTurnButton->getIsEnabled();
}

bool GlobalHud::isSkipCutsceneButtonEnabled()
{
    return skipCutsceneButton->isVisible() && skipCutsceneButton->getIsEnabled();
}

bool GlobalHud::isControllerActive()
{
    return controlHandler->getIsActive();
}

MenuButton* GlobalHud::getInteractionButtons(int index)
{
    if (index < 0 || index >= kInteractionButtonCount) {
        return nullptr;
    }
    return interactionButtons[static_cast<size_t>(index)];
}

Player* GlobalHud::activePlayer()
{
    return dynamic_cast<Player*>(getContext()->get("active.player"));
}

Unit* GlobalHud::selectedUnit()
{
    return dynamic_cast<Unit*>(getContext()->get("active.selection"));
}

// Frame update and controller focus ------------------------------------------------------------

void GlobalHud::update(float)
{
    MenuButton* selection = controlHandler->getSelection();
    if (selection != nullptr && selection != lastSelection && iconBar->getScrollLayer() != nullptr) {
        iconBar->getScrollLayer()->moveToItem(selection);
    }
    if (focusedInteractionButton != nullptr) {
        controlHandler->setSelection(focusedInteractionButton);
        focusedInteractionButton = nullptr;
    }
    lastSelection = selection;
}

void GlobalHud::startControlHandler()
{
    controlHandler->setActive(true);
    controlHandler->onStart();
    kite::KTLog("control handler START from GlobalHud");
}

void GlobalHud::stopControlHandler()
{
    controlHandler->setActive(false);
    controlHandler->onStop();
}

void GlobalHud::stopGameAndStartHudControlHandler()
{
    if (scene != nullptr && scene->getSpecialAbilityCount() >= 1) {
        scene->stopControler();
        scene->setControlerActive(false);
        startControlHandler();
    }
}

void GlobalHud::exitAbilityModeWithBack()
{
    if (tutorial) {
        return;
    }
    controlHandler->setActive(false);
    controlHandler->onStop();
    if (scene != nullptr) {
        scene->startControler();
        scene->setControlerActive(true);
    }
    Unit* unit = selectedUnit();
    if (unit != nullptr && unit->isBase() && map != nullptr) {
        map->scheduleTask(TaskData(7, 0, 0));
    }
}

void GlobalHud::exitAbilityModeWithAbilityKey()
{
    exitAbilityModeWithBack();
}

void GlobalHud::setButtonControllerFocus()
{
    endTurnButton->setNextFocusLeft(pauseButton);
    endTurnButton->setNextFocusRight(pauseButton);
    pauseButton->setNextFocusLeft(endTurnButton);
    pauseButton->setNextFocusRight(endTurnButton);
    for (MenuButton* skip : {static_cast<MenuButton*>(skipReplayButton), static_cast<MenuButton*>(skipCutsceneButton)}) {
        skip->setNextFocusLeft(pauseButton);
        skip->setNextFocusRight(pauseButton);
    }
}

// Top controls ---------------------------------------------------------------------------------

void GlobalHud::moveButton(MenuButton* button, float x, bool hide)
{
    button->stopAllActions();
    kite::KTActionInterval* move = easedMove(kMoveTime, kite::KTPoint(x, button->getPositionY()));
    if (hide) {
        button->runAction(kite::KTSequence::createWithTwoActions(move, kite::KTHide::create()));
    } else {
        button->runAction(move);
    }
}

void GlobalHud::hideMenuButton()
{
    pauseButton->setIsEnabled(false);
    moveButton(pauseButton, -pauseButton->getContentSize().width, true);
}

void GlobalHud::showMenuButton()
{
    if (!menuAllowed || uiBlocked || cutscene || gameOver) {
        return;
    }
    pauseButton->setIsEnabled(true);
    pauseButton->setVisible(true);
    moveButton(pauseButton, borderLR(), false);
}

void GlobalHud::hideEndTurnButton()
{
    endTurnButton->setIsEnabled(false);
    moveButton(endTurnButton, winSize().width + pauseButton->getContentSize().width, true);
    endTurnButton->runAction(kite::KTScaleTo::create(0.1f, 1.0f));
}

void GlobalHud::showEndTurnButton()
{
    if (!endTurnAllowed || uiBlocked || cutscene || gameOver) {
        return;
    }
    endTurnButton->setIsEnabled(true);
    endTurnButton->setVisible(true);
    moveButton(endTurnButton, winSize().width - borderLR(), false);
    endTurnButton->stopActionByTag(kEndTurnPulseTag);
    if (endTurnPulse) {
        runEndTurnPulse();
    } else {
        endTurnButton->runAction(kite::KTScaleTo::create(0.1f, 1.0f));
    }
}

kite::KTAction* GlobalHud::createPulse()
{
    kite::KTAction* pulse = kite::KTRepeatForever::create(
        kite::KTSequence::create(kite::KTEaseSineOut::create(kite::KTScaleTo::create(0.3f, 1.1f)),
                                 kite::KTEaseSineInOut::create(kite::KTScaleTo::create(0.6f, 0.9f)),
                                 kite::KTEaseSineIn::create(kite::KTScaleTo::create(0.3f, 1.0f)), nullptr));
    pulse->setTag(kEndTurnPulseTag);
    return pulse;
}

void GlobalHud::runEndTurnPulse()
{
    endTurnButton->runAction(createPulse());
}

void GlobalHud::showSkipReplayButton()
{
    if (!skipReplayAllowed || !replay || gameOver) {
        return;
    }
    skipReplayButton->setIsEnabled(true);
    skipReplayButton->setVisible(true);
    moveButton(skipReplayButton, winSize().width - borderLR(), false);
}

void GlobalHud::hideSkipReplayButton()
{
    skipReplayButton->setIsEnabled(false);
    moveButton(skipReplayButton, winSize().width + skipReplayButton->getContentSize().width, true);
}

void GlobalHud::showSkipCutsceneButton(bool force)
{
    if (!force && !(skipCutsceneAllowed && cutscene)) {
        return;
    }
    skipCutsceneAllowed = true;
    skipCutsceneButton->setIsEnabled(true);
    skipCutsceneButton->setVisible(true);
    moveButton(skipCutsceneButton, winSize().width - borderLR(), false);
}

void GlobalHud::hideSkipCutsceneButton()
{
    skipCutsceneButton->setIsEnabled(false);
    moveButton(skipCutsceneButton, winSize().width + skipCutsceneButton->getContentSize().width, true);
}

void GlobalHud::showZoomButtons()
{
    if (zoomInButton == nullptr || zoomOutButton == nullptr || !zoomAllowed || uiBlocked || cutscene || gameOver) {
        return;
    }
    const float x = winSize().width - 1.125f * zoomInButton->getContentSize().width;
    for (MenuButton* button : {zoomInButton, zoomOutButton}) {
        button->setIsEnabled(true);
        button->setVisible(true);
        button->stopAllActions();
    }
    zoomInButton->runAction(easedMove(kMoveTime, kite::KTPoint(x, 3.0f * zoomInButton->getContentSize().height)));
    zoomOutButton->runAction(easedMove(kMoveTime, kite::KTPoint(x, 2.0f * zoomOutButton->getContentSize().height)));
}

void GlobalHud::hideZoomButtons()
{
    if (zoomInButton == nullptr || zoomOutButton == nullptr) {
        return;
    }
    for (MenuButton* button : {zoomInButton, zoomOutButton}) {
        button->setIsEnabled(false);
        moveButton(button, winSize().width + button->getContentSize().width, true);
    }
}

void GlobalHud::disableButtons()
{
    for (MenuButton* button : {static_cast<MenuButton*>(pauseButton), static_cast<MenuButton*>(endTurnButton),
                               static_cast<MenuButton*>(skipReplayButton),
                               static_cast<MenuButton*>(skipCutsceneButton), zoomInButton, zoomOutButton}) {
        if (button != nullptr) {
            button->setIsEnabled(false);
        }
    }
}

void GlobalHud::enableVisibleButtons()
{
    for (MenuButton* button : {static_cast<MenuButton*>(pauseButton), static_cast<MenuButton*>(endTurnButton),
                               static_cast<MenuButton*>(skipReplayButton),
                               static_cast<MenuButton*>(skipCutsceneButton), zoomInButton, zoomOutButton}) {
        if (button != nullptr && button->isVisible()) {
            button->setIsEnabled(true);
        }
    }
}

void GlobalHud::hideTopControlsAtOnce()
{
    const float winW = winSize().width;
    pauseButton->setIsEnabled(false);
    pauseButton->setVisible(false);
    pauseButton->stopAllActions();
    pauseButton->setPositionX(-pauseButton->getContentSize().width);
    endTurnButton->setIsEnabled(false);
    endTurnButton->setVisible(false);
    endTurnButton->stopAllActions();
    endTurnButton->setPositionX(winW + pauseButton->getContentSize().width);
    for (MenuButton* button : {zoomInButton, zoomOutButton}) {
        if (button != nullptr) {
            button->setIsEnabled(false);
            button->setVisible(false);
            button->stopAllActions();
            button->setPositionX(winW + button->getContentSize().width);
        }
    }
}

// Button flows ---------------------------------------------------------------------------------

void GlobalHud::onPauseClicked()
{
    onPauseClicked(pauseButton);
}

void GlobalHud::onEndTurnClicked()
{
    onEndTurnClicked(endTurnButton);
}

void GlobalHud::onPauseClicked(MenuButton* button)
{
    if (button == nullptr || !button->getIsEnabled() || NotificationManager::sharedInstance()->isActive() ||
        uiBlocked) {
        return;
    }
    disableButtons();
    PausePopup* popup = PausePopup::create(false);
    if (popup == nullptr) {
        return;
    }
    if (scene != nullptr && scene->getControlerActive()) {
        popup->setControlerCallbacks(scene, static_cast<kite::SEL_CallFunc>(&GameScene::startControler),
                                     static_cast<kite::SEL_CallFunc>(&GameScene::stopControler));
    } else {
        popup->setControlerCallbacks(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::startControlHandler),
                                     static_cast<kite::SEL_CallFunc>(&GlobalHud::stopControlHandler));
    }
    popup->show(false);
}

void GlobalHud::onPauseButtonPressed()
{
    if (isCutScene() || isReplay()) {
        return;
    }
    // The pause popup blocks the interface itself, so closing it comes before the block test.
    NotificationManager* notifications = NotificationManager::sharedInstance();
    if (dynamic_cast<PausePopup*>(notifications->getTopPopup()) != nullptr) {
        notifications->getTopPopup()->dismiss();
        return;
    }
    if (uiBlocked) {
        return;
    }
    PausePopup* popup = PausePopup::create(false);
    if (popup == nullptr) {
        return;
    }
    popup->setControlerCallbacks(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::startControlHandler),
                                 static_cast<kite::SEL_CallFunc>(&GlobalHud::stopControlHandler));
    popup->show(false);
}

void GlobalHud::onEndTurnClicked(MenuButton* button)
{
    if (button == nullptr || !button->getIsEnabled() || NotificationManager::sharedInstance()->isActive()) {
        return;
    }
    disableButtons();
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    if (Player* player = activePlayer()) {
        dispatcher->sendMessage(PlayerMessage(kGameEventEndTurnRequested, 0, 0, player));
    }
    const bool ads = profile() != nullptr && profile()->hasAds();
    if (ads && scene != nullptr && !scene->isTutorial()) {
        if (scene->getTurnHandler() != nullptr) {
            scene->getTurnHandler()->resetHasInterstitial();
        }
        if (advertising().requestDefaultInterstitial) {
            advertising().requestDefaultInterstitial();
        } else {
            dispatcher->sendMessage(Message(kGameEventEndTurnAdvertisementDone, 0, 0));
        }
    } else {
        dispatcher->sendMessage(Message(kGameEventEndTurnAdvertisementDone, 0, 0));
    }
    exitAbilityModeWithBack();
}

void GlobalHud::runBlackout(float fadeOut, std::function<void()> skip)
{
    kite::KTLayerColor* black = kite::KTLayerColor::create(kite::ktColor4B{0, 0, 0, 0});
    addChild(black, 1000);
    black->runAction(kite::KTSequence::create(kite::KTFadeIn::create(0.2f), ostrevia::LambdaAction::create(skip),
                                              kite::KTFadeOut::create(fadeOut), kite::KTRemoveSelf::create(true),
                                              nullptr));
}

void GlobalHud::onSkipReplayClicked(MenuButton* button)
{
    if ((button != nullptr && !button->getIsEnabled()) || NotificationManager::sharedInstance()->isActive() ||
        !isReplay()) {
        return;
    }
    disableButtons();
    runBlackout(0.6f, [] { ActionRecorder::sharedInstance()->skip(); });
}

void GlobalHud::onSkipCutsceneClicked(MenuButton* button)
{
    if (button != nullptr && !button->getIsEnabled()) {
        return;
    }
    if (isCutScene()) {
        disableButtons();
    }
    runBlackout(0.2f, [] {
        if (cutsceneSkipper()) {
            cutsceneSkipper()();
        }
    });
}

void GlobalHud::performSkipCutsceneButtonClick()
{
    if (skipCutsceneButton != nullptr && skipCutsceneAllowed) {
        skipCutsceneButton->onClicked();
    }
}

void GlobalHud::performSkipReplayButtonClick()
{
    if (skipReplayButton != nullptr && skipReplayAllowed) {
        skipReplayButton->onClicked();
    }
}

void GlobalHud::zoomIn(float step)
{
    if (map != nullptr) {
        const kite::KTSize win = winSize();
        map->zoom(map->getScale() * (1.0f + step), win.width / 2.0f, win.height / 2.0f);
    }
}

void GlobalHud::zoomOut(float step)
{
    if (map != nullptr) {
        const kite::KTSize win = winSize();
        map->zoom(map->getScale() * (1.0f - step), win.width / 2.0f, win.height / 2.0f);
    }
}

void GlobalHud::onZoomInPressed(MenuButton*)
{
    kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&GlobalHud::zoomIn), this, 0.0f, false);
}

void GlobalHud::onZoomInReleased(MenuButton*)
{
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&GlobalHud::zoomIn), this);
}

void GlobalHud::onZoomOutPressed(MenuButton*)
{
    kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&GlobalHud::zoomOut), this, 0.0f, false);
}

void GlobalHud::onZoomOutReleased(MenuButton*)
{
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&GlobalHud::zoomOut), this);
}

void GlobalHud::onExitConfirmed()
{
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventLeaveMatch, 1, 0));
    kite::KTDirector::sharedDirector()->popScene();
}

HexTile* GlobalHud::findClosestEnemyPosition(Unit* unit)
{
    if (unit == nullptr || map == nullptr) {
        return nullptr;
    }
    Unit* closest = nullptr;
    int best = 0;
    for (const auto& entry : Unit::getUnitList()) {
        Unit* other = entry.second;
        if (other == nullptr || other->getPlayer() == nullptr || other->getPlayer() == unit->getPlayer()) {
            continue;
        }
        const int distance = PathFinder::getDistance(unit->getMapPositionX(), unit->getMapPositionY(),
                                                     other->getMapPositionX(), other->getMapPositionY());
        if (closest == nullptr || distance < best) {
            closest = other;
            best = distance;
        }
    }
    return closest != nullptr ? map->getTile(closest->getMapPositionX(), closest->getMapPositionY()) : nullptr;
}

// Replay and cutscene visuals ------------------------------------------------------------------

void GlobalHud::fadeInReplayVisualizations()
{
    replayIcon->setVisible(true);
    replayIcon->setOpacity(0);
    replayIcon->runAction(kite::KTFadeTo::create(0.25f, 255));
    for (kite::KTSprite* gradient : replayGradients) {
        gradient->setVisible(true);
        gradient->setOpacity(0);
        gradient->runAction(kite::KTFadeTo::create(0.25f, 128));
    }
    replayLayer->setVisible(true);
    replayLayer->setColor(kite::ktColor3B{255, 255, 255});
    replayLayer->setOpacity(255);
    replayLayer->runAction(
        kite::KTSpawn::createWithTwoActions(kite::KTFadeTo::create(0.25f, 76), kite::KTTintTo::create(0.25f, 136, 120, 66)));
    if (isReplay()) {
        showSkipReplayButton();
    }
    stopAllActions();
    runAction(kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(0.25f),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::showReplayVisualizations))));
    showCutsceneBars();
    SoundSystem* sound = SoundSystem::sharedInstance();
    sound->stopActionByTag(kSoundFadeTag);
    if (replaySound != nullptr) {
        kite::KTAction* fade = SoundFadeAction::createFadeInAction(replaySound, 0.25f, true);
        fade->setTag(kSoundFadeTag);
        sound->runAction(fade);
    }
}

void GlobalHud::showReplayVisualizations()
{
    replayIcon->runAction(kite::KTRepeatForever::create(kite::KTSequence::create(
        kite::KTHide::create(), kite::KTDelayTime::create(0.3f), kite::KTShow::create(), kite::KTDelayTime::create(0.3f),
        nullptr)));
    replayFlickerIndex = 0;
    replayLayer->runAction(kite::KTRepeatForever::create(kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(0.1f),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::setNextReplayLayerOpacity)))));
}

void GlobalHud::setNextReplayLayerOpacity()
{
    replayFlickerIndex = replayFlickerIndex == 3 ? 0 : replayFlickerIndex + 1;
    replayLayer->setOpacity(static_cast<uint8_t>(kReplayFlicker[replayFlickerIndex] * 19.125f + 76.5f));
}

void GlobalHud::fadeOutReplayVisualizations()
{
    replayIcon->stopAllActions();
    replayIcon->runAction(
        kite::KTSequence::createWithTwoActions(kite::KTFadeTo::create(0.25f, 0), kite::KTHide::create()));
    for (kite::KTSprite* gradient : replayGradients) {
        gradient->runAction(
            kite::KTSequence::createWithTwoActions(kite::KTFadeTo::create(0.25f, 0), kite::KTHide::create()));
    }
    replayLayer->stopAllActions();
    replayLayer->runAction(kite::KTSequence::createWithTwoActions(
        kite::KTSpawn::createWithTwoActions(kite::KTFadeTo::create(0.25f, 255),
                                            kite::KTTintTo::create(0.25f, 255, 255, 255)),
        kite::KTHide::create()));
    hideCutsceneBars();
    SoundSystem* sound = SoundSystem::sharedInstance();
    sound->stopActionByTag(kSoundFadeTag);
    if (replaySound != nullptr) {
        kite::KTAction* fade = SoundFadeAction::createFadeOutAction(replaySound, 0.25f, true);
        fade->setTag(kSoundFadeTag);
        sound->runAction(fade);
    }
    stopAllActions();
}

void GlobalHud::showCutsceneBars()
{
    const kite::KTSize win = winSize();
    cutsceneBarTop->runAction(kite::KTMoveTo::create(kMoveTime, kite::KTPoint(0.0f, win.height - kCutsceneBarHeight)));
    cutsceneBarBottom->runAction(kite::KTMoveTo::create(kMoveTime, kite::KTPoint(0.0f, kCutsceneBarHeight)));
}

void GlobalHud::hideCutsceneBars()
{
    const kite::KTSize win = winSize();
    cutsceneBarTop->runAction(kite::KTMoveTo::create(kMoveTime, kite::KTPoint(0.0f, win.height)));
    cutsceneBarBottom->runAction(kite::KTMoveTo::create(kMoveTime, kite::KTPoint(0.0f, 0.0f)));
}

// Info bar -------------------------------------------------------------------------------------

void GlobalHud::setupInfoBar()
{
    for (int faction = 0; faction < 3; ++faction) {
        const std::string name = kFactionNames[faction];
        retainFrame(infoFrames[faction][0], "PlayerInfoMiddle" + name);
        retainFrame(infoFrames[faction][1], "PlayerInfoFlagLeft" + name);
        retainFrame(infoFrames[faction][2], "PlayerInfoFlagRight" + name);
    }
    const kite::KTSize win = winSize();
    const float bottom = borderUD() + qvutil::Framework::getSafeAreaInsetBottom();
    infoBar = kite::KTNode::create();
    infoBar->retain();
    infoBar->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    infoBar->setPosition(kite::KTPoint(win.width * 0.5f, bottom));
    infoMiddle = spriteOf(infoFrames[PLAYER_FRACTION_NEUTRAL][0]);
    infoMiddle->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    infoMiddle->setPosition(kite::KTPoint(0.0f, 0.0f));
    infoFlagLeft = spriteOf(infoFrames[PLAYER_FRACTION_NEUTRAL][1]);
    infoFlagLeft->setAnchorPoint(kite::KTPoint(1.0f, 0.0f));
    infoFlagRight = spriteOf(infoFrames[PLAYER_FRACTION_NEUTRAL][2]);
    infoFlagRight->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    infoBar->setContentSize(kite::KTSize(0.0f, infoMiddle->getContentSize().height));
    infoBar->addChild(infoFlagLeft);
    infoBar->addChild(infoFlagRight);
    infoBar->addChild(infoMiddle);
    infoLabel = kite::KTLabelTTF::create("", LanguageConfig::getFontName(FONT_TYPE_SYSTEM),
                                         static_cast<float>(LanguageConfig::getFontSize(6)));
    infoLabel->retain();
    addChild(infoBar);
}

void GlobalHud::updateInfoBar(Player* player, Unit* unit)
{
    int faction = PLAYER_FRACTION_NEUTRAL;
    if (unit != nullptr) {
        faction = unit->getPlayer() != nullptr ? unit->getPlayer()->getFraction() : PLAYER_FRACTION_NEUTRAL;
    } else if (player != nullptr) {
        faction = player->getFraction();
    }
    faction = std::clamp(faction, 0, 2);
    setFrame(infoMiddle, infoFrames[faction][0]);
    setFrame(infoFlagLeft, infoFrames[faction][1]);
    setFrame(infoFlagRight, infoFrames[faction][2]);

    std::string text;
    if (unit != nullptr) {
        text = qvutil::Language::getString(unit->getName());
    } else if (player != nullptr) {
        const int mode = scene != nullptr ? scene->getGameMode() : 0;
        text = mode == 1 ? Utility::getMultiplayerArmyName(player->getFraction()) : player->getName();
    }
    if (infoLabel->getString() == text) {
        return;
    }
    infoLabel->setString(text.c_str());
    if (infoScroll != nullptr) {
        infoLabel->removeFromParentAndCleanup(false);
        infoScroll->removeFromParentAndCleanup(true);
        infoScroll = nullptr;
    }
    const float width = std::max(80.0f, std::min(infoLabel->getContentSize().width + 10.0f, getContentSize().width));
    const float height = infoBar->getContentSize().height;
    infoScroll = AutoScrollNode::createWithItem(kite::KTSize(width, height), true, infoLabel, kite::KTPoint(2.0f, 0.0f),
                                                kite::KTSize(0.0f, 0.0f));
    infoScroll->setAnchorPoint(kite::KTPoint(0.0f, 0.4f));
    infoBar->addChild(infoScroll, 10);
    infoBannerWidth = width + 12.0f;
    if (infoMiddle->getContentSize().width > 0.0f) {
        infoMiddle->setScaleX(infoBannerWidth / infoMiddle->getContentSize().width);
    }
    const float middleX = infoMiddle->getPositionX();
    infoFlagLeft->setPosition(kite::KTPoint(middleX - infoBannerWidth / 2.0f, 0.0f));
    infoFlagRight->setPosition(kite::KTPoint(middleX + infoBannerWidth / 2.0f, 0.0f));
    infoScroll->setPosition(kite::KTPoint(infoFlagLeft->getPositionX() + 6.0f, height * 0.5f + 2.0f));
}

void GlobalHud::showInfoBar()
{
    infoBar->setVisible(true);
    infoBar->runAction(easedMove(
        kMoveTime, kite::KTPoint(infoBar->getPositionX(), borderUD() + qvutil::Framework::getSafeAreaInsetBottom())));
}

void GlobalHud::hideInfoBar()
{
    infoBar->stopAllActions();
    infoBar->setVisible(false);
    infoBar->setPositionY(-infoMiddle->getContentSize().height);
}

// Gold bars ------------------------------------------------------------------------------------

float GlobalHud::barY() const
{
    return winSize().height - bannerSize().height - 5.0f - goldBarHeight * 0.5f;
}

void GlobalHud::setupResourceBar()
{
    const int mode = scene != nullptr ? scene->getGameMode() : 0;
    const bool tutorialMatch = scene != nullptr && scene->isTutorial();
    const bool freeGold =
        qvutil::InterstitialManager::sharedInstance()->getModuleType(kRewardModule) == "unityads" && mode != 1 &&
        !tutorialMatch;
    for (int faction = PLAYER_FRACTION_GERMAN; faction <= PLAYER_FRACTION_SOVIET; ++faction) {
        const std::string name = kFactionNames[faction];
        retainFrame(goldFrames[faction][kFrameMiddle], "CurrencyInfo" + name + "Middle");
        retainFrame(goldFrames[faction][kFrameEdge], "CurrencyInfo" + name + "Edge");
        retainFrame(goldFrames[faction][kFrameThird], "CurrencyInfo" + name + (freeGold ? "EdgeInner" : "Edge"));
    }
    const kite::KTSize win = winSize();
    const auto& german = goldFrames[PLAYER_FRACTION_GERMAN];
    goldMiddle = spriteOf(german[kFrameMiddle]);
    goldMiddle->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    goldBarHeight = goldMiddle->getContentSize().height;
    goldRight = spriteOf(german[kFrameThird]);
    goldRight->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    goldRight->setFlipX(!freeGold);
    goldLeft = spriteOf(german[kFrameEdge]);
    goldLeft->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    goldBar = TouchNode::create(goldMiddle->getContentSize().width, goldBarHeight, this,
                                static_cast<SEL_TouchNodeHandler>(&GlobalHud::openShopFromGoldBar));
    goldBar->retain();
    goldBar->setCallAtTouchEnd(true);
    goldBar->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    goldBar->setPosition(kite::KTPoint(win.width * 0.5f, barY() - borderUD()));
    goldLabel = NumberLabel::create("gfx/numbers.PNG", "");
    localGoldLabel = NumberLabel::create("gfx/numbers.PNG", " :");
    goldIcon = spriteNamed("GoldIcon");
    goldIcon->setScale(0.65f);
    goldIcon->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    goldBar->addChild(goldMiddle);
    goldBar->addChild(goldRight);
    goldBar->addChild(goldLeft);
    goldBar->addChild(goldIcon);
    for (NumberLabel* label : {goldLabel, localGoldLabel}) {
        if (label != nullptr) {
            label->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
            goldBar->addChild(label);
        }
    }
    addChild(goldBar);

    if (freeGold) {
        for (int i = 0; i < 3; ++i) {
            retainFrame(freeGoldFrames[static_cast<size_t>(i)], i == 0 ? "Middle" : (i == 1 ? "Edge" : "EdgeInner"));
        }
        freeGoldMiddle = spriteOf(freeGoldFrames[0]);
        freeGoldMiddle->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        freeGoldRight = spriteOf(freeGoldFrames[1]);
        freeGoldRight->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        freeGoldRight->setFlipX(true);
        freeGoldLeft = spriteOf(freeGoldFrames[2]);
        freeGoldLeft->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        freeGoldLeft->setFlipX(true);
        freeGoldBar = TouchNode::create(freeGoldMiddle->getContentSize().width, freeGoldMiddle->getContentSize().height,
                                        this, static_cast<SEL_TouchNodeHandler>(&GlobalHud::OnAdColonyBarClicked));
        freeGoldBar->retain();
        freeGoldBar->setCallAtTouchEnd(true);
        freeGoldBar->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        freeGoldBar->setPosition(kite::KTPoint(win.width * 0.5f + 7.0f, barY()));
        goldBar->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        goldBar->setPosition(kite::KTPoint(win.width * 0.5f - 7.0f, barY()));
        freeGoldLabel = kite::KTLabelTTF::create(qvutil::Language::getString("T_SHOP_FREEGOLD").c_str(),
                                                 LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                 static_cast<float>(LanguageConfig::getFontSize(6)));
        freeGoldLabel->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        freeGoldLabel->setColor(kite::ktColor3B{222, 222, 222});
        videoIcon = spriteNamed("AdColonyIconGray");
        videoIcon->setScale(0.65f);
        videoIcon->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        for (kite::KTNode* node : std::initializer_list<kite::KTNode*>{freeGoldMiddle, freeGoldRight, freeGoldLeft,
                                                                        videoIcon, freeGoldLabel}) {
            freeGoldBar->addChild(node);
        }
        addChild(freeGoldBar);
    }

    if (mode == 2) {
        goldPot = spriteNamed("GoldPot");
        goldPot->retain();
        goldPot->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        const kite::KTSize pot = goldPot->getContentSize();
        const kite::KTPoint centre(pot.width * 0.5f, pot.height * 0.59f);
        for (int i = 0; i < 2; ++i) {
            kite::KTSprite* comment = spriteNamed("PopupComment");
            comment->setPosition(centre);
            comment->setScaleX(0.2f);
            comment->setScaleY(0.25f);
            comment->setOpacity(76);
            comment->setAnchorPoint(i == 0 ? kite::KTPoint(1.0f, 0.5f) : kite::KTPoint(0.0f, 0.5f));
            comment->setFlipX(i == 1);
            goldPot->addChild(comment, -1);
        }
        prizePoolLabel = NumberLabel::create("gfx/numbersOutlined.PNG", "");
        if (prizePoolLabel != nullptr) {
            prizePoolLabel->setAnchorPoint(kite::KTPoint(0.5f, 0.51f));
            prizePoolLabel->setPosition(
                kite::KTPoint(centre.x, centre.y - prizePoolLabel->getContentSize().height * 0.45f));
            prizePoolLabel->setValue(static_cast<int>(scene->getPrizePool() + 0.5f));
            prizePoolLabel->setColor(kite::ktColor3B{255, 252, 204});
            goldPot->addChild(prizePoolLabel);
        }
        TouchNode* potTouch = TouchNode::create(pot.width, pot.height, this,
                                                static_cast<SEL_TouchNodeHandler>(&GlobalHud::onPrizePoolItemClicked));
        potTouch->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        potTouch->setPosition(kite::KTPoint(pot.width * 0.5f, pot.height * 0.5f));
        goldPot->addChild(potTouch);
        goldBar->addChild(goldPot);
    }
}

void GlobalHud::setBarFrames(kite::KTSprite* middle, kite::KTSprite* right, kite::KTSprite* left, int faction)
{
    const auto& frames = goldFrames[static_cast<size_t>(faction)];
    setFrame(middle, frames[kFrameMiddle]);
    setFrame(right, frames[kFrameThird]);
    setFrame(left, frames[kFrameEdge]);
}

void GlobalHud::layoutBar(TouchNode* bar, kite::KTSprite* middle, kite::KTSprite* right, kite::KTSprite* left,
                          float width)
{
    const float h = goldBarHeight;
    left->setPosition(kite::KTPoint(0.0f, h / 2.0f));
    right->setPosition(kite::KTPoint(width, h / 2.0f));
    middle->setPosition(kite::KTPoint(width / 2.0f, h / 2.0f));
    if (middle->getContentSize().width > 0.0f) {
        middle->setScaleX(width / middle->getContentSize().width);
    }
    bar->setContentSize(kite::KTSize(width, h));
}

void GlobalHud::updateResourceBar(Player* player, bool layout)
{
#ifndef NDEBUG
    // Runs every counting frame: debug builds only.
    kite::KTLog("GlobalHud::updateResourceBar()");
#endif
    if (player != nullptr && player->getFraction() != PLAYER_FRACTION_NEUTRAL) {
        const int faction = std::clamp(static_cast<int>(player->getFraction()), 1, 2);
        setBarFrames(goldMiddle, goldRight, goldLeft, faction);
        if (freeGoldBar != nullptr) {
            setFrame(freeGoldMiddle, freeGoldFrames[0]);
            setFrame(freeGoldRight, freeGoldFrames[1]);
            setFrame(freeGoldLeft, freeGoldFrames[2]);
        }
    }
    if (!layout) {
        return;
    }
    const float h = goldBarHeight;
    const float iconWidth = scaledWidth(goldIcon);
    const float labelsWidth = scaledWidth(goldLabel) + scaledWidth(localGoldLabel);
    float width = std::max(80.0f, iconWidth + labelsWidth + 16.0f);
    if (freeGoldBar != nullptr) {
        videoIcon->setDisplayFrame(frameNamed(rewardedVideoReady ? "AdColonyIcon" : "AdColonyIconGray"));
        freeGoldLabel->setColor(rewardedVideoReady ? kite::ktColor3B{242, 233, 195} : kite::ktColor3B{222, 222, 222});
        freeGoldWidth = std::max(80.0f, scaledWidth(videoIcon) + scaledWidth(freeGoldLabel) + 16.0f);
        width = std::max(width, freeGoldWidth);
        freeGoldWidth = width;
        layoutBar(freeGoldBar, freeGoldMiddle, freeGoldRight, freeGoldLeft, width);
        videoIcon->setPosition(kite::KTPoint(freeGoldLeft->getPositionX(), h / 2.0f + 1.2f));
        freeGoldLabel->setPosition(
            kite::KTPoint(scaledWidth(videoIcon) + videoIcon->getPositionX() + 5.0f, h / 2.0f + 1.2f));
    }
    goldBarWidth = width;
    layoutBar(goldBar, goldMiddle, goldRight, goldLeft, width);
    const float iconX = freeGoldBar != nullptr
                            ? goldRight->getPositionX()
                            : goldLeft->getPositionX() + (iconWidth + labelsWidth + width) * 0.5f + 2.5f;
    goldIcon->setPosition(kite::KTPoint(iconX, h / 2.0f + 2.4f));
    const float localWidth = scaledWidth(localGoldLabel);
    if (goldLabel != nullptr) {
        goldLabel->setPosition(kite::KTPoint(iconX - iconWidth - localWidth - 2.0f, h / 2.0f + 1.2f));
    }
    if (localGoldLabel != nullptr) {
        localGoldLabel->setPosition(kite::KTPoint(iconX - iconWidth - 2.0f, h / 2.0f + 1.2f));
    }
    if (goldPot != nullptr) {
        const float x = freeGoldBar != nullptr
                            ? width + (freeGoldBar->getPositionX() - goldBar->getPositionX()) * 0.5f
                            : width * 0.5f;
        goldPot->setPosition(kite::KTPoint(x, -0.9f * h));
    }
}

void GlobalHud::showResourceBar()
{
    const float winW = winSize().width;
    goldBar->stopAllActions();
    if (freeGoldBar != nullptr) {
        goldBar->runAction(easedMove(kMoveTime, kite::KTPoint(winW * 0.5f - 7.0f, barY())));
        freeGoldBar->stopAllActions();
        freeGoldBar->runAction(easedMove(kMoveTime, kite::KTPoint(winW * 0.5f + 7.0f, barY())));
    } else {
        goldBar->runAction(easedMove(kMoveTime, kite::KTPoint(winW * 0.5f, barY())));
    }
    if (goldPot != nullptr) {
        goldPot->setVisible(true);
        goldPot->runAction(kite::KTEaseSineInOut::create(kite::KTFadeTo::create(0.25f, 255)));
        kite::KTArray* children = goldPot->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            auto* child = dynamic_cast<kite::KTNode*>(children->objectAtIndex(i));
            if (dynamic_cast<kite::KTSprite*>(child) != nullptr) {
                child->runAction(kite::KTEaseSineInOut::create(kite::KTFadeTo::create(0.25f, 76)));
            } else if (child == prizePoolLabel) {
                child->runAction(kite::KTEaseSineInOut::create(kite::KTFadeTo::create(0.25f, 255)));
            }
        }
    }
}

void GlobalHud::hideResourceBar(bool animated)
{
    const float duration = animated ? kMoveTime : 0.0f;
    const kite::KTSize win = winSize();
    const float y = win.height + goldBar->getContentSize().height;
    goldBar->stopAllActions();
    if (freeGoldBar != nullptr) {
        goldBar->runAction(easedMove(duration, kite::KTPoint(win.width * 0.5f - 7.0f, y)));
        freeGoldBar->stopAllActions();
        freeGoldBar->runAction(easedMove(duration, kite::KTPoint(win.width * 0.5f + 7.0f, y)));
    } else {
        goldBar->runAction(easedMove(duration, kite::KTPoint(win.width * 0.5f, y)));
    }
    if (goldPot != nullptr) {
        goldPot->runAction(
            kite::KTSequence::createWithTwoActions(kite::KTFadeTo::create(duration * 0.5f, 0), kite::KTHide::create()));
        kite::KTArray* children = goldPot->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            if (auto* child = dynamic_cast<kite::KTNode*>(children->objectAtIndex(i))) {
                child->runAction(kite::KTFadeTo::create(duration * 0.5f, 0));
            }
        }
    }
}


void GlobalHud::setLocalGoldLabel(int value)
{
    if (localGoldLabel == nullptr) {
        return;
    }
    localGoldLabel->setValue(value < 1 ? 0 : value);
    localGoldLabel->setVisible(value >= 1);
}

void GlobalHud::countGold()
{
    if (shownGold + 3 < targetGold) {
        shownGold += 3;
    } else if (shownGold - 15 > targetGold) {
        shownGold -= 15;
    } else {
        shownGold = targetGold;
    }
    if (goldLabel != nullptr) {
        goldLabel->setValue(shownGold);
    }
    if (localGoldLabel != nullptr) {
        localGoldLabel->setValue(shownLocalGold < 1 ? 0 : shownLocalGold);
    }
    if (shownGold != targetGold) {
        runDelayed(0.0f, &GlobalHud::countGold);
    }
    updateResourceBar(activePlayer(), true);
}

void GlobalHud::countLocalGold()
{
    if (shownLocalGold + 3 < targetLocalGold) {
        shownLocalGold += 3;
    } else if (shownLocalGold - 15 > targetLocalGold) {
        shownLocalGold -= 12;
    } else {
        shownLocalGold = targetLocalGold;
    }
    if (goldLabel != nullptr) {
        goldLabel->setValue(shownGold);
    }
    if (shownLocalGold < 1) {
        shownLocalGold = 0;
        targetLocalGold = 0;
    }
    setLocalGoldLabel(shownLocalGold);
    if (shownLocalGold != targetLocalGold) {
        runDelayed(0.0f, &GlobalHud::countLocalGold);
    }
    updateResourceBar(activePlayer(), true);
}

void GlobalHud::setGoldNumbers(Player* player)
{
    shownGold = targetGold = player->getGold();
    shownLocalGold = targetLocalGold = player->getLocalGold();
    if (goldLabel != nullptr) {
        goldLabel->setValue(shownGold);
    }
    setLocalGoldLabel(shownLocalGold);
}

void GlobalHud::openShopFromGoldBar(TouchNode*)
{
    if (!Utility::isUIBlocked()) {
        showShopPopup(qvutil::Language::getString("T_POPUP_VISIT_SHOP"));
    }
}

void GlobalHud::showShopPopup(const std::string& text)
{
    if (scene == nullptr || scene->getGameMode() == 1) {
        return;
    }
    scene->savePlayerStats(true);
    scene->saveGame(true);
    ShopPopup* content = ShopPopup::create(text, kite::KTSize(230.0f, 0.0f));
    if (content == nullptr) {
        return;
    }
    Popup* popup = showPopupWithCancel(content);
    ControlHandler* handler = popup != nullptr ? popup->getControlHandler() : nullptr;
    if (handler == nullptr) {
        return;
    }
    // Leaving the right pack goes right to the cancel button and back.
    MenuButton* cancel = handler->getSelection();
    content->getButtonRight()->setNextFocusRight(cancel);
    if (cancel != nullptr) {
        cancel->setNextFocusLeft(content->getButtonRight());
    }
    for (MenuButton* button : content->getButtons()) {
        handler->registerButton(button);
    }
}

void GlobalHud::onGoldPurchased()
{
    if (scene != nullptr) {
        ShopScene::pushOverMatch(GameMode(scene->getGameMode()));
    }
}

Popup* GlobalHud::showPopupWithCancel(kite::KTNode* content)
{
    Popup* popup = Popup::createWithNode(content);
    if (popup == nullptr) {
        return nullptr;
    }
    MenuButtonSprite* cancel = popup->addCancelButton(this, nullptr);
    if (scene != nullptr && scene->getControlerActive()) {
        popup->setControlerCallbacks(scene, static_cast<kite::SEL_CallFunc>(&GameScene::startControler),
                                     static_cast<kite::SEL_CallFunc>(&GameScene::stopControler));
    } else {
        popup->setControlerCallbacks(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::startControlHandler),
                                     static_cast<kite::SEL_CallFunc>(&GlobalHud::stopControlHandler));
    }
    if (cancel != nullptr && popup->getControlHandler() != nullptr) {
        popup->getControlHandler()->registerButton(cancel);
        popup->getControlHandler()->setSelection(cancel);
    }
    popup->show(false);
    return popup;
}

void GlobalHud::onPrizePoolItemClicked(TouchNode*)
{
    if (!Utility::isUIBlocked()) {
        showPrizePoolPopup();
    }
}

void GlobalHud::showPrizePoolPopup()
{
    if (goldPot == nullptr) {
        return;
    }
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(
        qvutil::Language::getString("T_MULTIPLAYER_GOLDPOT_EXPLANATION").c_str(),
        LanguageConfig::getFontName(FONT_TYPE_DEFAULT), static_cast<float>(LanguageConfig::getFontSize(2)),
        kite::KTSize(220.0f, 0.0f), kite::kKTTextAlignmentCenter);
    showPopupWithCancel(label);
}

void GlobalHud::OnAdColonyBarClicked(TouchNode*)
{
    stopActionByTag(kRewardRetryTag);
    if (rewardedVideoReady) {
        rewardedVideoReady = false;
        updateResourceBar(activePlayer(), true);
    }
    if (!qvutil::Framework::getGDPRGeneralConsent()) {
        qvutil::Framework::displayTripletGDPRDialog();
        return;
    }
    if (freeGoldClickBlocked) {
        return;
    }
    const Advertising& ads = advertising();
    if (ads.isRewardInterstitialReady && ads.isRewardInterstitialReady()) {
        if (scene != nullptr) {
            scene->saveGame(false);
            if (scene->isSingleplayerMode()) {
                scene->savePlayerStats(false);
            }
        }
        if (ads.showRewardedInterstitial) {
            ads.showRewardedInterstitial();
        }
    } else if (ads.requestRewardInterstitial) {
        ads.requestRewardInterstitial();
    }
    freeGoldClickBlocked = true;
    stopActionByTag(kFreeGoldUnblockTag);
    kite::KTAction* unblock = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(5.0f),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::unblockAdColonyBarClick)));
    unblock->setTag(kFreeGoldUnblockTag);
    runAction(unblock);
}

void GlobalHud::requestRewardInterstitial()
{
    qvutil::InterstitialManager::sharedInstance()->requestInterstitial(kRewardModule);
}

// Subtitles and tooltips -----------------------------------------------------------------------

void GlobalHud::showSubtitle(const std::string& text, SubtitleType type, float duration, float delay)
{
    Subtitle* subtitle = Subtitle::createWithText(text, type, true, 9.0f, true, 0.0f);
    if (subtitle != nullptr) {
        showSubtitle(subtitle, duration, delay);
    }
}

void GlobalHud::showSubtitle(Subtitle* subtitle, float duration, float delay)
{
    if (subtitle == nullptr) {
        return;
    }
    auto* tooltip = dynamic_cast<InteractionButtonTooltip*>(currentSubtitle);
    if (tooltip != nullptr && tooltip->getType() == InteractionButtonTooltip::kTypeTooltip &&
        subtitle->getType() != InteractionButtonTooltip::kTypeTooltip) {
        tooltip->retain();
        kite::ktReleaseAndNull(pendingTooltip);
        pendingTooltip = tooltip;
    }
    subtitle->retain();
    removeSubtitle();
    currentSubtitle = subtitle;
    addChild(subtitle, kSubtitleZOrder);
    subtitle->setOpacity(0);
    kite::KTFiniteTimeAction* wait = kite::KTDelayTime::create(delay);
    if (duration < 0.0f) {
        subtitle->runAction(kite::KTSequence::createWithTwoActions(wait, kite::KTFadeTo::create(0.5f, 255)));
    } else {
        subtitle->runAction(kite::KTSequence::create(
            wait, kite::KTFadeTo::create(0.25f, 255), kite::KTDelayTime::create(duration),
            kite::KTFadeTo::create(0.25f, 0),
            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::removeSubtitle)), nullptr));
    }
}

void GlobalHud::removeSubtitle()
{
    if (currentSubtitle == nullptr) {
        return;
    }
    Subtitle* subtitle = currentSubtitle;
    currentSubtitle = nullptr;
    subtitle->stopAllActions();
    subtitle->removeFromParentAndCleanup(true);
    subtitle->release();
}

void GlobalHud::dismissSubtitle()
{
    if (currentSubtitle != nullptr && currentSubtitle->getTag() != 1) {
        currentSubtitle->setTag(1);
        currentSubtitle->stopAllActions();
        currentSubtitle->runAction(kite::KTSequence::createWithTwoActions(
            kite::KTFadeTo::create(0.5f, 0),
            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::removeSubtitle))));
    }
    if (pendingTooltip != nullptr) {
        Subtitle* tooltip = pendingTooltip;
        pendingTooltip = nullptr;
        showSubtitle(tooltip, -1.0f, 0.0f);
        tooltip->release();
    }
}

void GlobalHud::showTooltip(const std::string& text, InteractionCommand command, int unitId)
{
    InteractionButtonTooltip* tooltip = InteractionButtonTooltip::create(text, command, unitId);
    if (tooltip == nullptr) {
        return;
    }
    if (currentSubtitle == nullptr || currentSubtitle->getType() == InteractionButtonTooltip::kTypeTooltip) {
        showSubtitle(tooltip, -1.0f, 0.0f);
        return;
    }
    tooltip->retain();
    kite::ktReleaseAndNull(pendingTooltip);
    pendingTooltip = tooltip;
}

InteractionCommand GlobalHud::getTooltipCommand()
{
    if (auto* pending = dynamic_cast<InteractionButtonTooltip*>(pendingTooltip)) {
        return pending->getInteractionCommand();
    }
    if (auto* current = dynamic_cast<InteractionButtonTooltip*>(currentSubtitle)) {
        return current->getInteractionCommand();
    }
    return -1;
}

void GlobalHud::dismissTooltip()
{
    if (pendingTooltip == nullptr && getTooltipCommand() != -1) {
        dismissSubtitle();
    }
    kite::ktReleaseAndNull(pendingTooltip);
}

// Mission boxes --------------------------------------------------------------------------------

void GlobalHud::showScriptMission(ScriptMission* mission)
{
    if (mission == nullptr || mission->getMissionString(false).empty()) {
        return;
    }
    Player* player = activePlayer();
    if (player != nullptr && player->getIsAI()) {
        mission->retain();
        missedMissions.push_back(mission);
        return;
    }
    showMissionBox(mission);
}

void GlobalHud::showMissedMissions()
{
    while (!missedMissions.empty()) {
        ScriptMission* mission = missedMissions.back();
        missedMissions.pop_back();
        showMissionBox(mission);
        mission->release();
    }
}

void GlobalHud::clearMissedMissions()
{
    for (ScriptMission* mission : missedMissions) {
        mission->release();
    }
    missedMissions.clear();
}

void GlobalHud::showMissionBox(ScriptMission* mission)
{
    MissionLog* box = MissionLog::createSingleMissionBox(mission, MissionManager::sharedInstance()->getMissions());
    if (box == nullptr) {
        return;
    }
    addChild(box, kMissionBoxZOrder);
    box->hideMissionStatus();
    box->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    const kite::KTSize size = box->getContentSize();
    box->setPosition(kite::KTPoint(size.width * 0.5f + 5.0f + borderLR(),
                                   pauseButton->getPositionY() - 0.6f * pauseButton->getContentSize().height -
                                       (static_cast<float>(missionBoxCount) + 0.5f) * size.height));
    box->setScale(0.0f);
    box->runAction(kite::KTSequence::create(
        kite::KTEaseSineOut::create(kite::KTScaleTo::create(0.3f, 1.0f)),
        ostrevia::LambdaAction::create([this, box] { missionBoxShine(box); }),
        kite::KTDelayTime::create(2.0f), kite::KTEaseSineInOut::create(kite::KTFadeTo::create(1.5f, 0)),
        ostrevia::LambdaAction::create([this, box] { missionBoxRemove(box); }), nullptr));
    ++missionBoxCount;
}

void GlobalHud::missionBoxShine(kite::KTObject* box)
{
    if (auto* log = dynamic_cast<MissionLog*>(box)) {
        log->showMissionStatusAnimation();
        log->primaryBoxShine();
        log->secondaryBoxShine();
    }
}

void GlobalHud::missionBoxRemove(kite::KTObject* box)
{
    if (auto* node = dynamic_cast<kite::KTNode*>(box)) {
        node->removeFromParentAndCleanup(true);
    }
    --missionBoxCount;
}

// Game events ----------------------------------------------------------------------------------

void GlobalHud::onReplayStarted(const Message& message)
{
    replay = true;
    const auto* players = dynamic_cast<const TwoPlayerMessage*>(&message);
    if (Player* previous = players != nullptr ? dynamic_cast<Player*>(players->getPlayer2()) : nullptr) {
        updateInfoBar(previous, nullptr);
        updateResourceBar(previous, true);
    }
    hideInfoBar();
    hideResourceBar(false);
    hideTopControlsAtOnce();
    if (endTurnPulse) {
        runEndTurnPulse();
    }
    showSkipReplayButton();
    if (Player* player = activePlayer()) {
        if (player->checkForAtleastOneSelfDestroy()) {
            runDelayed(0.85f, &GlobalHud::fadeInReplayVisualizations);
        }
        if (ActionRecorder::sharedInstance()->checkForAtLeastOneVisibleAction(player)) {
            runDelayed(1.0f, &GlobalHud::fadeInReplayVisualizations);
        }
    }
    removeSubtitle();
    if (!tutorial) {
        showSubtitle(qvutil::Language::getString("T_SUBTITLE_REPLAY"), 1, 3.0f, 0.5f);
    }
}

void GlobalHud::showTurnSubtitle(Player* player)
{
    const int mode = scene != nullptr ? scene->getGameMode() : 0;
    std::string text;
    if (mode == 1) {
        text = qvutil::Language::getStringWithParams(
            std::string("T_MULTIPLAYER_WAITING_FOR_TURN"),
            {{"ARMYNAME", Utility::getMultiplayerArmyName(player->getFraction())}});
    } else if (mode == 0) {
        const std::string name = profile() != nullptr ? profile()->getName()
                                                      : qvutil::Language::getString("T_PLAYERNAME_DEFAULT");
        text = qvutil::Language::getStringWithParams(std::string("T_SUBTITLE_START"), {{"PLAYERNAME", name}});
    } else {
        // Online, only while the match is still open on both sides.
        Player* opponent = player->getOpponent();
        qvutil::TurnbasedMatch* online = scene != nullptr ? scene->getTBMPMatchData() : nullptr;
        qvutil::MultiplayerParticipant* participant = online != nullptr ? online->getActiveParticipant() : nullptr;
        if (participant == nullptr || player->noUnitsLeftMP() ||
            (opponent != nullptr && (opponent->noUnitsLeftMP() || opponent->hasSurrendered()))) {
            return;
        }
        text = qvutil::Language::getStringWithParams(std::string("T_SUBTITLE_START"),
                                                     {{"PLAYERNAME", participant->getPlayerName()}});
    }
    showSubtitle(text, 4, -1.0f, 0.5f);
}

void GlobalHud::allowControl(bool& allowed, bool allow, void (GlobalHud::*show)(), void (GlobalHud::*hide)())
{
    if (allow && !allowed) {
        allowed = true;
        (this->*show)();
    } else if (!allow && allowed) {
        (this->*hide)();
        allowed = false;
    }
}

void GlobalHud::runDelayed(float delay, void (GlobalHud::*call)())
{
    runAction(kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(delay), kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(call))));
}

void GlobalHud::handleEvent(const Message& message)
{
    switch (message.getEventID()) {
    case kGameEventMatchStarted: {
        runDelayed(0.0f, &GlobalHud::showMissionUpdates);
        gameOver = false;
        const int mode = scene != nullptr ? scene->getGameMode() : 0;
        if (mode == 2) {
            skipCutsceneButton->stopAllActions();
            skipCutsceneButton->setIsEnabled(false);
            skipCutsceneButton->setVisible(false);
            skipCutsceneButton->setPositionX(winSize().width + skipCutsceneButton->getContentSize().width);
        }
        const Advertising& ads = advertising();
        rewardedVideoReady = mode != 1 && ads.isRewardInterstitialReady && ads.isRewardInterstitialReady();
        if (mode != 1 && !rewardedVideoReady && ads.requestRewardInterstitial) {
            ads.requestRewardInterstitial();
        }
        break;
    }
    case kGameEventHudReserved:
        runDelayed(static_cast<float>(message.getArg1()), &GlobalHud::fadeOutReplayVisualizations);
        break;
    case kGameEventRewardedAdvertisementAvailable:
        stopActionByTag(kRewardRetryTag);
        if (freeGoldBar != nullptr) {
            rewardedVideoReady = true;
            updateResourceBar(activePlayer(), true);
        }
        break;
    case kGameEventAdvertisementClosed:
        if (freeGoldBar != nullptr) {
            const Advertising& ads = advertising();
            rewardedVideoReady = ads.isRewardInterstitialReady && ads.isRewardInterstitialReady();
            if (!rewardedVideoReady && ads.requestRewardInterstitial) {
                ads.requestRewardInterstitial();
            }
            updateResourceBar(activePlayer(), true);
        }
        break;
    case kGameEventAdvertisementNotReceived:
        if (freeGoldBar == nullptr) {
            break;
        }
        if (rewardedVideoReady) {
            rewardedVideoReady = false;
            updateResourceBar(activePlayer(), true);
        }
        if (getActionByTag(kRewardRetryTag) == nullptr) {
            kite::KTAction* retry = kite::KTSequence::createWithTwoActions(
                kite::KTDelayTime::create(300.0f),
                kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::requestRewardInterstitial)));
            retry->setTag(kRewardRetryTag);
            runAction(retry);
        }
        break;
    case kGameEventReplayStarted:
        onReplayStarted(message);
        break;
    case kGameEventReplayEnded:
        replay = false;
        fadeOutReplayVisualizations();
        showResourceBar();
        hideSkipReplayButton();
        showMenuButton();
        showEndTurnButton();
        showZoomButtons();
        dismissSubtitle();
        break;
    case kGameEventAutoSequenceStarted:
        if (cutscene) {
            break;
        }
        cutscene = true;
        hideTopControlsAtOnce();
        endTurnButton->setScale(1.0f);
        if (message.getArg1() == 0) {
            showSkipCutsceneButton(false);
        }
        hideInfoBar();
        hideResourceBar(true);
        fadeInReplayVisualizations();
        if (currentSubtitle != nullptr) {
            currentSubtitle->stopAllActions();
            currentSubtitle->setVisible(false);
        }
        break;
    case kGameEventAutoSequenceEnded:
        if (!cutscene) {
            break;
        }
        cutscene = false;
        if (Player* player = activePlayer();
            player != nullptr && (shownLocalGold != player->getLocalGold() || shownGold != player->getGold())) {
            setGoldNumbers(player);
            updateResourceBar(player, true);
        }
        showMenuButton();
        showEndTurnButton();
        showZoomButtons();
        if (message.getArg1() == 0) {
            hideSkipCutsceneButton();
        }
        fadeOutReplayVisualizations();
        showResourceBar();
        showInfoBar();
        updateInfoBar(activePlayer(), selectedUnit());
        break;
    case kGameEventTurnStarted: {
        controlHandler->setSelection(nullptr);
        if (focusedInteractionButton != nullptr) {
            focusedInteractionButton->setHasFocus(false);
            focusedInteractionButton = nullptr;
        }
        Player* player = activePlayer();
        if (player == nullptr) {
            break;
        }
        setGoldNumbers(player);
        updateInfoBar(player, nullptr);
        updateResourceBar(player, true);
        if (!cutscene) {
            showInfoBar();
        }
        removeSubtitle();
        if (player->getIsAI()) {
            break;
        }
        setupReinforcementInteractionButtons();
        enableVisibleButtons();
        // A turn start without a turn end before it (the first one, or a restored match) finds
        // them registered already; the handler keeps one entry each.
        for (MenuButtonToggleSprite* button : interactionButtons) {
            controlHandler->registerButton(button);
        }
        if (!tutorial) {
            showTurnSubtitle(player);
        }
        if (scene == nullptr || !scene->isMultiplayerMode()) {
            showMissedMissions();
        }
        break;
    }
    case kGameEventTurnEnded:
        controlHandler->unregisterAllButtons();
        removeSubtitle();
        break;
    case kGameEventUiBlocked:
        hideResourceBar(true);
        hideMenuButton();
        hideEndTurnButton();
        hideZoomButtons();
        infoBar->stopAllActions();
        infoBar->runAction(kite::KTSequence::createWithTwoActions(
            easedMove(kMoveTime, kite::KTPoint(infoBar->getPositionX(), -infoMiddle->getContentSize().height)),
            kite::KTHide::create()));
        if (currentSubtitle != nullptr) {
            currentSubtitle->stopAllActions();
            if (currentSubtitle->getTag() == 1) {
                removeSubtitle();
            } else {
                currentSubtitle->setVisible(false);
            }
        }
        hideInteractionButtons(false);
        uiBlocked = true;
        break;
    case kGameEventUiFree:
        uiBlocked = false;
        showResourceBar();
        showMenuButton();
        showEndTurnButton();
        showZoomButtons();
        infoBar->setVisible(true);
        infoBar->stopAllActions();
        infoBar->runAction(easedMove(
            0.3f, kite::KTPoint(infoBar->getPositionX(), borderUD() + qvutil::Framework::getSafeAreaInsetBottom())));
        updateInteractionButtons(selectedUnit(), true);
        if (currentSubtitle != nullptr) {
            currentSubtitle->stopAllActions();
            currentSubtitle->setVisible(true);
            currentSubtitle->setOpacity(0);
            currentSubtitle->runAction(kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(0.5f),
                                                                              kite::KTFadeTo::create(0.5f, 255)));
        }
        break;
    case kGameEventSelectionChanged:
        if (!replay) {
            const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
            Unit* unit = unitMessage != nullptr ? unitMessage->getUnit() : nullptr;
            resetInteractionButtonStates(true);
            if (unit == nullptr) {
                hideInteractionButtons(false);
            } else {
                updateInteractionButtons(unit, false);
                unit->getContext()->setInt("unit.interactionmode", -1);
            }
            updateInfoBar(activePlayer(), unit);
        }
        break;
    case kGameEventCombatEnded:
    case kGameEventSupplyEnded:
    case kGameEventCaptureEnded:
        if (const auto* interaction = dynamic_cast<const UnitInteractionMessage*>(&message); interaction && !replay) {
            Unit* unit = interaction->getActiveUnit();
            if (unit != selectedUnit()) {
                unit = interaction->getPassiveUnit();
            }
            if (unit != nullptr && !unit->isDead()) {
                updateInteractionButtons(unit, false);
            }
        }
        break;
    case kGameEventMovementStarted:
        if (const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
            unitMessage && unitMessage->getUnit() != nullptr && !replay) {
            hideInteractionButtons(false);
        }
        break;
    case kGameEventMovementFinished:
    case kGameEventFortified:
    case kGameEventUnfortified:
    case kGameEventCamouflaged:
    case kGameEventCamouflageRemoved:
    case kGameEventInstantSupply:
        if (const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
            unitMessage && unitMessage->getUnit() != nullptr && !replay) {
            updateInteractionButtons(unitMessage->getUnit(), false);
        }
        break;
    case kGameEventUnloadingFinished:
        if (const auto* interaction = dynamic_cast<const UnitInteractionMessage*>(&message);
            interaction && interaction->getActiveUnit() != nullptr && !replay) {
            dismissTooltip();
            updateInteractionButtons(interaction->getActiveUnit(), true);
        }
        break;
    case kGameEventMapTileTouched:
        if (currentSubtitle != nullptr && currentSubtitle->getType() == 4) {
            dismissSubtitle();
        }
        break;
    case kGameEventMissionStatusChanged:
        if (const auto* missionMessage = dynamic_cast<const MissionMessage*>(&message)) {
            if (missionUpdatesOn) {
                showScriptMission(missionMessage->getMission());
            }
        }
        break;
    case kGameEventGameOver:
        if (!gameOver) {
            Utility::incrementBlockCount();
            hideMenuButton();
            hideEndTurnButton();
            hideZoomButtons();
            missionUpdatesOn = false;
            gameOver = true;
        }
        break;
    case kGameEventShowEndTurnButton:
    case kGameEventHideEndTurnButton:
        allowControl(endTurnAllowed, message.getEventID() == kGameEventShowEndTurnButton,
                     &GlobalHud::showEndTurnButton, &GlobalHud::hideEndTurnButton);
        break;
    case kGameEventShowMenuButton:
    case kGameEventHideMenuButton:
        allowControl(menuAllowed, message.getEventID() == kGameEventShowMenuButton, &GlobalHud::showMenuButton,
                     &GlobalHud::hideMenuButton);
        break;
    case kGameEventShowSkipCutsceneButton:
        showSkipCutsceneButton(true);
        break;
    case kGameEventHideSkipCutsceneButton:
        allowControl(skipCutsceneAllowed, false, nullptr, &GlobalHud::hideSkipCutsceneButton);
        break;
    case kGameEventShowSkipReplayButton:
    case kGameEventHideSkipReplayButton:
        allowControl(skipReplayAllowed, message.getEventID() == kGameEventShowSkipReplayButton,
                     &GlobalHud::showSkipReplayButton, &GlobalHud::hideSkipReplayButton);
        break;
    case kGameEventShowZoomButtons:
    case kGameEventHideZoomButtons:
        allowControl(zoomAllowed, message.getEventID() == kGameEventShowZoomButtons, &GlobalHud::showZoomButtons,
                     &GlobalHud::hideZoomButtons);
        break;
    case kGameEventStartHighlightEndTurnButton:
        endTurnPulse = true;
        if (endTurnButton->getIsEnabled()) {
            endTurnButton->stopActionByTag(kEndTurnPulseTag);
            runEndTurnPulse();
        }
        break;
    case kGameEventStopHighlightEndTurnButton:
        endTurnPulse = false;
        endTurnButton->stopActionByTag(kEndTurnPulseTag);
        endTurnButton->runAction(kite::KTScaleTo::create(0.1f, 1.0f));
        break;
    case kGameEventGoldChanged: {
        const auto* playerMessage = dynamic_cast<const PlayerMessage*>(&message);
        Player* player = playerMessage != nullptr ? playerMessage->getPlayer() : nullptr;
        if (player != nullptr && player == activePlayer()) {
            if (message.getArg1() == message.getArg2()) {
                shownGold = targetGold = message.getArg1();
                if (goldLabel != nullptr) {
                    goldLabel->setValue(shownGold);
                }
                updateResourceBar(player, true);
            } else {
                targetGold = message.getArg1();
                runDelayed(0.0f, &GlobalHud::countGold);
            }
        }
        if (player != nullptr) {
            player->setGoldSilent(message.getArg1());
        }
        adjustInteractionPrices();
        break;
    }
    case kGameEventLocalGoldChanged: {
        const auto* playerMessage = dynamic_cast<const PlayerMessage*>(&message);
        Player* player = playerMessage != nullptr ? playerMessage->getPlayer() : nullptr;
        if (player == nullptr || player != activePlayer()) {
            adjustInteractionPrices();
            break;
        }
        if (message.getArg1() == message.getArg2() || shownLocalGold < 1) {
            shownLocalGold = targetLocalGold = message.getArg1();
            if (goldLabel != nullptr) {
                goldLabel->setValue(shownGold);
            }
            setLocalGoldLabel(shownLocalGold);
            updateResourceBar(player, true);
        } else {
            targetLocalGold = message.getArg1();
            runDelayed(0.0f, &GlobalHud::countLocalGold);
        }
        adjustInteractionPrices();
        break;
    }
    case kGameEventPrizePoolIncreased:
        if (prizePoolLabel != nullptr && prizePoolLabel->updateValue(message.getArg2())) {
            prizePoolLabel->runAction(kite::KTSequence::createWithTwoActions(kite::KTScaleTo::create(0.1f, 2.0f),
                                                                             kite::KTScaleTo::create(0.1f, 1.0f)));
        }
        break;
    case kGameEventPurchaseFinished:
        showResourceBar();
        break;
    case kGameEventEnableInteractionButton:
        setInteractionBlocked(message.getArg1(), false);
        break;
    case kGameEventDisableInteractionButton:
        setInteractionBlocked(message.getArg1(), true);
        break;
    case kGameEventEnableAllInteractionButtons:
    case kGameEventDisableAllInteractionButtons:
        blockedCommands.clear();
        if (message.getEventID() == kGameEventDisableAllInteractionButtons) {
            for (int command = 0; command < kInteractionButtonCount; ++command) {
                blockedCommands.push_back(command);
            }
        }
        if (Unit* unit = selectedUnit()) {
            updateInteractionButtons(unit, true);
        }
        break;
    case kGameEventStartHighlightInteractionButton:
        startHighlightingInteractionButton(message.getArg1());
        break;
    case kGameEventStopHighlightInteractionButton:
        stopHighlightingInteractionButton(message.getArg1());
        break;
    default:
        break;
    }
}

} // namespace ashvale

// Interaction buttons --------------------------------------------------------------------------

namespace ashvale {

namespace {

struct InteractionIcon {
    int command;
    const char* inactive;
    const char* active;
    const char* key;
};

const InteractionIcon kInteractionIcons[] = {
    {0, "iconFortifyInactive", "iconFortifyActive", "fortify"},
    {1, "iconCamouflageInactive", "iconCamouflageActive", "camouflage"},
    {2, "iconBoardInactive", "iconBoardActive", "board"},
    {3, "iconAttackInactive", "iconAttackActive", "attack"},
    {4, "iconSupplyInactive", "iconSupplyActive", "supply"},
    {5, "iconStockInactive", "iconStockActive", "instant_supply_single"},
    {6, "iconStockInactive", "iconStockActive", "instant_supply_full"},
};

// The unboard icons of one slot, in the order of the sub-kinds 16 to 19.
const InteractionIcon kUnboardIcons[] = {
    {16, "iconUnboardInfantryInactive", "iconUnboardInfantryActive", "unboard infantry"},
    {17, "iconUnboardATInfantryInactive", "iconUnboardATInfantryActive", "unboard at infantry"},
    {18, "iconUnboardArtileryInactive", "iconUnboardArtileryActive", "unboard artillery"},
    {19, "iconUnboardAntiAirInactive", "iconUnboardAntiAirActive", "unboard antiair"},
};

const int kFirstUnboardButton = 7;
const int kUnboardSlots = 3;

std::string unboardKey(const char* base, int slot)
{
    return std::string(base) + std::to_string(slot);
}

bool contains(const std::vector<int32_t>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

const UnitData* unitType(int type)
{
    return type >= 0 && type < sUnitDataSize ? &sUnitData[type] : nullptr;
}

} // namespace

SpriteFrameToggleComponent* GlobalHud::getInteractionIcon(const std::string& key) const
{
    auto found = interactionIcons.find(key);
    return found != interactionIcons.end() ? found->second : nullptr;
}

void GlobalHud::addCostDisplay(MenuButton* button, const char* text)
{
    const kite::KTSize size = button->getContentSize();
    kite::KTSprite* coin = spriteNamed("costGold");
    coin->setScale(0.9f);
    coin->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    coin->setPosition(kite::KTPoint(size.width - 7.0f, size.height - 12.0f));
    kite::KTSprite* grey = spriteNamed("costGoldGray");
    grey->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    grey->setPosition(kite::KTPoint(0.0f, 0.0f));
    coin->addChild(grey);
    button->addChild(coin, 1, kCostCoinTag);
    kite::KTLabelAtlas* label =
        kite::KTLabelAtlas::create(text, "gfx/numbers.PNG", unsigned(6.0f * FONT_SIZE_FACTOR_NUMBER),
                                   unsigned(9.0f * FONT_SIZE_FACTOR_NUMBER), '0');
    if (label != nullptr) {
        label->setScale(0.8f);
        label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        label->setPosition(kite::KTPoint(size.width - 6.0f, size.height - 6.0f));
        button->addChild(label, 2, kCostLabelTag);
    }
}

void GlobalHud::setCostText(int command, int price)
{
    MenuButton* button = getInteractionButtons(command);
    if (auto* label = button != nullptr ? dynamic_cast<kite::KTLabelAtlas*>(button->getChildByTag(kCostLabelTag))
                                        : nullptr) {
        label->setString(std::to_string(price).c_str());
    }
}

void GlobalHud::setupInteractionButtons()
{
    const kite::KTSize hud = getContentSize();
    const float infoHeight = infoMiddle != nullptr ? infoMiddle->getContentSize().height : 0.0f;
    interactionY = infoHeight + borderUD() + qvutil::Framework::getSafeAreaInsetBottom();

    wingLeft = spriteNamed("BigWing");
    wingLeft->setAnchorPoint(kite::KTPoint(1.0f, -0.15f));
    wingRight = spriteNamed("BigWing");
    wingRight->setFlipX(true);
    wingRight->setAnchorPoint(kite::KTPoint(0.0f, -0.15f));
    wingMiddle = spriteNamed("BigWingMiddle");
    wingMiddle->setAnchorPoint(kite::KTPoint(0.5f, -0.15f));
    for (kite::KTSprite* wing : {wingLeft, wingRight, wingMiddle}) {
        wing->setPosition(kite::KTPoint(hud.width * 0.5f, interactionY));
        wing->setVisible(false);
        addChild(wing);
    }

    iconBar = IconSelectionBar::create(kite::KTSize(hud.width, wingMiddle->getContentSize().height * 1.6f),
                                       KTScrollDirectionHorizontal, false, 6, kite::KTPoint(6.0f, -5.0f),
                                       kite::KTSize(0.0f, 0.0f));
    iconBar->setPosition(kite::KTPoint(0.0f, interactionY));
    addChild(iconBar, 1);

    for (int i = 0; i < kInteractionButtonCount; ++i) {
        auto* button = MenuButtonSprite::createWithFrame<MenuButtonToggleSprite>(
            "ButtonMiddle", "ButtonMiddlePressed", "ButtonMiddleSelect", this,
            static_cast<SEL_MenuButton>(&GlobalHud::onInteractionButtonClicked));
        button->setVisible(false);
        button->setTag(i);
        iconBar->addNode(i, button);
        interactionButtons[static_cast<size_t>(i)] = button;
    }
    auto addIcon = [this](const InteractionIcon& icon, int command, const std::string& key) {
        MenuButton* button = interactionButtons[static_cast<size_t>(command)];
        SpriteFrameToggleComponent* component =
            SpriteFrameToggleComponent::createFromSpriteFrameName(button, 0, icon.inactive, icon.active, icon.active);
        component->retain();
        button->addButtonComponent(component);
        interactionIcons[key] = component;
    };
    for (const InteractionIcon& icon : kInteractionIcons) {
        addIcon(icon, icon.command, icon.key);
    }
    for (int slot = 1; slot <= kUnboardSlots; ++slot) {
        for (const InteractionIcon& icon : kUnboardIcons) {
            addIcon(icon, kFirstUnboardButton + slot - 1, unboardKey(icon.key, slot));
        }
    }
    addCostDisplay(interactionButtons[0], "100");
    addCostDisplay(interactionButtons[1], "100");
    addCostDisplay(interactionButtons[5], "00");
    addCostDisplay(interactionButtons[6], "00");

    setupReinforcementInteractionButtons();

    auto* groupOne = new MenuButtonToggleSpriteGroup();
    auto* groupTwo = new MenuButtonToggleSpriteGroup();
    toggleGroups = {groupOne, groupTwo};
    for (int command : {2, 3, 4, 7, 8, 9, 6, 5}) {
        interactionButtons[static_cast<size_t>(command)]->addToGroup(groupOne);
    }
    for (int command : {1, 0}) {
        interactionButtons[static_cast<size_t>(command)]->addToGroup(groupTwo);
    }
    for (int i = 0; i < kFirstReinforcementButton; ++i) {
        MenuButton* button = interactionButtons[static_cast<size_t>(i)];
        button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
    }
}

int GlobalHud::getReinforcementCount()
{
    return static_cast<int>(getReinforcementData().size());
}

std::vector<int> GlobalHud::getReinforcementData()
{
    return ReinforcementChoice::getReinforcementData(activePlayer(), levelId);
}

void GlobalHud::setupReinforcementInteractionButtons()
{
    reinforcementTypes = getReinforcementData();
    reinforcementCount = std::min(static_cast<int>(reinforcementTypes.size()), kMaxReinforcementButtons);
    for (int i = 0; i < kMaxReinforcementButtons; ++i) {
        MenuButtonToggleSprite* button = interactionButtons[static_cast<size_t>(kFirstReinforcementButton + i)];
        button->removeAllChildrenWithCleanup(true);
        button->removeAllButtonComponents();
        button->initWithFrame("ButtonMiddle", "ButtonMiddlePressed", "ButtonMiddleSelect", this,
                              static_cast<SEL_MenuButton>(&GlobalHud::onInteractionButtonClicked));
        button->addButtonComponent(new SoundComponent(0));
        button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
        if (i >= reinforcementCount) {
            continue;
        }
        const int type = reinforcementTypes[static_cast<size_t>(i)];
        const UnitData* data = unitType(type);
        if (data == nullptr) {
            continue;
        }
        const char* frame = data->unboardIcon.c_str();
        SpriteFrameToggleComponent* icon =
            SpriteFrameToggleComponent::createFromSpriteFrameName(button, 0, frame, frame, frame);
        button->addButtonComponent(icon);
        const kite::KTSize size = button->getContentSize();
        if (kite::KTSprite* sprite = icon->getSprite()) {
            const kite::KTSize iconSize = sprite->getContentSize();
            if (iconSize.width > 0.0f && iconSize.height > 0.0f) {
                sprite->setScale(
                    std::min((size.width + 10.0f) / iconSize.width, (size.height + 10.0f) / iconSize.height));
            }
        }
        addCostDisplay(button, std::to_string(UnitUtils::getPrice(type)).c_str());
    }
    iconBar->updateScrollLayer(0.0f, false);
}

void GlobalHud::stopInteractionControl()
{
    if (controlHandler->getIsActive()) {
        controlHandler->setActive(false);
        controlHandler->onStop();
        if (scene != nullptr && !scene->getControlerActive()) {
            scene->startControler();
        }
    }
}

void GlobalHud::showInteractionButtons(Unit* unit)
{
    Player* active = activePlayer();
    if (unit->getPlayer() != active || active == nullptr || active->getIsAI()) {
        stopInteractionControl();
        return;
    }
    Context* context = unit->getContext();
    std::vector<int> candidates;
    HexTile* tile = unit->getTile();
    if (unit->getCanFortify(false) && tile != nullptr && tile->canBeFortifiedOn() && !unit->getIsFortified()) {
        interactionButtons[0]->toggle(false);
        candidates.push_back(0);
    }
    if (unit->getCanCamouflage(false) && tile != nullptr && tile->canBeCamouflagedOn() && !unit->getIsCamouflaged() &&
        !unit->getIsSurrounded(false, false)) {
        interactionButtons[1]->toggle(false);
        candidates.push_back(1);
    }
    auto* transport = dynamic_cast<TransportComponent*>(unit->getTransportComp());
    if ((transport != nullptr && !unit->getIsOccupiable() && transport->hasSpace() &&
         context->getInt("unit.transportable.targets") == 1) ||
        (unit->getIsTransportable() && unit->canTransport() && context->getInt("unit.mobile.transporter.targets") == 1)) {
        const bool loading = context->getInt("unit.transport.inloadingmode") == 1;
        interactionButtons[2]->toggle(loading);
        candidates.push_back(2);
        auto* tooltip = dynamic_cast<InteractionButtonTooltip*>(currentSubtitle);
        if (!loading && getTooltipCommand() == 2) {
            dismissTooltip();
        } else if (loading && tooltip != nullptr && tooltip->getInteractionCommand() == 2 &&
                   tooltip->getUnitId() == unit->getID()) {
            // The loading tooltip of this unit stays up while the unit waits for its passenger.
            tooltip->stopAllActions();
            tooltip->setTag(0);
            tooltip->setOpacity(255);
        }
    }
    auto* transportable = dynamic_cast<UnitTransportable*>(unit->getComponent("transportable"));
    auto* captor = dynamic_cast<UnitCaptor*>(unit->getComponent("capture_captor"));
    if ((unit->getCanOccupy() && transportable != nullptr && transportable->checkForAttackableUnits()) ||
        (unit->getCanCapture() && captor != nullptr && captor->checkForAttackableUnits())) {
        candidates.push_back(3);
    } else if (getTooltipCommand() == 3) {
        dismissTooltip();
    }
    auto* supply = dynamic_cast<SupplyComponent*>(unit->getSupplyComp());
    if (supply != nullptr && supply->getCurrentSupplyLoad() >= 1 && context->getInt("unit.supplyable.targets") == 1) {
        candidates.push_back(4);
    } else if (getTooltipCommand() == 4) {
        dismissTooltip();
    }
    if (transport != nullptr && !unit->isDead()) {
        const std::vector<Unit*>& loaded = transport->getLoadedUnits();
        for (int slot = 1; slot <= std::min(static_cast<int>(loaded.size()), kUnboardSlots); ++slot) {
            Unit* passenger = loaded[static_cast<size_t>(slot - 1)];
            const char* shown = nullptr;
            switch (passenger->getCategory()) {
            case UNIT_CATEGORY_INFANTRY:
                shown = passenger->isATInfantry() ? kUnboardIcons[1].key : kUnboardIcons[0].key;
                break;
            case UNIT_CATEGORY_ARTILLERY:
                shown = kUnboardIcons[2].key;
                break;
            case UNIT_CATEGORY_ANTI_AIRPLANES:
                shown = kUnboardIcons[3].key;
                break;
            default:
                break;
            }
            for (const InteractionIcon& icon : kUnboardIcons) {
                SpriteFrameToggleComponent* component = getInteractionIcon(unboardKey(icon.key, slot));
                if (component != nullptr && component->getSprite() != nullptr) {
                    component->getSprite()->setVisible(shown != nullptr && std::string(icon.key) == shown);
                }
            }
            candidates.push_back(kFirstUnboardButton + slot - 1);
        }
    }
    if (unit->checkForSupplyAvailability(true)) {
        const int single = unit->getInstantSupplySinglePackageCosts();
        const int fill = unit->getInstantSupplyFillPackageCosts();
        setCostText(5, single);
        candidates.push_back(5);
        if (single < fill) {
            setCostText(6, fill);
            candidates.push_back(6);
        }
    }
    if (unit->isBase()) {
        const bool hangar = supply != nullptr && supply->getCanSupplyAirplanes();
        const bool scripted = ScriptManager::sharedInstance() != nullptr;
        const std::vector<int>& removed = unit->getRemovedReinforcements();
        for (int i = 0; i < reinforcementCount; ++i) {
            const int type = reinforcementTypes[static_cast<size_t>(i)];
            const UnitData* data = unitType(type);
            if (data == nullptr || (data->category == UNIT_CATEGORY_AIRPLANES) != hangar) {
                continue;
            }
            if (scripted && std::find(removed.begin(), removed.end(), type) != removed.end()) {
                continue;
            }
            candidates.push_back(kFirstReinforcementButton + i);
        }
    }

    std::vector<MenuButtonToggleSprite*> shown;
    for (int command : candidates) {
        MenuButtonToggleSprite* button = interactionButtons[static_cast<size_t>(command)];
        if (contains(blockedCommands, command)) {
            button->setVisible(false);
            button->setHasFocus(false);
            button->stopActionByTag(kInteractionPulseTag);
            continue;
        }
        shown.push_back(button);
    }
    if (shown.empty()) {
        focusedInteractionButton = nullptr;
        controlHandler->setSelection(nullptr);
        stopInteractionControl();
        exitAbilityModeWithBack();
        return;
    }
    const size_t n = shown.size();
    MenuButton* current = controlHandler->getSelection();
    for (size_t i = 0; i < n; ++i) {
        MenuButtonToggleSprite* button = shown[i];
        button->setVisible(true);
        if (n > 1) {
            button->setNextFocusLeft(shown[(i + n - 1) % n]);
            button->setNextFocusRight(shown[(i + 1) % n]);
        }
        if (button != current) {
            button->setHasFocus(false);
            button->stopActionByTag(kInteractionPulseTag);
        }
    }
    MenuButton* focus = current != nullptr && current->isVisible() ? current : shown.front();
    focusedInteractionButton = focus;
    controlHandler->setSelection(focus);

    const kite::KTSize win = winSize();
    const kite::KTSize hud = getContentSize();
    const float w = shown.front()->getContentSize().width;
    const float wingWidth = wingLeft->getContentSize().width;
    const float row = std::min(w * float(n) + 0.2f * w * float(n - 1) - 0.5f * w,
                               win.width - 2.0f * buttonBorder().width - 2.0f * wingWidth);
    const float middleWidth = wingMiddle->getContentSize().width;
    wingMiddle->setVisible(true);
    wingMiddle->stopAllActions();
    if (middleWidth > 0.0f) {
        wingMiddle->runAction(kite::KTEaseSineInOut::create(kite::KTSpawn::createWithTwoActions(
            kite::KTScaleTo::create(0.25f, row / middleWidth, wingMiddle->getScaleY()),
            kite::KTMoveTo::create(0.25f, kite::KTPoint(wingMiddle->getPositionX(), interactionY)))));
    }
    const float sideX[2] = {(hud.width - row) * 0.5f, (row + hud.width) * 0.5f};
    kite::KTSprite* sides[2] = {wingLeft, wingRight};
    for (int s = 0; s < 2; ++s) {
        sides[s]->setVisible(true);
        sides[s]->stopAllActions();
        sides[s]->runAction(kite::KTEaseSineInOut::create(
            kite::KTSpawn::createWithTwoActions(kite::KTScaleTo::create(0.25f, 1.0f),
                                                kite::KTMoveTo::create(0.25f, kite::KTPoint(sideX[s], interactionY)))));
    }

    const float cap = win.width - 2.0f * wingWidth;
    const float barWidth = std::min((w + 6.0f) * float(n) + 6.0f, cap);
    iconBar->updateScrollLayer(barWidth, barWidth == cap);

    for (MenuButtonToggleSprite* button : shown) {
        button->setIsEnabled(true);
        button->stopAllActions();
        if (button->getScale() <= 0.0f) {
            button->setPositionY(0.0f);
        }
        button->runAction(kite::KTEaseSineInOut::create(kite::KTSpawn::createWithTwoActions(
            kite::KTMoveTo::create(0.25f, button->getPosition()), kite::KTScaleTo::create(0.25f, 1.0f))));
        if (contains(highlightedCommands, button->getTag())) {
            kite::KTAction* pulse = createPulse();
            pulse->setTag(kInteractionPulseTag);
            button->runAction(pulse);
        }
    }
}

void GlobalHud::hideInteractionButtons(bool resetToggles)
{
    for (MenuButtonToggleSprite* button : interactionButtons) {
        if (resetToggles) {
            button->toggle(false);
        }
        button->setIsEnabled(false);
        button->setVisible(false);
        button->stopAllActions();
        button->runAction(kite::KTSequence::createWithTwoActions(
            kite::KTEaseSineInOut::create(kite::KTScaleTo::create(0.25f, 0.0f)), kite::KTHide::create()));
    }
    const float middleX = wingMiddle->getPositionX();
    for (kite::KTSprite* wing : {wingLeft, wingRight, wingMiddle}) {
        wing->stopAllActions();
        kite::KTScaleTo* scale = kite::KTScaleTo::create(0.25f, 0.0f, 1.0f);
        kite::KTActionInterval* motion =
            wing == wingMiddle ? static_cast<kite::KTActionInterval*>(scale)
                               : kite::KTSpawn::createWithTwoActions(
                                     scale, kite::KTMoveTo::create(0.25f, kite::KTPoint(middleX, interactionY)));
        wing->runAction(kite::KTSequence::createWithTwoActions(kite::KTEaseSineInOut::create(motion),
                                                               kite::KTHide::create()));
    }
    iconBar->updateScrollLayer(0.0f, false);
}

void GlobalHud::updateInteractionButtons(Unit* unit, bool resetToggles)
{
    hideInteractionButtons(resetToggles);
    if (Unit* selected = selectedUnit()) {
        showInteractionButtons(unit != nullptr ? unit : selected);
        adjustInteractionPrices();
    }
}

void GlobalHud::resetInteractionButtonStates(bool clearFocus)
{
    for (MenuButtonToggleSprite* button : interactionButtons) {
        button->toggle(false);
    }
    if (clearFocus) {
        focusedInteractionButton = nullptr;
        controlHandler->setSelection(nullptr);
    } else {
        controlHandler->setSelection(controlHandler->getSelection());
    }
    const InteractionCommand shown = getTooltipCommand();
    if (shown >= 0) {
        if (MenuButton* button = getInteractionButtons(shown)) {
            button->stopActionByTag(kInteractionPulseTag);
        }
        dismissTooltip();
    }
}

int GlobalHud::interactionSubKind(InteractionCommand command)
{
    if (command >= kFirstUnboardButton && command < kFirstUnboardButton + kUnboardSlots) {
        const int slot = command - kFirstUnboardButton + 1;
        for (const InteractionIcon& icon : kUnboardIcons) {
            SpriteFrameToggleComponent* component = getInteractionIcon(unboardKey(icon.key, slot));
            if (component != nullptr && component->getSprite() != nullptr && component->getSprite()->isVisible()) {
                return icon.command;
            }
        }
        return 0;
    }
    if (command >= kFirstReinforcementButton && command < kFirstReinforcementButton + reinforcementCount) {
        return reinforcementTypes[static_cast<size_t>(command - kFirstReinforcementButton)];
    }
    return 0;
}

void GlobalHud::clickOff(MenuButtonToggleSprite* button)
{
    if (button->isActive()) {
        button->onClicked();
    }
}

void GlobalHud::enterInteractionMode(Unit* unit, InteractionCommand command, int subKind)
{
    unit->scheduleTask(TaskData(kTaskInteractionButton, command, subKind));
    unit->getContext()->setInt("unit.interactionmode", command);
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventInteractionModeEntered, command, 0, unit));
}

void GlobalHud::leaveInteractionMode(Unit* unit, InteractionCommand command, int subKind)
{
    unit->scheduleTask(TaskData(kTaskInteractionModeLeft, command, subKind));
    unit->getContext()->setInt("unit.interactionmode", -1);
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventInteractionModeLeft, command, 0, unit));
}

void GlobalHud::payInstantSupply(Unit* unit, MenuButtonToggleSprite* button, bool full)
{
    const int command = full ? 6 : 5;
    const int cost = full ? unit->getInstantSupplyFillPackageCosts() : unit->getInstantSupplySinglePackageCosts();
    Player* owner = unit->getPlayer();
    if (owner == nullptr || owner->getCombinedGold() < cost) {
        showShopPopup(qvutil::Language::getString("T_POPUP_OUT_OF_GOLD_RESUPPLY"));
    } else {
        if (full) {
            unit->performInstantSupplyFill();
        } else {
            unit->performInstantSupplySingle();
        }
        unit->scheduleTask(UnitInteractionTaskData(kTaskBeSupplied, unit, nullptr));
        unit->scheduleTask(TaskData(kTaskRefresh, 0, 0));
        unit->scheduleTask(TaskData(kTaskMovementRange, -1, 0));
        owner->addLocalGold(-cost);
        if (scene != nullptr) {
            scene->incPrizePool(float(cost) * 0.9f);
        }
        GameEventDispatcher::sharedInstance()->sendMessage(
            UnitMessage(kGameEventInstantSupply, full ? 1 : 0, 0, unit));
        Quests::onUnitSupplied(unit);
    }
    setCostText(command, cost);
    clickOff(button);
    ControllerManager* controllers = ControllerManager::sharedInstance();
    if (controllers != nullptr && controllers->connected) {
        button->setHasFocus(true);
    }
}

void GlobalHud::clickReinforcementButton(Unit* unit, MenuButtonToggleSprite* button, InteractionCommand command)
{
    const int type = reinforcementTypes[static_cast<size_t>(command - kFirstReinforcementButton)];
    if (!button->isActive()) {
        leaveInteractionMode(unit, command, type);
        return;
    }
    for (int i = 0; i < reinforcementCount; ++i) {
        MenuButtonToggleSprite* other = interactionButtons[static_cast<size_t>(kFirstReinforcementButton + i)];
        if (other != button) {
            clickOff(other);
        }
    }
    if (!ReinforcementChoice::hasRoomFor(unit, type)) {
        Subtitle* subtitle = Subtitle::createWithText(qvutil::Language::getString("T_SUBTITLE_REINFORCMENT"), 0,
                                                      true, 9.0f, true, 0.0f);
        if (subtitle != nullptr) {
            subtitle->setTag(1);
            showSubtitle(subtitle, 2.0f, 0.0f);
        }
        clickOff(button);
        return;
    }
    if (ReinforcementChoice::canAfford(unit, type)) {
        stopControlHandler();
        if (scene != nullptr) {
            scene->startControler();
            scene->setControlerActive(true);
        }
        enterInteractionMode(unit, command, type);
    } else {
        showShopPopup(qvutil::Language::getString("T_POPUP_OUT_OF_GOLD_PURCHASEZERO"));
        clickOff(button);
    }
}

void GlobalHud::onInteractionButtonClicked(MenuButton* clicked)
{
    Unit* unit = selectedUnit();
    auto* button = dynamic_cast<MenuButtonToggleSprite*>(clicked);
    if (unit == nullptr || button == nullptr) {
        return;
    }
    const InteractionCommand command = button->getTag();
    const InteractionCommand tooltipCommand = getTooltipCommand();
    if (tooltipCommand == command) {
        button->stopActionByTag(kInteractionPulseTag);
        dismissTooltip();
    } else {
        if (MenuButton* previous = getInteractionButtons(tooltipCommand)) {
            previous->stopActionByTag(kInteractionPulseTag);
        }
        dismissTooltip();
        if (button->isActive()) {
            std::string key;
            if (command == 2 || command == 4) {
                key = "T_INTERACTIVE_BUTTON_SELECT";
            } else if (command == 3) {
                key = "T_INTERACTIVE_BUTTON_ATTACK_SELECT";
            } else if (command >= kFirstUnboardButton && command < kFirstUnboardButton + kUnboardSlots) {
                key = "T_INTERACTIVE_BUTTON_PLACE_UNIT";
            } else if (command >= kFirstReinforcementButton && command < kFirstReinforcementButton + reinforcementCount) {
                if (const UnitData* data =
                        unitType(reinforcementTypes[static_cast<size_t>(command - kFirstReinforcementButton)])) {
                    key = data->name;
                }
            }
            if (!key.empty()) {
                showTooltip(qvutil::Language::getString(key), command, unit->getID());
            }
        }
    }
    const int subKind = interactionSubKind(command);
    if (command == 5 || command == 6) {
        if (button->isActive()) {
            payInstantSupply(unit, button, command == 6);
            return;
        }
    } else if (command == 0 || command == 1) {
        if (button->isActive()) {
            Player* owner = unit->getPlayer();
            if (owner != nullptr && owner->getCombinedGold() >= kFortifyPrice) {
                owner->addLocalGold(-kFortifyPrice);
                if (scene != nullptr) {
                    scene->incPrizePool(float(kFortifyPrice) * 0.9f);
                }
            } else {
                showShopPopup(qvutil::Language::getString("T_POPUP_OUT_OF_GOLD"));
                clickOff(button);
                return;
            }
        }
    } else if (command >= kFirstReinforcementButton && command < kFirstReinforcementButton + reinforcementCount) {
        clickReinforcementButton(unit, button, command);
        return;
    }
    if (button->isActive()) {
        enterInteractionMode(unit, command, subKind);
    } else {
        leaveInteractionMode(unit, command, subKind);
    }
}

void GlobalHud::adjustInteractionPrices()
{
    const int gold = targetGold + targetLocalGold;
    for (MenuButtonToggleSprite* button : interactionButtons) {
        kite::KTNode* coin = button->getChildByTag(kCostCoinTag);
        auto* label = dynamic_cast<kite::KTLabelAtlas*>(button->getChildByTag(kCostLabelTag));
        if (coin == nullptr || label == nullptr) {
            continue;
        }
        const int price = std::atoi(label->getString());
        kite::KTArray* children = coin->getChildren();
        auto* grey = children != nullptr && children->count() > 0 ? dynamic_cast<kite::KTSprite*>(children->objectAtIndex(0))
                                                                  : nullptr;
        if (grey != nullptr) {
            grey->setOpacity(price <= gold ? 0 : 255);
        }
    }
}

void GlobalHud::startHighlightingInteractionButton(InteractionCommand command)
{
    if (command < 0 || command >= kInteractionButtonCount) {
        return;
    }
    if (!contains(highlightedCommands, command)) {
        highlightedCommands.push_back(command);
    }
    updateInteractionButtons(selectedUnit(), true);
}

void GlobalHud::stopHighlightingInteractionButton(InteractionCommand command)
{
    if (command < 0 || command >= kInteractionButtonCount) {
        return;
    }
    MenuButtonToggleSprite* button = interactionButtons[static_cast<size_t>(command)];
    if (button->getActionByTag(kInteractionPulseTag) != nullptr) {
        button->stopActionByTag(kInteractionPulseTag);
        button->runAction(kite::KTScaleTo::create(0.1f, 1.0f));
    }
    highlightedCommands.erase(std::remove(highlightedCommands.begin(), highlightedCommands.end(), command),
                              highlightedCommands.end());
}

void GlobalHud::setInteractionBlocked(int command, bool blocked)
{
    const bool present = contains(blockedCommands, command);
    if (blocked == present) {
        return;
    }
    if (blocked) {
        blockedCommands.push_back(command);
    } else {
        blockedCommands.erase(std::remove(blockedCommands.begin(), blockedCommands.end(), command),
                              blockedCommands.end());
    }
    if (Unit* unit = selectedUnit()) {
        updateInteractionButtons(unit, true);
    }
}

} // namespace ashvale
