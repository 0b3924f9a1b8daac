#include "game/core/UnitInteractionMessage.h"

#include "game/units/Unit.h"

namespace ashvale {

UnitInteractionMessage::UnitInteractionMessage(GameEvent eventId, Unit* activeUnit, Unit* passiveUnit, int meta)
    : Message(eventId, 0, 0), activeUnit(activeUnit), passiveUnit(passiveUnit), meta(meta)
{
    if (activeUnit != nullptr) {
        activeUnit->retain();
    }
    if (passiveUnit != nullptr) {
        passiveUnit->retain();
    }
}

UnitInteractionMessage::~UnitInteractionMessage()
{
    if (activeUnit != nullptr) {
        activeUnit->release();
        activeUnit = nullptr;
    }
    if (passiveUnit != nullptr) {
        passiveUnit->release();
        passiveUnit = nullptr;
    }
}

} // namespace ashvale
