#ifndef ASHVALE_UNITS_EXPLOSIONDATA_H
#define ASHVALE_UNITS_EXPLOSIONDATA_H

#include <cstdint>

#include "engine/base/KTObject.h"

namespace ashvale {

// One impact explosion: which animation, how large (percent) and on which of the defender's
// impact spots.
class ExplosionData : public kite::KTObject {
public:
    static ExplosionData* create(int explosionIndex, int scale, int impactSpot);

    int32_t explosionIndex = 0;
    int32_t scale = 100;
    int32_t impactSpot = 0;
};

} // namespace ashvale

#endif
