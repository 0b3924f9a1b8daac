#ifndef ASHVALE_MODEL_LEVELDATAPLAYER_H
#define ASHVALE_MODEL_LEVELDATAPLAYER_H

#include "game/model/PlayerFraction.h"

#include <cstdint>

namespace ashvale {

// A side of a level: where its camera starts and which faction it plays.
struct LevelDataPlayer {
    int32_t startX = 0;
    int32_t startY = 0;
    PlayerFraction fraction = PLAYER_FRACTION_NEUTRAL;
};

} // namespace ashvale

#endif
