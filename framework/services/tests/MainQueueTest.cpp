/*
 * Checks in what order, and on which run, queued tasks and timers are executed. The fixture feeds
 * the queue its own clock member, so a test moves time by adding to it and then calling run. Tasks
 * append labels to ran, which is compared whole, so order and repeats both count.
 */
#include "framework/platform/MainQueue.h"

#include "engine/platform/KTDirectorCaller.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace qvplatform {
namespace {

class MainQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainQueue::setClock([this]() { return clock; });
        MainQueue::run();
    }
    void TearDown() override
    {
        // Far enough ahead that every timer a test left runs now, not in a later test.
        clock += 1e6;
        MainQueue::run();
        // Comes after the last run, which still needs the test clock; the clock function captures
        // this fixture, which is about to be destroyed.
        MainQueue::setClock(nullptr);
    }

    MainQueue::Task note(const std::string& text)
    {
        return [this, text]() { ran.push_back(text); };
    }

    double clock = 50.0;
    std::vector<std::string> ran;
};

TEST_F(MainQueueTest, TasksRunInPushOrderAndThosePushedWhileRunningWaitForTheNextRun)
{
    MainQueue::async(note("a"));
    std::thread worker([this]() { MainQueue::async(note("b")); });
    // Joining first fixes the order: b is queued before c although it comes from another thread.
    worker.join();
    MainQueue::async([this]() {
        ran.push_back("c");
        MainQueue::async(note("d"));
    });
    EXPECT_TRUE(ran.empty());
    MainQueue::run();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), ran);
    MainQueue::run();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), ran);
}

TEST_F(MainQueueTest, TimersRunOnceWhenTheirTimeHasComeEarliestFirst)
{
    MainQueue::asyncAfter(2.0, note("late"));
    MainQueue::asyncAfter(1.0, note("early"));
    MainQueue::asyncAfter(1.0, note("early too"));
    MainQueue::async(note("now"));
    clock += 0.5;
    MainQueue::run();
    EXPECT_EQ((std::vector<std::string>{"now"}), ran);
    // The clock is now 51.0, exactly when both early timers are due (50 + 1), so equality counts
    // as due and equal times keep push order.
    clock += 0.5;
    MainQueue::run();
    EXPECT_EQ((std::vector<std::string>{"now", "early", "early too"}), ran);
    clock += 5.0;
    MainQueue::run();
    MainQueue::run();
    EXPECT_EQ((std::vector<std::string>{"now", "early", "early too", "late"}), ran);
}

class RecordingFrame : public kite::KTMainLoopDelegate {
public:
    explicit RecordingFrame(std::vector<std::string>& ran) : ran(ran) {}
    void mainLoop() override { ran.push_back("frame"); }
    void drawScene() override {}
    std::vector<std::string>& ran;
};

TEST_F(MainQueueTest, TheFrameDriverRunsTheQueueAfterEachFrame)
{
    RecordingFrame frame(ran);
    double frameClock = 10.0;
    kite::KTDirectorCaller* caller = kite::KTDirectorCaller::sharedDirectorCaller();
    caller->setClock([&frameClock]() { return frameClock; });
    caller->setMainLoopDelegate(&frame);
    caller->startMainLoop();
    MainQueue::async(note("task"));
    while (ran.size() < 2) {
        frameClock += 0.001;
        caller->tick();
    }
    // Done while frame and frameClock still exist, because the shared caller was given references
    // to both.
    kite::KTDirectorCaller::destroy();
    EXPECT_EQ((std::vector<std::string>{"frame", "task"}), ran);
}

}  // namespace
}  // namespace qvplatform
