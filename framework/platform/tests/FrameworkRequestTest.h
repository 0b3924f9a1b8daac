#ifndef QVINTERNAL_PLATFORM_TESTS_FRAMEWORKREQUESTTEST_H
#define QVINTERNAL_PLATFORM_TESTS_FRAMEWORKREQUESTTEST_H

#include "framework/core/Framework.h"
#include "framework/core/WorkerThread.h"
#include "framework/platform/tests/TemporaryWritableFolder.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qvtest {

// A started framework whose platform answers are collected by running frames by hand.
class FrameworkRequestTest : public TemporaryWritableFolderTest {
protected:
    void SetUp() override
    {
        TemporaryWritableFolderTest::SetUp();
        qvutil::Framework::startup();
    }
    void TearDown() override
    {
        // Nothing left over reaches the next test, and no worker outlives it.
        qvutil::WorkerThread::purgeInstance();
        qvutil::Framework::processFrameworkUpdates();
        TemporaryWritableFolderTest::TearDown();
    }

    // Waits (bounded) until the worker has run everything queued so far, then runs one frame's
    // framework updates, which deliver the answers the worker posted.
    static void finishWorkerAndPump()
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        qvutil::WorkerThread::sharedInstance()->scheduleFunction([&]() {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
            done.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(20), [&]() { return finished; }));
        lock.unlock();
        qvutil::Framework::processFrameworkUpdates();
    }
};

}  // namespace qvtest

#endif
