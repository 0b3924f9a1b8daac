#ifndef ASHVALE_CORE_UNITINTERACTIONMESSAGE_H
#define ASHVALE_CORE_UNITINTERACTIONMESSAGE_H

#include <cstdint>

#include "game/core/GameObjectPointer.h"
#include "game/core/Message.h"

namespace ashvale {

class Unit;

// A message about two units, the active one acting on the passive one, with a meta value;
// both arguments are 0. The units are kept alive by the message; either may be null.
class UnitInteractionMessage : public Message {
public:
    UnitInteractionMessage(GameEvent eventId, GameObjectPointer<Unit> activeUnit, GameObjectPointer<Unit> passiveUnit,
                           int meta);
    ~UnitInteractionMessage() override;

    UnitInteractionMessage(const UnitInteractionMessage&) = delete;
    UnitInteractionMessage& operator=(const UnitInteractionMessage&) = delete;

    Unit* getActiveUnit() const { return activeUnit.get(); }
    Unit* getPassiveUnit() const { return passiveUnit.get(); }
    int getMeta() const { return meta; }

private:
    GameObjectPointer<Unit> activeUnit;
    GameObjectPointer<Unit> passiveUnit;
    int32_t meta;
};

} // namespace ashvale

#endif
