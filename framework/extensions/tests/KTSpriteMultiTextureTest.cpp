/*
 * Checks a sprite that mixes two textures in a shader: the program and blending it starts with,
 * the texture coordinates it works out for the second texture, and the colour each tested mode
 * gives. The mode tests draw solid greys and read one pixel back, so the expected value is plain
 * arithmetic on the two.
 */
#include "framework/extensions/KTSpriteMultiTexture.h"

#include "engine/render/KTGLProgram.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/tests/SpriteTestSupport.h"

#include <vector>

namespace qvutil {
namespace {

using kite::testing::Pixel;

class KTSpriteMultiTextureTest : public kite::test::SpriteDrawingTest {
protected:
    // The colour channels are equal and alpha is 255, so blending with the background leaves the
    // mixed value as it is. The texture is autoreleased; callers do not release it.
    static kite::KTTexture2D* solid(uint8_t value, unsigned width = 4, unsigned height = 4)
    {
        std::vector<Pixel> pixels(width * height, Pixel{value, value, value, 255});
        auto* texture = new kite::KTTexture2D();
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, width, height,
                              kite::KTSize(float(width), float(height)));
        texture->autorelease();
        return texture;
    }

    Pixel drawCombined(int mode, uint8_t primary, uint8_t secondary)
    {
        KTSpriteMultiTexture* sprite = KTSpriteMultiTexture::create(solid(primary));
        sprite->setSecondaryTexture(solid(secondary));
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns a Pixel.
        EXPECT_TRUE(sprite->setCombineMode(mode));
        // Four pixels a side are enlarged tenfold so that the pixel read back lies well inside the
        // square and not on its edge.
        sprite->setScale(10.0f);
        sprite->setPosition(kite::KTPoint(100, 100));
        clear();
        sprite->visit();
        return at(100, 100);
    }
};

TEST_F(KTSpriteMultiTextureTest, FreshSpriteUsesTheNoneProgramAndAlphaBlending)
{
    KTSpriteMultiTexture* sprite = KTSpriteMultiTexture::create(solid(10));
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(kite::KTShaderCache::sharedShaderCache()->programForKey("qvutil_MultiTexture_None"),
              sprite->getShaderProgram());
    EXPECT_EQ(static_cast<uint32_t>(GL_SRC_ALPHA), sprite->getBlendFunc().src);
    EXPECT_EQ(static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA), sprite->getBlendFunc().dst);
    // Modes run from 0 to 6, so 7 is the first one refused. After a sprite has been created, each
    // valid mode has its program in the shared cache.
    EXPECT_FALSE(sprite->setCombineMode(7));
    for (int mode = 0; mode < 7; ++mode) {
        EXPECT_NE(nullptr, kite::KTShaderCache::sharedShaderCache()->programForKey(KTSpriteMultiTexture::shaderKey(mode)));
    }
}

TEST_F(KTSpriteMultiTextureTest, SecondaryTextureCoordinates)
{
    KTSpriteMultiTexture* sprite = KTSpriteMultiTexture::create(solid(10));
    kite::KTTexture2D* secondary = solid(20, 64, 32);
    sprite->setSecondaryTexture(secondary);
    // Held by reference, so the checks after setSecondaryFrame see the new coordinates without
    // fetching the quad again.
    const auto& quad = sprite->getSecondaryQuad();
    EXPECT_FLOAT_EQ(0.0f, quad.tl.texCoords.u);
    EXPECT_FLOAT_EQ(0.0f, quad.tl.texCoords.v);
    EXPECT_FLOAT_EQ(1.0f, quad.br.texCoords.u);
    EXPECT_FLOAT_EQ(1.0f, quad.br.texCoords.v);
    // A frame on the same texture keeps it.
    kite::KTSpriteFrame* frame = kite::KTSpriteFrame::createWithTexture(secondary, {16, 0, 16, 8}, true, {0, 0}, {16, 8});
    sprite->setSecondaryFrame(frame);
    EXPECT_EQ(secondary, sprite->getSecondaryTexture());
    // Rotated: right = (16 + 8) / 64, bottom = (0 + 16) / 32.
    EXPECT_FLOAT_EQ(0.25f, quad.bl.texCoords.u);
    // Turned in the texture, the 16 by 8 frame takes 8 across and 16 down. It runs from 16 / 64 =
    // 0.25 to 24 / 64 = 0.375, with the sprite's bottom-left on the left edge and its top-left on
    // the right edge.
    EXPECT_FLOAT_EQ(0.375f, quad.tl.texCoords.u);
    EXPECT_FLOAT_EQ(0.5f, quad.br.texCoords.v);
    // A null frame takes the second texture away again.
    sprite->setSecondaryFrame(nullptr);
    EXPECT_EQ(nullptr, sprite->getSecondaryTexture());
}

TEST_F(KTSpriteMultiTextureTest, CombineModesMixTheTwoTextures)
{
    // Signed add takes off one mid grey: 128 + 128 - 128 = 128. Multiply works on fractions of
    // 255: 128 * 128 / 255 is about 64. Mode 4 gives 192 - 64 = 128. The tolerance of 3 below
    // takes up the rounding.
    const struct {
        int mode;
        uint8_t primary;
        uint8_t secondary;
        uint8_t expected;
    } cases[] = {
        {0, 100, 200, 100},  // primary only
        {1, 100, 60, 160},   // add
        {2, 128, 128, 128},  // signed add of two mid greys
        {3, 128, 128, 64},   // multiply
        {4, 64, 192, 128},   // secondary minus primary
    };
    for (const auto& c : cases) {
        const Pixel p = drawCombined(c.mode, c.primary, c.secondary);
        EXPECT_TRUE(kite::test::colourNear(p, Pixel{c.expected, c.expected, c.expected, 255}, 3)) << "mode " << c.mode;
    }
}

} // namespace
} // namespace qvutil
