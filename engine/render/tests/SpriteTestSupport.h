#ifndef KITE_RENDER_TESTS_SPRITETESTSUPPORT_H
#define KITE_RENDER_TESTS_SPRITETESTSUPPORT_H

// Drawing fixture for sprite tests: an orthographic projection over the 480x320 design (one
// point is two pixels), a 16x16 texture with four coloured quadrants, read-back by points.

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTConfiguration.h"
#include "engine/base/KTDirector.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktGLStateCache.h"
#include "engine/render/testing/KTGLTestFixture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kite {
namespace test {

using testing::Pixel;

constexpr Pixel kBackground = {0, 0, 0, 255};
constexpr Pixel kRed = {255, 0, 0, 255};
constexpr Pixel kGreen = {0, 255, 0, 255};
constexpr Pixel kBlue = {0, 0, 255, 255};
constexpr Pixel kYellow = {255, 255, 0, 255};

inline std::string dataFile(const char* name)
{
    return std::string(ASHVALE_TEST_DATA_DIR) + "/" + name;
}

// Colour channels within the tolerance; alpha is left out, since it depends on the blend mode.
inline ::testing::AssertionResult colourNear(const Pixel& actual, const Pixel& expected, int tolerance = 3)
{
    auto near = [tolerance](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
    if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "colour " << actual << " instead of " << expected;
}

class SpriteDrawingTest : public testing::GLTestFixture {
protected:
    void SetUp() override
    {
        testing::GLTestFixture::SetUp();
        KTConfiguration::sharedConfiguration()->gatherGPUInfo();
        kmGLFreeAll();
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0.0f, testing::kTestDesignWidth, 0.0f, testing::kTestDesignHeight,
                                     -1024.0f, 1024.0f);
        kmGLMultMatrix(&ortho);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        clear();
    }

    void TearDown() override
    {
        KTPoolManager::sharedPoolManager()->pop();
        KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        KTTextureCache::purgeSharedTextureCache();
        KTShaderCache::purgeSharedShaderCache();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        testing::GLTestFixture::TearDown();
    }

    static void clear()
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The pixel under a point of the design (GL coordinates, origin bottom left).
    static Pixel at(float x, float y) { return readPixel(static_cast<int>(x * 2.0f), static_cast<int>(y * 2.0f)); }

    // 16x16 pixels: red top left, green top right, blue bottom left, yellow bottom right (rows
    // from the top, as images are stored). Autoreleased.
    static KTTexture2D* quadrantTexture()
    {
        std::vector<Pixel> pixels(16 * 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool top = y < 8;
                const bool left = x < 8;
                pixels[y * 16 + x] = top ? (left ? kRed : kGreen) : (left ? kBlue : kYellow);
            }
        }
        auto* texture = new KTTexture2D();
        texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, 16, 16, KTSize(16.0f, 16.0f));
        texture->setAliasTexParameters();
        texture->autorelease();
        return texture;
    }
};

} // namespace test
} // namespace kite

#endif
