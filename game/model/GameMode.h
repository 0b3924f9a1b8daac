#ifndef ASHVALE_MODEL_GAMEMODE_H
#define ASHVALE_MODEL_GAMEMODE_H

#include <cstdint>

namespace ashvale {

// How a match is played: the menus' modes, a match's start settings and save game (stored as its
// number), and the application context's "game.mode".
enum GameMode : int32_t {
    GAME_MODE_CAMPAIGN = 0,
    GAME_MODE_PASS_AND_PLAY = 1,
    GAME_MODE_ONLINE = 2,
};

// Both multiplayer modes: two people, no computer side, no campaign progress.
inline bool isMultiplayerMode(GameMode mode)
{
    return mode == GAME_MODE_PASS_AND_PLAY || mode == GAME_MODE_ONLINE;
}

} // namespace ashvale

#endif
