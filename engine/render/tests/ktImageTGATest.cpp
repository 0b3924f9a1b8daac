/*
 * Builds small TGA files in memory, writes them to a temporary folder and checks what the loader
 * makes of them. tgaCases() is the table: each entry pairs a file with the status it must give
 * and, when it loads, the pixels. Damaged and overstated files are listed beside good ones, so a
 * new format rule is best added as another entry. Two further tests cover a missing file and the
 * conversion to grey.
 */
#include "engine/render/ktImageTGA.h"

#include "engine/render/tests/RenderTestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace kite {
namespace test {
namespace {

using Bytes = std::vector<unsigned char>;

// A TGA header has 18 bytes, with width and height stored low byte first: 1024 is 0x0400 and
// becomes 0x00, 0x04. A width of -1 becomes 0xFF, 0xFF, which the negative size case uses.
Bytes tgaHeader(unsigned char type, int width, int height, unsigned char depth, unsigned char descriptor)
{
    Bytes header(18, 0);
    header[2] = type;
    header[12] = static_cast<unsigned char>(width & 0xFF);
    header[13] = static_cast<unsigned char>((width >> 8) & 0xFF);
    header[14] = static_cast<unsigned char>(height & 0xFF);
    header[15] = static_cast<unsigned char>((height >> 8) & 0xFF);
    header[16] = depth;
    header[17] = descriptor;
    return header;
}

Bytes tga(unsigned char type, int width, int height, unsigned char depth, unsigned char descriptor, Bytes body)
{
    Bytes file = tgaHeader(type, width, height, depth, descriptor);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// For a case that must fail, pixels stays empty and is not compared.
struct TgaCase {
    const char* name;
    Bytes file;
    int status;
    Bytes pixels; // expected when loaded
    int flipped;
};

std::vector<TgaCase> tgaCases()
{
    // In the top-down case the two rows change places and blue and red are swapped: 10 20 30 40,
    // 50 60 70 80 loads as 70 60 50 80, 30 20 10 40. In run-length data, 0x82 has the top bit set
    // and 2 below it, a run of 2 + 1 = 3 pixels, while 0x00 announces one raw pixel.
    return {
        // BGR on disk becomes RGB.
        {"true colour 24 bit", tga(2, 2, 1, 24, 0, {1, 2, 3, 4, 5, 6}), kTGALoaded, {3, 2, 1, 6, 5, 4}, 0},
        {"true colour 32 bit top-down is flipped",
         tga(2, 1, 2, 32, 0x20, {10, 20, 30, 40, 50, 60, 70, 80}), kTGALoaded, {70, 60, 50, 80, 30, 20, 10, 40}, 0},
        {"grey", tga(3, 3, 1, 8, 0, {7, 8, 9}), kTGALoaded, {7, 8, 9}, 0},
        // One repeated run of 3 and one raw run of 1.
        {"run-length", tga(10, 4, 1, 24, 0, {0x82, 1, 2, 3, 0x00, 4, 5, 6}), kTGALoaded,
         {3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4}, 0},
        // The data ends after the first run: half an image is not an image.
        {"run-length cut short", tga(10, 4, 1, 24, 0, {0x81, 1, 2, 3}), kTGAReadingFailed, {}, 0},
        // Headers alone must not make the loader allocate what they claim.
        {"header claiming 32767 x 32767 without pixels", tga(2, 32767, 32767, 32, 0, {}), kTGAHeaderOrMemoryFailure, {}, 0},
        {"header claiming 1024 x 1024 without pixels", tga(2, 1024, 1024, 32, 0, {1, 2, 3, 4}), kTGAReadingFailed, {}, 0},
        {"run-length header claiming more than its packets hold", tga(10, 1024, 1024, 24, 0, {0xFF, 1, 2, 3}),
         kTGAReadingFailed, {}, 0},
        {"colour-mapped", tga(1, 1, 1, 8, 0, {0}), kTGAIndexedColour, {}, 0},
        {"unknown type", tga(9, 1, 1, 8, 0, {0}), kTGAUnsupportedType, {}, 0},
        {"shorter than a header", Bytes(17, 0), kTGAHeaderOrMemoryFailure, {}, 0},
        {"truncated pixels", tga(2, 2, 2, 24, 0, {1, 2, 3}), kTGAReadingFailed, {}, 0},
        {"pixels wider than 32 bits", tga(2, 1, 1, 40, 0, Bytes(5, 0)), kTGAHeaderOrMemoryFailure, {}, 0},
        {"partial bytes per pixel", tga(2, 1, 1, 15, 0, Bytes(2, 0)), kTGAHeaderOrMemoryFailure, {}, 0},
        {"negative size", tga(2, -1, 1, 24, 0, Bytes(3, 0)), kTGAHeaderOrMemoryFailure, {}, 0},
    };
}

TEST(ktImageTGA, LoadsSupportedTypesAndReportsTheRest)
{
    TemporaryFolder folder;
    for (const TgaCase& c : tgaCases()) {
        SCOPED_TRACE(c.name);
        std::string path = folder.write("image.tga", c.file);
        sImageTGA* info = tgaLoad(path.c_str());
        // A file that exists yields an info object even when loading fails; the reason is in its
        // status.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->status, c.status);
        if (c.status == kTGALoaded) {
            // The cast comes first so that the whole product is computed as size_t.
            size_t size = static_cast<size_t>(info->width) * info->height * (info->pixelDepth / 8);
            EXPECT_EQ(Bytes(info->imageData, info->imageData + size), c.pixels);
            EXPECT_EQ(info->flipped, c.flipped);
        }
        tgaDestroy(info);
    }
}

TEST(ktImageTGA, MissingFileGivesNull)
{
    TemporaryFolder folder;
    EXPECT_EQ(tgaLoad(folder.file("missing.tga").c_str()), nullptr);
    tgaDestroy(nullptr);
}

TEST(ktImageTGA, GreyscaleConversionWeighsTheChannels)
{
    sImageTGA info = {};
    // The parsed header supplies the 2 x 1 size and the 24 bit depth that the conversion works
    // from.
    ASSERT_TRUE(tgaLoadHeader(tgaHeader(2, 2, 1, 24, 0).data(), 18, &info));
    info.imageData = static_cast<unsigned char*>(malloc(6));
    const unsigned char pixels[6] = {255, 0, 0, 100, 200, 50};
    memcpy(info.imageData, pixels, 6);
    tgaRGBtogreyscale(&info);
    EXPECT_EQ(info.pixelDepth, 8);
    EXPECT_EQ(info.type, 3);
    // The exact values are 76.5 and 153.5, so the fraction is dropped and not rounded.
    EXPECT_EQ(info.imageData[0], 76);  // 0.30 * 255
    EXPECT_EQ(info.imageData[1], 153); // 30 + 118 + 5.5
    // An 8-bit image stays as it is.
    tgaRGBtogreyscale(&info);
    EXPECT_EQ(info.imageData[0], 76);
    // info itself is on the stack, so just its pixels are freed.
    free(info.imageData);
}

} // namespace
} // namespace test
} // namespace kite
