#ifndef ASHVALE_SCENES_SCENELINKS_H
#define ASHVALE_SCENES_SCENELINKS_H

#include <functional>

#include "game/model/GameMode.h"

namespace kite {
class KTNode;
class KTScene;
} // namespace kite

namespace qvutil {
class TurnbasedMatch;
} // namespace qvutil

namespace ashvale {

class CampaignBox;
class LevelPopupBase;
struct StartSettings;

// The scenes and panels the level selection leads to, made by whoever builds them: the
// application fills these at start-up. An empty link makes the step do nothing (a null scene).
struct SceneLinks {
    // The main menu with its two flags.
    static std::function<kite::KTScene*(bool, bool)> mainMenu;
    // The shop of a game mode.
    static std::function<kite::KTScene*(GameMode, bool)> shop;
    // The match loading scene for a new match of a level.
    static std::function<kite::KTScene*(int levelId, const StartSettings&, bool)> loadingGame;
    // The match loading scene continuing a level's save game.
    static std::function<kite::KTScene*(int levelId, int slot, GameMode, bool, bool)> loadingGameWithSavegame;
    // Paints the menu backdrop into a node: tank, logo type, clouds, fog.
    static std::function<void(kite::KTNode*, bool, int, bool, bool)> menuBackground;
    // The popup of a level button; it reports to the box.
    static std::function<LevelPopupBase*(int levelId, GameMode, CampaignBox*)> levelPopup;
    // The menu loading scene: game mode, side, campaign and level the selection points at.
    static std::function<kite::KTScene*(GameMode, int faction, int campaignId, int levelId)> loadingMenu;
    // The match loading scene of an online match the multiplayer service holds pending; the same
    // link as the match's (MatchLinks), which follows a watched match into it.
    static std::function<kite::KTScene*(qvutil::TurnbasedMatch*)>& loadingOnlineMatch;
    // The online lobby: the list of this player's matches.
    static std::function<kite::KTScene*()> loadingTBMPLobby;
    // The online level selection, where a new match starts.
    static std::function<kite::KTScene*()> onlineLevelSelection;
};

} // namespace ashvale

#endif
