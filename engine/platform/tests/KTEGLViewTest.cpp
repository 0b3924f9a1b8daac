#include "engine/platform/KTEGLView.h"
#include "engine/base/KTDirector.h"
#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/KTViewBands.h"
#include "engine/render/KTLetterbox.h"
#include "engine/render/testing/KTGLTestFixture.h"

#include <vector>

namespace kite {
namespace {

using testing::GLTestFixture;

class KTEGLViewTest : public GLTestFixture {};

TEST_F(KTEGLViewTest, FacadeFollowsThePlatformView)
{
    EXPECT_TRUE(glView_->isOpenGLReady());
    EXPECT_TRUE(glView_->getFrameSize().equals(KTSize(960, 640)));
    EXPECT_TRUE(glView_->getDesignResolutionSize().equals(KTSize(480, 320)));
    EXPECT_FLOAT_EQ(2.0f, glView_->getScaleX());
}

TEST_F(KTEGLViewTest, ViewportAndScissorWorkInDesignUnits)
{
    glView_->setViewPortInPoints(10, 20, 100, 50);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(20, viewport[0]);
    EXPECT_EQ(40, viewport[1]);
    EXPECT_EQ(200, viewport[2]);
    EXPECT_EQ(100, viewport[3]);

    EXPECT_FALSE(glView_->isScissorEnabled());
    glEnable(GL_SCISSOR_TEST);
    glScissor(40, 60, 200, 100);
    EXPECT_TRUE(glView_->isScissorEnabled());
    KTRect box = glView_->getScissorRect();
    glDisable(GL_SCISSOR_TEST);
    EXPECT_TRUE(box.equals(KTRect(20, 30, 100, 50)));
}

TEST_F(KTEGLViewTest, ContentScaleSetsBothScales)
{
    EXPECT_TRUE(glView_->setContentScaleFactor(3.0f));
    EXPECT_FLOAT_EQ(3.0f, glView_->getScaleX());
    EXPECT_FLOAT_EQ(3.0f, glView_->getScaleY());
}

TEST_F(KTEGLViewTest, KeyboardStateSwitchesTextInput)
{
    glView_->setIMEKeyboardState(true, 10);
    EXPECT_TRUE(view_->canBecomeFirstResponder());
    glView_->setIMEKeyboardState(false, 10);
    EXPECT_FALSE(view_->canBecomeFirstResponder());
}

// Ends the engine from inside a frame, as a purged director does.
class EndingFrame : public KTMainLoopDelegate {
public:
    void mainLoop() override
    {
        ++frames;
        KTEGLView::sharedOpenGLView()->end();
    }
    void drawScene() override {}
    int frames = 0;
};

TEST_F(KTEGLViewTest, EndingInsideAFrameStopsTheRunLoopSafely)
{
    EndingFrame frame;
    caller_->setMainLoopDelegate(&frame);
    advanceClock(1.0);
    EXPECT_EQ(0, caller_->runLoop());
    EXPECT_EQ(1, frame.frames);
    caller_ = nullptr;
    EXPECT_FALSE(KTDirectorCaller::sharedDirectorCaller()->isMainLoopRunning());
    KTDirectorCaller::destroy();
}

TEST_F(KTEGLViewTest, AResizedFrameShowsTheDesignAreaWholeWithBandsInTheScenesEdgeColours)
{
    // A square design area in the 960 x 640 surface: scaled by 2, centred, bands left and right.
    glView_->setDesignResolutionSize(320.0f, 320.0f, kResolutionShowAll);
    glView_->resizeFrame(960.0f, 640.0f);
    EXPECT_EQ(2.0f, glView_->getScaleX());
    EXPECT_EQ(2.0f, glView_->getScaleY());
    const KTRect& viewport = glView_->getViewPortRect();
    EXPECT_EQ(160.0f, viewport.origin.x);
    EXPECT_EQ(0.0f, viewport.origin.y);
    EXPECT_EQ(640.0f, viewport.size.width);
    EXPECT_EQ(640.0f, viewport.size.height);
    EXPECT_EQ(320.0f, glView_->getDesignResolutionSize().width) << "the scenes keep their layout";

    // The scene: a red left edge, a blue right edge, green between; the bands start black.
    const auto fill = [](int x, int width, float r, float g, float b) {
        glScissor(x, 0, width, 640);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    glViewport(0, 0, 960, 640);
    glEnable(GL_SCISSOR_TEST);
    fill(0, 960, 0.0f, 0.0f, 0.0f);
    fill(160, 640, 0.0f, 1.0f, 0.0f);
    fill(160, 1, 1.0f, 0.0f, 0.0f);
    fill(799, 1, 0.0f, 0.0f, 1.0f);
    glDisable(GL_SCISSOR_TEST);
    KTLetterbox::sharedLetterbox()->drawBands(viewport, glView_->getFrameSize());
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

    const uint8_t dim = static_cast<uint8_t>(255 * KTLetterbox::kBrightness);
    EXPECT_TRUE(pixelNear(readPixel(10, 320), {dim, 0, 0, 255}, 3));
    EXPECT_TRUE(pixelNear(readPixel(159, 20), {dim, 0, 0, 255}, 3));
    EXPECT_TRUE(pixelNear(readPixel(950, 600), {0, 0, dim, 255}, 3));
    EXPECT_TRUE(pixelNear(readPixel(480, 320), {0, 255, 0, 255})) << "the scene itself is untouched";
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    KTLetterbox::purgeSharedLetterbox();
}

// A window resized while a frame-filling scene shows: that scene's area grows to the window's new
// shape at once, as if the scene had been made in it, and the banded area it replaced comes back
// fitted into the window as it is now.
TEST_F(KTEGLViewTest, AWindowResizedWhileFilledFillsItsNewShape)
{
    glView_->setFrameSize(480.0f, 600.0f);
    glView_->setDesignResolutionSize(240.0f, 180.0f, kResolutionShowAll);
    ASSERT_TRUE(glView_->setFillsFrame(true));
    EXPECT_TRUE(glView_->getDesignResolutionSize().equals(KTSize(240, 300)));

    glView_->resizeFrame(960.0f, 640.0f);
    EXPECT_TRUE(glView_->getFillsFrame());
    EXPECT_TRUE(glView_->getDesignResolutionSize().equals(KTSize(270, 180))) << "the wide window's own shape";
    EXPECT_TRUE(KTDirector::sharedDirector()->getWinSize().equals(KTSize(270, 180))) << "the scenes see it at once";
    EXPECT_NEAR(640.0f / 180.0f, glView_->getScaleX(), 1e-4);
    EXPECT_NEAR(960.0f, glView_->getViewPortRect().size.width, 1e-2) << "no bands";

    // Back to a tall window, and to the same shape as the kept area: no bands either way.
    glView_->resizeFrame(480.0f, 600.0f);
    EXPECT_TRUE(glView_->getDesignResolutionSize().equals(KTSize(240, 300)));
    glView_->resizeFrame(480.0f, 360.0f);
    EXPECT_TRUE(glView_->getDesignResolutionSize().equals(KTSize(240, 180)));
    EXPECT_NEAR(480.0f, glView_->getViewPortRect().size.width, 1e-2);

    glView_->resizeFrame(960.0f, 640.0f);
    glView_->setFillsFrame(false);
    EXPECT_TRUE(glView_->getDesignResolutionSize().equals(KTSize(240, 180)));
    EXPECT_NEAR(640.0f / 180.0f, glView_->getScaleX(), 1e-4);
    const KTRect& viewport = glView_->getViewPortRect();
    EXPECT_NEAR((960.0f - 240.0f * 640.0f / 180.0f) / 2.0f, viewport.origin.x, 1e-2);
    EXPECT_NEAR(0.0f, viewport.origin.y, 1e-2);
    EXPECT_NEAR(640.0f, viewport.size.height, 1e-2);
}

struct ViewBandsSeen {
    int draws = 0;
    int purges = 0;
    KTRect viewport;
    KTSize frame;
};
ViewBandsSeen viewBandsSeen;

TEST_F(KTEGLViewTest, EverySwapDrawsTheBandsOfTheViewportInTheFrameThroughTheSeam)
{
    const KTViewBands::Draw previousDraw = KTViewBands::getDraw();
    const KTViewBands::Purge previousPurge = KTViewBands::getPurge();
    viewBandsSeen = ViewBandsSeen();
    KTViewBands::set(
        [](const KTRect& viewport, const KTSize& frame) {
            ++viewBandsSeen.draws;
            viewBandsSeen.viewport = viewport;
            viewBandsSeen.frame = frame;
        },
        [] { ++viewBandsSeen.purges; });

    glView_->setDesignResolutionSize(320.0f, 320.0f, kResolutionShowAll);
    glView_->resizeFrame(960.0f, 640.0f);
    glView_->swapBuffers();
    glView_->swapBuffers();
    EXPECT_EQ(2, viewBandsSeen.draws);
    EXPECT_EQ(0, viewBandsSeen.purges);
    EXPECT_TRUE(viewBandsSeen.viewport.equals(KTRect(160, 0, 640, 640)));
    EXPECT_TRUE(viewBandsSeen.frame.equals(KTSize(960, 640)));

    KTViewBands::set(nullptr, nullptr);
    glView_->swapBuffers();
    EXPECT_EQ(2, viewBandsSeen.draws) << "without a painter the bands stay as they are";
    KTViewBands::set(previousDraw, previousPurge);
}

// The bands stretch the viewport's outer columns: a frame that changed beside one sends that
// stretch of the band with it, a frame that changed only inside sends only its box.
TEST_F(KTEGLViewTest, AChangeBesideABandIsSentWithItsStretchOfTheBand)
{
    const KTViewBands::Draw previousDraw = KTViewBands::getDraw();
    const KTViewBands::Purge previousPurge = KTViewBands::getPurge();
    KTViewBands::set([](const KTRect&, const KTSize&) {}, [] {});
    glView_->setDesignResolutionSize(320.0f, 320.0f, kResolutionShowAll);
    glView_->resizeFrame(960.0f, 640.0f);
    ASSERT_TRUE(glView_->getViewPortRect().equals(KTRect(160, 0, 640, 640)));

    std::vector<std::vector<int>> copied;
    view_->setRegionCopier([&copied](int x, int y, int w, int h) { copied.push_back({x, y, w, h}); });
    glView_->presentChanges({{300, 100, 400, 200}});
    EXPECT_EQ((std::vector<std::vector<int>>{{300, 100, 100, 100}}), copied);
    copied.clear();
    glView_->presentChanges({{160, 100, 260, 150}, {700, 300, 800, 340}});
    // Each box and the stretch of band beside it touch: they go in one copy.
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 100, 260, 50}, {700, 300, 260, 40}}), copied);

    view_->setRegionCopier(nullptr);
    KTViewBands::set(previousDraw, previousPurge);
}

}  // namespace
}  // namespace kite
