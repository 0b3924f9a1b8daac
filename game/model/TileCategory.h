#ifndef ASHVALE_MODEL_TILECATEGORY_H
#define ASHVALE_MODEL_TILECATEGORY_H

#include <cstdint>

namespace ashvale {

// One terrain kind of the tile file; a map cell's tile index points into the table.
struct TileCategory {
    int32_t cost = 0;
    int32_t sightRangeBonus = 0;
    float damageOutMultiplier = 1.0f;
    float damageInMultiplier = 1.0f;
    bool blocksFireRange = false;
    bool blocksSight = false;
    bool ignoresSightBlocking = false;
    bool hasShade = false;
    bool canCamouflage = false;
    bool canFortify = false;
    bool isAirfield = false;
};

extern TileCategory* sTileCategoryData;
extern int sTileCategoriesSize;

} // namespace ashvale

#endif
