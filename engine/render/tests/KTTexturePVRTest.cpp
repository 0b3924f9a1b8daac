/*
 * Assembles PVR files of versions 2 and 3 byte by byte, plain or inside gzip and KTZ wrappers, and
 * checks what KTTexturePVR and KTTexture2D make of them. Most tests go through load(), which
 * writes the bytes to a temporary folder, creates the texture with stdout captured and copies its
 * properties into a Loaded record. The expectations therefore work on plain values and on the
 * exact log text. Pixel data has arbitrary filler bytes, as the tests look at sizes, formats,
 * flags and texture names rather than at colours.
 */
#include "engine/render/KTTexturePVR.h"

#include "engine/base/KTConfiguration.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/testing/KTGLTestFixture.h"
#include "engine/render/tests/RenderTestFiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace kite {
namespace test {
namespace {

using Bytes = std::vector<unsigned char>;

// Writes low byte first. The caller must have sized the vector to hold offset + 4 bytes.
void putLittle32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// The low word goes first, which keeps all eight bytes in little-endian order.
void putLittle64(Bytes& bytes, size_t offset, uint64_t value)
{
    putLittle32(bytes, offset, static_cast<uint32_t>(value));
    putLittle32(bytes, offset + 4, static_cast<uint32_t>(value >> 32));
}

// Takes the stated data length apart from the data, so that a test can make the header disagree
// with the file's real size. Height is stored before width in both PVR versions.
Bytes pvrV2(uint32_t width, uint32_t height, uint32_t flags, uint32_t alphaMask, const Bytes& data,
            uint32_t statedLength)
{
    // The mipmap count at offset 12 stays zero, even for files that hold several levels. The level
    // counts expected from version 2 files must therefore follow from the size of the data.
    Bytes file(52, 0);
    putLittle32(file, 0, 52);
    putLittle32(file, 4, height);
    putLittle32(file, 8, width);
    putLittle32(file, 16, flags);
    putLittle32(file, 20, statedLength);
    putLittle32(file, 40, alphaMask);
    memcpy(file.data() + 44, "PVR!", 4);
    putLittle32(file, 48, 1);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// States the true size of the data, for files whose header is consistent.
Bytes pvrV2(uint32_t width, uint32_t height, uint32_t flags, uint32_t alphaMask, const Bytes& data)
{
    return pvrV2(width, height, flags, alphaMask, data, static_cast<uint32_t>(data.size()));
}

// The low word holds the channel letters, first letter in the lowest byte, and the high word holds
// the bits of each channel in the same order.
constexpr uint64_t kV3RGBA8888 = 0x08080808'61626772ull; // "rgba" 8.8.8.8
constexpr uint64_t kV3LA88 = 0x00000808'0000616Cull;     // "la" 8.8
// A zero high word makes the low word a format number instead of channel letters.
constexpr uint64_t kV3PVRTC4 = 2;

Bytes pvrV3(uint64_t format, uint32_t flags, uint32_t width, uint32_t height, uint32_t levels, const Bytes& metadata,
            const Bytes& data)
{
    Bytes file(52, 0);
    // In little-endian order these are the bytes 'P', 'V', 'R' and 3.
    putLittle32(file, 0, 0x03525650);
    putLittle32(file, 4, flags);
    putLittle64(file, 8, format);
    putLittle32(file, 24, height);
    putLittle32(file, 28, width);
    // Depth, surface count and face count are all one: a single flat image.
    putLittle32(file, 32, 1);
    putLittle32(file, 36, 1);
    putLittle32(file, 40, 1);
    putLittle32(file, 44, levels);
    putLittle32(file, 48, static_cast<uint32_t>(metadata.size()));
    // Metadata sits between the header and the first level, so a reader has to skip the size
    // stated at offset 48 to find the pixels.
    file.insert(file.end(), metadata.begin(), metadata.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

Bytes gzipped(const Bytes& data)
{
    z_stream stream = {};
    // Window bits of 31 mean the largest window, 15, plus 16 to ask zlib for a gzip header and
    // trailer instead of its own.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() needs the initialised stream. With this much room, one deflate() call with
    // Z_FINISH can complete the output.
    Bytes out(deflateBound(&stream, data.size()) + 32);
    stream.next_in = const_cast<unsigned char*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Puts a 16-byte header before a zlib stream: the tag, eight zero bytes, then the unpacked length.
// That length is big-endian, unlike the fields of the PVR file inside.
Bytes ktzWrapped(const Bytes& data)
{
    uLongf size = compressBound(data.size());
    Bytes stream(size);
    // size goes in as the capacity and comes back as the number of bytes written, so only that
    // much of the buffer is appended below.
    compress(stream.data(), &size, data.data(), data.size());
    Bytes file(16, 0);
    memcpy(file.data(), "KTZ!", 4);
    uint32_t length = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) {
        file[12 + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
    }
    file.insert(file.end(), stream.begin(), stream.begin() + static_cast<long>(size));
    return file;
}

class KTTexturePVRTest : public kite::testing::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        KTConfiguration::sharedConfiguration()->gatherGPUInfo();
    }

    // Snapshot of one load. When creation fails, only the log is filled in and the other fields
    // keep these defaults.
    struct Loaded {
        bool ok = false;
        unsigned name = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned levels = 0;
        bool alpha = false;
        bool premultiplied = false;
        bool forcePremultiplied = false;
        KTTexture2DPixelFormat format = kKTTexture2DPixelFormat_RGBA8888;
        std::string log;
    };

    Loaded load(const std::string& name, const Bytes& file)
    {
        std::string path = folder_.write(name, file);
        Loaded result;
        ::testing::internal::CaptureStdout();
        KTTexturePVR* pvr = KTTexturePVR::create(path.c_str());
        result.log = ::testing::internal::GetCapturedStdout();
        if (pvr != nullptr) {
            result.ok = true;
            result.name = pvr->getName();
            result.width = pvr->getWidth();
            result.height = pvr->getHeight();
            result.levels = pvr->getNumberOfMipmaps();
            result.alpha = pvr->hasAlpha();
            result.premultiplied = pvr->hasPremultipliedAlpha();
            result.forcePremultiplied = pvr->isForcePremultipliedAlpha();
            result.format = pvr->getFormat();
            // A GL texture must exist exactly when at least one level was loaded. A file without
            // data gives name 0 and no levels, which also satisfies this.
            GLboolean isTexture = result.name != 0 ? glIsTexture(result.name) : GL_FALSE;
            EXPECT_EQ(isTexture == GL_TRUE, result.levels > 0);
        }
        return result;
    }

    TemporaryFolder folder_;
};

TEST_F(KTTexturePVRTest, Version2LoadsEveryLevel)
{
    // RGBA4444 4x4 with levels 2x2 and 1x1: 32 + 8 + 2 bytes.
    Loaded loaded = load("mip.pvr", pvrV2(4, 4, 0x10, 0xF, Bytes(42, 0x5A)));
    ASSERT_TRUE(loaded.ok) << loaded.log;
    EXPECT_EQ(loaded.width, 4u);
    EXPECT_EQ(loaded.height, 4u);
    EXPECT_EQ(loaded.levels, 3u);
    EXPECT_TRUE(loaded.alpha);
    EXPECT_FALSE(loaded.forcePremultiplied);
    EXPECT_EQ(loaded.format, kKTTexture2DPixelFormat_RGBA4444);
    EXPECT_EQ(loaded.log, "");

    // 2x1 at three bytes a pixel is 6 bytes. The next level is 1x1, as the height does not fall
    // below one, and adds 3. The zero alpha mask is what makes alpha false.
    Loaded rgb = load("rgb.pvr", pvrV2(2, 1, 0x15, 0, Bytes(6 + 3, 1)));
    ASSERT_TRUE(rgb.ok) << rgb.log;
    EXPECT_EQ(rgb.levels, 2u);
    EXPECT_FALSE(rgb.alpha);
    EXPECT_EQ(rgb.format, kKTTexture2DPixelFormat_RGB888);
}

TEST_F(KTTexturePVRTest, Version2WithoutDataMakesNoTexture)
{
    // A header without pixels still counts as loaded, so callers cannot take success to mean that
    // there is a texture name.
    Loaded loaded = load("empty.pvr", pvrV2(8, 8, 0x12, 0xFF, {}));
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.levels, 0u);
    EXPECT_EQ(loaded.name, 0u);
}

TEST_F(KTTexturePVRTest, FlippedVersion2WarnsAndLoads)
{
    // The 0x10000 bit is added to the pixel type 0x12; it brings a warning but does not stop the
    // load.
    Loaded loaded = load("flipped.pvr", pvrV2(1, 1, 0x10000 | 0x12, 0, Bytes(4, 9)));
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.log, "Kite: Warning: kite: WARNING: Image is flipped. Regenerate it using PVRTexTool\n");
}

TEST_F(KTTexturePVRTest, Version3LoadsWithItsFlags)
{
    // Flag 0x2 marks premultiplied alpha. The 12 metadata bytes must be skipped to reach levels of
    // 2 * 2 * 4 = 16 and 1 * 1 * 4 = 4 bytes.
    Loaded loaded = load("v3.pvr", pvrV3(kV3RGBA8888, 0x2, 2, 2, 2, Bytes(12, 0xEE), Bytes(16 + 4, 0x33)));
    ASSERT_TRUE(loaded.ok) << loaded.log;
    EXPECT_EQ(loaded.levels, 2u);
    EXPECT_TRUE(loaded.alpha);
    EXPECT_TRUE(loaded.premultiplied);
    EXPECT_TRUE(loaded.forcePremultiplied);
    EXPECT_EQ(loaded.format, kKTTexture2DPixelFormat_RGBA8888);

    Loaded la = load("la.pvr", pvrV3(kV3LA88, 0, 3, 1, 1, {}, Bytes(6, 0x10)));
    ASSERT_TRUE(la.ok) << la.log;
    EXPECT_FALSE(la.premultiplied);
    EXPECT_EQ(la.format, kKTTexture2DPixelFormat_AI88);
}

TEST_F(KTTexturePVRTest, WrappedFilesAreFoundByTheirLowerCasedName)
{
    Bytes plain = pvrV2(2, 2, 0x12, 0xFF, Bytes(16, 0x44));
    // Both wrappers hold the same file, and the mixed-case endings show that letter case does not
    // matter when the wrapper is recognised.
    for (const auto& file : {std::make_pair(std::string("sheet.pvr.KTZ"), ktzWrapped(plain)),
                             std::make_pair(std::string("sheet.PVR.Gz"), gzipped(plain))}) {
        SCOPED_TRACE(file.first);
        Loaded loaded = load(file.first, file.second);
        ASSERT_TRUE(loaded.ok) << loaded.log;
        EXPECT_EQ(loaded.width, 2u);
        EXPECT_EQ(loaded.levels, 1u);
    }
}

TEST_F(KTTexturePVRTest, WhatThisGLLacksIsRefusedWithAMessage)
{
    KTConfiguration* configuration = KTConfiguration::sharedConfiguration();
    // The messages expected below hold only without PVRTC, so the test stops here on a GL that has
    // it.
    ASSERT_FALSE(configuration->supportsPVRTC());
    Loaded pvrtcV2 = load("pvrtc2.pvr", pvrV2(8, 8, 0x19, 0xFF, Bytes(32, 0)));
    EXPECT_FALSE(pvrtcV2.ok);
    // Refusing the version 2 format is followed by a second message about the version, whereas the
    // version 3 refusal below logs one line.
    EXPECT_EQ(pvrtcV2.log, "Kite: Error: kite: WARNING: Unsupported PVR Pixel Format: 0x19. Re-encode it with a OpenGL "
                           "pixel format variant\nKite: Error: kite: WARNING: pvr file version mismatch\n");
    // 8x8 pixels at four bits each fill the 32 bytes, so the format is the only reason to refuse.
    Loaded pvrtcV3 = load("pvrtc3.pvr", pvrV3(kV3PVRTC4, 0, 8, 8, 1, {}, Bytes(32, 0)));
    EXPECT_FALSE(pvrtcV3.ok);
    EXPECT_EQ(pvrtcV3.log, "Kite: Error: kite: WARNING: unsupported pvr pixelformat: 2\n");

    Loaded bgra = load("bgra.pvr", pvrV2(1, 1, 0x1A, 0xFF, Bytes(4, 0)));
    // Either outcome is right, provided it agrees with what the configuration reports.
    EXPECT_EQ(bgra.ok, configuration->supportsBGRA8888());
    if (!configuration->supportsBGRA8888()) {
        EXPECT_EQ(bgra.log, "Kite: Error: kite: TexturePVR. BGRA8888 not supported on this device\nKite: Error: kite: "
                            "WARNING: pvr file version mismatch\n");
    }
}

TEST_F(KTTexturePVRTest, MalformedAndTruncatedFilesFailCleanly)
{
    Bytes v2 = pvrV2(4, 4, 0x12, 0xFF, Bytes(64, 1));
    Bytes v3 = pvrV3(kV3RGBA8888, 0, 4, 4, 1, {}, Bytes(64, 1));
    struct Case {
        const char* name;
        Bytes file;
    };
    // Both base files hold one 4x4 level of 64 bytes. With 65 bytes, one is left after that level,
    // while a 2x2 level would need 16. The 17-level file has the 4 bytes each 1x1 level needs, so
    // it is the count that is refused.
    const Case cases[] = {
        {"empty", {}},
        {"shorter than a header", Bytes(v2.begin(), v2.begin() + 40)},
        {"version 2 data cut short", Bytes(v2.begin(), v2.end() - 1)},
        {"version 2 states more data than it holds", pvrV2(4, 4, 0x12, 0xFF, Bytes(64, 1), 128)},
        {"version 2 data not ending on a level", pvrV2(4, 4, 0x12, 0xFF, Bytes(65, 1))},
        {"version 3 level cut short", Bytes(v3.begin(), v3.end() - 1)},
        {"version 3 metadata beyond the end", pvrV3(kV3RGBA8888, 0, 4, 4, 1, Bytes(4, 0), {})},
        {"version 3 with 17 levels", pvrV3(kV3RGBA8888, 0, 1, 1, 17, {}, Bytes(17 * 4, 0))},
        {"unknown pixel type", pvrV2(1, 1, 0x05, 0, Bytes(4, 0))},
        {"neither version", Bytes(60, 0x11)},
        {"zero width", pvrV3(kV3RGBA8888, 0, 0, 4, 1, {}, Bytes(16, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(load("bad.pvr", c.file).ok);
    }
    Loaded missing;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(KTTexturePVR::create(folder_.file("missing.pvr").c_str()), nullptr);
    ::testing::internal::GetCapturedStdout();
}

TEST_F(KTTexturePVRTest, TextureTakesTheNameOver)
{
    // Three RGB565 levels: 4x2, 2x1 and 1x1 pixels take 16, 4 and 2 bytes.
    std::string path = folder_.write("sheet.pvr", pvrV2(4, 2, 0x13, 0, Bytes(16 + 4 + 2, 7)));
    // The setting is static and would carry over to later loads, so it is put back after this one.
    // The texture still reports premultiplied alpha afterwards, which shows that it keeps the
    // value from loading.
    KTTexture2D::PVRImagesHavePremultipliedAlpha(true);
    KTTexture2D* texture = new KTTexture2D();
    ASSERT_TRUE(texture->initWithPVRFile(path.c_str()));
    KTTexture2D::PVRImagesHavePremultipliedAlpha(false);
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(glIsTexture(texture->getName()), GL_TRUE);
    EXPECT_EQ(texture->getPixelFormat(), kKTTexture2DPixelFormat_RGB565);
    EXPECT_EQ(texture->getPixelsWide(), 4u);
    EXPECT_EQ(texture->getPixelsHigh(), 2u);
    EXPECT_FLOAT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_FLOAT_EQ(texture->getMaxT(), 1.0f);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_TRUE(texture->hasMipmaps());
    EXPECT_EQ(texture->getShaderProgram(), nullptr);
    // The name is saved because the texture must not be used after release(). That GL no longer
    // knows the name shows that the texture owned it and deleted it.
    unsigned name = texture->getName();
    texture->release();
    EXPECT_EQ(glIsTexture(name), GL_FALSE);

    KTTexture2D* failing = new KTTexture2D();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(failing->initWithPVRFile(folder_.file("missing.pvr").c_str()));
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Kite: Error: kite: Couldn't load PVR image " + folder_.file("missing.pvr") + "\n"),
              std::string::npos);
    failing->release();
}

} // namespace
} // namespace test
} // namespace kite
