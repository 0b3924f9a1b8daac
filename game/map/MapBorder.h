#ifndef ASHVALE_MAP_MAPBORDER_H
#define ASHVALE_MAP_MAPBORDER_H

#include "engine/base/KTGeometry.h"
#include "game/core/GameObject.h"

namespace ashvale {

class HexGeometry;

// The frame around the playing area: border strips along the four sides, corner pieces and
// black fill beyond the left and right sides, cut from the tile sheet and drawn in one batch
// that it adds to the current map.
class MapBorder : public GameObject {
public:
    static MapBorder* createWithContext(Context* context);
    bool initWithContext(Context* context) override;

    // The rectangle of map space the border frames: every column of a map of the given size whole,
    // the odd rows' half-tile shift included; the bottom and top strips cover the edge rows' points.
    static kite::KTRect framedArea(const HexGeometry& geometry, int mapWidth, int mapHeight);
};

} // namespace ashvale

#endif
