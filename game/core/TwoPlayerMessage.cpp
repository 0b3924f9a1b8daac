/*
 * Holds a reference to each non-null player from construction to destruction, so a queued message
 * cannot outlive them.
 */
#include "game/core/TwoPlayerMessage.h"

#include "game/core/GameObject.h"

namespace ashvale {

TwoPlayerMessage::TwoPlayerMessage(GameEvent eventId, int arg1, int arg2, GameObjectPointer<Player> player1,
                                   GameObjectPointer<Player> player2)
    : Message(eventId, arg1, arg2), player1(player1), player2(player2)
{
    // Inside the body this name is the parameter, which points at the same object as the member.
    if (GameObject* object = player1.getGameObject()) {
        object->retain();
    }
    if (GameObject* object = player2.getGameObject()) {
        object->retain();
    }
}

TwoPlayerMessage::~TwoPlayerMessage()
{
    // Mirrors the constructor: a player passed twice was retained twice and is released twice.
    if (GameObject* object = player1.getGameObject()) {
        object->release();
        player1 = nullptr;
    }
    if (GameObject* object = player2.getGameObject()) {
        object->release();
        player2 = nullptr;
    }
}

} // namespace ashvale
