/*
 * Carries two units and a meta value, holding a reference to each non-null unit for as long as the
 * message exists. Each retain in the constructor is matched by one release in the destructor.
 */
#include "game/core/UnitInteractionMessage.h"

#include "game/core/GameObject.h"

namespace ashvale {

UnitInteractionMessage::UnitInteractionMessage(GameEvent eventId, GameObjectPointer<Unit> activeUnit,
                                               GameObjectPointer<Unit> passiveUnit, int meta)
    : Message(eventId, 0, 0), activeUnit(activeUnit), passiveUnit(passiveUnit), meta(meta)
{
    if (GameObject* object = activeUnit.getGameObject()) {
        object->retain();
    }
    if (GameObject* object = passiveUnit.getGameObject()) {
        object->retain();
    }
}

UnitInteractionMessage::~UnitInteractionMessage()
{
    // The object is fetched before the release, and the member is cleared afterwards so that it
    // does not point at a unit that may be gone.
    if (GameObject* object = activeUnit.getGameObject()) {
        object->release();
        activeUnit = nullptr;
    }
    if (GameObject* object = passiveUnit.getGameObject()) {
        object->release();
        passiveUnit = nullptr;
    }
}

} // namespace ashvale
