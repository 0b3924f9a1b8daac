#include "game/core/UnitMessage.h"

#include "game/units/Unit.h"

namespace ashvale {

UnitMessage::UnitMessage(GameEvent eventId, int arg1, int arg2, Unit* unit) : Message(eventId, arg1, arg2), unit(unit)
{
    if (unit != nullptr) {
        unit->retain();
    }
}

UnitMessage::~UnitMessage()
{
    if (unit != nullptr) {
        unit->release();
        unit = nullptr;
    }
}

} // namespace ashvale
