#ifndef KITE_RENDER_TESTS_PARTICLEGLSUPPORT_H
#define KITE_RENDER_TESTS_PARTICLEGLSUPPORT_H

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTConfiguration.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/base/kmMat4.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktParticleDot.h"
#include "engine/render/testing/KTGLTestFixture.h"

namespace kite {
namespace particletest {

// The offscreen surface with a plain orthographic projection of the 480 x 320 design (two
// pixels a point), cleared to opaque black; nodes are visited by hand, not by the director.
class ParticleGLTest : public testing::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        KTConfiguration::sharedConfiguration()->gatherGPUInfo();
        KTPoolManager::sharedPoolManager()->push();
    }

    void TearDown() override
    {
        KTDirector::sharedDirector()->getScheduler()->unscheduleAll();
        KTPoolManager::sharedPoolManager()->pop();
        GLTestFixture::TearDown();
    }

    static void beginFrame()
    {
        glViewport(0, 0, testing::kTestFrameWidth, testing::kTestFrameHeight);
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0.0f, testing::kTestDesignWidth, 0.0f, testing::kTestDesignHeight,
                                     -1024.0f, 1024.0f);
        kmGLMultMatrix(&ortho);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The pixel under a design point.
    static testing::Pixel pixelAt(float x, float y)
    {
        glFinish();
        return readPixel(static_cast<int>(x * 2.0f), static_cast<int>(y * 2.0f));
    }

    // The default particle dot, decoded (premultiplied) into a texture of the cache.
    static KTTexture2D* dotTexture(const char* key = "particle-test-dot")
    {
        const std::vector<unsigned char>& png = ktParticleDotPngData();
        auto* image = new KTImage();
        image->initWithImageData(const_cast<unsigned char*>(png.data()), static_cast<int>(png.size()),
                                 KTImage::kFmtPng);
        KTTexture2D* texture = KTTextureCache::sharedTextureCache()->addUIImage(image, key);
        image->release();
        return texture;
    }

    // An opaque white texture with straight alpha, autoreleased.
    static KTTexture2D* whiteTexture()
    {
        const std::vector<unsigned char> pixels(4 * 4 * 4, 255);
        auto* texture = new KTTexture2D();
        texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, 4, 4, KTSize(4.0f, 4.0f));
        texture->autorelease();
        return texture;
    }
};

} // namespace particletest
} // namespace kite

#endif
