/*
 * Carries one unit in a message and holds a reference to it until the message is destroyed; a null
 * unit is neither retained nor released.
 */
#include "game/core/UnitMessage.h"

#include "game/core/GameObject.h"

namespace ashvale {

UnitMessage::UnitMessage(GameEvent eventId, int arg1, int arg2, GameObjectPointer<Unit> unit)
    : Message(eventId, arg1, arg2), unit(unit)
{
    if (GameObject* object = unit.getGameObject()) {
        object->retain();
    }
}

UnitMessage::~UnitMessage()
{
    if (GameObject* object = unit.getGameObject()) {
        object->release();
        unit = nullptr;
    }
}

} // namespace ashvale
