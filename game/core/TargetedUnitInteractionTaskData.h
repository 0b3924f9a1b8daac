#ifndef ASHVALE_CORE_TARGETEDUNITINTERACTIONTASKDATA_H
#define ASHVALE_CORE_TARGETEDUNITINTERACTIONTASKDATA_H

#include <cstdint>

#include "game/core/UnitInteractionTaskData.h"

namespace ashvale {

// A unit interaction aimed at a tile (unloading the passive unit onto it).
class TargetedUnitInteractionTaskData : public UnitInteractionTaskData {
public:
    TargetedUnitInteractionTaskData(TaskIdentifier taskId, GameObjectPointer<Unit> activeUnit, GameObjectPointer<Unit> passiveUnit, int targetTileX,
                                    int targetTileY);

    int getTargetTileX() const { return targetTileX; }
    int getTargetTileY() const { return targetTileY; }

private:
    int32_t targetTileX;
    int32_t targetTileY;
};

} // namespace ashvale

#endif
