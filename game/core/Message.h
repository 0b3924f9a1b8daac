#ifndef ASHVALE_CORE_MESSAGE_H
#define ASHVALE_CORE_MESSAGE_H

#include <cstdint>

#include "game/core/GameEvent.h"

namespace ashvale {

// The record of a game event: its number and two int arguments. Receivers test for the
// subclass before reading added fields and must not keep the record.
class Message {
public:
    Message(GameEvent eventId, int arg1, int arg2);
    virtual ~Message();

    GameEvent getEventID() const { return eventId; }
    int getArg1() const { return arg1; }
    int getArg2() const { return arg2; }

private:
    GameEvent eventId;
    int32_t arg1;
    int32_t arg2;
};

} // namespace ashvale

#endif
