#ifndef ASHVALE_MODEL_PLAYERFRACTION_H
#define ASHVALE_MODEL_PLAYERFRACTION_H

namespace ashvale {

// The sides of a match, numbered as in the level files.
enum PlayerFraction : int {
    PLAYER_FRACTION_NEUTRAL = 0,
    PLAYER_FRACTION_GERMAN = 1,
    PLAYER_FRACTION_SOVIET = 2,
};

} // namespace ashvale

#endif
