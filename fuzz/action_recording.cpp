// The action recording and unit snapshots of a save game, which reach us as an online opponent's
// turn data. The first byte picks the save-game version (0 to 8), so the old and the compact
// snapshot layouts are both reached.
#include "engine/base/KTAutoreleasePool.h"
#include "game/core/DataInputStream.h"
#include "game/match/ActionRecorder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    ashvale::DataInputStream* stream = ashvale::DataInputStream::createWithData(data + 1, size - 1, "fuzz.sav");
    if (stream != nullptr) {
        ashvale::ActionRecorder* recorder = ashvale::ActionRecorder::sharedInstance();
        if (!recorder->read(stream, data[0] % 9) && (recorder->hasActions() || !recorder->getSnapshots().empty())) {
            // A refused recording leaves nothing behind.
            __builtin_trap();
        }
        ashvale::ActionRecorder::purgeInstance();
    }
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
