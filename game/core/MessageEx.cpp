/*
 * Retains the optional dictionary on construction and releases it on destruction, so the pair
 * stays balanced; null skips both.
 */
#include "game/core/MessageEx.h"

#include "engine/base/KTDictionary.h"

namespace ashvale {

MessageEx::MessageEx(GameEvent eventId, int arg1, int arg2, kite::KTDictionary* dictionary)
    : Message(eventId, arg1, arg2), dictionary(dictionary)
{
    if (dictionary != nullptr) {
        dictionary->retain();
    }
}

MessageEx::~MessageEx()
{
    if (dictionary != nullptr) {
        dictionary->release();
    }
}

} // namespace ashvale
