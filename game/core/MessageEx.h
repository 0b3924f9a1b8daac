#ifndef ASHVALE_CORE_MESSAGEEX_H
#define ASHVALE_CORE_MESSAGEEX_H

#include "game/core/Message.h"

namespace kite {
class KTDictionary;
}

namespace ashvale {

// A message with an engine dictionary of further values, kept alive by the message.
class MessageEx : public Message {
public:
    MessageEx(GameEvent eventId, int arg1, int arg2, kite::KTDictionary* dictionary);
    ~MessageEx() override;

    MessageEx(const MessageEx&) = delete;
    MessageEx& operator=(const MessageEx&) = delete;

    kite::KTDictionary* getDictionary() const { return dictionary; }

private:
    kite::KTDictionary* dictionary;
};

} // namespace ashvale

#endif
