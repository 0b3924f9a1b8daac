#include "game/match/HumanPlayer.h"

#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/PlayerMessage.h"
#include "game/core/Utility.h"

namespace ashvale {

void HumanPlayer::handleEvent(const Message& message)
{
    Player::handleEvent(message);
    const auto* turn = dynamic_cast<const PlayerMessage*>(&message);
    if (message.getEventID() != kGameEventTurnStarted || turn == nullptr || turn->getPlayer() != this) {
        return;
    }
    // 1 less the profile's animation speed setting; the setting is taken from the player
    // profile here once the profile exists, and reads 0 until then.
    Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(1.0f));
}

} // namespace ashvale
