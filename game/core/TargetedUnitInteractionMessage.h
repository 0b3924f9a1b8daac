#ifndef ASHVALE_CORE_TARGETEDUNITINTERACTIONMESSAGE_H
#define ASHVALE_CORE_TARGETEDUNITINTERACTIONMESSAGE_H

#include <cstdint>

#include "game/core/UnitInteractionMessage.h"

namespace ashvale {

// A unit interaction aimed at a tile; the constructor takes the meta value last.
class TargetedUnitInteractionMessage : public UnitInteractionMessage {
public:
    TargetedUnitInteractionMessage(GameEvent eventId, GameObjectPointer<Unit> activeUnit, GameObjectPointer<Unit> passiveUnit, int targetTileX,
                                   int targetTileY, int meta);

    int getTargetTileX() const { return targetTileX; }
    int getTargetTileY() const { return targetTileY; }

private:
    int32_t targetTileX;
    int32_t targetTileY;
};

} // namespace ashvale

#endif
