/*
 * Shows one line of text at a time on the HUD and pops up short-lived mission boxes. Lines go on
 * stage through showSubtitle, which first removes the line already there. Up to two others wait
 * behind it: a tooltip that dismissSubtitle brings up, and the line a refusal covers for a moment,
 * which endRefusalAside brings back. The slots for these lines each own one reference, so a line
 * has to be retained before it goes into a slot and released when it leaves. Missions that come up
 * during the computer's turn are held back until they are shown or cleared.
 */
#include "game/hud/GlobalHud.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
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

using namespace globalhud;

// Subtitles and tooltips -----------------------------------------------------------------------

void GlobalHud::showSubtitle(const std::string& text, SubtitleType type, float duration, float delay)
{
    Subtitle* subtitle = Subtitle::createWithText(text, type, true, 9.0f, true, 0.0f);
    // If no subtitle could be made, the line on stage stays, since only the other overload removes
    // it.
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
    // A tooltip pushed out by a line of another type moves to the waiting slot, from which
    // dismissSubtitle brings it back. A tooltip replaced by another tooltip is dropped.
    if (tooltip != nullptr && tooltip->getType() == InteractionButtonTooltip::kTypeTooltip &&
        subtitle->getType() != InteractionButtonTooltip::kTypeTooltip) {
        // The new reference comes before the old one is given up, so the tooltip survives even if
        // it is already the waiting one.
        tooltip->retain();
        kite::ktReleaseAndNull(pendingTooltip);
        pendingTooltip = tooltip;
    }
    // Taken before removeSubtitle, which would otherwise free the line if it is the one already on
    // stage. This reference then belongs to currentSubtitle, and removeSubtitle gives it back.
    subtitle->retain();
    removeSubtitle();
    // A newer line takes the place of a lesson a refusal stood in for.
    kite::ktReleaseAndNull(coveredSubtitle);
    currentSubtitle = subtitle;
    addChild(subtitle, kSubtitleZOrder);
    // The line starts transparent, so the delay passes unseen and the fade has somewhere to start
    // from.
    subtitle->setOpacity(0);
    kite::KTFiniteTimeAction* wait = kite::KTDelayTime::create(delay);
    if (duration < 0.0f) {
        subtitle->runAction(kite::KTSequence::createWithTwoActions(wait, kite::KTFadeTo::create(0.5f, 255)));
    } else {
        // The sequence runs on the line itself, and removeSubtitle stops it. A line replaced early
        // therefore cannot remove its successor when its own time would have run out.
        subtitle->runAction(kite::KTSequence::create(
            wait, kite::KTFadeTo::create(0.25f, 255), kite::KTDelayTime::create(duration),
            kite::KTFadeTo::create(0.25f, 0),
            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::removeSubtitle)), nullptr));
    }
}

// Takes the line off at once, without a fade. Waiting and covered lines are left alone, and an
// empty stage is fine.
void GlobalHud::removeSubtitle()
{
    if (currentSubtitle == nullptr) {
        return;
    }
    Subtitle* subtitle = currentSubtitle;
    // The slot is emptied first, while the local pointer still carries the reference, so the line
    // lives until the release at the end.
    currentSubtitle = nullptr;
    subtitle->stopAllActions();
    subtitle->removeFromParentAndCleanup(true);
    subtitle->release();
}

// Hides the line and freezes its actions, so its time does not run down while it cannot be seen.
// releaseSubtitle is the counterpart.
void GlobalHud::holdSubtitle()
{
    if (currentSubtitle == nullptr) {
        return;
    }
    currentSubtitle->pauseSchedulerAndActions();
    currentSubtitle->setVisible(false);
}

void GlobalHud::releaseSubtitle()
{
    // One shown while it was covered stands as it is.
    if (currentSubtitle == nullptr || currentSubtitle->isVisible()) {
        return;
    }
    currentSubtitle->setVisible(true);
    // A timed line goes on from the step at which it was paused.
    currentSubtitle->resumeSchedulerAndActions();
    // A line kept until the next one has nothing left to run: it fades back in.
    if (currentSubtitle->numberOfRunningActions() == 0) {
        currentSubtitle->setOpacity(0);
        currentSubtitle->runAction(kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(0.5f),
                                                                          kite::KTFadeTo::create(0.5f, 255)));
    }
}

// Fades the line on stage out over half a second. If a tooltip waits, it takes the stage at once
// instead, since showSubtitle removes the fading line.
void GlobalHud::dismissSubtitle()
{
    // Tag 1 marks a line that is already leaving, so a second call does not start its fade again.
    // Refusals from showRefusal carry the same tag and run out their own time.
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
        // showSubtitle took its own reference, so the one that came from the waiting slot is given
        // back here.
        tooltip->release();
    }
}

// Takes a text key, unlike showRefusalAside, which takes the finished text. The line it replaces
// does not come back.
void GlobalHud::showRefusal(const std::string& textKey)
{
    Subtitle* subtitle = Subtitle::createWithText(qvutil::Language::getString(textKey), 0, true, 9.0f, true, 0.0f);
    if (subtitle != nullptr) {
        subtitle->setTag(1);
        showSubtitle(subtitle, 2.0f, 0.0f);
    }
}

// Shows a refusal in place of the line on stage, which returns when the refusal is over.
void GlobalHud::showRefusalAside(const std::string& text)
{
    Subtitle* refusal = Subtitle::createWithText(text, 0, true, 9.0f, true, 0.0f);
    if (refusal == nullptr) {
        return;
    }
    refusal->setTag(kRefusalAsideTag);
    // The line shown waits aside (a second refusal keeps the line the first one covered).
    if (currentSubtitle != nullptr && currentSubtitle->getTag() != kRefusalAsideTag) {
        // This reference keeps the covered line alive once showSubtitle takes it off the stage.
        currentSubtitle->retain();
        kite::ktReleaseAndNull(coveredSubtitle);
        coveredSubtitle = currentSubtitle;
    }
    // showSubtitle empties coveredSubtitle, so the line is carried past that call in a local
    // variable and put back afterwards.
    Subtitle* covered = coveredSubtitle;
    coveredSubtitle = nullptr;
    // With a negative duration showSubtitle adds no removal of its own; the sequence below ends
    // the refusal through endRefusalAside instead.
    showSubtitle(refusal, -1.0f, 0.0f);
    coveredSubtitle = covered;
    refusal->runAction(kite::KTSequence::create(
        kite::KTDelayTime::create(kRefusalAsideTime), kite::KTFadeTo::create(0.25f, 0),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::endRefusalAside)), nullptr));
}

// Only the texts for action points and fuel use the two numbers: a need of 5 and a stock of 3 fill
// NEED with "5" and HAVE with "3". A reason without a case of its own gets the text for a tile out
// of reach.
std::string GlobalHud::moveRefusalText(int reason, int need, int have)
{
    switch (reason) {
    case kMoveShortOfActionPoints:
    case kMoveShortOfFuel:
        return qvutil::Language::getStringWithParams(
            std::string(reason == kMoveShortOfFuel ? "T_MOVE_REFUSED_FUEL" : "T_MOVE_REFUSED_POINTS"),
            std::map<std::string, std::string>{{"NEED", std::to_string(need)}, {"HAVE", std::to_string(have)}});
    case kMoveBlocked:
        return qvutil::Language::getString("T_MOVE_REFUSED_BLOCKED");
    default:
        return qvutil::Language::getString("T_MOVE_REFUSED_REACH");
    }
}

// Last step of the refusal's sequence. The covered line comes back with a negative duration, so it
// stays until it is replaced or dismissed.
void GlobalHud::endRefusalAside()
{
    removeSubtitle();
    if (Subtitle* covered = coveredSubtitle) {
        // Emptied before showSubtitle, which would otherwise release this reference itself. The
        // release below then gives it back once.
        coveredSubtitle = nullptr;
        // The line may have been hidden by holdSubtitle before it was covered.
        covered->setVisible(true);
        showSubtitle(covered, -1.0f, 0.0f);
        covered->release();
    }
}

// A tooltip goes on stage only if the stage is empty or holds another tooltip. Otherwise it waits,
// and a newer one takes the place of the one waiting.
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

void GlobalHud::showAlertTooltip(Unit* unit)
{
    // Indexed by the alert's value, so a new alert needs its key at the same position and a wider
    // range check below.
    static const char* const keys[] = {nullptr, "T_UNIT_ALERT_AMMUNITION", "T_UNIT_ALERT_SUPPLIES", "T_UNIT_ALERT_FUEL",
                                       "T_UNIT_ALERT_FLIGHT_TURNS"};
    // Without a unit the alert counts as none and the method returns, so the unit is not read
    // further down.
    const UnitAlert alert = unit != nullptr ? unit->getAlert() : UNIT_ALERT_NONE;
    if (alert <= UNIT_ALERT_NONE || alert > UNIT_ALERT_FLIGHT_TURNS) {
        return;
    }
    showTooltip(qvutil::Language::getString(keys[alert]), kAlertTooltip, unit->getID());
}

// A waiting tooltip counts before the one on stage. The result is -1 when neither is an
// interaction tooltip.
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

// With a tooltip waiting, that one is dropped unseen and the line on stage stays. With none
// waiting, a tooltip on stage fades out.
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
        // The list holds its own reference until showMissedMissions or clearMissedMissions gives
        // it back.
        mission->retain();
        missedMissions.push_back(mission);
        return;
    }
    showMissionBox(mission);
}

// Works from the back of the list, so the mission missed last gets the topmost free place.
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
    // Boxes stack downwards from just under the pause button. With a box height of 40 the first
    // centre lies 20 below that edge and the second 60 below it.
    box->setPosition(kite::KTPoint(size.width * 0.5f + 5.0f + borderLR(),
                                   pauseButton->getPositionY() - 0.6f * pauseButton->getContentSize().height -
                                       (static_cast<float>(missionBoxCount) + 0.5f) * size.height));
    box->setScale(0.0f);
    // The box grows, shines, waits and fades, and is gone after 3.8 seconds. The sequence runs on
    // the box itself, so the captured pointer is valid in both steps.
    box->runAction(kite::KTSequence::create(
        kite::KTEaseSineOut::create(kite::KTScaleTo::create(0.3f, 1.0f)),
        ostrevia::LambdaAction::create([this, box] { missionBoxShine(box); }),
        kite::KTDelayTime::create(2.0f), kite::KTEaseSineInOut::create(kite::KTFadeTo::create(1.5f, 0)),
        ostrevia::LambdaAction::create([this, box] { missionBoxRemove(box); }), nullptr));
    // Counted until missionBoxRemove; the count alone decides where the next box goes.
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

} // namespace ashvale
