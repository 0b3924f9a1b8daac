#include "game/scenes/SceneWiring.h"

#include "game/hud/GlobalHud.h"
#include "game/scenes/CampaignBox.h"
#include "game/scenes/LevelPopup.h"
#include "game/scenes/LevelSelectionSceneLocalMP.h"
#include "game/scenes/LevelSelectionSceneSP.h"
#include "game/scenes/LibraryDelegate.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/SceneLinks.h"
#include "game/script/ScriptManager.h"
#include "game/shop/ShopScene.h"

namespace ashvale {

void SceneWiring::install()
{
    MainMenu::setModeSceneFactory([](int mode) -> kite::KTScene* {
        if (mode == kModeCampaign) {
            return LevelSelectionSceneSP::create(-1, -1, SELECTED_FACTION_NONE, false);
        }
        if (mode == kModePassAndPlay) {
            return LevelSelectionSceneLocalMP::create(false);
        }
        return nullptr;
    });
    SceneLinks::mainMenu = [](bool fromGame, bool skipIntro) -> kite::KTScene* {
        return MainMenu::create(fromGame, skipIntro);
    };
    SceneLinks::shop = [](GameMode mode, bool fromMatch) -> kite::KTScene* {
        return ShopScene::create(mode, fromMatch);
    };
    SceneLinks::menuBackground = [](kite::KTNode* node, bool withTank, int logo, bool withClouds, bool withFog) {
        MainMenu::addMenuBackground(node, withTank, logo, withClouds, withFog);
    };
    SceneLinks::levelPopup = [](int levelId, GameMode mode, CampaignBox* box) -> LevelPopupBase* {
        return LevelPopup::createWithLevelId(levelId, mode, box,
                                             static_cast<SEL_LevelPopupResult>(&CampaignBox::onPopupResult));
    };
    // The match HUD's end-turn advertisement and video bar go through the ad delegate.
    GlobalHud::Advertising advertising;
    advertising.requestDefaultInterstitial = [] { LibraryDelegate::sharedInstance()->requestDefaultInterstitial(); };
    advertising.isRewardInterstitialReady = [] {
        return LibraryDelegate::sharedInstance()->isAdColonyRewardInterstitialReady();
    };
    advertising.requestRewardInterstitial = [] {
        LibraryDelegate::sharedInstance()->requestAdColonyRewardInterstitial();
    };
    advertising.showRewardedInterstitial = [] { LibraryDelegate::sharedInstance()->showAdColonyRewardedInterstitial(); };
    GlobalHud::setAdvertising(advertising);
    // Its skip-cutscene button skips the running mission script's cutscene.
    GlobalHud::setCutsceneSkipper([] {
        if (ScriptManager* script = ScriptManager::sharedInstance()) {
            script->skipCutscene();
        }
    });
}

} // namespace ashvale
