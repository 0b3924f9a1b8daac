/*
 * Drives the shared director frame by frame on a hand-set clock and checks its behaviour through
 * one ordered log. Scenes, nodes and scheduled objects append to the same log, so a single list
 * shows both which callbacks ran and in what order. takeLog() hands the entries over and empties
 * the log, so tests call it after their setup to leave just the part under test. Tests that call
 * purgeDirector() themselves fetch the director again, because the fixture's pointer has to follow
 * the new start.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTBool.h"
#include "engine/base/KTConfiguration.h"
#include "engine/base/KTNode.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTDirectorCaller.h"
#include "engine/render/KTTexture2D.h"
#include "engine/base/tests/SceneFixture.h"
#include "framework/core/Framework.h"

namespace kite {
namespace test {
namespace {

// Per-frame updates noted with their time step.
class StepRecorder : public KTObject {
public:
    explicit StepRecorder(SceneLog* stepLog) : log(stepLog) {}
    void update(float dt) override
    {
        log->push_back("update");
        steps.push_back(dt);
    }
    SceneLog* log;
    std::vector<float> steps;
};

// Notes its destruction: the pool drain of the frame.
class DrainProbe : public KTObject {
public:
    explicit DrainProbe(SceneLog* probeLog) : log(probeLog) {}
    // An autoreleased probe has no owner but the pool, so the place of this entry in the log gives
    // the moment the pool let it go.
    ~DrainProbe() override { log->push_back("drain"); }
    SceneLog* log;
};

// A node drawn after the running scene.
class NotificationProbe : public KTNode {
public:
    explicit NotificationProbe(SceneLog* probeLog) : log(probeLog) {}
    void draw() override { log->push_back("notification.draw"); }
    SceneLog* log;
};

class KTDirectorTest : public SceneFixture {};

TEST_F(KTDirectorTest, FrameRunsItsStepsInOrder)
{
    director->runWithScene(RecordingScene::create("A", &log));
    auto* notification = new NotificationProbe(&log);
    notification->init();
    director->setNotificationNode(notification);
    // The creating reference is given up here; the node lives on through the director, as the
    // notification.draw entry below requires.
    notification->release();

    // Lives on the stack, so it must leave the scheduler before the test returns, or the scheduler
    // would be left with a dead object.
    StepRecorder recorder(&log);
    director->getScheduler()->scheduleUpdateForTarget(&recorder, 0, false);
    qvutil::Framework::runOnGLThread([this] { log.push_back("framework"); });
    (new DrainProbe(&log))->autorelease();

    frame();
    // The scene switch comes after the updates, so a new scene is entered and drawn within the
    // same frame. The pool drains after the swap, which keeps autoreleased objects usable through
    // the whole frame.
    EXPECT_EQ((SceneLog{"framework", "update", "A.onEnter", "A.onEnterTransitionDidFinish", "A.draw",
                        "notification.draw", "swap", "drain"}),
              takeLog());
    EXPECT_EQ(1u, director->getTotalFrames());
    director->getScheduler()->unscheduleUpdateForTarget(&recorder);
}

TEST_F(KTDirectorTest, SceneChangesWaitForTheNextFrame)
{
    director->runWithScene(RecordingScene::create("A", &log));
    // runWithScene() just notes the scene; it becomes the running one inside the next frame, so
    // there is none yet.
    EXPECT_EQ(nullptr, director->getRunningScene());
    EXPECT_TRUE(log.empty());
    frame();
    takeLog();
    director->replaceScene(RecordingScene::create("B", &log));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ("A", static_cast<RecordingScene*>(director->getRunningScene())->name);
}

struct StackCase {
    const char* name;
    // Runs on a director whose stack holds A (running) and then whatever the setup pushed.
    std::function<void(KTDirector*, SceneLog*)> setup;
    std::function<void(KTDirector*, SceneLog*)> operation;
    // Logged by the time the operation returns; empty where the change is put off to the next
    // frame.
    SceneLog immediate;
    SceneLog nextFrame;
    // Scene names from the bottom of the stack to the top, read after that frame.
    std::vector<std::string> stack;
};

// The cast is unchecked, so the argument must be a RecordingScene; the tests put no other kind of
// scene on the stack.
std::string sceneName(KTObject* scene)
{
    return static_cast<RecordingScene*>(scene)->name;
}

// Pushes the named scenes one frame each, so that each ends up running once.
std::function<void(KTDirector*, SceneLog*)> pushing(std::vector<std::string> names)
{
    // The names are captured by copy because the parameter is gone when the returned function
    // runs. An empty list gives a setup that does nothing and leaves A alone on the stack.
    return [names](KTDirector* director, SceneLog* log) {
        for (const std::string& name : names) {
            director->pushScene(RecordingScene::create(name, log));
            director->mainLoop();
        }
    };
}

TEST_F(KTDirectorTest, SceneStackOperationsSendTheirCallbacksInOrder)
{
    // Push, replace and pop wait for the frame, while the popTo calls send exit and cleanup at
    // once and leave the entering to the frame. With A, B, C, D stacked, level 1 keeps one scene:
    // D is running and gets exit and cleanup, then C and B get cleanup alone, having exited when
    // they were covered. Popping to the level already reached sends nothing.
    const std::vector<StackCase> cases = {
        {"push keeps the old scene", pushing({}),
         [](KTDirector* d, SceneLog* l) { d->pushScene(RecordingScene::create("B", l)); },
         {},
         {"A.onExitTransitionDidStart", "A.onExit", "B.onEnter", "B.onEnterTransitionDidFinish", "B.draw", "swap"},
         {"A", "B"}},
        {"replace cleans the old scene up", pushing({}),
         [](KTDirector* d, SceneLog* l) { d->replaceScene(RecordingScene::create("B", l)); },
         {},
         {"A.onExitTransitionDidStart", "A.onExit", "A.cleanup", "B.onEnter", "B.onEnterTransitionDidFinish",
          "B.draw", "swap"},
         {"B"}},
        {"pop returns to the scene below", pushing({"B"}), [](KTDirector* d, SceneLog*) { d->popScene(); },
         {},
         {"B.onExitTransitionDidStart", "B.onExit", "B.cleanup", "A.onEnter", "A.onEnterTransitionDidFinish",
          "A.draw", "swap"},
         {"A"}},
        {"pop to level 1 exits the running scene once", pushing({"B", "C", "D"}),
         [](KTDirector* d, SceneLog*) { d->popToSceneStackLevel(1); },
         {"D.onExitTransitionDidStart", "D.onExit", "D.cleanup", "C.cleanup", "B.cleanup"},
         {"A.onEnter", "A.onEnterTransitionDidFinish", "A.draw", "swap"},
         {"A"}},
        {"pop to level 2 of four leaves the second without cleanup", pushing({"B", "C", "D"}),
         [](KTDirector* d, SceneLog*) { d->popToSceneStackLevel(2); },
         {"D.onExitTransitionDidStart", "D.onExit", "D.cleanup", "C.cleanup"},
         {"B.onEnter", "B.onEnterTransitionDidFinish", "B.draw", "swap"},
         {"A", "B"}},
        {"pop to the current level changes nothing", pushing({"B"}),
         [](KTDirector* d, SceneLog*) { d->popToSceneStackLevel(2); },
         {},
         {"B.draw", "swap"},
         {"A", "B"}},
        {"pop to root", pushing({"B"}), [](KTDirector* d, SceneLog*) { d->popToRootScene(); },
         {"B.onExitTransitionDidStart", "B.onExit", "B.cleanup"},
         {"A.onEnter", "A.onEnterTransitionDidFinish", "A.draw", "swap"},
         {"A"}},
        {"a transition scene gets no exit sent to the outgoing scene", pushing({}),
         [](KTDirector* d, SceneLog* l) { d->replaceScene(RecordingScene::create("T", l, true)); },
         {},
         {"T.onEnter", "T.onEnterTransitionDidFinish", "T.draw", "swap"},
         {"T"}},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        KTDirector* d = KTDirector::sharedDirector();
        d->runWithScene(RecordingScene::create("A", &log));
        frame();
        c.setup(d, &log);
        takeLog();

        c.operation(d, &log);
        EXPECT_EQ(c.immediate, takeLog());
        frame();
        EXPECT_EQ(c.nextFrame, takeLog());
        std::vector<std::string> stack;
        for (KTObject* scene : *d->getSceneStack()) {
            stack.push_back(sceneName(scene));
        }
        EXPECT_EQ(c.stack, stack);

        // Purging clears the stack between rows; the callbacks it causes are thrown away so that
        // they don't count towards the next row.
        d->purgeDirector();
        takeLog();
        // After a purge the director starts without a view, so view and projection are set again
        // before the next row draws.
        director = KTDirector::sharedDirector();
        director->setOpenGLView(view);
        director->setProjection(kKTDirectorProjection2D);
    }
}

TEST_F(KTDirectorTest, ReplacingARunningTransitionHandsOverWithoutEnteringAgain)
{
    director->runWithScene(RecordingScene::create("A", &log));
    frame();
    director->replaceScene(RecordingScene::create("T", &log, true));
    frame();
    takeLog();
    // The transition hands its incoming scene over: the scene is entered already.
    director->replaceScene(RecordingScene::create("B", &log));
    frame();
    // T itself gets the full exit and cleanup, but B's first entry is its draw.
    EXPECT_EQ((SceneLog{"T.onExitTransitionDidStart", "T.onExit", "T.cleanup", "B.draw", "swap"}), takeLog());
}

TEST_F(KTDirectorTest, TransitionAskedForDuringATransitionWaitsForItsHandOver)
{
    director->runWithScene(RecordingScene::create("A", &log));
    frame();
    director->replaceScene(RecordingScene::create("T1", &log, true));
    frame();
    takeLog();

    // T2 is held back, neither dropped nor started: the frame just draws T1 again, and T1 stays
    // the running scene.
    director->replaceScene(RecordingScene::create("T2", &log, true));
    frame();
    EXPECT_EQ((SceneLog{"T1.draw", "swap"}), takeLog());
    EXPECT_EQ("T1", sceneName(director->getRunningScene()));

    director->replaceScene(RecordingScene::create("B", &log));
    frame();
    EXPECT_EQ((SceneLog{"T1.onExitTransitionDidStart", "T1.onExit", "T1.cleanup", "B.draw", "swap"}), takeLog());
    frame();
    // B gets no exit entries, since the scene taking over is a transition.
    EXPECT_EQ((SceneLog{"T2.onEnter", "T2.onEnterTransitionDidFinish", "T2.draw", "swap"}), takeLog());
    EXPECT_EQ("T2", sceneName(director->getRunningScene()));
}

TEST_F(KTDirectorTest, PoppingTheLastSceneEndsTheDirectorAtTheNextTick)
{
    director->runWithScene(RecordingScene::create("A", &log));
    frame();
    director->popScene();
    takeLog();
    frame();
    // No draw and no swap: this frame tears down instead, and the view is ended after the scene
    // has been cleaned up.
    EXPECT_EQ((SceneLog{"A.onExitTransitionDidStart", "A.onExit", "A.cleanup", "view.end"}), takeLog());
    // Checked before sharedDirector() is called again, as that call starts the director anew.
    EXPECT_FALSE(KTDirector::isSchedulerAvailable());
    EXPECT_EQ(nullptr, KTDirector::sharedDirector()->getRunningScene());
}

TEST_F(KTDirectorTest, TimeStepsFollowTheClockAndNeverGoBack)
{
    StepRecorder recorder(&log);
    director->getScheduler()->scheduleUpdateForTarget(&recorder, 0, false);
    director->runWithScene(RecordingScene::create("A", &log));
    frame(0.5);
    frame(0.25);
    // A clock that went back gives a step of 0, not a negative one.
    frame(-1.0);
    // Holds for one frame: the 2 s step is reported as 0 and isn't carried over, so the next step
    // is 3 and not 5.
    director->setNextDeltaTimeZero(true);
    frame(2.0);
    frame(3.0);
    ASSERT_EQ(5u, recorder.steps.size());
    EXPECT_NEAR(0.5f, recorder.steps[0], 1e-4);
    EXPECT_NEAR(0.25f, recorder.steps[1], 1e-4);
    EXPECT_EQ(0.0f, recorder.steps[2]);
    EXPECT_EQ(0.0f, recorder.steps[3]);
    EXPECT_NEAR(3.0f, recorder.steps[4], 1e-4);
    director->getScheduler()->unscheduleUpdateForTarget(&recorder);
}

TEST_F(KTDirectorTest, PausedFramesOnlyDrawAndResumingRestartsTheClock)
{
    StepRecorder recorder(&log);
    director->getScheduler()->scheduleUpdateForTarget(&recorder, 0, false);
    director->runWithScene(RecordingScene::create("A", &log));
    frame();
    takeLog();
    KTDirectorCaller* caller = KTDirectorCaller::sharedDirectorCaller();
    // The caller counts in ticks of 1/60 s: the normal interval gives 1, and the paused 0.25 s
    // gives 0.25 * 60 = 15.
    EXPECT_EQ(1, caller->interval());

    director->pause();
    // The second pause must not store the paused 0.25 s as the interval to return to; resume() has
    // to bring 1/60 back.
    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_DOUBLE_EQ(0.25, director->getAnimationInterval());
    EXPECT_EQ(15, caller->interval());
    // Queued work waits out the pause too: it is missing from the paused frame and runs in the
    // first frame after resume().
    qvutil::Framework::runOnGLThread([this] { log.push_back("framework"); });
    frame(0.25);
    EXPECT_EQ((SceneLog{"A.draw", "swap"}), takeLog());

    // Ten seconds pass during the pause. resume() restarts the clock, so the next step is 0.125
    // and not over 10.
    manualSeconds() += 10.0;
    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(0.0f, director->getDeltaTime());
    EXPECT_DOUBLE_EQ(1.0 / 60, director->getAnimationInterval());
    EXPECT_EQ(1, caller->interval());
    frame(0.125);
    EXPECT_EQ((SceneLog{"framework", "update", "A.draw", "swap"}), takeLog());
    ASSERT_EQ(2u, recorder.steps.size());
    EXPECT_NEAR(0.125f, recorder.steps[1], 1e-4);
    director->getScheduler()->unscheduleUpdateForTarget(&recorder);
}

TEST_F(KTDirectorTest, StoppedAnimationSkipsWholeFrames)
{
    director->runWithScene(RecordingScene::create("A", &log));
    frame();
    takeLog();
    director->stopAnimation();
    (new DrainProbe(&log))->autorelease();
    // A stopped frame doesn't even drain the pool, so the probe survives it and is logged by the
    // first frame after startAnimation().
    frame();
    EXPECT_TRUE(log.empty());
    director->startAnimation();
    frame();
    EXPECT_EQ((SceneLog{"A.draw", "swap", "drain"}), takeLog());
}

TEST_F(KTDirectorTest, DesignResolutionMapsToTheWindowAndTouchesToGLCoordinates)
{
    EXPECT_TRUE(director->getWinSize().equals(KTSize(480, 320)));
    EXPECT_TRUE(director->getVisibleSize().equals(KTSize(480, 320)));
    EXPECT_EQ(kKTDirectorProjection2D, director->getProjection());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(960, viewport[2]);
    EXPECT_EQ(640, viewport[3]);

    // Touch points count y from the top, GL points from the bottom, so y = 20 becomes 320 - 20 =
    // 300.
    const KTPoint gl = director->convertToGL(KTPoint(50, 20));
    EXPECT_NEAR(50.0f, gl.x, 1e-3);
    EXPECT_NEAR(300.0f, gl.y, 1e-3);
    const KTPoint ui = director->convertToUI(gl);
    EXPECT_NEAR(50.0f, ui.x, 1e-3);
    EXPECT_NEAR(20.0f, ui.y, 1e-3);

    // A design resolution set later reaches the director.
    view->setDesignResolutionSize(400, 300, kResolutionExactFit);
    EXPECT_TRUE(director->getWinSize().equals(KTSize(400, 300)));
    EXPECT_TRUE(director->convertToGL(KTPoint(400, 0)).fuzzyEquals(KTPoint(400, 300), 1e-3f));
    view->setDesignResolutionSize(480, 320, kResolutionFixedHeight);

    director->setProjection(kKTDirectorProjection3D);
    const KTPoint perspective = director->convertToGL(KTPoint(240, 0));
    // The perspective round trip loses some single-precision bits.
    EXPECT_NEAR(240.0f, perspective.x, 0.5);
    EXPECT_NEAR(320.0f, perspective.y, 0.5);
    // The eye distance follows from the design height: 320 / 1.1566 is about 276.67.
    EXPECT_NEAR(320.0f / 1.1566f, director->getZEye(), 1e-3);
}

TEST_F(KTDirectorTest, StartsWithTheConfiguredSettings)
{
    struct Case {
        const char* projection;
        const char* pngFormat;
        ktDirectorProjection expectedProjection;
        KTTexture2DPixelFormat expectedFormat;
    };
    const Case cases[] = {
        {"2d", "rgba4444", kKTDirectorProjection2D, kKTTexture2DPixelFormat_RGBA4444},
        {"custom", "rgba5551", kKTDirectorProjectionCustom, kKTTexture2DPixelFormat_RGB5A1},
        {"3d", "rgba8888", kKTDirectorProjection3D, kKTTexture2DPixelFormat_RGBA8888},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projection);
        // Purging comes before the values are set: the settings are read when the director starts,
        // and a purge drops them again, as the check after the loop shows.
        director->purgeDirector();
        KTConfiguration* configuration = KTConfiguration::sharedConfiguration();
        configuration->setObject("kite.gl.projection", KTString::create(c.projection));
        configuration->setObject("kite.texture.pixel_format_for_png", KTString::create(c.pngFormat));
        configuration->setObject("kite.display_fps", KTBool::create(true));
        configuration->setObject("kite.fps", KTString::create("30"));
        director = KTDirector::sharedDirector();
        EXPECT_EQ(c.expectedProjection, director->getProjection());
        EXPECT_EQ(c.expectedFormat, KTTexture2D::defaultAlphaPixelFormat());
        EXPECT_TRUE(director->isDisplayStats());
        EXPECT_DOUBLE_EQ(1.0 / 30, director->getAnimationInterval());
    }
    director->purgeDirector();
    director = KTDirector::sharedDirector();
    director->setOpenGLView(view);
    EXPECT_FALSE(director->isDisplayStats());
}

TEST_F(KTDirectorTest, WithoutAViewSizesAreZero)
{
    director->purgeDirector();
    director = KTDirector::sharedDirector();
    EXPECT_TRUE(director->getVisibleSize().equals(KTSizeZero));
    EXPECT_TRUE(director->getVisibleOrigin().equals(KTPointZero));
    EXPECT_TRUE(director->getWinSize().equals(KTSizeZero));
}

// Unschedules itself when it goes, as players and timers do.
class SelfUnscheduling : public KTObject {
public:
    void update(float) override {}
    // Reaches the scheduler through the director at destruction time, so both have to be working
    // when the last reference goes.
    ~SelfUnscheduling() override { KTDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(this); }
};

TEST_F(KTDirectorTest, ObjectsLeftInThePoolGoWhileTheSchedulerStillExists)
{
    auto* object = new SelfUnscheduling();
    object->autorelease();
    director->getScheduler()->scheduleUpdateForTarget(object, 0, false);
    director->getScheduler()->unscheduleUpdateForTarget(object);
    // The purge has to empty the pool before it lets the scheduler go. There is no expectation to
    // check: the test passes if the destructor's call comes through.
    director->purgeDirector();
    director = KTDirector::sharedDirector();
    director->setOpenGLView(view);
}

} // namespace
} // namespace test
} // namespace kite
