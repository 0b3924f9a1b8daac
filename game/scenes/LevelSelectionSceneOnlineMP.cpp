/*
 * Reuses the multiplayer pager for online matches and changes what happens when the player leaves
 * it. A level start goes to the loading scene only while the social service has an active player;
 * otherwise it opens the login, and nothing here resumes the start afterwards. Leaving for the
 * main menu builds that scene here, while other targets keep the base handling.
 */
#include "game/scenes/LevelSelectionSceneOnlineMP.h"

#include "engine/base/KTDirector.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "game/scenes/SceneLinks.h"
#include "game/ui/PauseOverlay.h"

namespace ashvale {

LevelSelectionSceneOnlineMP* LevelSelectionSceneOnlineMP::create(bool)
{
    LevelSelectionSceneOnlineMP* scene = new LevelSelectionSceneOnlineMP();
    if (!scene->initWithMultiplayerPager(GAME_MODE_ONLINE)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool LevelSelectionSceneOnlineMP::continueLevel(int)
{
    return false;
}

bool LevelSelectionSceneOnlineMP::startLevel(int levelId, const StartSettings& settings)
{
    qvutil::SocialGamingManager* social = qvutil::SocialGamingManager::sharedInstance();
    if (social->getActivePlayer("") != nullptr) {
        // An unset link and a loading scene that cannot be made both end as null, and the current
        // scene then stays.
        kite::KTScene* loading = SceneLinks::loadingGame ? SceneLinks::loadingGame(levelId, settings, false) : nullptr;
        if (loading != nullptr) {
            kite::KTDirector::sharedDirector()->replaceScene(loading);
        }
    } else {
        // The sign-in dialog pauses the application; that pause must not open the pause overlay.
        PauseOverlay::setIgnoreFlag(true);
        social->login("");
    }
    return false;
}

void LevelSelectionSceneOnlineMP::onExitAnimationFinished()
{
    if (targetScene != TARGET_MAIN_MENU) {
        AbstractLevelSelectionScene::onExitAnimationFinished();
        return;
    }
    kite::KTScene* menu = SceneLinks::mainMenu ? SceneLinks::mainMenu(true, false) : nullptr;
    if (menu != nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(menu);
    }
}

} // namespace ashvale
