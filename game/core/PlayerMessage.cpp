/*
 * Holds one reference to the player's game object for the message's lifetime.
 */
#include "game/core/PlayerMessage.h"

#include "game/core/GameObject.h"

namespace ashvale {

PlayerMessage::PlayerMessage(GameEvent eventId, int arg1, int arg2, GameObjectPointer<Player> player)
    : Message(eventId, arg1, arg2), player(player)
{
    if (GameObject* object = player.getGameObject()) {
        object->retain();
    }
}

PlayerMessage::~PlayerMessage()
{
    if (GameObject* object = player.getGameObject()) {
        object->release();
        // Cleared while the message is still being destroyed, so the member no longer refers to an
        // object that the release may have deleted.
        player = nullptr;
    }
}

} // namespace ashvale
