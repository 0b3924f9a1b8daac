// zlib and gzip data in memory, and gzip and KTZ files.

#include "FuzzSupport.h"

#include "engine/render/ZipUtils.h"

#include <cstdlib>
#include <vector>

// Sends the bytes after the selector to one of four inflate routines, chosen by the selector's
// remainder modulo 4. An empty input counts as selector 0 with no bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Input input = fuzzsupport::split(data, size);
    std::vector<unsigned char> bytes(input.data, input.data + input.size);
    unsigned char* out = nullptr;
    switch (input.selector % 4) {
    case 0:
        kite::ZipUtils::ktInflateMemory(bytes.data(), static_cast<unsigned>(bytes.size()), &out);
        break;
    case 1:
        // The size hint follows the selector too: 5 gives 320, and the largest that lands here,
        // 253, gives 16192.
        kite::ZipUtils::ktInflateMemoryWithHint(bytes.data(), static_cast<unsigned>(bytes.size()), &out,
                                                input.selector * 64u);
        break;
    case 2:
        kite::ZipUtils::ktInflateGZipFile(fuzzsupport::writeFile("input.gz", input.data, input.size).c_str(), &out);
        break;
    default:
        kite::ZipUtils::ktInflateKTZFile(fuzzsupport::writeFile("input.ccz", input.data, input.size).c_str(), &out);
        break;
    }
    // Still null if the routine set nothing, which free accepts.
    free(out);
    return 0;
}
