#ifndef ASHVALE_CORE_PLAYERMESSAGE_H
#define ASHVALE_CORE_PLAYERMESSAGE_H

#include "game/core/GameObjectPointer.h"
#include "game/core/Message.h"

namespace ashvale {

class Player;

// A message about one player, kept alive by the message; the player may be null.
class PlayerMessage : public Message {
public:
    PlayerMessage(GameEvent eventId, int arg1, int arg2, GameObjectPointer<Player> player);
    ~PlayerMessage() override;

    PlayerMessage(const PlayerMessage&) = delete;
    PlayerMessage& operator=(const PlayerMessage&) = delete;

    Player* getPlayer() const { return player.get(); }

private:
    GameObjectPointer<Player> player;
};

} // namespace ashvale

#endif
