// The savegame bundle of a cloud download: both the "#head" format and the older "next" record
// chain, checked whole the way a download checks it before any file changes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/KTAutoreleasePool.h"
#include "game/cloud/SavegameBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> bytes(data, data + size);
    std::vector<ashvale::CloudSavegameData> files;
    if (ashvale::SavegameBundle::readBundle(bytes.data(), bytes.size(), files)) {
        for (const ashvale::CloudSavegameData& file : files) {
            if (!ashvale::SavegameBundle::isBundleFileName(file.name) || file.size != file.data.size()) {
                __builtin_trap();
            }
        }
    }
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
