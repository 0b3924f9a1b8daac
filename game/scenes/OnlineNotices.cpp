#include "game/scenes/OnlineNotices.h"

#include "engine/base/KTDirector.h"
#include "engine/scene/KTTransition.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"
#include "game/match/GameScene.h"
#include "game/match/OnlineParticipants.h"
#include "game/match/OnlineStakes.h"
#include "game/core/LanguageConfig.h"
#include "game/scenes/LoadingSceneGame.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/Popup.h"
#include "game/util/MatchFolder.h"

namespace ashvale {

OnlineNotices* OnlineNotices::instance = nullptr;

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
        if (instance != nullptr) {
            instance->tell(notice.kind == qvplatform::MultiplayerBackendLocal::Notice::JOINED_INSTEAD ? 1 : 0,
                           notice.matchId, notice.replacedId);
        }
    });
}

void OnlineNotices::purgeInstance()
{
    if (std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service()) {
        service->setNoticeHandler({});
    }
    if (instance != nullptr) {
        instance->release();
        instance = nullptr;
    }
}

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

void OnlineNotices::tell(int kind, const std::string& matchId, const std::string& replacedId)
{
    qvutil::MultiplayerManager* multiplayer = qvutil::MultiplayerManager::sharedInstance();
    qvutil::TurnbasedMatch* match = multiplayer->getMatch(matchId);
    // The other player of the match, by name.
    std::string opponent;
    if (match != nullptr) {
        for (const std::string& id : match->getParticipantsIDs()) {
            if (OnlineParticipants::find(matchId, id) != nullptr && !OnlineParticipants::isLocal(matchId, id)) {
                opponent = OnlineParticipants::nameOf(matchId, id);
            }
        }
    }
    if (opponent.empty()) {
        opponent = qvutil::Language::getString("T_MULTIPLAYER_PLAYER_UNKNOWN");
    }
    const bool joined = kind == 1;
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
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    const std::string shown = matchShownBy(director->getRunningScene());
    if (match != nullptr && !shown.empty() && shown == (joined ? replacedId : matchId)) {
        // The screen shows a match that is gone, or a state of it that is: the match as it now
        // stands takes its place.
        if (LoadingSceneGame* loading = LoadingSceneGame::createWithTBMPMatch(match)) {
            director->replaceScene(kite::KTTransitionFade::create(LoadingSceneGame::kMatchFadeTime, loading));
        }
    }
    const std::string text = qvutil::Language::getStringWithParams(
        joined ? "T_ONLINE_JOINED_OLDER_MATCH" : "T_ONLINE_CHANGE_NOT_KEPT", "PLAYERNAME", opponent.c_str(), nullptr);
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                       float(LanguageConfig::getFontSize(2)), kite::KTSize(260.0f, 0.0f),
                                                       kite::kKTTextAlignmentCenter);
    Popup* popup = label != nullptr ? Popup::createWithNode(label) : nullptr;
    if (popup == nullptr) {
        return;
    }
    popup->addOkButton(this, static_cast<kite::SEL_CallFunc>(&OnlineNotices::onPopupClosed));
    popup->setHandleBackKeyLikeCancel(true);
    NotificationManager::sharedInstance()->queuePopup(popup);
}

} // namespace ashvale
