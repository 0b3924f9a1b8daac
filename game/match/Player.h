#ifndef ASHVALE_MATCH_PLAYER_H
#define ASHVALE_MATCH_PLAYER_H

#include "game/core/GameObject.h"

namespace ashvale {

// A side of the match. Message records hold players by reference count.
class Player : public GameObject {
};

} // namespace ashvale

#endif
