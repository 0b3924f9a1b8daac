/*
 * Puts the GL state, the matrix stacks and the content scale into a known state before a test, and
 * empties the shared caches after it. A test draws in between and reads the surface back, for
 * instance with brightest. The order in TearDown matters: pooled objects go first, then the
 * caches, then the GL error check, and the base fixture last.
 */
#ifndef KITE_TEXT_TESTS_TEXTDRAWINGFIXTURE_H
#define KITE_TEXT_TESTS_TEXTDRAWINGFIXTURE_H

// Drawing fixture for text tests: content scale 1, an orthographic projection over the 480x320
// design (one point is two pixels on the 960x640 surface), read-back by points.

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTConfiguration.h"
#include "engine/base/KTDirector.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/testing/KTGLTestFixture.h"
#include "engine/text/KTBMFontConfiguration.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace kite {
namespace test {

class TextDrawingTest : public testing::GLTestFixture {
protected:
    using Pixel = testing::Pixel;

    void SetUp() override
    {
        testing::GLTestFixture::SetUp();
        KTDirector::sharedDirector()->setContentScaleFactor(1.0f);
        KTConfiguration::sharedConfiguration()->gatherGPUInfo();
        kmGLFreeAll();
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0.0f, testing::kTestDesignWidth, 0.0f, testing::kTestDesignHeight,
                                     -1024.0f, 1024.0f);
        kmGLMultMatrix(&ortho);
        // Leaves the modelview stack current, so transforms made while drawing do not land in the
        // projection.
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void TearDown() override
    {
        // Objects waiting in the pool may still hold textures, so they are let go before the
        // caches are purged.
        KTPoolManager::sharedPoolManager()->getCurReleasePool()->clear();
        FNTConfigRemoveCache();
        KTTextureCache::purgeSharedTextureCache();
        KTShaderCache::purgeSharedShaderCache();
        KTDirector::sharedDirector()->setContentScaleFactor(1.0f);
        // Checked after the cleanup, so a GL error from the test or from the purging fails the
        // test.
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        testing::GLTestFixture::TearDown();
    }

    // The brightest red, green and blue found in a rectangle of the design (points, GL origin).
    static Pixel brightest(float x, float y, float width, float height)
    {
        std::vector<Pixel> pixels = readPixels(static_cast<int>(x * 2), static_cast<int>(y * 2),
                                               static_cast<int>(width * 2), static_cast<int>(height * 2));
        // Each channel has its own maximum, so the result may mix pixels: one pure red and one
        // pure blue pixel give 255 in both r and b.
        Pixel best = {0, 0, 0, 0};
        for (const Pixel& p : pixels) {
            best.r = std::max(best.r, p.r);
            best.g = std::max(best.g, p.g);
            best.b = std::max(best.b, p.b);
            best.a = std::max(best.a, p.a);
        }
        return best;
    }
};

} // namespace test
} // namespace kite

#endif
