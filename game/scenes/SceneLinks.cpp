/*
 * Defines the link slots, which stay empty until SceneWiring::install assigns them. Calling an
 * empty std::function throws, so a caller has to test a link first. loadingOnlineMatch is a
 * reference to the MatchLinks slot: an assignment through either name sets both.
 */
#include "game/scenes/SceneLinks.h"

#include "game/match/MatchLinks.h"

namespace ashvale {

std::function<kite::KTScene*(bool, bool)> SceneLinks::mainMenu;
std::function<kite::KTScene*(GameMode, bool)> SceneLinks::shop;
std::function<kite::KTScene*(int, const StartSettings&, bool)> SceneLinks::loadingGame;
std::function<kite::KTScene*(int, int, GameMode, bool, bool)> SceneLinks::loadingGameWithSavegame;
std::function<void(kite::KTNode*, bool, int, bool, bool)> SceneLinks::menuBackground;
std::function<LevelPopupBase*(int, GameMode, CampaignBox*)> SceneLinks::levelPopup;
std::function<kite::KTScene*(GameMode, int, int, int)> SceneLinks::loadingMenu;
std::function<kite::KTScene*(qvutil::TurnbasedMatch*)>& SceneLinks::loadingOnlineMatch = MatchLinks::loadingOnlineMatch;
std::function<kite::KTScene*()> SceneLinks::loadingTBMPLobby;
std::function<kite::KTScene*()> SceneLinks::onlineLevelSelection;

} // namespace ashvale
