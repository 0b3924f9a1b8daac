/*
 * Steps a state counter once per frame to swap one image set for another, then fades into a menu.
 * Both factories store the destination before init() fills the unload and load lists. From there
 * update() leaves the sheet steps to updateSheetSwap(), and createNextScene() reads the stored
 * destination only at STEP_LEAVE.
 */
#include "game/scenes/LoadingSceneMenu.h"

#include "engine/scene/KTTransition.h"
#include "engine/base/KTDirector.h"
#include "game/scenes/LevelSelectionSceneLocalMP.h"
#include "game/scenes/LevelSelectionSceneOnlineMP.h"
#include "game/scenes/LevelSelectionSceneSP.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/ShellApplication.h"
#include "game/sound/SoundSystem.h"

namespace ashvale {

namespace {

// A scene whose init fails is deleted directly, since it is not yet in the autorelease pool, and
// the caller gets null. On success the caller gets an autoreleased scene and must retain or run it
// to keep it.
template <class Init>
LoadingSceneMenu* make(LoadingSceneMenu* scene, Init init)
{
    if (!init(scene)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

} // namespace

LoadingSceneMenu* LoadingSceneMenu::create(GameMode mode, SelectedFaction faction, int campaign, int level)
{
    return make(new LoadingSceneMenu(), [&](LoadingSceneMenu* scene) {
        return scene->initWith(mode, faction, campaign, level);
    });
}

LoadingSceneMenu* LoadingSceneMenu::createFromeMPEndscene(bool toMainMenu, bool mainMenuFlag)
{
    return make(new LoadingSceneMenu(), [&](LoadingSceneMenu* scene) {
        return scene->initFromMPEndscene(toMainMenu, mainMenuFlag);
    });
}

bool LoadingSceneMenu::initWith(GameMode mode, SelectedFaction selected, int campaign, int level)
{
    gameMode = mode;
    faction = selected;
    campaignId = campaign;
    levelId = level;
    return init();
}

bool LoadingSceneMenu::initFromMPEndscene(bool mainMenu, bool flag)
{
    gameMode = GAME_MODE_ONLINE;
    faction = SELECTED_FACTION_NONE;
    campaignId = -1;
    levelId = -1;
    toMainMenu = mainMenu;
    fromEndScene = true;
    mainMenuFlag = flag;
    return init();
}

bool LoadingSceneMenu::init()
{
    if (!LoadingScene::init()) {
        return false;
    }
    unloadList = ImagesLoader::getGameImages(ShellApplication::getGraphicsSet());
    loadList = ImagesLoader::getMissionImages(ShellApplication::getGraphicsSet());
    addBackdrop();
    return true;
}

void LoadingSceneMenu::initLoadingUi()
{
    addBackdrop();
}

void LoadingSceneMenu::addBackdrop()
{
    MainMenu::addMenuBackground(this, true, 1, false, false);
}

void LoadingSceneMenu::onEnter()
{
    LoadingScene::onEnter();
    SoundSystem* sound = SoundSystem::sharedInstance();
    // Music that is already playing carries on instead of starting over.
    if (!sound->isMenuBackgroundLoopPlaying()) {
        sound->playBackgroundLoop("menu_loop", false, 0.0f);
    }
}

void LoadingSceneMenu::update(float)
{
    // True means the swap used up this frame, so the switch below is skipped.
    if (updateSheetSwap(STEP_LEAVE)) {
        return;
    }
    switch (state) {
    // The counter goes 0, 1, 3 on separate frames, so the swap does not begin on the first update.
    case STEP_START:
        state = STEP_WAIT;
        break;
    case STEP_WAIT:
        state = STEP_UNLOAD_NEXT;
        break;
    case STEP_LEAVE:
        if (kite::KTScene* next = createNextScene()) {
            kite::KTDirector::sharedDirector()->replaceScene(kite::KTTransitionFade::create(kFadeTime, next));
        }
        // Later updates reach the default case, so no second transition starts while the fade
        // runs.
        state = STEP_LEFT;
        break;
    default:
        break;
    }
}

kite::KTScene* LoadingSceneMenu::createNextScene() const
{
    if (gameMode == GAME_MODE_PASS_AND_PLAY) {
        return LevelSelectionSceneLocalMP::create(false);
    }
    if (gameMode == GAME_MODE_CAMPAIGN) {
        return LevelSelectionSceneSP::create(campaignId, levelId, faction, false);
    }
    if (fromEndScene && !toMainMenu) {
        return LevelSelectionSceneOnlineMP::create(false);
    }
    if (!SceneLinks::mainMenu) {
        return nullptr;
    }
    // After an online match, createFromeMPEndscene(true, false) ends in mainMenu(true, false); on
    // the other path both arguments are true.
    return fromEndScene ? SceneLinks::mainMenu(true, mainMenuFlag) : SceneLinks::mainMenu(true, true);
}

} // namespace ashvale
