/*
 * Checks that PNG, JPEG, WebP and raw pixels become RGBA, that damaged input is refused, and that
 * images are saved as PNG or JPEG. The encoded input is made during the test, and `decode` runs it
 * through an image and copies out the result for comparison. Premultiplied alpha is the recurring
 * question: PNGs with transparency come out premultiplied, the other formats do not, and saving a
 * PNG with alpha divides it out again. Tests that touch files work in a temporary folder.
 */
#include "engine/render/KTImage.h"

#include "engine/render/tests/ImageFixtures.h"
#include "engine/render/tests/RenderTestFiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kite {
namespace test {
namespace {

using Pixels = std::vector<unsigned char>;

// A copy of what the image reported, which stays valid after the image is released. If decoding
// failed, `ok` is false and the rest keeps its defaults.
struct DecodedImage {
    bool ok = false;
    unsigned width = 0;
    unsigned height = 0;
    int channels = 0;
    bool hasAlpha = false;
    bool premultiplied = false;
    Pixels pixels;
};

// Takes the bytes by value because the image wants a pointer to non-const data. The image is
// released on both paths.
DecodedImage decode(Pixels bytes, KTImage::EImageFormat format)
{
    DecodedImage result;
    KTImage* image = new KTImage();
    // data() of an empty vector may or may not be null, so the null pointer is passed explicitly
    // to make the empty case the same everywhere.
    result.ok = image->initWithImageData(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()), format);
    if (result.ok) {
        result.width = image->getWidth();
        result.height = image->getHeight();
        result.channels = image->getChannels();
        result.hasAlpha = image->hasAlpha();
        result.premultiplied = image->isPremultipliedAlpha();
        // getDataLen counts pixels and not bytes, hence the factor of 4 for RGBA.
        result.pixels.assign(image->getData(), image->getData() + image->getDataLen() * 4);
    }
    image->release();
    return result;
}

// One PNG to encode together with what decoding it must give. `premultiplied` is expected whenever
// the file carries transparency, be it an alpha channel or a tRNS chunk.
struct PngCase {
    const char* name;
    PngFixture fixture;
    bool premultiplied;
    Pixels expected; // RGBA of every pixel after decoding
};

// Sets no height, so the fixture's default applies; the test expects one row, which makes the
// width the number of pixels.
PngFixture png(unsigned width, int colorType, int bitDepth, Pixels pixels)
{
    PngFixture fixture;
    fixture.width = width;
    fixture.colorType = colorType;
    fixture.bitDepth = bitDepth;
    fixture.pixels = std::move(pixels);
    return fixture;
}

std::vector<PngCase> pngCases()
{
    std::vector<PngCase> cases;
    cases.push_back({"grey", png(2, PNG_COLOR_TYPE_GRAY, 8, {0, 200}), false, {0, 0, 0, 255, 200, 200, 200, 255}});
    // Grey 200 at alpha 128 becomes 200 x 128 / 255, about 100. At alpha 0 the colour is wiped out
    // altogether, so 255 turns into 0.
    cases.push_back({"grey alpha", png(2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 128, 255, 0}), true,
                     {100, 100, 100, 128, 0, 0, 0, 0}});
    cases.push_back({"rgb", png(2, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 250, 128, 1}), false,
                     {10, 20, 30, 255, 250, 128, 1, 255}});
    cases.push_back({"rgba", png(2, PNG_COLOR_TYPE_RGBA, 8, {255, 128, 0, 128, 40, 80, 120, 255}), true,
                     {128, 64, 0, 128, 40, 80, 120, 255}});
    cases.push_back({"rgba 16 bit", png(1, PNG_COLOR_TYPE_RGBA, 16, {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), true,
                     {255, 0, 255, 255}});
    // A 16-bit sample is stored high byte first, and only that byte is kept: 0x40FF becomes 0x40,
    // which is 64, where rounding would give 65.
    cases.push_back({"rgb 16 bit", png(1, PNG_COLOR_TYPE_RGB, 16, {0x80, 0x00, 0x40, 0xFF, 0x20, 0x10}), false,
                     {128, 64, 32, 255}});

    PngFixture palette = png(3, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2});
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    cases.push_back({"palette", palette, false, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}});

    PngFixture paletteTrns = palette;
    // The chunk may be shorter than the palette. Entry 0 becomes transparent, entry 1 gets alpha
    // 128, and entry 2, which has no value, stays opaque.
    paletteTrns.trnsAlpha = {0, 128};
    cases.push_back({"palette with tRNS", paletteTrns, true, {0, 0, 0, 0, 0, 128, 0, 128, 0, 0, 255, 255}});

    // Here the chunk names one grey value that counts as transparent. The pixel with 7 loses its
    // colour and alpha, while the one with 9 stays opaque.
    PngFixture greyTrns = png(2, PNG_COLOR_TYPE_GRAY, 8, {7, 9});
    greyTrns.trnsColor = true;
    greyTrns.trnsValue.gray = 7;
    cases.push_back({"grey with tRNS", greyTrns, true, {0, 0, 0, 0, 9, 9, 9, 255}});

    PngFixture rgbTrns = png(2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
    rgbTrns.trnsColor = true;
    rgbTrns.trnsValue.red = 4;
    rgbTrns.trnsValue.green = 5;
    rgbTrns.trnsValue.blue = 6;
    cases.push_back({"rgb with tRNS", rgbTrns, true, {1, 2, 3, 255, 0, 0, 0, 0}});

    // The eight pixels share one byte, highest bit first: 0xA0 is 10100000, so the first and third
    // are white. A set bit has to be stretched to 255, not left at 1.
    cases.push_back({"grey 1 bit", png(8, PNG_COLOR_TYPE_GRAY, 1, {0xA0}), false,
                     {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                      0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}});
    return cases;
}

TEST(KTImageDecode, PngOfEveryColourTypeBecomesPremultipliedRGBA)
{
    for (const PngCase& c : pngCases()) {
        SCOPED_TRACE(c.name);
        Pixels bytes = encodePng(c.fixture);
        ASSERT_FALSE(bytes.empty());
        DecodedImage image = decode(bytes, KTImage::kFmtPng);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.width, c.fixture.width);
        EXPECT_EQ(image.height, 1u);
        EXPECT_EQ(image.channels, 4);
        // True even for grey and RGB files, because the output has an alpha channel in every case.
        // It does not tell whether the picture has transparent parts.
        EXPECT_TRUE(image.hasAlpha);
        EXPECT_EQ(image.premultiplied, c.premultiplied);
        EXPECT_EQ(image.pixels, c.expected);
    }
}

TEST(KTImageDecode, JpegIsOpaqueAndNotPremultiplied)
{
    struct JpegCase {
        const char* name;
        int components;
        Pixels colour;
        Pixels expected;
    };
    const JpegCase cases[] = {
        {"rgb", 3, {200, 100, 50}, {200, 100, 50}},
        {"grey", 1, {90}, {90, 90, 90}},
    };
    for (const JpegCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels source;
        // Fills the whole picture with one colour, which JPEG changes very little, so a tolerance
        // of 3 is enough below.
        for (int i = 0; i < 16 * 8; ++i) {
            source.insert(source.end(), c.colour.begin(), c.colour.end());
        }
        DecodedImage image = decode(encodeJpeg(16, 8, c.components, source), KTImage::kFmtJpg);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.width, 16u);
        EXPECT_EQ(image.height, 8u);
        EXPECT_TRUE(image.hasAlpha);
        EXPECT_FALSE(image.premultiplied);
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(image.pixels[i + k], c.expected[k], 3);
            }
            EXPECT_EQ(image.pixels[i + 3], 255);
        }
    }
}

TEST(KTImageDecode, PlatformFormatsAreSniffedFromTheData)
{
    Pixels pngBytes = encodePng(png(1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}));
    Pixels jpegBytes = encodeJpeg(8, 8, 1, Pixels(64, 128));
    // The bytes are the same for every format named here, including wrong ones such as JPEG for
    // PNG data. So among these formats the name does not decide which decoder runs.
    const KTImage::EImageFormat named[] = {KTImage::kFmtJpg, KTImage::kFmtPng, KTImage::kFmtTiff,
                                           static_cast<KTImage::EImageFormat>(4), KTImage::kFmtUnKnown};
    for (KTImage::EImageFormat format : named) {
        SCOPED_TRACE(static_cast<int>(format));
        EXPECT_TRUE(decode(pngBytes, format).ok);
        EXPECT_TRUE(decode(jpegBytes, format).ok);
    }
}

TEST(KTImageDecode, WebpDecodesStraightRGBA)
{
    // Four pixels with alpha 255, 128, 0 and 40. The second keeps its green of 255, where a
    // premultiplied result would have 128.
    Pixels rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    DecodedImage image = decode(encodeWebpLossless(2, 2, rgba), KTImage::kFmtWebp);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_TRUE(image.hasAlpha);
    EXPECT_FALSE(image.premultiplied);
    // Lossless WebP may drop the colour of fully transparent pixels.
    EXPECT_EQ(Pixels(image.pixels.begin(), image.pixels.begin() + 8), Pixels(rgba.begin(), rgba.begin() + 8));
    // Index 11 is the alpha of the third pixel. Its colour at 8 to 10 is left out of the
    // comparison.
    EXPECT_EQ(image.pixels[11], 0);
    EXPECT_EQ(Pixels(image.pixels.begin() + 12, image.pixels.end()), Pixels(rgba.begin() + 12, rgba.end()));
}

// The PNG with its header's size replaced (and the header's checksum made right again).
Pixels withPngSize(Pixels bytes, uint32_t width, uint32_t height)
{
    // A PNG begins with 8 signature bytes, 4 of chunk length and the 4 letters IHDR, so the width
    // starts at byte 16 and the height at 20, both with the highest byte first.
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        bytes[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored right behind them at 29. Left as it was, it would get the file refused for the wrong
    // reason.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, bytes.data() + 12, 17));
    for (int i = 0; i < 4; ++i) {
        bytes[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    }
    return bytes;
}

// The JPEG with the size in its frame header replaced.
Pixels withJpegSize(Pixels bytes, unsigned width, unsigned height)
{
    // Looks for the marker of a baseline (0xC0) or progressive (0xC2) frame. Two length bytes and
    // one for the precision follow it, so the height is at offset 5 and the width at 7. The loop
    // condition keeps the last write, at i + 8, inside the data.
    for (size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<unsigned char>(height >> 8);
            bytes[i + 6] = static_cast<unsigned char>(height);
            bytes[i + 7] = static_cast<unsigned char>(width >> 8);
            bytes[i + 8] = static_cast<unsigned char>(width);
            // Only the first frame header is changed. Without any match, the bytes are returned as
            // they came.
            break;
        }
    }
    return bytes;
}

TEST(KTImageDecode, BadInputFailsCleanly)
{
    // Valid files of each kind, from which the truncated and resized cases below are derived.
    Pixels pngBytes = encodePng(png(4, PNG_COLOR_TYPE_RGBA, 8, Pixels(16, 77)));
    Pixels jpegBytes = encodeJpeg(16, 16, 3, Pixels(16 * 16 * 3, 99));
    Pixels webpBytes = encodeWebpLossless(2, 2, Pixels(16, 200));
    struct BadCase {
        const char* name;
        Pixels bytes;
        KTImage::EImageFormat format;
    };
    // At 4 bytes a pixel, 65535 x 65535 needs about 17 GB, more than 32 bits can count. The JPEG's
    // 4616 x 65282 needs about 1.2 GB, which still fits into an int, so a check for overflow alone
    // would let it through. The WebP file sent to the platform decoder is valid, which shows that
    // WebP must be asked for by its own format.
    const BadCase cases[] = {
        {"empty", {}, KTImage::kFmtPng},
        {"garbage", Pixels(64, 0x42), KTImage::kFmtUnKnown},
        {"truncated png", Pixels(pngBytes.begin(), pngBytes.begin() + pngBytes.size() / 2), KTImage::kFmtPng},
        {"png signature only", Pixels(pngBytes.begin(), pngBytes.begin() + 8), KTImage::kFmtPng},
        {"truncated jpeg", Pixels(jpegBytes.begin(), jpegBytes.begin() + 40), KTImage::kFmtJpg},
        {"truncated webp", Pixels(webpBytes.begin(), webpBytes.begin() + webpBytes.size() / 2), KTImage::kFmtWebp},
        {"png as webp", pngBytes, KTImage::kFmtWebp},
        {"webp through the platform decoder", webpBytes, KTImage::kFmtUnKnown},
        // Headers claiming gigabytes of pixels are refused before anything is allocated.
        {"png claiming 65535 x 65535", withPngSize(pngBytes, 65535, 65535), KTImage::kFmtPng},
        {"jpeg claiming 4616 x 65282", withJpegSize(jpegBytes, 4616, 65282), KTImage::kFmtJpg},
        {"webp canvas claiming 65288 x 65494",
         {'R', 'I', 'F', 'F', 0x7c, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 0x0a, 0, 0, 0, 0x10, 0, 0, 0, 0x07,
          0xff, 0, 0xd5, 0xff, 0, 'A', 'L', 'P', 'H', 0x18, 0, 0, 0, 0x01, 0x99, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
          'B', '8', 0, 0, 0xf0, 0x01, 0, 0x5c, 0x01, 0x2a, 0, 0, 0xfc, 0, 0, 0},
         KTImage::kFmtWebp},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode(c.bytes, c.format).ok);
    }
}

TEST(KTImageDecode, RawDataIsCopied)
{
    Pixels raw = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    KTImage* image = new KTImage();
    // Raw data has no header, so the caller gives width, height and bits per component. 2 x 2
    // pixels of 4 bytes make exactly the 16 supplied.
    ASSERT_TRUE(image->initWithImageData(raw.data(), static_cast<int>(raw.size()), KTImage::kFmtRawData, 2, 2, 8));
    // Changing the source afterwards must not show in the image, which proves that it does not
    // point into the caller's buffer.
    raw[0] = 99;
    EXPECT_EQ(image->getData()[0], 1);
    EXPECT_EQ(image->getDataLen(), 4);
    EXPECT_EQ(image->getBitsPerComponent(), 8);
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_FALSE(image->isPremultipliedAlpha());
    // The raw path does not fill in the channel count, unlike the PNG decoder, which reports 4.
    EXPECT_EQ(image->getChannels(), 0);
    image->release();

    struct RawCase {
        const char* name;
        int length;
        int width;
        int height;
    };
    // Each case breaks one condition. 15 bytes are one short of 2 x 2 x 4, and -2 x -2 x 4 is
    // again 16, so the negative sizes would pass if only the product were compared with the
    // length.
    const RawCase refused[] = {
        {"zero width", 16, 0, 2}, {"zero height", 16, 2, 0}, {"short buffer", 15, 2, 2}, {"negative", 16, -2, -2}};
    for (const RawCase& c : refused) {
        SCOPED_TRACE(c.name);
        KTImage* rejected = new KTImage();
        EXPECT_FALSE(rejected->initWithImageData(raw.data(), c.length, KTImage::kFmtRawData, c.width, c.height, 8));
        rejected->release();
    }
}

// The caller owns the image and must release it. Casting the const away is harmless, as the pixels
// are only copied. The result of the call is not checked, so the size has to match the data.
KTImage* rawImage(unsigned width, unsigned height, const Pixels& rgba)
{
    KTImage* image = new KTImage();
    image->initWithImageData(const_cast<unsigned char*>(rgba.data()), static_cast<int>(rgba.size()),
                             KTImage::kFmtRawData, static_cast<int>(width), static_cast<int>(height), 8);
    return image;
}

TEST(KTImageSave, PngKeepsAlphaUnpremultipliedOrDropsIt)
{
    TemporaryFolder folder;
    // Raw pixels are treated as premultiplied when saved, so the first one stands for a colour
    // twice as bright at half opacity.
    KTImage* image = rawImage(2, 1, {64, 32, 16, 128, 10, 20, 30, 255});
    ASSERT_TRUE(image->saveToFile(folder.file("alpha.png").c_str(), false));
    ASSERT_TRUE(image->saveToFile(folder.file("rgb.png").c_str(), true));
    image->release();

    unsigned width = 0;
    unsigned height = 0;
    unsigned channels = 0;
    Pixels alpha = decodePngStraight(folder.read("alpha.png"), &width, &height, &channels);
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
    EXPECT_EQ(channels, 4u);
    // Alpha is divided out again: 64 x 255 / 128 = 127.5 is written as 128. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(alpha, (Pixels{128, 64, 32, 128, 10, 20, 30, 255}));

    Pixels rgb = decodePngStraight(folder.read("rgb.png"), &width, &height, &channels);
    EXPECT_EQ(channels, 3u);
    // Without the alpha channel the stored colours are written as they are, so 64 is not turned
    // back into 128. The 255 is added when the file is read.
    EXPECT_EQ(rgb, (Pixels{64, 32, 16, 255, 10, 20, 30, 255}));
}

TEST(KTImageSave, PathsWithoutLowerCasePngExtensionWriteJpeg)
{
    TemporaryFolder folder;
    Pixels rgba;
    for (int i = 0; i < 8 * 8; ++i) {
        rgba.insert(rgba.end(), {200, 100, 50, 255});
    }
    KTImage* image = rawImage(8, 8, rgba);
    // The extension is compared with regard to case, so "upper.PNG" gets JPEG data in spite of its
    // name.
    for (const char* name : {"photo.jpg", "upper.PNG"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(image->saveToFile(folder.file(name).c_str(), false));
        Pixels bytes = folder.read(name);
        ASSERT_GE(bytes.size(), 3u);
        // JPEG data begins with 0xFF 0xD8, so the format is recognised by the content and not by
        // the file name.
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
        DecodedImage back = decode(bytes, KTImage::kFmtUnKnown);
        ASSERT_TRUE(back.ok);
        EXPECT_NEAR(back.pixels[0], 200, 3);
        EXPECT_NEAR(back.pixels[1], 100, 3);
        EXPECT_NEAR(back.pixels[2], 50, 3);
    }
    image->release();
    // Only the two files: no temporary names are left behind.
    EXPECT_EQ(folder.entries().size(), 2u);
}

TEST(KTImageSave, FailuresLeaveNothingBehind)
{
    TemporaryFolder folder;
    KTImage* empty = new KTImage();
    // An image that was never given pixels has nothing to write, and the call must fail before it
    // creates a file.
    EXPECT_FALSE(empty->saveToFile(folder.file("empty.png").c_str(), false));
    empty->release();
    KTImage* image = rawImage(1, 1, {1, 2, 3, 4});
    // Saving does not create missing folders, so a path into one that does not exist fails.
    EXPECT_FALSE(image->saveToFile(folder.file("missing/dir.png").c_str(), false));
    image->release();
    // Neither a partial file nor a temporary one may remain after either failure.
    EXPECT_TRUE(folder.entries().empty());
}

TEST(KTImageFile, DecodesFromFilesAndRefusesMissingOrEmptyOnes)
{
    TemporaryFolder folder;
    std::string path = folder.write("image.png", encodePng(png(1, PNG_COLOR_TYPE_RGB, 8, {9, 8, 7})));
    std::string empty = folder.write("empty.png", {});
    KTImage* image = new KTImage();
    ASSERT_TRUE(image->initWithImageFile(path.c_str(), KTImage::kFmtPng));
    EXPECT_EQ(image->getData()[0], 9);
    image->release();

    // A file of zero bytes can be opened and read, unlike a missing one, so it has to be refused
    // at a later point. Both go through the thread-safe loader, while the good file above used the
    // ordinary one.
    for (const std::string& bad : {folder.file("missing.png"), empty}) {
        KTImage* failing = new KTImage();
        EXPECT_FALSE(failing->initWithImageFileThreadSafe(bad.c_str(), KTImage::kFmtPng)) << bad;
        failing->release();
    }
}

TEST(KTImageFlags, PremultiplyOnLoadingFlagIsKept)
{
    EXPECT_TRUE(KTImage::getPremultiplyAlphaOnLoading());
    // The flag is static and shared by all images, so the test has to set it back to true at its
    // end.
    KTImage::setPremultiplyAlphaOnLoading(false);
    EXPECT_FALSE(KTImage::getPremultiplyAlphaOnLoading());
    // No decoder reads it: alpha PNGs stay premultiplied.
    PngFixture fixture = png(1, PNG_COLOR_TYPE_RGBA, 8, {200, 100, 50, 128});
    EXPECT_TRUE(decode(encodePng(fixture), KTImage::kFmtPng).premultiplied);
    KTImage::setPremultiplyAlphaOnLoading(true);
}

} // namespace
} // namespace test
} // namespace kite
