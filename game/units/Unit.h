#ifndef ASHVALE_UNITS_UNIT_H
#define ASHVALE_UNITS_UNIT_H

#include "game/core/GameObject.h"

namespace ashvale {

// A unit on the hex map. Task and message records hold units by reference count.
class Unit : public GameObject {
};

} // namespace ashvale

#endif
