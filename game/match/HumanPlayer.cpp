#include "game/match/HumanPlayer.h"

#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/IPlayerProfile.h"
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
    // The setting is how much faster the person wants it: animation delays scale by what is left.
    Utility::getApplicationContext()->set("animation.speed",
                                          Float::createWithValue(1.0f - IPlayerProfile::shared()->getAnimationSpeed()));
}

} // namespace ashvale
