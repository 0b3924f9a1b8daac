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
#include "game/match/EndTurnQuestion.h"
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
#include "game/core/INotificationLayer.h"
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

using namespace globalhud;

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
    INotificationLayer* notifications = INotificationLayer::shared();
    if (button == nullptr || !button->getIsEnabled() || (notifications != nullptr && notifications->isActive()) ||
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
    INotificationLayer* notifications = INotificationLayer::shared();
    if (notifications != nullptr && dynamic_cast<PausePopup*>(notifications->getTopPopup()) != nullptr) {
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
    INotificationLayer* notifications = INotificationLayer::shared();
    if (button == nullptr || !button->getIsEnabled() || (notifications != nullptr && notifications->isActive())) {
        return;
    }
    // Units left that could still act: said once a turn, in a lesson as in any match, and the
    // player decides.
    Player* player = activePlayer();
    const int idle = !idleUnitsTold && !replay && player != nullptr && !player->getIsAI() &&
                             EndTurnQuestion::isOn()
                         ? EndTurnQuestion::unitsThatCanAct(player)
                         : 0;
    if (idle > 0 && askBeforeEndingTurn(idle)) {
        idleUnitsTold = true;
        return;
    }
    endTurnNow();
}

bool GlobalHud::askBeforeEndingTurn(int idle)
{
    const std::string text = qvutil::Language::getStringWithParams("T_ENDTURN_UNITS_LEFT", "COUNT",
                                                                   std::to_string(idle).c_str(), nullptr);
    kite::KTLabelTTF* label =
        kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                 float(LanguageConfig::getFontSize(18)), kite::KTSize(kQuestionWidth, 0.0f),
                                 kite::kKTTextAlignmentCenter);
    if (label == nullptr) {
        return false;
    }
    label->setColor(Popup::TEXT_COLOR_DEFAULT);
    Popup* popup = showPopupWithCancel(label);
    if (popup == nullptr) {
        return false;
    }
    MenuButton* confirm =
        popup->addButtonLeft(this, static_cast<SEL_MenuButton>(&GlobalHud::onEndTurnConfirmed), "IconConfirm");
    if (confirm != nullptr) {
        confirm->setHintKey("T_HINT_END_TURN");
    }
    if (confirm != nullptr && popup->getControlHandler() != nullptr) {
        popup->getControlHandler()->registerButton(confirm);
        popup->getControlHandler()->setSelection(confirm);
    }
    popup->updateButtons();
    return true;
}

void GlobalHud::onEndTurnConfirmed(MenuButton*)
{
    INotificationLayer* notifications = INotificationLayer::shared();
    if (Popup* question = notifications != nullptr ? notifications->getTopPopup() : nullptr) {
        question->dismiss();
    }
    if (endTurnButton->getIsEnabled() && endTurnButton->isVisible()) {
        endTurnNow();
    }
}

void GlobalHud::endTurnNow()
{
    idleUnitsTold = false;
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
    INotificationLayer* notifications = INotificationLayer::shared();
    if ((button != nullptr && !button->getIsEnabled()) || (notifications != nullptr && notifications->isActive()) ||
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

} // namespace ashvale
