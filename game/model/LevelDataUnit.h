#ifndef ASHVALE_MODEL_LEVELDATAUNIT_H
#define ASHVALE_MODEL_LEVELDATAUNIT_H

#include <cstdint>

namespace ashvale {

// A unit placed on the map when a level starts.
struct LevelDataUnit {
    int32_t x = 0;
    int32_t y = 0;
    int32_t unitType = 0;
    // Index into the level's players; -1 for a unit nobody owns.
    int32_t player = -1;
    int32_t unitId = 0;
    // Unit type carried inside this one; -1 for none.
    int32_t carriedUnitType = -1;
    int32_t squadId = 0;
    int32_t aiState = 0;
};

} // namespace ashvale

#endif
