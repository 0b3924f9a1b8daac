/*
 * Turns the notices of the local match service into popup lines for the player. install gives the
 * service a handler that passes each notice to tell, which refunds the stake of a match given up,
 * reopens a changed match on the screen showing it, and sends a translated line naming the
 * opponent to showLine. Lines that come while no popup can be shown wait in a list, and one
 * scheduler timer retries them through showWaitingLines. purgeInstance takes back the handler and
 * the timer before it releases the object.
 */
#include "game/scenes/OnlineNotices.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "engine/base/KTScheduler.h"
#include "engine/scene/KTTransition.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"
#include "game/core/INotificationLayer.h"
#include "game/core/LanguageConfig.h"
#include "game/match/GameScene.h"
#include "game/match/OnlineParticipants.h"
#include "game/match/OnlineStakes.h"
#include "game/match/TurnHandler.h"
#include "game/scenes/LoadingSceneGame.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/SplashScene.h"
#include "game/ui/Popup.h"
#include "game/util/MatchFolder.h"

namespace ashvale {

OnlineNotices* OnlineNotices::instance = nullptr;

// Without a local service nothing is made and instance stays null. A second call keeps the object
// and just sets the handler again.
void OnlineNotices::install()
{
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
    if (!service) {
        return;
    }
    if (instance == nullptr) {
        instance = new OnlineNotices();
    }
    service->setNoticeHandler([](const qvplatform::MultiplayerBackendLocal::Notice& notice) {
        // The handler looks the instance up at each notice instead of capturing it, so a notice
        // that comes after purgeInstance is dropped.
        if (instance != nullptr) {
            instance->tell(notice.kind, notice.matchId, notice.replacedId, notice.opponent);
        }
    });
}

void OnlineNotices::purgeInstance()
{
    if (std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service()) {
        service->setNoticeHandler({});
    }
    if (instance != nullptr) {
        // The scheduler must let go of the object before it is released; lines still waiting are
        // lost with it.
        if (instance->retrying) {
            kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
                static_cast<kite::SEL_SCHEDULE>(&OnlineNotices::showWaitingLines), instance);
        }
        instance->release();
        instance = nullptr;
    }
}

// Covers both the match itself and its loading screen. An empty string means the scene shows no
// online match, so callers must test for that before comparing ids.
std::string OnlineNotices::matchShownBy(kite::KTScene* scene)
{
    if (auto* match = dynamic_cast<GameScene*>(scene)) {
        return match->getTBMPMatchData() != nullptr ? match->getTBMPMatchData()->getMatchIdentifier() : std::string();
    }
    if (auto* loading = dynamic_cast<LoadingSceneGame*>(scene)) {
        return loading->getMatch() != nullptr ? loading->getMatch()->getMatchIdentifier() : std::string();
    }
    return std::string();
}

// The order matters: the refund and the change of screen come first, the line for the player last,
// so the player is told whatever the screen was showing.
void OnlineNotices::tell(int kind, const std::string& matchId, const std::string& replacedId, const std::string& named)
{
    qvutil::MultiplayerManager* multiplayer = qvutil::MultiplayerManager::sharedInstance();
    qvutil::TurnbasedMatch* match = multiplayer->getMatch(matchId);
    // The other player of the match, by name.
    std::string opponent;
    if (match != nullptr) {
        for (const std::string& id : match->getParticipantsIDs()) {
            // Ids without a participant entry are passed over, as is the local player; if several
            // others remain, the last one gives the name.
            if (OnlineParticipants::find(matchId, id) != nullptr && !OnlineParticipants::isLocal(matchId, id)) {
                opponent = OnlineParticipants::nameOf(matchId, id);
            }
        }
    }
    // Falls back on the name carried by the notice, then on the translated word for an unknown
    // player.
    if (opponent.empty()) {
        opponent = named.empty() ? qvutil::Language::getString("T_MULTIPLAYER_PLAYER_UNKNOWN") : named;
    }
    using Notice = qvplatform::MultiplayerBackendLocal::Notice;
    const bool joined = kind == Notice::JOINED_INSTEAD;
    if (joined) {
        // The match given up was never played by anyone else: its stake comes back.
        if (qvutil::TurnbasedMatch* replaced = multiplayer->getMatch(replacedId)) {
            for (const std::string& id : replaced->getParticipantsIDs()) {
                if (OnlineParticipants::isLocal(replacedId, id)) {
                    OnlineStakes::refundStake(replacedId, id);
                }
            }
        }
    }
    // A match whose state changed under the screen showing it is opened again.
    const bool changed = joined || kind == Notice::CHANGE_NOT_KEPT || kind == Notice::TURN_RETURNED ||
                         kind == Notice::TURN_OFFERED_AGAIN;
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    const std::string shown = matchShownBy(director->getRunningScene());
    // For a joined match the screen still shows the replaced one, so that id is compared: if match
    // A was given up for B, a screen showing A is replaced by B. The empty test keeps a screen
    // without a match from equalling an empty id.
    if (changed && match != nullptr && !shown.empty() && shown == (joined ? replacedId : matchId)) {
        // The screen shows a match that is gone, or a state of it that is: the match as it now
        // stands takes its place.
        if (LoadingSceneGame* loading = LoadingSceneGame::createWithTBMPMatch(match)) {
            director->replaceScene(kite::KTTransitionFade::create(LoadingSceneGame::kMatchFadeTime, loading));
        }
    }
    // This kind is not among the changed ones, so no scene was replaced above and the running
    // scene is still the one that was asked for its match.
    if (kind == Notice::TURN_SENT && shown == matchId) {
        // The overlay of the turn that was kept waits for it no more.
        if (auto* game = dynamic_cast<GameScene*>(director->getRunningScene())) {
            if (TurnHandler* turns = game->getTurnHandler()) {
                turns->keptTurnSent();
            }
        }
    }
    // The starting key serves CHANGE_NOT_KEPT and kinds without a case of their own.
    const char* key = "T_ONLINE_CHANGE_NOT_KEPT";
    switch (kind) {
    case Notice::JOINED_INSTEAD:
        key = "T_ONLINE_JOINED_OLDER_MATCH";
        break;
    case Notice::FILE_REPAIRED:
        key = "T_ONLINE_FILE_REPAIRED";
        break;
    case Notice::TURN_SENT:
        key = "T_ONLINE_TURN_SENT";
        break;
    case Notice::TURN_RETURNED:
        key = "T_ONLINE_TURN_RETURNED";
        break;
    case Notice::CONFLICT_NOT_TAKEN:
        key = "T_ONLINE_CONFLICT_NOT_TAKEN";
        break;
    case Notice::TURN_OFFERED_AGAIN:
        key = "T_ONLINE_TURN_OFFERED_AGAIN";
        break;
    default:
        break;
    }
    showLine(qvutil::Language::getStringWithParams(key, "PLAYERNAME", opponent.c_str(), nullptr));
}

// Popups need the notification layer and a running scene other than the splash.
bool OnlineNotices::canShowPopups()
{
    kite::KTScene* running = kite::KTDirector::sharedDirector()->getRunningScene();
    return INotificationLayer::shared() != nullptr && running != nullptr && dynamic_cast<SplashScene*>(running) == nullptr;
}

// Called by the timer every half second until popups can be shown, then shows the waiting lines in
// order of arrival.
void OnlineNotices::showWaitingLines(float)
{
    if (!canShowPopups()) {
        return;
    }
    // The timer and its flag are cleared before the lines are shown, so a line that has to wait
    // again can start a new timer.
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&OnlineNotices::showWaitingLines), this);
    retrying = false;
    // Moved into a local list, because showLine may add to waiting while the loop runs. The clear
    // is needed since a moved-from vector is not guaranteed to be empty.
    const std::vector<std::string> lines = std::move(waiting);
    waiting.clear();
    for (const std::string& line : lines) {
        showLine(line);
    }
}

void OnlineNotices::showLine(const std::string& text)
{
    if (!canShowPopups()) {
        // A notice of the service's sign-in (a kept turn that went at the start) comes during the
        // splash: it is shown on the first screen after.
        if (instance != nullptr) {
            instance->waiting.push_back(text);
            // One timer serves the whole list: three lines arriving during the splash start it
            // once.
            if (!instance->retrying) {
                instance->retrying = true;
                kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
                    static_cast<kite::SEL_SCHEDULE>(&OnlineNotices::showWaitingLines), instance, 0.5f, false);
            }
        }
        return;
    }
    // The width is fixed at 260 so that long lines wrap; the zero height leaves the label as tall
    // as its text.
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                       float(LanguageConfig::getFontSize(2)), kite::KTSize(260.0f, 0.0f),
                                                       kite::kKTTextAlignmentCenter);
    Popup* popup = label != nullptr ? Popup::createWithNode(label) : nullptr;
    if (popup == nullptr) {
        kite::KTLog("Error: OnlineNotices: the popup of a notice cannot be made");
        return;
    }
    // Without the instance (no local match service) the popup closes by itself.
    popup->addOkButton(instance, static_cast<kite::SEL_CallFunc>(&OnlineNotices::onPopupClosed));
    popup->setHandleBackKeyLikeCancel(true);
    // Queued rather than shown directly, so several notices come one after another instead of on
    // top of each other.
    NotificationManager::sharedInstance()->queuePopup(popup);
}

} // namespace ashvale
