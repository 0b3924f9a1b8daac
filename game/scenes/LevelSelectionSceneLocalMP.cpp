#include "game/scenes/LevelSelectionSceneLocalMP.h"

#include "game/scenes/LevelSelectorMP.h"

namespace ashvale {

LevelSelectionSceneLocalMP* LevelSelectionSceneLocalMP::create(bool)
{
    LevelSelectionSceneLocalMP* scene = new LevelSelectionSceneLocalMP();
    LevelSelectorMP* selector = nullptr;
    if (scene->initScene(GAME_MODE_PASS_AND_PLAY)) {
        selector = LevelSelectorMP::create(getPreferredLevelSelectorHeight(), scene);
    }
    if (selector == nullptr) {
        delete scene;
        return nullptr;
    }
    selector->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    selector->setPosition(kite::KTPoint(0.0f, 0.0f));
    selector->hide(0.0f);
    scene->setLevelSelectorNode(selector);
    scene->autorelease();
    return scene;
}

} // namespace ashvale
