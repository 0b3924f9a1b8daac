// TGA images as the tile-map atlas reads them, from memory and from a file.

#include "FuzzSupport.h"

#include "engine/render/ktImageTGA.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kite::sImageTGA info;
    std::memset(&info, 0, sizeof(info));
    kite::tgaLoadFromBuffer(data, size, &info);
    if (info.status == kite::kTGALoaded && info.imageData) {
        kite::tgaRGBtogreyscale(&info);
    }
    free(info.imageData);
    kite::sImageTGA* loaded = kite::tgaLoad(fuzzsupport::writeFile("input.tga", data, size).c_str());
    if (loaded) {
        kite::tgaDestroy(loaded);
    }
    return 0;
}
