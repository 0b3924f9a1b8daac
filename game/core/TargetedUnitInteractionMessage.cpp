#include "game/core/TargetedUnitInteractionMessage.h"

namespace ashvale {

TargetedUnitInteractionMessage::TargetedUnitInteractionMessage(GameEvent eventId, Unit* activeUnit,
                                                               Unit* passiveUnit, int targetTileX, int targetTileY,
                                                               int meta)
    : UnitInteractionMessage(eventId, activeUnit, passiveUnit, meta), targetTileX(targetTileX), targetTileY(targetTileY)
{
}

} // namespace ashvale
