// PVR texture files (versions 2 and 3), plain or wrapped in KTZ or gzip; the first byte picks the
// wrapping. Decoded levels are uploaded to an offscreen GL context.

#include "FuzzSupport.h"

#include "engine/render/KTTexturePVR.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzzsupport::ensureGL()) {
        return 0;
    }
    fuzzsupport::Input input = fuzzsupport::split(data, size);
    static const char* const names[] = {"input.pvr", "input.pvr.ccz", "input.pvr.gz"};
    std::string path = fuzzsupport::writeFile(names[input.selector % 3], input.data, input.size);
    kite::KTTexturePVR* texture = kite::KTTexturePVR::create(path.c_str());
    (void)texture;
    fuzzsupport::drainPool();
    return 0;
}
