/*
 * Connects the screens through stored functions, so that the menu, the shop, the level selection,
 * the pause popup and the match HUD can lead to each other without including one another. install
 * only stores lambdas; a scene is made when its link is followed. It has to run before the first
 * screen that follows a link, and ShellApplication calls it just before opening a match or the
 * splash scene.
 */
#include "game/scenes/SceneWiring.h"

#include <utility>

#include "engine/scene/KTTransition.h"
#include "engine/base/KTDirector.h"
#include "game/hud/GlobalHud.h"
#include "game/hud/PausePopup.h"
#include "game/scenes/CampaignBox.h"
#include "game/scenes/LevelPopup.h"
#include "game/scenes/LevelSelectionSceneLocalMP.h"
#include "game/scenes/LevelSelectionSceneOnlineMP.h"
#include "game/scenes/LevelSelectionSceneSP.h"
#include "game/scenes/LibraryDelegate.h"
#include "game/scenes/LoadingSceneGame.h"
#include "game/scenes/LoadingSceneMenu.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/MatchListScene.h"
#include "game/scenes/SceneLinks.h"
#include "game/script/ScriptManager.h"
#include "game/shop/ShopScene.h"

namespace ashvale {

void SceneWiring::install()
{
    MainMenu::setModeSceneFactory([](GameMode mode) -> kite::KTScene* {
        switch (mode) {
        case GAME_MODE_CAMPAIGN:
            return LevelSelectionSceneSP::create(-1, -1, SELECTED_FACTION_NONE, false);
        case GAME_MODE_PASS_AND_PLAY:
            return LevelSelectionSceneLocalMP::create(false);
        case GAME_MODE_ONLINE:
            return LevelSelectionSceneOnlineMP::create(false);
        }
        // A mode outside the three cases yields no scene, so the caller has to cope with null.
        return nullptr;
    });
    SceneLinks::mainMenu = [](bool fromGame, bool skipIntro) -> kite::KTScene* {
        return MainMenu::create(fromGame, skipIntro);
    };
    SceneLinks::shop = [](GameMode mode, bool fromMatch) -> kite::KTScene* {
        return ShopScene::create(mode, fromMatch);
    };
    // The shop leads back to the level selection of its mode, over the menu backdrop.
    ShopScene::Links shop;
    shop.levelSelection = [](GameMode mode) -> kite::KTScene* {
        if (mode == GAME_MODE_CAMPAIGN) {
            return LevelSelectionSceneSP::create(-1, -1, SELECTED_FACTION_NONE, false);
        }
        if (mode == GAME_MODE_PASS_AND_PLAY) {
            return LevelSelectionSceneLocalMP::create(false);
        }
        // Unlike the main menu's factory, this one has no null result for an unknown mode:
        // whatever is neither campaign nor pass and play leads to the online selection.
        return LevelSelectionSceneOnlineMP::create(false);
    };
    // The record is moved from here, so links have to be added to it before this call; later
    // changes to the local would not reach the shop.
    ShopScene::setLinks(std::move(shop));
    SceneLinks::menuBackground = [](kite::KTNode* node, bool withTank, int logo, bool withClouds, bool withFog) {
        MainMenu::addMenuBackground(node, withTank, logo, withClouds, withFog);
    };
    SceneLinks::levelPopup = [](int levelId, GameMode mode, CampaignBox* box) -> LevelPopupBase* {
        // The popup takes its result callback as a general member pointer, hence the cast. The
        // pointer is only valid on a CampaignBox, so the target passed beside it must be the box
        // itself.
        return LevelPopup::createWithLevelId(levelId, mode, box,
                                             static_cast<SEL_LevelPopupResult>(&CampaignBox::onPopupResult));
    };
    SceneLinks::loadingGame = [](int levelId, const StartSettings& settings, bool flag) -> kite::KTScene* {
        return LoadingSceneGame::create(levelId, settings, flag);
    };
    SceneLinks::loadingGameWithSavegame = [](int levelId, int slot, GameMode mode, bool flag,
                                             bool hold) -> kite::KTScene* {
        return LoadingSceneGame::createWithSavegame(levelId, slot, mode, flag, hold);
    };
    SceneLinks::loadingOnlineMatch = [](qvutil::TurnbasedMatch* match) -> kite::KTScene* {
        return LoadingSceneGame::createWithTBMPMatch(match);
    };
    // The lobby is the list of this player's matches in the match folder.
    SceneLinks::loadingTBMPLobby = []() -> kite::KTScene* { return MatchListScene::create(); };
    SceneLinks::onlineLevelSelection = []() -> kite::KTScene* { return LevelSelectionSceneOnlineMP::create(false); };
    SceneLinks::loadingMenu = [](GameMode mode, int faction, int campaignId, int levelId) -> kite::KTScene* {
        // The link carries the side as a plain int, which keeps the enum out of SceneLinks; the
        // cast does not check the range, so callers must pass a SelectedFaction value.
        return LoadingSceneMenu::create(mode, static_cast<SelectedFaction>(faction), campaignId, levelId);
    };
    // Leaving a match from its pause menu goes back through the menu loading scene.
    PausePopup::setLeaveMatchHandler([](GameMode mode, int faction) {
        LoadingSceneMenu* menu = LoadingSceneMenu::create(mode, static_cast<SelectedFaction>(faction), 0, -1);
        // If the loading scene cannot be made, the running scene is not replaced and the player
        // stays where he is.
        if (menu != nullptr) {
            kite::KTDirector::sharedDirector()->replaceScene(
                kite::KTTransitionFade::create(LoadingSceneMenu::kFadeTime, menu));
        }
    });
    // The match HUD's end-turn advertisement and video bar go through the ad delegate.
    GlobalHud::Advertising advertising;
    // Each of these lambdas looks the delegate up when it is called instead of capturing a
    // pointer, so installing them neither creates the delegate nor ties the HUD to one instance.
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
        // The script manager is looked up at the press of the button; with none present the press
        // does nothing.
        if (ScriptManager* script = ScriptManager::sharedInstance()) {
            script->skipCutscene();
        }
    });
}

} // namespace ashvale
