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
#include "game/match/OnlineParticipants.h"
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
#include "game/units/UnitMovement.h"
#include "game/units/UnitCaptor.h"
#include "game/units/UnitTransportable.h"
#include "game/model/UnitUtils.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/Popup.h"
#include "game/ui/SpriteFrameComponent.h"
#include "game/units/Unit.h"

namespace ashvale {

using namespace globalhud;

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

void GlobalHud::announceStoppedMove(Unit* unit)
{
    Player* owner = unit->getPlayer();
    if (owner == nullptr || owner->getIsAI() || !unit->getIsMyTurn()) {
        return;
    }
    for (Component* component : unit->getComponents()) {
        const auto* movement = dynamic_cast<const UnitMovement*>(component);
        if (movement == nullptr || movement->getResult() != UnitMovement::kResultStopped) {
            continue;
        }
        // A walk cut short by what the fog hid would otherwise look like a fault of the game.
        const char* key = movement->getStopCause() == UnitMovement::kStopAmbush     ? "T_SUBTITLE_MOVE_AMBUSH"
                          : movement->getStopCause() == UnitMovement::kStopSighting ? "T_SUBTITLE_MOVE_SPOTTED"
                                                                                    : nullptr;
        if (key != nullptr) {
            showSubtitle(qvutil::Language::getString(key), Subtitle::kTypeWarning, kStoppedMoveNoticeTime, 0.0f);
        }
        return;
    }
}

void GlobalHud::noteHit(const Message& message)
{
    Unit* unit = nullptr;
    if (message.getEventID() == kGameEventUnitDied) {
        const auto* died = dynamic_cast<const UnitMessage*>(&message);
        unit = died != nullptr ? died->getUnit() : nullptr;
    } else if (const auto* combat = dynamic_cast<const UnitInteractionMessage*>(&message)) {
        unit = combat->getPassiveUnit();
    }
    Player* owner = unit != nullptr ? unit->getPlayer() : nullptr;
    if (owner == nullptr || owner->getIsAI() || owner == activePlayer()) {
        return;
    }
    const int id = unit->getID();
    switch (message.getEventID()) {
    case kGameEventAttackStarted:
        healthBeforeHit.emplace(id, unit->getCurrentHealth());
        break;
    case kGameEventCombatEnded:
        if (const auto before = healthBeforeHit.find(id); before != healthBeforeHit.end()) {
            const int lost = before->second - std::max(0, unit->getCurrentHealth());
            healthBeforeHit.erase(before);
            if (lost > 0) {
                Hit& hit = hitsTaken[id];
                hit.owner = owner;
                hit.name = qvutil::Language::getString(unit->getName());
                hit.lost += lost;
            }
        }
        break;
    default: {
        Hit& hit = hitsTaken[id];
        hit.owner = owner;
        hit.name = qvutil::Language::getString(unit->getName());
        hit.destroyed = true;
        break;
    }
    }
}

std::string GlobalHud::takeHitsOn(Player* player)
{
    std::string list;
    for (auto it = hitsTaken.begin(); it != hitsTaken.end();) {
        if (it->second.owner != player) {
            ++it;
            continue;
        }
        const Hit& hit = it->second;
        const std::string told =
            hit.destroyed ? qvutil::Language::getStringWithParams(std::string("T_SUBTITLE_HIT_DESTROYED"),
                                                                  {{"UNIT", hit.name}})
                          : qvutil::Language::getStringWithParams(
                                std::string("T_SUBTITLE_HIT_LOST"), {{"UNIT", hit.name}, {"HEALTH", std::to_string(hit.lost)}});
        list += (list.empty() ? "" : ", ") + told;
        it = hitsTaken.erase(it);
    }
    return list.empty() ? list : qvutil::Language::getStringWithParams(std::string("T_SUBTITLE_HITS"), {{"HITS", list}});
}

void GlobalHud::showTurnSubtitle(Player* player, const std::string& hits)
{
    const GameMode mode = scene != nullptr ? scene->getGameMode() : GAME_MODE_CAMPAIGN;
    std::string text;
    if (mode == GAME_MODE_PASS_AND_PLAY) {
        text = qvutil::Language::getStringWithParams(
            std::string("T_MULTIPLAYER_WAITING_FOR_TURN"),
            {{"ARMYNAME", Utility::getMultiplayerArmyName(player->getFraction())}});
    } else if (mode == GAME_MODE_CAMPAIGN) {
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
    showSubtitle(hits.empty() ? text : text + "\n" + hits, 4, -1.0f, 0.5f);
}

void GlobalHud::showWatchSubtitle()
{
    qvutil::TurnbasedMatch* online = scene->getTBMPMatchData();
    std::string name = online != nullptr ? OnlineParticipants::nameOf(online->getMatchIdentifier(),
                                                                       online->getActiveParticipantID())
                                         : std::string();
    if (name.empty()) {
        name = qvutil::Language::getString("T_MULTIPLAYER_PLAYER_UNKNOWN");
    }
    showSubtitle(qvutil::Language::getStringWithParams(std::string("T_ONLINE_THEIR_TURN"), {{"PLAYERNAME", name}}), 4,
                 -1.0f, 0.5f);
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

void GlobalHud::announcePurchase(const Message& message)
{
    const auto* bought = dynamic_cast<const UnitMessage*>(&message);
    Unit* unit = bought != nullptr ? bought->getUnit() : nullptr;
    Player* side = activePlayer();
    // The player's own purchase: what it was, what it cost and where the new unit stands (it is
    // selected there). A replay or the computer's purchase says nothing.
    if (unit == nullptr || replay || side == nullptr || side->getIsAI() || unit->getPlayer() != side) {
        return;
    }
    // The building it came from is still selected, and stands beside it.
    std::string where;
    Unit* buyer = selectedUnit();
    if (buyer != nullptr && buyer != unit && buyer->getPlayer() == side &&
        buyer->getCategory() == UNIT_CATEGORY_BUILDING) {
        where = qvutil::Language::getString(buyer->getName());
    }
    for (const auto& entry : Unit::getUnitList()) {
        Unit* base = entry.second;
        if (!where.empty()) {
            break;
        }
        if (base != nullptr && base != unit && base->getCategory() == UNIT_CATEGORY_BUILDING && base->getPlayer() == side &&
            PathFinder::getDistance(unit->getMapPositionX(), unit->getMapPositionY(), base->getMapPositionX(),
                                    base->getMapPositionY()) <= 1) {
            where = qvutil::Language::getString(base->getName());
            break;
        }
    }
    std::map<std::string, std::string> values = {{"UNIT", qvutil::Language::getString(unit->getName())},
                                                 {"GOLD", NumberLabel::groupedText(message.getArg1())},
                                                 {"BASE", where}};
    const std::string text =
        qvutil::Language::getStringWithParams(std::string(where.empty() ? "T_SUBTITLE_BOUGHT" : "T_SUBTITLE_BOUGHT_BESIDE"),
                                              values);
    showSubtitle(text, SubtitleType(0), kPurchaseNoticeTime, 0.0f);
}

void GlobalHud::handleEvent(const Message& message)
{
    switch (message.getEventID()) {
    case kGameEventTileRefused:
        showRefusalAside(qvutil::Language::getString("T_TUT_MOVE_REFUSED"));
        break;
    case kGameEventMoveRefused:
        if (const auto* refused = dynamic_cast<const UnitMessage*>(&message); refused != nullptr && refused->getUnit() != nullptr) {
            Unit* unit = refused->getUnit();
            const int have =
                message.getArg1() == kMoveShortOfFuel ? unit->getCurrentFuel() : unit->getCurrentActionPoints();
            showRefusalAside(moveRefusalText(message.getArg1(), message.getArg2(), have));
        }
        break;
    case kGameEventUnitBought:
        announcePurchase(message);
        break;
    case kGameEventMatchStarted: {
        runDelayed(0.0f, &GlobalHud::showMissionUpdates);
        gameOver = false;
        const GameMode mode = scene != nullptr ? scene->getGameMode() : GAME_MODE_CAMPAIGN;
        if (mode == GAME_MODE_ONLINE) {
            skipCutsceneButton->stopAllActions();
            skipCutsceneButton->setIsEnabled(false);
            skipCutsceneButton->setVisible(false);
            skipCutsceneButton->setPositionX(winSize().width + skipCutsceneButton->getContentSize().width);
        }
        const Advertising& ads = advertising();
        rewardedVideoReady =
            mode != GAME_MODE_PASS_AND_PLAY && ads.isRewardInterstitialReady && ads.isRewardInterstitialReady();
        if (mode != GAME_MODE_PASS_AND_PLAY && !rewardedVideoReady && ads.requestRewardInterstitial) {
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
        holdSubtitle();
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
        releaseSubtitle();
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
            // A briefing running at the first turn start keeps its line.
            removeSubtitle();
        }
        if (scene != nullptr && scene->isWatchingTBMPMatch()) {
            showWatchSubtitle();
            break;
        }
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
        const std::string hits = takeHitsOn(player);
        if (!tutorial && !cutscene) {
            showTurnSubtitle(player, hits);
        } else if (!hits.empty()) {
            showSubtitle(hits, Subtitle::kTypeWarning, kHitsNoticeTime, 0.5f);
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
        if (currentSubtitle != nullptr && currentSubtitle->getTag() == 1) {
            removeSubtitle();
        }
        holdSubtitle();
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
        releaseSubtitle();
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
                showAlertTooltip(unit);
            }
            updateInfoBar(activePlayer(), unit);
        }
        break;
    case kGameEventAttackStarted:
    case kGameEventUnitDied:
        noteHit(message);
        break;
    case kGameEventCombatEnded:
        noteHit(message);
        [[fallthrough]];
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
        if (const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
            unitMessage && unitMessage->getUnit() != nullptr && !replay) {
            announceStoppedMove(unitMessage->getUnit());
            updateInteractionButtons(unitMessage->getUnit(), false);
        }
        break;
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
