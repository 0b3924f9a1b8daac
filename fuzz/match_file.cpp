// A match file of the shared match folder, as another copy of the game (or anything else with
// access to the folder) may have left it: the whole input is the file. What is accepted must
// write back to the same bytes when it is of the version this program writes, and an older one
// must write a file that reads back as the same match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/base/KTAutoreleasePool.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvplatform::LocalMatchFile file;
    if (file.decode(reinterpret_cast<const char*>(data), size, "fuzz input")) {
        const std::vector<char> written = file.encode();
        const uint32_t version = qvplatform::LocalMatchFile::kVersion;
        const bool newest = size >= 8 && data[4] == (version & 0xff) && data[5] == ((version >> 8) & 0xff) &&
                            data[6] == ((version >> 16) & 0xff) && data[7] == (version >> 24);
        qvplatform::LocalMatchFile again;
        if ((newest && written != std::vector<char>(data, data + size)) ||
            !again.decode(written.data(), written.size(), "fuzz output") || again.encode() != written) {
            std::abort();
        }
    }
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
