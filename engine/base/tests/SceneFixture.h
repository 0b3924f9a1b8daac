#ifndef KITE_BASE_TESTS_SCENEFIXTURE_H
#define KITE_BASE_TESTS_SCENEFIXTURE_H

// A director on the offscreen GL surface, driven frame by frame with a manual clock, and scenes
// and a view that note what happens to them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/scene/KTScene.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTTime.h"
#include "engine/render/testing/KTGLTestFixture.h"

namespace kite {
namespace test {

using SceneLog = std::vector<std::string>;

// A scene that notes its life-cycle calls and draws.
class RecordingScene : public KTScene {
public:
    static RecordingScene* create(const std::string& name, SceneLog* log, bool transition = false)
    {
        auto* scene = new RecordingScene(name, log, transition);
        scene->init();
        scene->autorelease();
        return scene;
    }

    void onEnter() override { note("onEnter"); KTScene::onEnter(); }
    void onEnterTransitionDidFinish() override { note("onEnterTransitionDidFinish"); KTScene::onEnterTransitionDidFinish(); }
    void onExitTransitionDidStart() override { note("onExitTransitionDidStart"); KTScene::onExitTransitionDidStart(); }
    void onExit() override { note("onExit"); KTScene::onExit(); }
    void cleanup() override { note("cleanup"); KTScene::cleanup(); }
    void draw() override { note("draw"); }
    bool isTransitionScene() const override { return transition; }

    std::string name;

private:
    RecordingScene(std::string sceneName, SceneLog* sceneLog, bool isTransition)
        : name(std::move(sceneName)), log(sceneLog), transition(isTransition)
    {
    }
    void note(const std::string& what) { log->push_back(name + "." + what); }

    SceneLog* log;
    bool transition;
};

// A view of 960x640 pixels for a 480x320 design at fixed height that draws on the offscreen
// surface without presenting it, so that what was drawn can be read back; swaps are noted.
class RecordingView : public KTEGLViewProtocol {
public:
    explicit RecordingView(SceneLog* viewLog) : log(viewLog)
    {
        setFrameSize(testing::kTestFrameWidth, testing::kTestFrameHeight);
        setDesignResolutionSize(testing::kTestDesignWidth, testing::kTestDesignHeight, kResolutionFixedHeight);
    }

    void end() override { log->push_back("view.end"); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override { log->push_back("swap"); }
    void setIMEKeyboardState(bool, int) override {}

    SceneLog* log;
};

// A recording view whose back buffer keeps its pixels over a swap: a director drawing only what
// changed draws each frame by its changes.
class KeepingView : public RecordingView {
public:
    using RecordingView::RecordingView;
    bool keepsBackBuffer() const override { return true; }
};

// The manual clock of the director's time steps, in seconds.
inline double& manualSeconds()
{
    static double seconds = 100.0;
    return seconds;
}

inline void manualClock(kt_timeval* now)
{
    const double seconds = manualSeconds();
    now->tv_sec = static_cast<int64_t>(seconds);
    now->tv_usec = static_cast<int32_t>((seconds - static_cast<double>(now->tv_sec)) * 1000000.0 + 0.5);
}

class SceneFixture : public testing::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        manualSeconds() = 100.0;
        KTTime::setClock(manualClock);
        view = new RecordingView(&log);
        director = KTDirector::sharedDirector();
        director->setOpenGLView(view);
        director->setProjection(kKTDirectorProjection2D);
    }

    void TearDown() override
    {
        if (KTDirector::isSchedulerAvailable()) {
            KTDirector::sharedDirector()->purgeDirector();
        }
        delete view;
        KTTime::setClock(nullptr);
        GLTestFixture::TearDown();
    }

    // One frame after `seconds` of the manual clock, as the frame driver runs it.
    void frame(double seconds = 1.0 / 60)
    {
        manualSeconds() += seconds;
        KTDirector::sharedDirector()->mainLoop();
    }

    SceneLog takeLog()
    {
        SceneLog taken;
        taken.swap(log);
        return taken;
    }

    SceneLog log;
    RecordingView* view = nullptr;
    KTDirector* director = nullptr;
};

} // namespace test
} // namespace kite

#endif
