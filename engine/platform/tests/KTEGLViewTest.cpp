#include "engine/platform/KTEGLView.h"
#include "engine/platform/testing/KTGLTestFixture.h"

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

}  // namespace
}  // namespace kite
