// The head of an online match state as the other device sends it in its turn data: the whole
// input is the turn data. An accepted head never lists more participants than the bytes held.
#include "engine/base/KTAutoreleasePool.h"
#include "game/core/DataInputStream.h"
#include "game/match/TurnDataHead.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ashvale::DataInputStream* stream = ashvale::DataInputStream::createWithData(data, size, "turn.data");
    if (stream != nullptr) {
        ashvale::TurnDataHead head;
        if (head.read(stream) && head.participants.size() * 6 > size) {
            __builtin_trap();
        }
    }
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
