#ifndef ASHVALE_MODEL_ORDERENDS_H
#define ASHVALE_MODEL_ORDERENDS_H

#include <cstdint>

namespace ashvale {

// The numbers of the game events by which the running match tells that an order's showing has
// ended. The table of order kinds names them; the game's event list takes its numbers from here.
enum : int32_t {
    kOrderEndNone = -1,
    kOrderEndCombat = 34,
    kOrderEndSelfDestruction = 37,
    kOrderEndWalk = 40,
    kOrderEndSupply = 42,
    kOrderEndCapture = 44,
    kOrderEndBoarding = 46,
    kOrderEndUnloading = 48,
    kOrderEndFortified = 50,
    kOrderEndUnfortified = 52,
    kOrderEndCamouflaged = 54,
    kOrderEndCamouflageRemoved = 56,
};

} // namespace ashvale

#endif
