#ifndef ASHVALE_CORE_UNITMESSAGE_H
#define ASHVALE_CORE_UNITMESSAGE_H

#include "game/core/GameObjectPointer.h"
#include "game/core/Message.h"

namespace ashvale {

class Unit;

// A message about one unit, kept alive by the message; the unit may be null.
class UnitMessage : public Message {
public:
    UnitMessage(GameEvent eventId, int arg1, int arg2, GameObjectPointer<Unit> unit);
    ~UnitMessage() override;

    UnitMessage(const UnitMessage&) = delete;
    UnitMessage& operator=(const UnitMessage&) = delete;

    Unit* getUnit() const { return unit.get(); }
    // The unit as the game object it is, for readers that do not know units.
    GameObject* getUnitObject() const { return unit.getGameObject(); }

private:
    GameObjectPointer<Unit> unit;
};

} // namespace ashvale

#endif
