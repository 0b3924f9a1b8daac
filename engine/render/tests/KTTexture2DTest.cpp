/*
 * Checks the texture class on two levels. The repacking, format-table and static-flag tests use no
 * GL fixture, while the fixture tests upload pixels, ask the texture and GL what was recorded, and
 * in several cases draw the texture and read a pixel back. Images come from a small KTImage
 * subclass whose fields a test can set freely, so each path through initWithImage can be reached
 * without a file. The default alpha format is a process-wide static that decides the format at
 * init, so tests set it before creating a texture and it is put back around every fixture test.
 */
#include "engine/render/KTTexture2D.h"

#include "engine/base/KTConfiguration.h"
#include "engine/base/KTTexelFootprint.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/ktGLStateCache.h"
#include "engine/render/testing/KTGLTestFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kite {
namespace test {
namespace {

using kite::testing::GLTestFixture;
using kite::testing::Pixel;
using Bytes = std::vector<unsigned char>;

// An image with the fields the decoders set, including the one-channel form of text images.
class FixtureImage : public KTImage {
public:
    // Returns a new image that the caller must release. The byte count is taken from the vector,
    // so rgba must hold the pixels the given size needs.
    static FixtureImage* make(unsigned width, unsigned height, const Bytes& rgba, int channelCount, bool withAlpha,
                              bool premultiplied, int bitsPerComponent = 8)
    {
        FixtureImage* image = new FixtureImage();
        // The const_cast is there because the init call takes a non-const pointer.
        image->initWithImageData(const_cast<unsigned char*>(rgba.data()), static_cast<int>(rgba.size()),
                                 kFmtRawData, static_cast<int>(width), static_cast<int>(height), bitsPerComponent);
        // These fields are written after the init call, so the test's values are the ones that
        // stand whatever the call itself has set.
        image->channels = channelCount;
        image->alpha = withAlpha;
        image->premultipliedAlpha = premultiplied;
        return image;
    }
};

uint16_t packed16(const unsigned char* bytes)
{
    // Copying through memcpy avoids reading a 16-bit value from an address that may not be aligned
    // for it. The result is in the machine's own byte order, the same as the packed constants it
    // is compared with.
    uint16_t value = 0;
    memcpy(&value, bytes, 2);
    return value;
}

TEST(KTTexture2DRepack, EachFormatKeepsTheTopBitsOfItsChannels)
{
    // With these bytes RGB565 keeps 0xFF >> 3 = 0x1F, 0x80 >> 2 = 0x20 and 0x3C >> 3 = 0x07.
    // RGBA4444 keeps the top nibbles F, 8, 3 and 9, giving 0xF839. In RGB5A1 the alpha 0x9A has
    // its top bit set, so the last bit is 1.
    const Bytes rgba = {0xFF, 0x80, 0x3C, 0x9A};
    const Bytes rgb = {0xFF, 0x80, 0x3C};
    struct Case {
        const char* name;
        KTTexture2DPixelFormat format;
        bool fourBytes;
        // An empty list marks a case whose result is one packed 16-bit value, to be compared with
        // expected16 instead.
        Bytes expected; // 8-bit results
        uint16_t expected16;
    };
    const Case cases[] = {
        {"RGB565 from RGBA", kKTTexture2DPixelFormat_RGB565, true, {}, static_cast<uint16_t>(0x1F << 11 | 0x20 << 5 | 0x07)},
        {"RGB565 from RGB", kKTTexture2DPixelFormat_RGB565, false, {}, static_cast<uint16_t>(0x1F << 11 | 0x20 << 5 | 0x07)},
        {"RGBA4444", kKTTexture2DPixelFormat_RGBA4444, true, {}, 0xF839},
        {"RGB5A1", kKTTexture2DPixelFormat_RGB5A1, true, {}, static_cast<uint16_t>(0x1F << 11 | 0x10 << 6 | 0x07 << 1 | 1)},
        {"A8", kKTTexture2DPixelFormat_A8, true, {0x9A}, 0},
        {"RGB888 from RGBA", kKTTexture2DPixelFormat_RGB888, true, {0xFF, 0x80, 0x3C}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes& source = c.fourBytes ? rgba : rgb;
        unsigned char* out = KTTexture2D::repackPixels(source.data(), c.fourBytes, 1, 1, c.format);
        // A converted result lives in a new buffer that the caller frees with delete[]. When
        // nothing needs converting the source pointer itself comes back, so a caller must compare
        // the two pointers before deleting.
        ASSERT_NE(out, source.data());
        if (c.expected.empty()) {
            EXPECT_EQ(packed16(out), c.expected16);
        } else {
            EXPECT_EQ(Bytes(out, out + c.expected.size()), c.expected);
        }
        delete[] out;
    }
    // Formats that take the pixels as they are get them back unchanged.
    for (KTTexture2DPixelFormat format : {kKTTexture2DPixelFormat_RGBA8888, kKTTexture2DPixelFormat_I8,
                                          kKTTexture2DPixelFormat_AI88, kKTTexture2DPixelFormat_PVRTC4}) {
        EXPECT_EQ(KTTexture2D::repackPixels(rgba.data(), true, 1, 1, format), rgba.data());
    }
    // Three-byte pixels already have the RGB888 layout, so this pairing passes through, while RGBA
    // input to the same format is copied without its alpha.
    EXPECT_EQ(KTTexture2D::repackPixels(rgb.data(), false, 1, 1, kKTTexture2DPixelFormat_RGB888), rgb.data());
}

TEST(KTTexture2DFormats, NamesAndBitsPerPixel)
{
    const char* names[] = {"RGBA8888", "RGB888", "RGB565", "A8",     "I8",   "AI88", "RGBA4444",
                           "RGB5A1",   "PVRTC4", "PVRTC2", "DTX1",   "DTX3", "DTX5"};
    const unsigned bits[] = {32, 32, 16, 8, 8, 16, 16, 16, 4, 2, 4, 8, 8};
    // The loop casts plain numbers to the format enum, so the bits table must stay in the order of
    // the enum's values 0 to 12.
    for (int format = 0; format <= 12; ++format) {
        EXPECT_EQ(KTTexture2D::bitsPerPixelForFormat(static_cast<KTTexture2DPixelFormat>(format)), bits[format]);
    }
    ::testing::internal::CaptureStdout();
    // 13 is one past the last format. The answer is -1 turned into unsigned, a huge number, so a
    // caller that multiplies by it without checking gets nonsense rather than zero.
    EXPECT_EQ(KTTexture2D::bitsPerPixelForFormat(static_cast<KTTexture2DPixelFormat>(13)), static_cast<unsigned>(-1));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Kite: Error: bitsPerPixelForFormat: 13, cannot give useful result\n");
    // A texture that was never initialised already answers questions: GL name 0, size 0 x 0 and
    // RGBA8888 as its format.
    KTTexture2D* texture = new KTTexture2D();
    EXPECT_STREQ(texture->stringForFormat(), names[0]);
    EXPECT_EQ(texture->description(), "<KTTexture2D | Name = 0 | Dimensions = 0 x 0 | Coordinates = (0.00, 0.00)>");
    texture->release();
}

TEST(KTTexture2DFlags, DefaultAlphaFormatAndPVRFlagAreProcessWide)
{
    EXPECT_EQ(KTTexture2D::defaultAlphaPixelFormat(), kKTTexture2DPixelFormat_RGBA8888);
    KTTexture2D::setDefaultAlphaPixelFormat(kKTTexture2DPixelFormat_RGB5A1);
    EXPECT_EQ(KTTexture2D::defaultAlphaPixelFormat(), kKTTexture2DPixelFormat_RGB5A1);
    // Both settings are statics that outlive the test, so each is put back to its starting value
    // for whatever runs next in the process.
    KTTexture2D::setDefaultAlphaPixelFormat(kKTTexture2DPixelFormat_RGBA8888);
    EXPECT_FALSE(KTTexture2D::PVRImagesHavePremultipliedAlpha());
    KTTexture2D::PVRImagesHavePremultipliedAlpha(true);
    EXPECT_TRUE(KTTexture2D::PVRImagesHavePremultipliedAlpha());
    KTTexture2D::PVRImagesHavePremultipliedAlpha(false);
}

class KTTexture2DTest : public GLTestFixture {
protected:
    // The base set-up comes first, then the GPU limits are gathered, because the size test reads
    // the maximum texture size from the shared configuration.
    void SetUp() override
    {
        GLTestFixture::SetUp();
        KTConfiguration::sharedConfiguration()->gatherGPUInfo();
        KTTexture2D::setDefaultAlphaPixelFormat(kKTTexture2DPixelFormat_RGBA8888);
    }

    void TearDown() override
    {
        // Resetting here as well covers a test that changed the default and then left early
        // through a failed ASSERT.
        KTTexture2D::setDefaultAlphaPixelFormat(kKTTexture2DPixelFormat_RGBA8888);
        GLTestFixture::TearDown();
    }

    // Draws the texture over the whole viewport with identity matrices and reads the centre.
    static Pixel drawAndRead(KTTexture2D* texture)
    {
        // With the matrix stacks reset, the rectangle from (-1, -1) with size 2 x 2 is the whole
        // of clip space. A matrix left over from an earlier draw would move it.
        kmGLFreeAll();
        // Source times one plus destination times zero writes the texel as it is, alpha included,
        // so the pixel read back can be compared directly with the expected texel.
        ktGLBlendFunc(GL_ONE, GL_ZERO);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        texture->drawInRect(KTRect(-1.0f, -1.0f, 2.0f, 2.0f));
        return readPixel(kite::testing::kTestFrameWidth / 2, kite::testing::kTestFrameHeight / 2);
    }

    static GLint unpackAlignment()
    {
        // The unpack alignment is GL state that stays as the last upload left it, so asking for it
        // after init shows which value the texture chose.
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        return alignment;
    }
};

TEST_F(KTTexture2DTest, RawUploadChoosesTheUnpackAlignmentFromTheRowSize)
{
    struct Case {
        KTTexture2DPixelFormat format;
        unsigned width;
        GLint alignment;
    };
    // The alignment is the largest of 8, 4, 2 and 1 that divides the bytes in a row. Three RGB888
    // pixels make 9 bytes, so only 1 fits; one RGBA8888 pixel makes 4 and one RGB565 pixel makes
    // 2. Too large an alignment would make GL expect padding between rows that the data does not
    // have.
    const Case cases[] = {
        {kKTTexture2DPixelFormat_RGB888, 3, 1},   // 9 bytes a row
        {kKTTexture2DPixelFormat_RGBA8888, 2, 8}, // 8 bytes
        {kKTTexture2DPixelFormat_RGBA8888, 1, 4},
        {kKTTexture2DPixelFormat_RGB565, 1, 2},
        {kKTTexture2DPixelFormat_A8, 3, 1},
    };
    // 64 bytes are more than the longest row here needs, and each texture is a single row high.
    Bytes data(64, 0x7F);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        KTTexture2D* texture = new KTTexture2D();
        ASSERT_TRUE(texture->initWithData(data.data(), c.format, c.width, 1, KTSize(static_cast<float>(c.width), 1.0f)));
        EXPECT_EQ(unpackAlignment(), c.alignment);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        texture->release();
    }
}

TEST_F(KTTexture2DTest, RawUploadRecordsSizesAndTheImagePart)
{
    Bytes data(8 * 4 * 4, 0xFF);
    KTTexture2D* texture = new KTTexture2D();
    // The image fills only 6 x 1 of the 8 x 4 texels, so the largest texture coordinates are 6 / 8
    // = 0.75 and 1 / 4 = 0.25.
    ASSERT_TRUE(texture->initWithData(data.data(), kKTTexture2DPixelFormat_RGBA8888, 8, 4, KTSize(6.0f, 1.0f)));
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(texture->getPixelsWide(), 8u);
    EXPECT_EQ(texture->getPixelsHigh(), 4u);
    EXPECT_FLOAT_EQ(texture->getMaxS(), 0.75f);
    EXPECT_FLOAT_EQ(texture->getMaxT(), 0.25f);
    EXPECT_TRUE(texture->getContentSizeInPixels().equals(KTSize(6.0f, 1.0f)));
    // Raw data carries no word about its alpha, and the texture then reports it as not
    // premultiplied.
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_FALSE(texture->hasMipmaps());
    EXPECT_EQ(texture->getShaderProgram(), KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTexture));
    EXPECT_STREQ(texture->stringForFormat(), "RGBA8888");
    texture->release();
}

// A texture whose pixels are known says which of its texels show (for the screen's change
// tracking), from the image's own pixels when a narrower format keeps them; one whose pixels
// change by other hands (mipmaps made, drawn into) or that is gone says nothing.
TEST_F(KTTexture2DTest, KnownPixelsGiveAFootprintUntilTheTextureChanges)
{
    // All texels start fully transparent. The byte set below is (2 * 16 + 3) * 4 + 3 = 143, the
    // alpha of the texel in column 3 of row 2.
    Bytes rgba(16 * 16 * 4, 0);
    // One shown texel in the top left block.
    rgba[(2 * 16 + 3) * 4 + 3] = 200;
    struct Case {
        const char* name;
        KTTexture2DPixelFormat format;
    };
    // The second case makes the upload go through a narrower format, where the alpha 200 (0xC8)
    // still keeps a non-zero nibble, 0xC.
    for (const Case& c : {Case{"RGBA8888", kKTTexture2DPixelFormat_RGBA8888}, Case{"RGBA4444", kKTTexture2DPixelFormat_RGBA4444}}) {
        SCOPED_TRACE(c.name);
        const KTTexture2DPixelFormat before = KTTexture2D::defaultAlphaPixelFormat();
        KTTexture2D::setDefaultAlphaPixelFormat(c.format);
        FixtureImage* image = FixtureImage::make(16, 16, rgba, 4, true, false);
        KTTexture2D* texture = new KTTexture2D();
        ASSERT_TRUE(texture->initWithImage(image));
        // The format is settled during initWithImage, so the default can go back at once without
        // changing the texture just made.
        KTTexture2D::setDefaultAlphaPixelFormat(before);
        // Footprints are looked up by GL name, not by texture object, so the name is kept in a
        // local that can still be used after the texture changes or is released.
        const unsigned name = texture->getName();
        const auto footprint = KTTexelFootprint::of(name);
        ASSERT_NE(nullptr, footprint);
        // The arguments count blocks, not texels: the shown texel sits in block (0, 0), and block
        // (1, 1) holds only transparent ones.
        EXPECT_TRUE(footprint->isMarked(0, 0));
        EXPECT_FALSE(footprint->isMarked(1, 1));
        texture->generateMipmap();
        EXPECT_EQ(nullptr, KTTexelFootprint::of(name)) << "mipmaps reach further than a texel's neighbours";
        texture->release();
        image->release();
    }
    KTTexture2D* texture = new KTTexture2D();
    ASSERT_TRUE(texture->initWithData(rgba.data(), kKTTexture2DPixelFormat_RGBA8888, 16, 16, KTSize(16.0f, 16.0f)));
    const unsigned name = texture->getName();
    // Raw uploads register a footprint just as images do.
    EXPECT_NE(nullptr, KTTexelFootprint::of(name));
    texture->release();
    EXPECT_EQ(nullptr, KTTexelFootprint::of(name)) << "a deleted texture's name may come back for another";
}

TEST_F(KTTexture2DTest, ImagesTakeTheFormatTheirChannelsAndTheDefaultAsk)
{
    // The expected colours are the kept bits spread back over 0 to 255. In RGB5A1 red 0xF0 becomes
    // 30 of 31, which reads as 0xF7, and green 0x80 becomes 16 of 31, or 0x84. RGB565 has six bits
    // for green, so there it is 32 of 63, or 0x82. In RGBA4444 a nibble is doubled, so 0xB4 turns
    // into 0xBB.
    const Bytes pixel = {0xF0, 0x80, 0x30, 0xB4};
    struct Case {
        const char* name;
        int channels;
        bool alpha;
        KTTexture2DPixelFormat defaultFormat;
        KTTexture2DPixelFormat expected;
        Pixel drawn;
    };
    const Case cases[] = {
        {"alpha image, default RGBA8888", 4, true, kKTTexture2DPixelFormat_RGBA8888, kKTTexture2DPixelFormat_RGBA8888,
         {0xF0, 0x80, 0x30, 0xB4}},
        {"alpha image, default RGBA4444", 4, true, kKTTexture2DPixelFormat_RGBA4444, kKTTexture2DPixelFormat_RGBA4444,
         {0xFF, 0x88, 0x33, 0xBB}},
        {"alpha image, default RGB5A1", 4, true, kKTTexture2DPixelFormat_RGB5A1, kKTTexture2DPixelFormat_RGB5A1,
         {0xF7, 0x84, 0x31, 0xFF}},
        {"alpha image, default RGB565", 4, true, kKTTexture2DPixelFormat_RGB565, kKTTexture2DPixelFormat_RGB565,
         {0xF7, 0x82, 0x31, 0xFF}},
        {"one channel, whatever the default", 1, true, kKTTexture2DPixelFormat_RGBA4444, kKTTexture2DPixelFormat_A8,
         {0, 0, 0, 0xB4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This has to come before initWithImage, which reads the default for images with alpha.
        // The one-channel case shows that such an image becomes A8 regardless; sampling A8 gives
        // black with only the alpha filled in.
        KTTexture2D::setDefaultAlphaPixelFormat(c.defaultFormat);
        FixtureImage* image = FixtureImage::make(1, 1, pixel, c.channels, c.alpha, true);
        KTTexture2D* texture = new KTTexture2D();
        ASSERT_TRUE(texture->initWithImage(image));
        // The image can go before the texture is drawn, because its pixels were uploaded during
        // init.
        image->release();
        EXPECT_EQ(texture->getPixelFormat(), c.expected);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        // The tolerance of 3 leaves room for the driver's rounding when it widens 4, 5 or 6 bits
        // to 8.
        EXPECT_TRUE(pixelNear(drawAndRead(texture), c.drawn, 3));
        texture->release();
    }
}

TEST_F(KTTexture2DTest, ImagesWithoutAlphaBecomeRGB888OrRGB565)
{
    // Without alpha the pixels are read as 3-byte ones.
    const Bytes pixel = {0xF0, 0x80, 0x30, 0x00};
    struct Case {
        int bitsPerComponent;
        KTTexture2DPixelFormat expected;
        Pixel drawn;
    };
    // Eight bits per component select RGB888 and five select RGB565. Neither format stores alpha,
    // so sampling gives full alpha, 0xFF, although the fourth source byte is 0.
    const Case cases[] = {{8, kKTTexture2DPixelFormat_RGB888, {0xF0, 0x80, 0x30, 0xFF}},
                          {5, kKTTexture2DPixelFormat_RGB565, {0xF7, 0x82, 0x31, 0xFF}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitsPerComponent);
        FixtureImage* image = FixtureImage::make(1, 1, pixel, 4, false, false, c.bitsPerComponent);
        KTTexture2D* texture = new KTTexture2D();
        ASSERT_TRUE(texture->initWithImage(image));
        EXPECT_EQ(texture->getPixelFormat(), c.expected);
        EXPECT_FALSE(texture->hasPremultipliedAlpha());
        EXPECT_TRUE(pixelNear(drawAndRead(texture), c.drawn, 3));
        image->release();
        texture->release();
    }
}

TEST_F(KTTexture2DTest, ImagesUpToTheMaximumSizeAreAccepted)
{
    unsigned maximum = static_cast<unsigned>(KTConfiguration::sharedConfiguration()->getMaxTextureSize());
    ASSERT_GT(maximum, 0u);
    // Keeps maximum + 1 within 16 bits, so that the refused width is still an ordinary number and
    // is turned down for its size alone.
    ASSERT_LT(maximum, 65535u);
    // Both widths are one row high, which keeps the buffers small while testing the limit from
    // either side: the maximum itself is accepted and one more is refused.
    for (unsigned width : {maximum, maximum + 1}) {
        Bytes data(static_cast<size_t>(width) * 4, 0x40);
        FixtureImage* image = FixtureImage::make(width, 1, data, 4, true, false);
        KTTexture2D* texture = new KTTexture2D();
        ::testing::internal::CaptureStdout();
        bool made = texture->initWithImage(image);
        std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(made, width == maximum);
        if (!made) {
            EXPECT_EQ(log, "Kite: Error: kite: WARNING: Image (" + std::to_string(width) + " x 1) is bigger than the supported " +
                               std::to_string(maximum) + " x " + std::to_string(maximum) + "\n");
        }
        image->release();
        // A failed init does not free the texture, so the caller releases it in both cases.
        texture->release();
    }
    KTTexture2D* texture = new KTTexture2D();
    ::testing::internal::CaptureStdout();
    // A null image is refused with a log line and a false result instead of being dereferenced.
    EXPECT_FALSE(texture->initWithImage(nullptr));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Kite: Error: kite: KTTexture2D. Can't create Texture. UIImage is nil\n");
    texture->release();
}

TEST_F(KTTexture2DTest, MipmapsAndTextureParameters)
{
    // The 4 x 4 size is a power of two, which OpenGL ES 2 requires for mipmaps and for the
    // repeating wrap modes set further down.
    Bytes data(4 * 4 * 4, 0x80);
    KTTexture2D* texture = new KTTexture2D();
    ASSERT_TRUE(texture->initWithData(data.data(), kKTTexture2DPixelFormat_RGBA8888, 4, 4, KTSize(4.0f, 4.0f)));
    auto minFilter = [texture]() {
        // GL answers parameter queries for the texture that is currently bound, so this one is
        // bound before asking.
        ktGLBindTexture2D(texture->getName());
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        return value;
    };
    texture->setAliasTexParameters();
    EXPECT_EQ(minFilter(), GL_NEAREST);
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(minFilter(), GL_LINEAR);
    texture->generateMipmap();
    EXPECT_TRUE(texture->hasMipmaps());
    // The same two calls now have to pick minifying filters that use the mipmaps, so the expected
    // values differ from those before generateMipmap.
    texture->setAliasTexParameters();
    EXPECT_EQ(minFilter(), GL_NEAREST_MIPMAP_NEAREST);
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(minFilter(), GL_LINEAR_MIPMAP_NEAREST);
    // The members are the minifying filter, the magnifying filter, then wrapping in S and in T.
    // They are applied as given: the minifying filter becomes plain GL_NEAREST even though the
    // texture has mipmaps.
    ktTexParams params = {GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_MIRRORED_REPEAT};
    texture->setTexParameters(&params);
    GLint wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(minFilter(), GL_NEAREST);
    EXPECT_EQ(wrapT, GL_MIRRORED_REPEAT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    texture->release();
}

TEST_F(KTTexture2DTest, DrawAtPointCoversTheImagePart)
{
    // Left half red, right half green; the image part is the left half only.
    Bytes data = {255, 0, 0, 255, 0, 255, 0, 255};
    KTTexture2D* texture = new KTTexture2D();
    // A content width of 1 out of 2 texels gives a largest S of 0.5, so drawing must stop before
    // the green texel.
    ASSERT_TRUE(texture->initWithData(data.data(), kKTTexture2DPixelFormat_RGBA8888, 2, 1, KTSize(1.0f, 1.0f)));
    // Nearest filtering keeps the colours apart; with linear filtering, samples near S = 0.5 would
    // mix green into the red.
    texture->setAliasTexParameters();
    kmGLFreeAll();
    ktGLBlendFunc(GL_ONE, GL_ZERO);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // One unit wide and high from the centre: the upper right quarter of the viewport.
    texture->drawAtPoint(KTPoint(0.0f, 0.0f));
    EXPECT_TRUE(pixelNear(readPixel(720, 480), {255, 0, 0, 255}));
    // This point lies in the lower left quarter, outside the drawn square, and must still show the
    // clear colour.
    EXPECT_TRUE(pixelNear(readPixel(240, 160), {0, 0, 0, 0}));
    texture->release();
}

} // namespace
} // namespace test
} // namespace kite
