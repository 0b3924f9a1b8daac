/*
 * Builds an autoreleased explosion record, which a caller must retain to keep it beyond the
 * current pool.
 */
#include "game/units/ExplosionData.h"

namespace ashvale {

ExplosionData* ExplosionData::create(int explosionIndex, int scale, int impactSpot)
{
    auto* data = new ExplosionData();
    data->explosionIndex = explosionIndex;
    data->scale = scale;
    data->impactSpot = impactSpot;
    data->autorelease();
    return data;
}

} // namespace ashvale
