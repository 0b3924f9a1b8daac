/*
 * Adds a target tile to a two-unit message. The base class retains both units and releases them,
 * so this class needs no destructor of its own.
 */
#include "game/core/TargetedUnitInteractionMessage.h"

namespace ashvale {

TargetedUnitInteractionMessage::TargetedUnitInteractionMessage(GameEvent eventId, GameObjectPointer<Unit> activeUnit,
                                                               GameObjectPointer<Unit> passiveUnit, int targetTileX, int targetTileY,
                                                               int meta)
    : UnitInteractionMessage(eventId, activeUnit, passiveUnit, meta), targetTileX(targetTileX), targetTileY(targetTileY)
{
}

} // namespace ashvale
