#ifndef ASHVALE_CORE_IGAMEEVENTRECEIVER_H
#define ASHVALE_CORE_IGAMEEVENTRECEIVER_H

#include <map>

#include "game/core/GameEvent.h"

namespace ashvale {

class Message;

// Whatever registers with the game event dispatcher. The dispatcher records here the first
// priority the receiver gave for each event; it is kept for the receiver's lifetime, also across
// removal and new registration.
class IGameEventReceiver {
public:
    virtual ~IGameEventReceiver() = default;
    virtual void handleEvent(const Message& message) = 0;

private:
    friend class GameEventDispatcher;

    std::map<GameEvent, int> eventPriorities;
};

} // namespace ashvale

#endif
