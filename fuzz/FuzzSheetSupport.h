#ifndef ASHVALE_FUZZ_FUZZSHEETSUPPORT_H
#define ASHVALE_FUZZ_FUZZSHEETSUPPORT_H

// Shared by the sheet-reader targets: the input as a file the readers can open, and a texture
// that has a size but needs no GL context.
#include "engine/render/KTTexture2D.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

class SizedTexture : public kite::KTTexture2D
{
public:
    unsigned getPixelsWide() const override { return 256; }
    unsigned getPixelsHigh() const override { return 128; }
};

// Writes the input to "<folder>/sheet<extension>" once per run and returns "<folder>/sheet".
inline std::string writeSheet(const uint8_t* data, size_t size, const char* extension)
{
    static std::string folder;
    if (folder.empty()) {
        char pattern[] = "/tmp/ashvale-fuzz-XXXXXX";
        folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    }
    const std::string base = folder + "/sheet";
    FILE* out = std::fopen((base + extension).c_str(), "wb");
    if (out != nullptr) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    return base;
}

} // namespace fuzzing

#endif
