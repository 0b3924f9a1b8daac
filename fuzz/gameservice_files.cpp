// The local game service's files: the first byte picks the reader (identity, achievements,
// leaderboards, quest progress from the writable folder, or the bundle's quest table), the rest
// is the property list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDictionary.h"
#include "framework/services/socialgaming/platform/LocalGameService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The service looks into the writable folder: the process's own, not the user's.
    [[maybe_unused]] static const bool privateFolder =
        setenv("XDG_DATA_HOME", fuzzsupport::folder().c_str(), 1) == 0;
    kite::KTDictionary* file =
        kite::KTDictionary::createWithData(reinterpret_cast<const char*>(data + 1), static_cast<unsigned int>(size - 1));
    if (file != nullptr) {
        qvplatform::LocalGameService service;
        switch (data[0] % 5) {
        case 0:
            service.readIdentity(file);
            break;
        case 1:
            service.readAchievements(file);
            break;
        case 2:
            service.readLeaderboards(file);
            break;
        case 3:
            service.readQuestProgress(file);
            break;
        default:
            service.readQuestTable(file);
            break;
        }
    }
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
