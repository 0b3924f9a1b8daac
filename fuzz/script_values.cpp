// Feeds arbitrary bytes to the reader of the script-value section of a save game. The first byte
// picks the save-game version (0 to 8), so the old layout with the players' delayed functions is
// reached too. The manager runs no script here: the level of no game scene names none.
#include "engine/base/KTAutoreleasePool.h"
#include "game/core/DataInputStream.h"
#include "game/script/ScriptManager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    ashvale::ScriptManager::createInstanceWithGameScene(nullptr, true);
    ashvale::DataInputStream* stream = ashvale::DataInputStream::createWithData(data + 1, size - 1, "fuzz.sav");
    if (stream != nullptr) {
        ashvale::ScriptManager::sharedInstance()->load(stream, data[0] % 9);
    }
    ashvale::ScriptManager::purgeInstance();
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
