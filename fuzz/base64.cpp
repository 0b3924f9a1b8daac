// base64 text as embedded in property lists and TMX layers.

#include "FuzzSupport.h"

#include "engine/base/base64.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> text(data, data + size);
    unsigned char* decoded = nullptr;
    int length = kite::base64Decode(text.data(), static_cast<unsigned>(text.size()), &decoded);
    if (length > 0 && decoded) {
        // Touch every decoded byte so that a length beyond the buffer is caught.
        size_t sum = 0;
        for (int i = 0; i < length; ++i) {
            sum += decoded[i];
        }
        fuzzsupport::keep(sum);
    }
    free(decoded);
    return 0;
}
