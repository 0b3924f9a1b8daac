/*
 * Checks text rendering in two steps: an image built from a string, then a texture built from one.
 * Text images carry a single channel, which is why the texture comes out as A8. Refused input
 * makes init return false and leaves the object for the caller to release.
 */
#include "engine/base/KTConfiguration.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/testing/KTGLTestFixture.h"

namespace kite {
namespace {

class TextureText : public testing::GLTestFixture {
protected:
    void SetUp() override
    {
        testing::GLTestFixture::SetUp();
        KTConfiguration::sharedConfiguration()->gatherGPUInfo();
    }

    void TearDown() override
    {
        // Drops the shared programs before the base tear-down, so the next test builds its own.
        KTShaderCache::purgeSharedShaderCache();
        testing::GLTestFixture::TearDown();
    }
};

TEST_F(TextureText, ImagesOfTextHaveOneChannelOfWhiteCoverage)
{
    KTImage* image = new KTImage();
    // Width and height of 0 let the text decide the size.
    ASSERT_TRUE(image->initWithString("Hi", 0, 0, KTImage::kAlignCenter, "Helvetica", 20));
    EXPECT_EQ(image->getChannels(), 1);
    EXPECT_EQ(image->getBitsPerComponent(), 8);
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_FALSE(image->isPremultipliedAlpha());
    EXPECT_GT(image->getWidth(), 10);
    EXPECT_FALSE(image->initWithString(nullptr));
    image->release();
}

TEST_F(TextureText, TextBecomesAnA8Texture)
{
    KTTexture2D* texture = new KTTexture2D();
    ASSERT_TRUE(texture->initWithString("Kite", "Helvetica", 24, KTSize(120, 40), kKTTextAlignmentRight,
                                        kKTVerticalTextAlignmentBottom));
    EXPECT_EQ(texture->getPixelFormat(), kKTTexture2DPixelFormat_A8);
    // With a box given, the content size is the box, not the text's extent.
    EXPECT_EQ(texture->getContentSizeInPixels().width, 120);
    EXPECT_EQ(texture->getContentSizeInPixels().height, 40);
    texture->release();

    _ktFontDefinition definition;
    definition.m_fontName = "Helvetica";
    definition.m_fontSize = 12;
    // An alignment value of 3 is refused.
    definition.m_vertAlignment = static_cast<KTVerticalTextAlignment>(3);
    KTTexture2D* refused = new KTTexture2D();
    EXPECT_FALSE(refused->initWithString("x", &definition));
    refused->release();
}

} // namespace
} // namespace kite
