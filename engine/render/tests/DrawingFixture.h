#ifndef KITE_RENDER_TESTS_DRAWINGFIXTURE_H
#define KITE_RENDER_TESTS_DRAWINGFIXTURE_H

#include <GLES2/gl2.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/testing/KTGLTestFixture.h"

namespace kite {
namespace test {

// Draws into the offscreen window through the director's 2D projection over the 480 x 320 point
// design, so point (x, y) covers pixels (2x, 2y) to (2x + 2, 2y + 2). The window starts each test
// cleared to transparent black.
class DrawingTest : public testing::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        director = KTDirector::sharedDirector();
        if (director->getOpenGLView() != glView_) {
            director->setOpenGLView(glView_);
        }
        director->setProjection(kKTDirectorProjection2D);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        director->setAlphaBlending(true);
    }

    void TearDown() override
    {
        KTPoolManager::sharedPoolManager()->pop();
        GLTestFixture::TearDown();
    }

    // The window pixel at the centre of point (x, y).
    static testing::Pixel pointPixel(float x, float y)
    {
        return readPixel(static_cast<int>(x * 2.0f), static_cast<int>(y * 2.0f));
    }

    KTDirector* director = nullptr;
};

constexpr testing::Pixel kRed = {255, 0, 0, 255};
constexpr testing::Pixel kGreen = {0, 255, 0, 255};
constexpr testing::Pixel kBlue = {0, 0, 255, 255};
constexpr testing::Pixel kNothing = {0, 0, 0, 0};

} // namespace test
} // namespace kite

#endif
