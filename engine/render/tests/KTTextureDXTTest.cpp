/*
 * Builds small DDS files in memory, writes them to a temporary folder and loads them through
 * KTTexture2D or KTTextureDXT, checking both the result and the text printed to stdout. dds()
 * makes a well-formed file, and the refusal test damages copies of one, field by field. Whether a
 * well-formed file should load depends on the GL, so glHasDXT() supplies the expected outcome.
 * GoogleTest allows one stdout capture at a time, so a capture has to be collected before the next
 * one starts.
 */
#include "engine/render/KTTextureDXT.h"

#include "engine/base/KTConfiguration.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureETC.h"
#include "engine/render/testing/KTGLTestFixture.h"
#include "engine/render/tests/RenderTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kite {
namespace test {
namespace {

using Bytes = std::vector<unsigned char>;

// Stores the value low byte first, as DDS headers need whatever the host's byte order. The four
// bytes from offset must already exist, because nothing here grows the vector.
void put32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

Bytes dds(const char* fourCC, uint32_t width, uint32_t height, size_t dataLength)
{
    // The 4-byte magic and the 124-byte header make 128 bytes. Fields not set below stay zero,
    // including the mipmap count, and 0x4 at offset 80 marks the fourCC at offset 84 as valid.
    Bytes file(128, 0);
    memcpy(file.data(), "DDS ", 4);
    put32(file, 4, 124);
    put32(file, 12, height);
    put32(file, 16, width);
    put32(file, 76, 32);
    put32(file, 80, 0x4);
    memcpy(file.data() + 84, fourCC, 4);
    file.resize(128 + dataLength, 0x55);
    return file;
}

// The GL exposes the DXT formats through one of the S3TC extensions.
bool glHasDXT()
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The null test comes first because strstr must not be given a null pointer.
    return extensions != nullptr && (strstr(extensions, "texture_compression_s3tc") != nullptr ||
                                     strstr(extensions, "texture_compression_dxt") != nullptr);
}

class KTTextureDXTTest : public kite::testing::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        KTConfiguration::sharedConfiguration()->gatherGPUInfo();
    }

    TemporaryFolder folder_;
};

TEST_F(KTTextureDXTTest, DXTBlocksUploadWhereTheGLHasThem)
{
    struct Case {
        const char* fourCC;
        KTTexture2DPixelFormat format;
        size_t blockBytes;
    };
    // DXT2 is expected to report the DXT3 format and DXT4 the DXT5 format, since each pair shares
    // its block layout and differs only in premultiplied alpha.
    const Case cases[] = {
        {"DXT1", kKTTexture2DPixelFormat_DXT1, 8},  {"DXT2", kKTTexture2DPixelFormat_DXT3, 16},
        {"DXT3", kKTTexture2DPixelFormat_DXT3, 16}, {"DXT4", kKTTexture2DPixelFormat_DXT5, 16},
        {"DXT5", kKTTexture2DPixelFormat_DXT5, 16},
    };
    bool supported = glHasDXT();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fourCC);
        // 8x4 pixels are two blocks; a further level follows and is not passed to GL.
        std::string path = folder_.write("image.dds", dds(c.fourCC, 8, 4, 2 * c.blockBytes + c.blockBytes));
        KTTexture2D* texture = new KTTexture2D();
        ::testing::internal::CaptureStdout();
        bool loaded = texture->initWithDXTFile(path.c_str());
        std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, supported);
        if (loaded) {
            EXPECT_EQ(texture->getPixelFormat(), c.format);
            EXPECT_EQ(texture->getPixelsWide(), 8u);
            EXPECT_EQ(texture->getPixelsHigh(), 4u);
            // Expected for all five codes, so the flag does not depend on the fourCC.
            EXPECT_TRUE(texture->hasPremultipliedAlpha());
            EXPECT_EQ(glIsTexture(texture->getName()), GL_TRUE);
            EXPECT_EQ(log, "");
        } else {
            // The length is that of the whole file: for DXT1, 128 + 3 * 8 = 152 bytes, further
            // level included.
            EXPECT_NE(log.find("Kite: Error: width 8, height 4, lenght " + std::to_string(128 + 3 * c.blockBytes)),
                      std::string::npos);
            // 0x0500 is GL_INVALID_ENUM, the error for a compressed format the GL does not know.
            EXPECT_NE(log.find("Kite: Error: kite: TextureDXT: Error uploading compressed texture " + path + " glError: 0x0500"),
                      std::string::npos);
            EXPECT_NE(log.find("Kite: Error: kite: Couldn't load DXT image " + path), std::string::npos);
        }
        texture->release();
    }
}

TEST_F(KTTextureDXTTest, OtherHeadersAreRefusedWithoutAMessage)
{
    // One 4x4 DXT1 block is exactly 8 bytes, so each copy below differs from a well-formed file
    // only in the field changed.
    Bytes good = dds("DXT1", 4, 4, 8);
    Bytes badMagic = good;
    badMagic[0] = 'X';
    Bytes badHeaderSize = good;
    put32(badHeaderSize, 4, 120);
    Bytes badFormatSize = good;
    put32(badFormatSize, 76, 24);
    Bytes noFourCC = good;
    put32(noFourCC, 80, 0x40);
    struct Case {
        const char* name;
        Bytes file;
    };
    // For the cut level, 8x8 DXT5 pixels are four blocks of 16 bytes, 64 in all, and the file
    // holds 63. The short file stops at 100 of the 128 header bytes.
    const Case cases[] = {
        {"DX10", dds("DX10", 4, 4, 8)},      {"bad magic", badMagic},        {"header size", badHeaderSize},
        {"pixel format size", badFormatSize}, {"no FOURCC flag", noFourCC},  {"shorter than a header", Bytes(good.begin(), good.begin() + 100)},
        {"level cut short", dds("DXT5", 8, 8, 63)}, {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder_.write("bad.dds", c.file);
        KTTextureDXT* dxt = new KTTextureDXT();
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(dxt->initWithFile(path.c_str()));
        // Only text naming TextureDXT is ruled out; other output may appear.
        EXPECT_EQ(::testing::internal::GetCapturedStdout().find("TextureDXT"), std::string::npos);
        EXPECT_EQ(dxt->getName(), 0u);
        dxt->release();
    }
}

TEST_F(KTTextureDXTTest, ETCFilesAreNotLoadedHere)
{
    std::string path = folder_.write("image.pkm", Bytes(64, 0));
    KTTextureETC* etc = new KTTextureETC();
    EXPECT_FALSE(etc->initWithFile(path.c_str()));
    etc->release();
    KTTexture2D* texture = new KTTexture2D();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(texture->initWithETCFile(path.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Kite: Error: kite: Couldn't load ETC image " + path + "\n");
    texture->release();
}

} // namespace
} // namespace test
} // namespace kite
