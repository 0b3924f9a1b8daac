#ifndef ASHVALE_CORE_IRULESMAP_H
#define ASHVALE_CORE_IRULESMAP_H

#include "engine/base/KTGeometry.h"

namespace ashvale {

class IRulesTile;

// What the shared rules read of the running match's map.
class IRulesMap {
public:
    // The map of the running match; null between matches.
    static inline IRulesMap* currentMap = nullptr;

    virtual ~IRulesMap() = default;
    // Null outside the map.
    virtual IRulesTile* getRulesTile(int column, int row) = 0;
    // Column and row, as whole-number floats, of the tile under a point in map space.
    virtual kite::KTPoint getTileCoordinates(float x, float y) = 0;
};

} // namespace ashvale

#endif
