/*
 * Waits for the event that starts a computer player's calculation and hands that player to
 * playTurn when its index is the side given at construction. Registration lasts from constructor
 * to destructor.
 */
#include "game/match/SidePlayer.h"

#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/PlayerMessage.h"
#include "game/match/AiPlayer.h"

namespace ashvale {

SidePlayer::SidePlayer(int playedSide) : side(playedSide)
{
    GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventStartAiCalculation, 150);
}

SidePlayer::~SidePlayer()
{
    // The dispatcher may be gone before this object at shutdown.
    if (GameEventDispatcher::isAvailable()) {
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
}

void SidePlayer::handleEvent(const Message& message)
{
    const auto* about = dynamic_cast<const PlayerMessage*>(&message);
    // A player that is not an AiPlayer becomes null and is ignored.
    auto* player = about != nullptr ? dynamic_cast<AiPlayer*>(about->getPlayer()) : nullptr;
    if (message.getEventID() == kGameEventStartAiCalculation && player != nullptr &&
        player->getPlayerIndex() == side) {
        playTurn(player);
    }
}

} // namespace ashvale
