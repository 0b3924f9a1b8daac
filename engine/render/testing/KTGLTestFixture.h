#pragma once

// GL test fixture for rendering tests: one offscreen window per test binary (960x640 pixels for a
// 480x320 design at fixed height, so one design unit is two pixels), frames stepped by hand on a
// manual clock, pixels read back from the surface.
// Test binaries run with SDL_VIDEODRIVER=offscreen (set by ctest).

#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/KTEGLView.h"
#include "engine/platform/KTSDLView.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/ktGLStateCache.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kite {
namespace testing {

constexpr int kTestFrameWidth = 960;
constexpr int kTestFrameHeight = 640;
constexpr float kTestDesignWidth = 480.0f;
constexpr float kTestDesignHeight = 320.0f;

struct Pixel {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

// Opens the binary's one window before the first test.
class GLTestEnvironment : public ::testing::Environment {
public:
    static KTSDLView*& view()
    {
        static KTSDLView* instance = nullptr;
        return instance;
    }

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        view() = KTSDLView::viewWithFrame(kTestFrameWidth, kTestFrameHeight, kKTColorFormatRGBA8, kKTDepthFormat16);
    }

    // The window stays open until the process ends: closing it unloads the GL driver, whose
    // caches would then show up as leaks that are not ours.
    void TearDown() override { KTDirectorCaller::destroy(); }
};

inline ::testing::Environment* const glTestEnvironment = ::testing::AddGlobalTestEnvironment(new GLTestEnvironment());

class GLTestFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        view_ = GLTestEnvironment::view();
        ASSERT_NE(nullptr, view_) << "no offscreen GL surface";
        view_->makeCurrent();
        // Errors left by an earlier test are not this test's.
        while (glGetError() != GL_NO_ERROR) {
        }
        ktGLInvalidateStateCache();
        glView_ = KTEGLView::sharedOpenGLView();
        glView_->setFrameSize(static_cast<float>(view_->getWidth()), static_cast<float>(view_->getHeight()));
        glView_->setDesignResolutionSize(kTestDesignWidth, kTestDesignHeight, kResolutionFixedHeight);
        const KTSize& design = glView_->getDesignResolutionSize();
        glView_->setViewPortInPoints(0.0f, 0.0f, design.width, design.height);
        caller_ = KTDirectorCaller::sharedDirectorCaller();
        clock_ = 0.0;
        caller_->setClock([this]() { return clock_; });
        caller_->setAnimationInterval(1.0 / 60);
    }

    void TearDown() override
    {
        if (caller_ != nullptr) {
            caller_->setMainLoopDelegate(nullptr);
            caller_->setClock(nullptr);
        }
    }

    // Runs `count` frames through the frame driver, advancing the manual clock one frame each.
    void stepFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock_ += caller_->interval() * KTDirectorCaller::kRefreshPeriod;
            caller_->tick();
        }
    }

    void advanceClock(double seconds) { clock_ += seconds; }

    // Pixels in GL coordinates (origin bottom left) of the surface's current draw buffer.
    static std::vector<Pixel> readPixels(int x, int y, int width, int height)
    {
        std::vector<Pixel> pixels(static_cast<size_t>(width) * height);
        KTSpriteRun::flush();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static Pixel readPixel(int x, int y) { return readPixels(x, y, 1, 1)[0]; }

    static ::testing::AssertionResult pixelNear(const Pixel& actual, const Pixel& expected, int tolerance = 2)
    {
        auto near = [tolerance](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
        if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b) &&
            near(actual.a, expected.a)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "pixel " << actual << " differs from " << expected << " by more than "
                                             << tolerance;
    }

    KTSDLView* view_ = nullptr;
    KTEGLView* glView_ = nullptr;
    KTDirectorCaller* caller_ = nullptr;
    double clock_ = 0.0;
};

}  // namespace testing
}  // namespace kite
