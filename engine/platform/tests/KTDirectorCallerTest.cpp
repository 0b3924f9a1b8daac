#include "engine/platform/KTDirectorCaller.h"

#include <gtest/gtest.h>

#include <vector>

namespace kite {
namespace {

class RecordingFrame : public KTMainLoopDelegate {
public:
    explicit RecordingFrame(const double& clock) : clock_(clock) {}
    void mainLoop() override { frameTimes.push_back(clock_); }
    void drawScene() override {}
    std::vector<double> frameTimes;

private:
    const double& clock_;
};

class KTDirectorCallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        caller_ = KTDirectorCaller::sharedDirectorCaller();
        caller_->setClock([this]() { return clock_; });
        caller_->setMainLoopDelegate(&frame_);
    }
    void TearDown() override { KTDirectorCaller::destroy(); }

    // Moves the clock forward in small steps up to `until`, ticking at each.
    void runUntil(double until)
    {
        while (clock_ < until) {
            clock_ += 0.001;
            caller_->tick();
        }
    }

    double clock_ = 100.0;
    RecordingFrame frame_{clock_};
    KTDirectorCaller* caller_ = nullptr;
};

TEST_F(KTDirectorCallerTest, AnimationIntervalBecomesWholeRefreshes)
{
    struct Case {
        double seconds;
        int interval;
    };
    const Case cases[] = {{1.0 / 60, 1}, {1.0 / 30, 2}, {0.25, 15}, {0.03, 1}, {0.001, 1}};
    for (const Case& c : cases) {
        caller_->setAnimationInterval(c.seconds);
        EXPECT_EQ(c.interval, caller_->interval()) << c.seconds;
        EXPECT_TRUE(caller_->isMainLoopRunning());
    }
}

TEST_F(KTDirectorCallerTest, NoFrameRunsBeforeTheMainLoopStarts)
{
    EXPECT_FALSE(caller_->isMainLoopRunning());
    runUntil(101.0);
    EXPECT_TRUE(frame_.frameTimes.empty());
}

TEST_F(KTDirectorCallerTest, FramesFollowTheIntervalByTime)
{
    caller_->startMainLoop();
    runUntil(101.0);
    EXPECT_NEAR(60.0, static_cast<double>(frame_.frameTimes.size()), 1.0);
    for (size_t i = 1; i < frame_.frameTimes.size(); ++i) {
        EXPECT_NEAR(1.0 / 60, frame_.frameTimes[i] - frame_.frameTimes[i - 1], 0.0011);
    }

    frame_.frameTimes.clear();
    caller_->setAnimationInterval(0.25);
    runUntil(102.0);
    ASSERT_EQ(4u, frame_.frameTimes.size());
    for (size_t i = 1; i < frame_.frameTimes.size(); ++i) {
        EXPECT_NEAR(0.25, frame_.frameTimes[i] - frame_.frameTimes[i - 1], 0.0011);
    }
}

TEST_F(KTDirectorCallerTest, AStallIsNotMadeUpWithABurstOfFrames)
{
    caller_->startMainLoop();
    clock_ += 1.0;
    EXPECT_TRUE(caller_->tick());
    EXPECT_FALSE(caller_->tick());
    EXPECT_NEAR(1.0 / 60, caller_->secondsUntilNextFrame(), 1e-9);
    clock_ += 1.0 / 60;
    EXPECT_TRUE(caller_->tick());
    EXPECT_EQ(2u, frame_.frameTimes.size());
}

TEST_F(KTDirectorCallerTest, RunLoopEndsWhenAQuitIsRequested)
{
    // A frame that asks for the end: the loop finishes the pass and returns.
    class QuittingFrame : public KTMainLoopDelegate {
    public:
        void mainLoop() override
        {
            ++frames;
            KTDirectorCaller::sharedDirectorCaller()->requestQuit();
        }
        void drawScene() override {}
        int frames = 0;
    } quitting;
    caller_->setMainLoopDelegate(&quitting);
    caller_->startMainLoop();
    clock_ += 1.0;
    EXPECT_EQ(0, caller_->runLoop());
    EXPECT_EQ(1, quitting.frames);
    EXPECT_TRUE(caller_->isQuitRequested());
}

}  // namespace
}  // namespace kite
