#include "game/scenes/SceneWiring.h"

#include "game/scenes/LevelSelectionSceneLocalMP.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/SceneLinks.h"

namespace ashvale {

void SceneWiring::install()
{
    MainMenu::setModeSceneFactory([](int mode) -> kite::KTScene* {
        if (mode == kModePassAndPlay) {
            return LevelSelectionSceneLocalMP::create(false);
        }
        return nullptr;
    });
    SceneLinks::mainMenu = [](bool fromGame, bool skipIntro) -> kite::KTScene* {
        return MainMenu::create(fromGame, skipIntro);
    };
    SceneLinks::menuBackground = [](kite::KTNode* node, bool withTank, int logo, bool withClouds, bool withFog) {
        MainMenu::addMenuBackground(node, withTank, logo, withClouds, withFog);
    };
}

} // namespace ashvale
