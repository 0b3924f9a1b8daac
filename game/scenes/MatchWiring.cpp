/*
 * Fills the hooks through which the match and its scripts open screens they do not include
 * themselves: makers for the script popup and the match overlay, and the MatchLinks functions for
 * scenes, menu background and game-over popup. Nearly all of them just forward their arguments to
 * one concrete class; the game-over popup is put together here. A static object at the end
 * installs them while the program's globals are built.
 */
#include "game/scenes/MatchWiring.h"

#include "game/core/IScriptPopup.h"
#include "game/match/GameScene.h"
#include "game/match/IMatchOverlay.h"
#include "game/match/MatchLinks.h"
#include "game/model/StartSettings.h"
#include "game/scenes/EndScene.h"
#include "game/scenes/LevelSelectionSceneLocalMP.h"
#include "game/scenes/LoadingSceneGame.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/MultiplayerEndScene.h"
#include "game/ui/MatchOverlay.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/Popup.h"
#include "game/ui/ScriptPopup.h"

namespace ashvale {

// A second call only sets the same hooks again, so the static object below and another caller can
// both run it.
void MatchWiring::install()
{
    IScriptPopup::setMaker([](const std::string& text, kite::KTObject* target, kite::SEL_CallFunc onAccept,
                              kite::SEL_CallFunc onCancel, const std::string& acceptFunction,
                              const std::string& cancelFunction) -> IScriptPopup* {
        return ScriptPopup::createWithText(text, target, onAccept, onCancel, acceptFunction, cancelFunction);
    });
    IMatchOverlay::setMaker([](kite::KTObject* target, kite::SEL_CallFunc clicked, kite::SEL_CallFunc focusGained,
                               kite::SEL_CallFunc focusLost) -> IMatchOverlay* {
        return MatchOverlay::createWithMenuBackground(target, clicked, focusGained, focusLost);
    });
    MatchLinks::endScene = [](GameScene* scene, bool lost) -> kite::KTScene* { return EndScene::create(scene, lost); };
    MatchLinks::onlineResult = [](qvutil::TurnbasedMatch* match, bool won, Player* local, int levelId,
                                  const StartSettings& settings, float prizePool,
                                  bool prizePoolClaimed) -> kite::KTScene* {
        return MultiplayerEndScene::create(match, won, local, levelId, settings, prizePool, prizePoolClaimed);
    };
    MatchLinks::loadingGame = [](int levelId, const StartSettings& settings, bool flag) -> kite::KTScene* {
        return LoadingSceneGame::create(levelId, settings, flag);
    };
    MatchLinks::localLevelSelection = []() -> kite::KTScene* { return LevelSelectionSceneLocalMP::create(false); };
    MatchLinks::mainMenu = [](bool fromGame, bool skipIntro) -> kite::KTScene* {
        return MainMenu::create(fromGame, skipIntro);
    };
    // The popup comes back already shown; null tells the caller that none was made.
    MatchLinks::gameOverPopup = [](kite::KTNode* content, kite::KTObject* target, kite::SEL_CallFunc restart,
                                   kite::SEL_CallFunc quit, GameScene* scene) -> kite::KTNode* {
        Popup* popup = Popup::createWithNode(content);
        if (popup == nullptr) {
            return nullptr;
        }
        // Ok restarts and cancel quits. Since the back key is treated like cancel below, it quits
        // too.
        MenuButtonSprite* ok = popup->addOkButton(target, restart);
        MenuButtonSprite* cancel = popup->addCancelButton(target, quit);
        popup->setControlerCallbacks(scene, static_cast<kite::SEL_CallFunc>(&GameScene::startControler),
                                     static_cast<kite::SEL_CallFunc>(&GameScene::stopControler));
        popup->setHandleBackKeyLikeCancel(true);
        // Hints and the focus link need both buttons; if one is missing the popup is still shown
        // without them.
        if (ok != nullptr && cancel != nullptr) {
            ok->setHintKey("T_HINT_NEW_MATCH");
            cancel->setHintKey("T_HINT_BACK_TO_MAPS");
            popup->linkOkAndCancel(ok, cancel);
        }
        popup->show(true);
        return popup;
    };
    MatchLinks::menuBackground = [](kite::KTNode* node, bool withTank, int logo, bool withClouds, bool withFog) {
        MainMenu::addMenuBackground(node, withTank, logo, withClouds, withFog);
    };
}

namespace {

// Its constructor runs among the other globals, whose order across source files is not fixed, so
// no other global's constructor may count on the hooks being set.
struct MatchWiringAtStart {
    MatchWiringAtStart() { MatchWiring::install(); }
} matchWiringAtStart;

} // namespace

} // namespace ashvale
