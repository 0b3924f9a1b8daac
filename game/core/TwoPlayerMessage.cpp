#include "game/core/TwoPlayerMessage.h"

#include "game/match/Player.h"

namespace ashvale {

TwoPlayerMessage::TwoPlayerMessage(GameEvent eventId, int arg1, int arg2, Player* player1, Player* player2)
    : Message(eventId, arg1, arg2), player1(player1), player2(player2)
{
    if (player1 != nullptr) {
        player1->retain();
    }
    if (player2 != nullptr) {
        player2->retain();
    }
}

TwoPlayerMessage::~TwoPlayerMessage()
{
    if (player1 != nullptr) {
        player1->release();
        player1 = nullptr;
    }
    if (player2 != nullptr) {
        player2->release();
        player2 = nullptr;
    }
}

} // namespace ashvale
