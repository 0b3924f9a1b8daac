// A match file of the shared match folder, as another copy of the game (or anything else with
// access to the folder) may have left it: the whole input is the file. What is accepted must
// write back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/base/KTAutoreleasePool.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvplatform::LocalMatchFile file;
    if (file.decode(reinterpret_cast<const char*>(data), size, "fuzz input") &&
        file.encode() != std::vector<char>(data, data + size)) {
        std::abort();
    }
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
