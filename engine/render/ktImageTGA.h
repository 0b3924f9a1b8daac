#ifndef KITE_RENDER_KTIMAGETGA_H
#define KITE_RENDER_KTIMAGETGA_H

#include <cstdint>

namespace kite {

// Outcome of a TGA load.
enum {
    kTGALoaded = 0,
    kTGAReadingFailed = 2,
    kTGAIndexedColour = 3,
    kTGAHeaderOrMemoryFailure = 4,
    kTGAUnsupportedType = 5
};

// A TGA image as the tile-map atlas reads it: rows in RGB(A) byte order, bottom row first
// unless the file stored them top-down and flipping failed.
struct sImageTGA {
    int32_t status;
    uint8_t type;
    uint8_t pixelDepth;
    int16_t width;
    int16_t height;
    unsigned char* imageData;
    int32_t flipped;
};

// Null only when the file cannot be read; otherwise the record, with its status telling the rest.
sImageTGA* tgaLoad(const char* path);
bool tgaLoadHeader(const unsigned char* buffer, unsigned long size, sImageTGA* info);
bool tgaLoadImageData(const unsigned char* buffer, unsigned long size, sImageTGA* info);
// Decodes a whole file held in memory into `info` (header, pixels and the flip).
void tgaLoadFromBuffer(const unsigned char* buffer, unsigned long size, sImageTGA* info);
void tgaFlipImage(sImageTGA* info);
void tgaRGBtogreyscale(sImageTGA* info);
void tgaDestroy(sImageTGA* info);

} // namespace kite

#endif
