// The player's files: the first byte picks the reader ("user.sav" when even, "onlinecfg.sav"
// when odd), the rest is the file. Cloud restores feed downloaded files to the same readers.
#include <cstddef>
#include <cstdint>

#include "engine/base/KTAutoreleasePool.h"
#include "game/core/DataInputStream.h"
#include "game/profile/PlayerProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    ashvale::PlayerProfile* profile = ashvale::PlayerProfile::create();
    ashvale::DataInputStream* stream = ashvale::DataInputStream::createWithData(data + 1, size - 1, "fuzz.sav");
    stream->setLogsFailures(false);
    if (data[0] % 2 == 0) {
        profile->loadFromStream(stream);
    } else {
        profile->loadOnlineConfigFromStream(stream);
    }
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
