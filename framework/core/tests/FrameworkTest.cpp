/*
 * Checks the per-frame pump: queued functions run on the thread that calls
 * processFrameworkUpdates(), followed by the input hook and then the sound hook. The fixture
 * starts the framework before each test and drains the queue after it, since queue and hooks
 * belong to the framework and outlast a test. Functions and hooks write their names to log_, which
 * the tests compare with the expected order.
 */
#include "framework/core/Framework.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvutil {
namespace {

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override { Framework::startup(); }
    void TearDown() override
    {
        // The hooks capture the fixture, which is destroyed after the test, so they go before the
        // pump runs again.
        Framework::setInputUpdateFunction(nullptr);
        Framework::setSoundUpdateFunction(nullptr);
        // Nothing left over reaches the next test.
        Framework::processFrameworkUpdates();
        // A function run by the first pump may queue another, which waits for the next pump, so
        // one call might not empty the queue.
        Framework::processFrameworkUpdates();
    }
    std::vector<std::string> log_;
};

TEST_F(FrameworkTest, FunctionsFromTwoThreadsRunOnTheMainThreadInQueueOrder)
{
    constexpr int kRounds = 50;
    std::mutex mutex;
    std::condition_variable turnChanged;
    int turn = 0;  // even: thread A queues next, odd: thread B
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> runThreads;

    auto worker = [&](int parity, const char* name) {
        for (int round = 0; round < kRounds; ++round) {
            std::unique_lock<std::mutex> lock(mutex);
            turnChanged.wait(lock, [&]() { return turn % 2 == parity; });
            std::string entry = std::string(name) + std::to_string(round);
            // Queued while the mutex is held and before the turn passes on, so the queue order is
            // exactly a0, b0, a1, b1 and so on. log_ and runThreads need no lock, as the function
            // runs in the pump below, after both threads have been joined.
            Framework::runOnGLThread([this, entry, &runThreads]() {
                log_.push_back(entry);
                runThreads.push_back(std::this_thread::get_id());
            });
            ++turn;
            turnChanged.notify_all();
        }
    };
    std::thread a(worker, 0, "a");
    std::thread b(worker, 1, "b");
    a.join();
    b.join();
    EXPECT_TRUE(log_.empty());

    Framework::processFrameworkUpdates();
    std::vector<std::string> expected;
    for (int round = 0; round < kRounds; ++round) {
        expected.push_back("a" + std::to_string(round));
        expected.push_back("b" + std::to_string(round));
    }
    EXPECT_EQ(expected, log_);
    for (const std::thread::id& id : runThreads) {
        EXPECT_EQ(mainThread, id);
    }
}

TEST_F(FrameworkTest, FunctionQueuedWhileThePumpRunsWaitsForTheNextFrame)
{
    Framework::runOnGLThread([this]() {
        log_.push_back("first");
        Framework::runOnGLThread([this]() { log_.push_back("nested"); });
    });
    Framework::runOnGLThread([this]() { log_.push_back("second"); });

    Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), log_);
    Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::string>{"first", "second", "nested"}), log_);
    // The third pump finds nothing left, which shows that a queued function runs once and is then
    // gone.
    Framework::processFrameworkUpdates();
    EXPECT_EQ(3u, log_.size());
}

TEST_F(FrameworkTest, HooksRunEveryFrameAfterTheQueueInputBeforeSound)
{
    Framework::setSoundUpdateFunction([this]() { log_.push_back("sound"); });
    Framework::setInputUpdateFunction([this]() { log_.push_back("input"); });
    Framework::processFrameworkUpdates();
    Framework::runOnGLThread([this]() { log_.push_back("queued"); });
    Framework::runOnGLThread(nullptr);
    Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::string>{"input", "sound", "queued", "input", "sound"}), log_);
}

TEST_F(FrameworkTest, HookClearedByAQueuedFunctionStopsInTheSameFrame)
{
    Framework::setInputUpdateFunction([this]() { log_.push_back("input"); });
    Framework::setSoundUpdateFunction([this]() { log_.push_back("sound"); });
    // The queue runs before the hooks, so the sound hook is already gone when its turn comes in
    // the same pump.
    Framework::runOnGLThread([]() { Framework::setSoundUpdateFunction(nullptr); });
    Framework::processFrameworkUpdates();
    Framework::setInputUpdateFunction(nullptr);
    Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::string>{"input"}), log_);
}

TEST_F(FrameworkTest, SecondStartupKeepsQueuedWork)
{
    Framework::runOnGLThread([this]() { log_.push_back("kept"); });
    // Starting again, through the class or the free functions, must neither drop the waiting
    // function nor run it twice.
    Framework::startup();
    qvutil_framework_startup();
    qvutil_run_testsuite();
    qvutil_process_framework_updates();
    EXPECT_EQ((std::vector<std::string>{"kept"}), log_);
}

}  // namespace
}  // namespace qvutil
