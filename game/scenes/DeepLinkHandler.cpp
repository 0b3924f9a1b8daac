#include "game/scenes/DeepLinkHandler.h"

#include "engine/base/KTDirector.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "game/scenes/LoadingSceneGame.h"
#include "game/scenes/SplashScene.h"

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

void DeepLinkHandler::onLoginSuccess(const std::string&, qvutil::MultiplayerParticipant*)
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    if (dynamic_cast<SplashScene*>(director->getRunningScene()) != nullptr) {
        return;
    }
    qvutil::TurnbasedMatch* match = qvutil::MultiplayerManager::sharedInstance()->getPendingMatch("");
    if (match == nullptr) {
        return;
    }
    if (LoadingSceneGame* loading = LoadingSceneGame::createWithTBMPMatch(match)) {
        director->replaceScene(loading);
    }
}

} // namespace ashvale
