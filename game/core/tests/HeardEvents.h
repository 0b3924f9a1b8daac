#ifndef ASHVALE_CORE_TESTS_HEARDEVENTS_H
#define ASHVALE_CORE_TESTS_HEARDEVENTS_H

#include <initializer_list>
#include <string>
#include <vector>

#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/Message.h"

namespace ashvale {
namespace test {

// The chosen game events as they are sent, one line each: event number and both values.
class HeardEvents : public IGameEventReceiver {
public:
    HeardEvents(std::initializer_list<GameEvent> events)
    {
        for (GameEvent event : events) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 0);
        }
    }
    ~HeardEvents() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        log.push_back(std::to_string(message.getEventID()) + " " + std::to_string(message.getArg1()) + " " +
                      std::to_string(message.getArg2()));
    }
    std::vector<std::string> log;
};

} // namespace test
} // namespace ashvale

#endif
