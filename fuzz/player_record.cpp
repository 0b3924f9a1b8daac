// Feeds arbitrary bytes to the reader of a player's save-game record. The first byte picks the
// save-game version (0 to 8), so the old and the compact layouts are both reached.
#include "engine/base/KTAutoreleasePool.h"
#include "game/core/DataInputStream.h"
#include "game/match/HumanPlayer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    ashvale::DataInputStream* stream = ashvale::DataInputStream::createWithData(data + 1, size - 1, "fuzz.sav");
    if (stream != nullptr) {
        ashvale::Player::createFromSavegame<ashvale::HumanPlayer>(stream, data[0] % 9);
    }
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
