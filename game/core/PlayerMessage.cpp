#include "game/core/PlayerMessage.h"

#include "game/match/Player.h"

namespace ashvale {

PlayerMessage::PlayerMessage(GameEvent eventId, int arg1, int arg2, Player* player)
    : Message(eventId, arg1, arg2), player(player)
{
    if (player != nullptr) {
        player->retain();
    }
}

PlayerMessage::~PlayerMessage()
{
    if (player != nullptr) {
        player->release();
        player = nullptr;
    }
}

} // namespace ashvale
