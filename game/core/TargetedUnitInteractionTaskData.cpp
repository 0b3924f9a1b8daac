/*
 * Adds a target tile to a two-unit task. The shorter base constructor is used, so getArg1 and
 * getArg2 answer 0 and the tile is read through its own getters.
 */
#include "game/core/TargetedUnitInteractionTaskData.h"

namespace ashvale {

TargetedUnitInteractionTaskData::TargetedUnitInteractionTaskData(TaskIdentifier taskId, GameObjectPointer<Unit> activeUnit,
                                                                 GameObjectPointer<Unit> passiveUnit, int targetTileX,
                                                                 int targetTileY)
    : UnitInteractionTaskData(taskId, activeUnit, passiveUnit), targetTileX(targetTileX), targetTileY(targetTileY)
{
}

} // namespace ashvale
