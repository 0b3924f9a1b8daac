/*
 * Tests when KTDirectorCaller runs frames, using a clock that moves only when a test moves it.
 * Each tick() compares that clock with the time the next frame is due and, if it has come, calls
 * the delegate's mainLoop(), which records the time. Intervals are whole refreshes of 1/60 s. A
 * scene left without input may drop to a slower resting interval, and noteActivity() ends that
 * rest.
 */
#include "engine/platform/KTDirectorCaller.h"

#include <gtest/gtest.h>

#include <vector>

namespace kite {
namespace {

// Holds a reference to the fixture's clock, so a recorded time is the fake time of the tick that
// ran the frame.
class RecordingFrame : public KTMainLoopDelegate {
public:
    explicit RecordingFrame(const double& clock) : clock_(clock) {}
    void mainLoop() override { frameTimes.push_back(clock_); }
    void drawScene() override {}
    int restInterval() override { return rest; }
    std::vector<double> frameTimes;
    // The scene's resting interval in refreshes; 0 means that it does not rest.
    int rest = 0;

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
    // The caller holds the frame's address and a clock function that captures the fixture, so it
    // is destroyed before either goes.
    void TearDown() override { KTDirectorCaller::destroy(); }

    // Moves the clock forward in small steps up to `until`, ticking at each.
    void runUntil(double until)
    {
        // A step of 1 ms is far below a refresh, so a frame runs at most about 1 ms after it is
        // due. The tolerances of 0.0011 s in the tests come from this.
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
    // Seconds times 60, cut down to a whole number and at least 1: 0.25 s gives 15, 0.03 s gives
    // 1.8 and so 1, and 0.001 s gives 0.06, raised to 1.
    const Case cases[] = {{1.0 / 60, 1}, {1.0 / 30, 2}, {0.25, 15}, {0.03, 1}, {0.001, 1}};
    for (const Case& c : cases) {
        caller_->setAnimationInterval(c.seconds);
        EXPECT_EQ(c.interval, caller_->interval()) << c.seconds;
        // Setting the interval starts the loop as well; startMainLoop() is not called here.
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
    // Sixty refreshes pass without a tick. Only one frame runs for them, and the next is due a
    // full refresh after it.
    clock_ += 1.0;
    EXPECT_TRUE(caller_->tick());
    EXPECT_FALSE(caller_->tick());
    EXPECT_NEAR(1.0 / 60, caller_->secondsUntilNextFrame(), 1e-9);
    clock_ += 1.0 / 60;
    EXPECT_TRUE(caller_->tick());
    EXPECT_EQ(2u, frame_.frameTimes.size());
}

// Left alone past the rest delay, a scene that may rest gets frames at its resting rate, others keep
// the full one; input brings the full rate back with a frame at once.
TEST_F(KTDirectorCallerTest, AQuietRestfulSceneRestsUntilInputArrives)
{
    // The scene's resting interval in refreshes, and the frames it then gets a second.
    const struct {
        int rest;
        double perSecond;
    } cases[] = {{0, 60.0}, {4, 15.0}, {5, 12.0}, {6, 10.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        frame_.rest = c.rest;
        frame_.frameTimes.clear();
        // Starting again also begins the quiet time afresh. Otherwise a case that follows a
        // resting one would still be at rest at the first check.
        caller_->startMainLoop();
        const double start = clock_;
        runUntil(start + KTDirectorCaller::kRestDelay - 0.1);
        EXPECT_FALSE(caller_->isResting());
        const size_t busy = frame_.frameTimes.size();
        runUntil(start + KTDirectorCaller::kRestDelay + 1.0);
        EXPECT_EQ(c.rest > 0, caller_->isResting());
        EXPECT_EQ(c.rest, caller_->restingInterval());
        // The count begins 0.1 s before the rest does, which adds 6 frames at the full rate. A
        // rest of 4 refreshes then gives 60 / 4 = 15 in the following second, 21 together.
        EXPECT_NEAR(c.perSecond + 6.0, static_cast<double>(frame_.frameTimes.size() - busy), 1.5);
    }

    // The last case rests at 6 refreshes, 0.1 s from frame to frame, yet the tick after the input
    // runs one only 2 ms on.
    clock_ += 0.002;
    caller_->noteActivity();
    EXPECT_FALSE(caller_->isResting());
    EXPECT_TRUE(caller_->tick()) << "the first frame after input does not wait out the rest";
    const size_t before = frame_.frameTimes.size();
    runUntil(clock_ + 1.0);
    EXPECT_NEAR(60.0, static_cast<double>(frame_.frameTimes.size() - before), 1.5);
}

// A rest no slower than the frame rhythm itself is no rest: the rhythm holds.
TEST_F(KTDirectorCallerTest, ARestNoSlowerThanTheRhythmKeepsTheRhythm)
{
    frame_.rest = 4;
    caller_->setInterval(4);
    caller_->startMainLoop();
    const double start = clock_;
    runUntil(start + KTDirectorCaller::kRestDelay + 0.5);
    // The rest has to be longer than the interval to take effect; here both are 4, so 60 / 4 = 15
    // frames a second continue.
    EXPECT_FALSE(caller_->isResting());
    const size_t before = frame_.frameTimes.size();
    runUntil(clock_ + 1.0);
    EXPECT_NEAR(15.0, static_cast<double>(frame_.frameTimes.size() - before), 1.5);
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
    // The fake clock stands still inside runLoop(), so a frame must already be due for the loop to
    // reach mainLoop() and its quit request.
    clock_ += 1.0;
    EXPECT_EQ(0, caller_->runLoop());
    EXPECT_EQ(1, quitting.frames);
    EXPECT_TRUE(caller_->isQuitRequested());
}

}  // namespace
}  // namespace kite
