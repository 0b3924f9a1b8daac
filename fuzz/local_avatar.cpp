// A player's picture in the shared match folder, as any process with access to the folder may
// have left it: the whole input is the file. What the check lets through goes to the image
// decoder, which its own target covers.
#include <cstddef>
#include <cstdint>

#include "engine/base/KTAutoreleasePool.h"
#include "framework/services/multiplayer/platform/LocalAvatarFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvplatform::LocalAvatarFile::check(reinterpret_cast<const char*>(data), size, "fuzz input");
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
