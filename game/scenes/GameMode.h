#ifndef ASHVALE_SCENES_GAMEMODE_H
#define ASHVALE_SCENES_GAMEMODE_H

#include <cstdint>

namespace ashvale {

// The game modes of the menus and of a match's start record.
enum GameMode : int32_t {
    GAME_MODE_CAMPAIGN = 0,
    GAME_MODE_PASS_AND_PLAY = 1,
    GAME_MODE_ONLINE = 2,
};

// What the level popup reports to its campaign box.
enum LevelPopupResult : int32_t {
    LEVEL_POPUP_BACK = 0,
    LEVEL_POPUP_PLAY = 1,
    LEVEL_POPUP_RESTART = 2,
};

} // namespace ashvale

#endif
