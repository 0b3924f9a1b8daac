/*
 * Builds, lays out and tears down the head-up display of a match and hands controller input back
 * and forth between the display and the map scene. A maker registered at program start lets the
 * scene obtain a display through IGlobalHud; creation then runs initWithContext, which builds the
 * bars, buttons and overlays and registers for game events last. The members are raw pointers with
 * one reference each held by the display, and the destructor gives those references back. Player
 * and selection are not stored here but looked up in the shared context whenever they are needed.
 * The small helpers at the top wrap the shared singletons so that a missing profile or picture
 * leads to zero sizes or an empty sprite.
 */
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
#include "engine/scene/KTLayerColor.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/ktRetained.h"
#include "engine/base/KTLog.h"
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
#include "game/model/UnitData.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/core/UnitMessage.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/core/ControllerManager.h"
#include "game/hud/IconScrollLayer.h"
#include "game/hud/IconSelectionBar.h"
#include "game/hud/InteractionButtonTooltip.h"
#include "game/match/ReinforcementChoice.h"
#include "game/hud/PausePopup.h"
#include "game/hud/TouchNode.h"
#include "game/hud/GlobalHudShared.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/model/PathFinder.h"
#include "game/match/ActionRecorder.h"
#include "game/match/GameScene.h"
#include "game/units/Player.h"
#include "game/match/TurnHandler.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/Quests.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/SceneHelpers.h"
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
#include "game/model/UnitUtils.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/Popup.h"
#include "game/ui/SpriteFrameComponent.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace globalhud {

// A function-local static is built on first use, so setAdvertising may run at any point of program
// start. Until then the four functions are empty, and calling an empty std::function throws, so
// test one before calling it.
GlobalHud::Advertising& advertising()
{
    static GlobalHud::Advertising calls;
    return calls;
}

// Built on first use for the same reason as the advertising calls. It belongs to the program, not
// to one HUD, so an installed skipper stays in place from match to match.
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
    // Without a profile the border counts as zero, which puts the controls right at the window's
    // edge.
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

// Gives an empty sprite rather than null for a missing frame, so callers can place and retain the
// result unchecked. Its size can be zero, however, so test the size before dividing by it.
kite::KTSprite* spriteOf(kite::KTSpriteFrame* frame)
{
    return frame != nullptr ? kite::KTSprite::createWithSpriteFrame(frame) : kite::KTSprite::create();
}

kite::KTSprite* spriteNamed(const char* name)
{
    return spriteOf(frameNamed(name));
}

// A missing frame leaves the sprite with the picture it already shows.
void setFrame(kite::KTSprite* sprite, kite::KTSpriteFrame* frame)
{
    if (sprite != nullptr && frame != nullptr) {
        sprite->setDisplayFrame(frame);
    }
}

// Sine-out easing starts fast and slows down towards the target.
kite::KTActionInterval* easedMove(float duration, const kite::KTPoint& to)
{
    return kite::KTEaseSineOut::create(kite::KTMoveTo::create(duration, to));
}

// Width as seen by the parent: the content width times the node's own horizontal scale, so 100
// points at scale 0.5 count as 50. A null node takes no room.
float scaledWidth(kite::KTNode* node)
{
    return node != nullptr ? node->getContentSize().width * node->getScaleX() : 0.0f;
}

// Overwrites the slot without releasing what it held, so the slot must be empty beforehand. The
// reference taken here is the one the destructor drops; a name that is not found leaves the slot
// null.
void retainFrame(kite::KTSpriteFrame*& slot, const std::string& name)
{
    slot = frameNamed(name);
    if (slot != nullptr) {
        slot->retain();
    }
}

} // namespace globalhud

using namespace globalhud;

// Replaces all four calls at once; a function left empty in the argument also clears the one
// installed before.
void GlobalHud::setAdvertising(const Advertising& calls)
{
    advertising() = calls;
}

void GlobalHud::setCutsceneSkipper(std::function<void()> skipper)
{
    cutsceneSkipper() = std::move(skipper);
}

// Only sets empty values, because building can fail and a constructor cannot report that. The
// nulls matter: when initWithContext returns false, the destructor runs on this state and releases
// just what is set.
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
    // Clears the global pointer only if it still points here; another HUD may have taken the place
    // already and must keep it.
    if (GameScene::getGlobalHud() == this) {
        GameScene::setGlobalHud(nullptr);
    }
    // Events and scheduled calls are cut off before the members are released, so that neither can
    // reach a half-destroyed HUD.
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleAllForTarget(this);
    clearMissedMissions();
    kite::ktReleaseAndNull(currentSubtitle);
    kite::ktReleaseAndNull(pendingTooltip);
    kite::ktReleaseAndNull(coveredSubtitle);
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
    // Stopped while the buttons still exist; they are released just below.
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
    // Each icon in the map carries one reference of the HUD and is released without a null test,
    // so never store a null entry.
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
    // The groups are plain objects owned by the HUD, hence delete instead of release. This has to
    // follow the loop above, which takes the buttons out of them.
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
    // Gives back the reference that retainCurrentMap took in initWithContext.
    kite::ktReleaseAndNull(map);
}

// Returns an autoreleased HUD, so the caller must add it to a parent or retain it to keep it. On
// failure the release drops the only reference, which destroys the object, and the caller gets
// null.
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

namespace {

// Every program that links the HUD makes its matches' displays with it.
struct HudMaker {
    // Runs during static initialization, before main, and is undone when the program's statics are
    // destroyed. The lambda captures nothing, so it depends on no object's lifetime.
    HudMaker()
    {
        IGlobalHud::setMaker([](GameScene* scene, Context* context, int levelId) -> IGlobalHud* {
            return GlobalHud::createWithContext(scene, context, levelId);
        });
    }
    ~HudMaker() { IGlobalHud::setMaker(nullptr); }
} hudMaker;

} // namespace

// The order of the steps counts: the info, interaction and resource bars come first because the
// height of the top buttons is worked out from the gold bar, and the skip buttons are placed by
// the size of the end-turn button.
bool GlobalHud::initWithContext(GameScene* gameScene, Context* context, int level)
{
    if (!GameObject::initWithContext(context)) {
        return false;
    }
    scene = gameScene;
    controlHandler = ControlHandler::create(false);
    controlHandler->retain();
    addChild(controlHandler);
    // B and X both leave the ability mode and end up in the same code; they are bound to separate
    // methods so that one can change without the other.
    controlHandler->addOnReleaseCallback(qvutil::InputTypes::KEY_BUTTON_B, this,
                                         static_cast<kite::SEL_CallFunc>(&GlobalHud::exitAbilityModeWithBack), false);
    controlHandler->addOnReleaseCallback(qvutil::InputTypes::KEY_BUTTON_X, this,
                                         static_cast<kite::SEL_CallFunc>(&GlobalHud::exitAbilityModeWithAbilityKey),
                                         false);
    controlHandler->addOnPressPauseCallback(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::onPauseButtonPressed));

    // Comes with a reference that the destructor releases. Later uses test the map for null.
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
    // The anchor is the icon's top left corner. At least 40 points are kept free above it even
    // without a banner: in a window 640 high with no border its top edge is at 640 - 40 - 16 =
    // 584, and with a banner of 50 at 574.
    replayIcon->setPosition(
        kite::KTPoint(border.width + 16.0f, win.height - std::max(banner.height, 40.0f) - 16.0f - border.height));
    replayIcon->setVisible(false);
    addChild(replayIcon);

    // One corner picture is used four times. Each copy is anchored by the corner that touches the
    // middle of the window, so the four cover upper left, upper right, lower right and lower left
    // in this order, and the flips mirror the picture to match. The three tables must keep the
    // same order.
    const kite::KTPoint anchors[4] = {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const bool flipX[4] = {false, true, true, false};
    const bool flipY[4] = {false, false, true, true};
    for (int i = 0; i < 4; ++i) {
        kite::KTSprite* gradient = spriteNamed("ReplayGradient");
        const kite::KTSize size = gradient->getContentSize();
        // A missing picture gives a sprite of size zero, which must not be divided by. Otherwise
        // each copy is stretched to half the window both ways: in a window 960 wide, a picture 120
        // wide gets the scale 480 / 120 = 4.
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
    // The layer's colour is multiplied with the picture beneath, and what is beneath is kept by
    // one minus the layer's alpha. The starting colour 0, 0, 0, 0 therefore changes nothing: the
    // product adds zero and the background counts in full.
    replayLayer->setBlendFunc(kite::ktBlendFunc{kBlendDstColor, kBlendOneMinusSrcAlpha});
    replayLayer->setVisible(false);
    addChild(replayLayer);

    replaySound = SoundSystem::sharedInstance()->createPlayer("replay");
    // The sound is optional: without a player the replay is silent, so each use has to test for
    // null.
    if (replaySound != nullptr) {
        replaySound->retain();
        replaySound->setIsLooping(true);
    }

    // The icon shift has opposite signs for left and right tabs, moving the icon by the same
    // amount in mirrored directions. The last argument lets pause and both skip buttons ignore a
    // blocked UI; the end-turn button alone obeys the block.
    pauseButton = createTopButton("ButtonLeft1", "ButtonLeftPressed1", "ButtonLeft1Select", "IconPause", -kEdgeTabIconShift,
                                  static_cast<SEL_MenuButton>(&GlobalHud::onPauseClicked), true);
    endTurnButton = createTopButton("ButtonRight1", "ButtonRightPressed1", "ButtonRight1Select", "IconEndturn", kEdgeTabIconShift,
                                    static_cast<SEL_MenuButton>(&GlobalHud::onEndTurnClicked), false);
    skipReplayButton = createTopButton("ButtonRight1", "ButtonRightPressed1", "ButtonRight1Select", "IconSkip", kEdgeTabIconShift,
                                       static_cast<SEL_MenuButton>(&GlobalHud::onSkipReplayClicked), true);
    skipCutsceneButton =
        createTopButton("ButtonRight1", "ButtonRightPressed1", "ButtonRight1Select", "IconSkip", kEdgeTabIconShift,
                        static_cast<SEL_MenuButton>(&GlobalHud::onSkipCutsceneClicked), true);
    // Needs the finished pause button and gold bar for their heights; the result is the centre
    // line shared by the pause and end-turn buttons.
    const float top = topControlsY(win.height, banner.height, border.height, pauseButton->getContentSize().height,
                                   goldBar->getContentSize().height);
    pauseButton->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    pauseButton->setPosition(kite::KTPoint(border.width, top));
    endTurnButton->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    endTurnButton->setPosition(kite::KTPoint(win.width - border.width, top));
    // The skip buttons take the row below the end-turn button: the end-turn button comes back when
    // a replay or cutscene ends, and a second tap on skip there would end the player's turn unseen.
    for (MenuButtonSprite* skip : {skipReplayButton, skipCutsceneButton}) {
        skip->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        // Parked just outside the window: with the right edge as anchor, a button 80 wide in a
        // window of 960 stands at 1040 and spans 960 to 1040, so nothing of it shows until it is
        // moved in.
        skip->setPosition(kite::KTPoint(win.width + skip->getContentSize().width,
                                        skipControlsY(top, endTurnButton->getContentSize().height,
                                                      skip->getContentSize().height)));
    }
    // Icons alone: each says what it does on hover and on focus.
    pauseButton->setHintKey("T_HINT_PAUSE");
    endTurnButton->setHintKey("T_HINT_END_TURN");
    skipReplayButton->setHintKey("T_HINT_SKIP_REPLAY");
    skipCutsceneButton->setHintKey("T_HINT_SKIP_SCENE");
    setButtonControllerFocus();
    // Watching the opponent's turn, this player has no turn to end.
    if (scene != nullptr && scene->isWatchingTBMPMatch()) {
        endTurnAllowed = false;
        endTurnButton->setIsEnabled(false);
        endTurnButton->setVisible(false);
    }

    cutsceneBarTop = kite::KTLayerColor::create(kite::ktColor4B{0, 0, 0, 255}, win.width, kCutsceneBarHeight);
    cutsceneBarBottom = kite::KTLayerColor::create(kite::ktColor4B{0, 0, 0, 255}, win.width, kCutsceneBarHeight);
    // Without this the anchor points set next would not count when the bars are placed.
    cutsceneBarTop->ignoreAnchorPointForPosition(false);
    cutsceneBarBottom->ignoreAnchorPointForPosition(false);
    cutsceneBarTop->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    // The top bar rests with its lower edge on the window's upper edge, and the bottom bar hangs
    // with its upper edge on the lower one. Both are out of sight until they are moved in by their
    // height.
    cutsceneBarTop->setPosition(kite::KTPoint(0.0f, win.height));
    cutsceneBarBottom->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
    cutsceneBarBottom->setPosition(kite::KTPoint(0.0f, 0.0f));
    for (kite::KTLayerColor* bar : {cutsceneBarTop, cutsceneBarBottom}) {
        bar->retain();
        addChild(bar, 10);
    }

    // Registration comes last, so the members that handleEvent may use are already built. The
    // destructor's single unregister call covers all of it. Event 31 is the one registered with
    // -500; the others pass 0. An event newly handled by this class must be registered here too.
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    for (int event : {1, 31, 27, 2, 3, 4, 5, 29, 6, 9, 12, 48, 38, 40, 34, 50, 52, 54, 56, 42, 44, 83, 20, 10, 11}) {
        dispatcher->registerEventReceiver(this, static_cast<GameEvent>(event), event == 31 ? -500 : 0);
    }
    for (int event = 62; event <= 82; ++event) {
        dispatcher->registerEventReceiver(this, static_cast<GameEvent>(event), 0);
    }
    dispatcher->registerEventReceiver(this, kGameEventTileRefused, 0);
    dispatcher->registerEventReceiver(this, kGameEventMoveRefused, 0);
    for (GameEvent event : {kGameEventAttackStarted, kGameEventUnitDied}) {
        dispatcher->registerEventReceiver(this, event, 0);
    }
    dispatcher->registerEventReceiver(this, kGameEventUnitBought, 0);
    for (int event : {90, 92, 91, 93}) {
        dispatcher->registerEventReceiver(this, static_cast<GameEvent>(event), 0);
    }
    return true;
}

void GlobalHud::windowResized(const kite::KTSize& /*from*/, const kite::KTSize& to)
{
    // The replay's shades meet in the middle of the window, each over a quarter of it.
    for (kite::KTSprite* gradient : replayGradients) {
        // Repeats the scaling of initWithContext for the new size, again skipping a picture of
        // size zero. The gradients are not tested for null, so this may run only after a
        // successful init.
        const kite::KTSize size = gradient->getContentSize();
        if (size.width > 0.0f && size.height > 0.0f) {
            gradient->setScaleX(to.width * 0.5f / size.width);
            gradient->setScaleY(to.height * 0.5f / size.height);
        }
        gradient->setPosition(kite::KTPoint(to.width * 0.5f, to.height * 0.5f));
    }
    // The banner's widest text and the row of the unit's buttons are measured on the window.
    if (!replay) {
        // Emptied first so that updateInfoBar does not meet the old text when it measures for the
        // new window. During a replay the banner and the unit's buttons are left alone.
        infoLabel->setString("");
        updateInfoBar(activePlayer(), selectedUnit());
        // The row is rebuilt only while it is on screen and a unit is selected; passing false asks
        // for the toggles to be kept, so a resize does not cancel a chosen command.
        if (wingMiddle != nullptr && wingMiddle->isVisible() && selectedUnit() != nullptr) {
            updateInteractionButtons(selectedUnit(), false);
        }
    }
    updateResourceBar(activePlayer(), true);
}

float GlobalHud::topControlsY(float winHeight, float bannerHeight, float topBorder, float pauseHeight,
                              float goldBarHeight)
{
    // The centre of a button whose upper edge touches the banner or border. In a window 640 high
    // with a pause button of 60 and nothing above, this is 610, and the result 555. With a banner
    // of 50 and a gold bar of 40 it is 560, and the result 515.
    const float top = winHeight - bannerHeight - pauseHeight * 0.5f - topBorder;
    // Without a banner or border above them the buttons would cover the gold bar's row.
    if (bannerHeight > 0.0f || topBorder > 0.0f) {
        return top - (goldBarHeight + 5.0f);
    }
    return top - 55.0f;
}

// Half of each height plus the gap separates the two centres. With the end-turn centre at 555 and
// both buttons 60 high, the result is 555 - 60 - 8 = 487: the skip button reaches up to 517 and
// the end-turn button down to 525.
float GlobalHud::skipControlsY(float topY, float endTurnHeight, float skipHeight)
{
    return topY - (endTurnHeight + skipHeight) * 0.5f - kSkipRowGap;
}

// The HUD keeps a reference of its own besides the one from its child list, so the member stays
// valid even if the button is taken out of the children. The caller stores the pointer, and the
// destructor releases it.
MenuButtonSprite* GlobalHud::createTopButton(const char* frame, const char* pressed, const char* selected,
                                             const char* icon, float iconShift, SEL_MenuButton callback,
                                             bool ignoresBlock)
{
    MenuButtonSprite* button = MenuButtonSprite::createWithFrame(frame, pressed, selected, this, callback);
    const std::string iconPressed = std::string(icon) + "Pressed";
    // The pressed icon is found by name, "IconPause" becoming "IconPausePressed", so both pictures
    // must exist under this pattern. The third name is the plain icon again: only the button's
    // plate changes when it is selected.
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
    // The null test must stand before isEndTurnButtonEnabled, which uses the button unchecked.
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

// Null has two meanings for the caller: an index outside 0 to 27, or a slot in which no button was
// put.
MenuButton* GlobalHud::getInteractionButtons(int index)
{
    if (index < 0 || index >= kInteractionButtonCount) {
        return nullptr;
    }
    return interactionButtons[static_cast<size_t>(index)];
}

int GlobalHud::countUsableInteractionButtons()
{
    int count = 0;
    for (int i = 0; i < kInteractionButtonCount; ++i) {
        MenuButton* button = getInteractionButtons(i);
        if (button != nullptr && button->isVisible() && button->getIsEnabled()) {
            ++count;
        }
    }
    return count;
}

Player* GlobalHud::activePlayer()
{
    // Looked up afresh on each call, so the answer follows the context. The result is null when
    // the entry is null or of another type; callers have to test it.
    return dynamic_cast<Player*>(getContext()->get("active.player"));
}

Unit* GlobalHud::selectedUnit()
{
    // Null also when something other than a unit is selected, which callers treat like no
    // selection.
    return dynamic_cast<Unit*>(getContext()->get("active.selection"));
}

// Frame update and controller focus ------------------------------------------------------------

void GlobalHud::update(float)
{
    // Scrolls the icon bar only when the selection differs from the last frame's, so a selection
    // that stays put does not pull the bar back each frame.
    MenuButton* selection = controlHandler->getSelection();
    if (selection != nullptr && selection != lastSelection && iconBar->getScrollLayer() != nullptr) {
        iconBar->getScrollLayer()->moveToItem(selection);
    }
    // A one-time request for focus, cleared once it is carried out. lastSelection below still
    // takes the selection read before it: if A was selected and B is requested, the next frame
    // finds B unequal to A and scrolls to B.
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

// Passes the controller from the map scene to the HUD, stopping the scene's handler first so that
// the two do not answer the same key. With no special ability on offer nothing happens and the
// scene keeps control. exitAbilityModeWithBack is the way back.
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
    // In a tutorial the player cannot leave the mode with a key, so control stays with the HUD.
    if (tutorial) {
        return;
    }
    // The HUD lets go before the scene starts again, the reverse of
    // stopGameAndStartHudControlHandler.
    controlHandler->setActive(false);
    controlHandler->onStop();
    if (scene != nullptr) {
        scene->startControler();
        scene->setControlerActive(true);
    }
    // Only a selected base sends the map this task; for another unit, or none, handing over the
    // controller is all that happens.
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
    // Pause and end turn form a ring of two: left and right both lead to the other button, so the
    // focus cannot run off either end. From a skip button both directions lead to pause.
    endTurnButton->setNextFocusLeft(pauseButton);
    endTurnButton->setNextFocusRight(pauseButton);
    pauseButton->setNextFocusLeft(endTurnButton);
    pauseButton->setNextFocusRight(endTurnButton);
    for (MenuButton* skip : {static_cast<MenuButton*>(skipReplayButton), static_cast<MenuButton*>(skipCutsceneButton)}) {
        skip->setNextFocusLeft(pauseButton);
        skip->setNextFocusRight(pauseButton);
    }
}

} // namespace ashvale
