#ifndef ASHVALE_CORE_TWOPLAYERMESSAGE_H
#define ASHVALE_CORE_TWOPLAYERMESSAGE_H

#include "game/core/GameObjectPointer.h"
#include "game/core/Message.h"

namespace ashvale {

class Player;

// A message about two players, both kept alive by the message; either may be null.
class TwoPlayerMessage : public Message {
public:
    TwoPlayerMessage(GameEvent eventId, int arg1, int arg2, GameObjectPointer<Player> player1,
                     GameObjectPointer<Player> player2);
    ~TwoPlayerMessage() override;

    TwoPlayerMessage(const TwoPlayerMessage&) = delete;
    TwoPlayerMessage& operator=(const TwoPlayerMessage&) = delete;

    Player* getPlayer1() const { return player1.get(); }
    Player* getPlayer2() const { return player2.get(); }

private:
    GameObjectPointer<Player> player1;
    GameObjectPointer<Player> player2;
};

} // namespace ashvale

#endif
