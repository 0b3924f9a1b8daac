// Feeds arbitrary bytes to the reader of the trigger section of a save game. The first byte picks
// the save-game version (0 to 8), so the layouts with and without the two flags are both reached.
#include "engine/base/KTAutoreleasePool.h"
#include "game/core/DataInputStream.h"
#include "game/script/TriggerManager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    ashvale::DataInputStream* stream = ashvale::DataInputStream::createWithData(data + 1, size - 1, "fuzz.sav");
    if (stream != nullptr) {
        ashvale::TriggerManager::sharedInstance()->loadTriggers(stream, data[0] % 9);
    }
    ashvale::TriggerManager::purgeInstance();
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
