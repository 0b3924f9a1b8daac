/*
 * Stores an event's number and arguments, which stay fixed after construction.
 */
#include "game/core/Message.h"

namespace ashvale {

Message::Message(GameEvent eventId, int arg1, int arg2) : eventId(eventId), arg1(arg1), arg2(arg2) {}

Message::~Message() = default;

} // namespace ashvale
