// A match as a copy keeps it in its player's data folder: the keep's head (flags and the player's
// last turn) and the match file. A player may copy anything there; the whole input is the file.
// What is accepted must write back to the same bytes when its match is of the version this program
// writes, and read back as the same entry in any case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/base/KTAutoreleasePool.h"
#include "framework/services/multiplayer/platform/LocalMatchKeep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using qvplatform::LocalMatchKeep;
    LocalMatchKeep::Entry entry;
    if (LocalMatchKeep::decode(reinterpret_cast<const char*>(data), size, "fuzz input", entry)) {
        const std::vector<char> written = LocalMatchKeep::encode(entry);
        const size_t head = LocalMatchKeep::kHeadSize;
        const uint32_t version = qvplatform::LocalMatchFile::kVersion;
        const bool newest = size >= head + 8 && data[head + 4] == (version & 0xff) && data[head + 5] == 0 &&
                            data[head + 6] == 0 && data[head + 7] == 0;
        LocalMatchKeep::Entry again;
        if ((newest && written != std::vector<char>(data, data + size)) ||
            !LocalMatchKeep::decode(written.data(), written.size(), "fuzz output", again) ||
            LocalMatchKeep::encode(again) != written || again.digest != entry.digest) {
            std::abort();
        }
    }
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
