/*
 * Builds the pass-and-play scene on the shared multiplayer pager and hands it out autoreleased, or
 * deletes it when that setup fails.
 */
#include "game/scenes/LevelSelectionSceneLocalMP.h"


namespace ashvale {

LevelSelectionSceneLocalMP* LevelSelectionSceneLocalMP::create(bool)
{
    LevelSelectionSceneLocalMP* scene = new LevelSelectionSceneLocalMP();
    if (!scene->initWithMultiplayerPager(GAME_MODE_PASS_AND_PLAY)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

} // namespace ashvale
