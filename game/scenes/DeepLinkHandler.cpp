#include "game/scenes/DeepLinkHandler.h"

#include "engine/base/KTDirector.h"
#include "engine/scene/KTTransition.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "game/match/GameScene.h"
#include "game/scenes/EndScene.h"
#include "game/scenes/LoadingSceneGame.h"
#include "game/scenes/MultiplayerEndScene.h"
#include "game/scenes/NotificationManager.h"

namespace ashvale {

DeepLinkHandler* DeepLinkHandler::instance = nullptr;

bool DeepLinkHandler::init()
{
    if (instance != nullptr) {
        return false;
    }
    instance = new DeepLinkHandler();
    qvutil::MultiplayerManager::sharedInstance()->addDelegate(instance, "");
    return true;
}

void DeepLinkHandler::purgeInstance()
{
    if (instance == nullptr) {
        return;
    }
    qvutil::MultiplayerManager::sharedInstance()->removeDelegate(instance, "");
    instance->release();
    instance = nullptr;
}

bool DeepLinkHandler::mayOpenMatchOver(kite::KTScene* scene)
{
    // Not while a popup is up, nor out of a match, its loading or its result, nor in the middle
    // of a scene change: the player is not taken away from what he is doing (the settings that
    // signed the service in again among it). The splash opens a match pending at start-up itself.
    return scene != nullptr && !scene->isTransitionScene() && !NotificationManager::sharedInstance()->hasActivePopups() &&
           dynamic_cast<LoadingScene*>(scene) == nullptr && dynamic_cast<GameScene*>(scene) == nullptr &&
           dynamic_cast<MultiplayerEndScene*>(scene) == nullptr && dynamic_cast<EndScene*>(scene) == nullptr;
}

void DeepLinkHandler::onLoginSuccess(const std::string&, qvutil::MultiplayerParticipant*)
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    if (!mayOpenMatchOver(director->getRunningScene())) {
        return;
    }
    qvutil::TurnbasedMatch* match = qvutil::MultiplayerManager::sharedInstance()->getPendingMatch("");
    if (match == nullptr) {
        return;
    }
    if (LoadingSceneGame* loading = LoadingSceneGame::createWithTBMPMatch(match)) {
        director->replaceScene(kite::KTTransitionFade::create(1.0f, loading));
    }
}

} // namespace ashvale
