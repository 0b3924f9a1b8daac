#include "game/core/TargetedUnitInteractionTaskData.h"

namespace ashvale {

TargetedUnitInteractionTaskData::TargetedUnitInteractionTaskData(TaskIdentifier taskId, Unit* activeUnit,
                                                                 Unit* passiveUnit, int targetTileX,
                                                                 int targetTileY)
    : UnitInteractionTaskData(taskId, activeUnit, passiveUnit), targetTileX(targetTileX), targetTileY(targetTileY)
{
}

} // namespace ashvale
