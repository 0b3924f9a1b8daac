/*
 * Exercises Executor with and without worker threads: functions passed to add run on workers, or
 * are taken off by hand with next when the executor was built with none. The queued functions
 * capture the test's locals by reference, so those locals must stay alive until the functions have
 * run or been dropped. Destruction and join are checked for what they do to running, queued and
 * later added functions.
 */
#include "game/util/Executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using ostrevia::Executor;

TEST(Executor, RunsEveryQueuedFunctionOnWorkers)
{
    const int count = 200;
    std::mutex mutex;
    std::condition_variable done;
    int finished = 0;
    std::set<std::thread::id> threads;
    {
        // The inner scope destroys the executor first, so finished and threads can be read below
        // without the lock.
        Executor executor(4);
        for (int i = 0; i < count; ++i) {
            executor.add([&] {
                std::lock_guard<std::mutex> lock(mutex);
                threads.insert(std::this_thread::get_id());
                ++finished;
                done.notify_all();
            });
        }
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers the case where all 200 functions finish before this wait begins,
        // when no further notification would come.
        done.wait(lock, [&] { return finished == count; });
    }
    EXPECT_EQ(finished, count);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(Executor, QueueOperationsWithoutWorkers)
{
    Executor executor(0);
    EXPECT_FALSE(executor.hasTasks());
    EXPECT_FALSE(static_cast<bool>(executor.next()));
    std::vector<int> order;
    executor.add([&order] { order.push_back(1); });
    executor.add([&order] { order.push_back(2); });
    executor.add([&order] { order.push_back(3); });
    EXPECT_TRUE(executor.hasTasks());
    std::function<void()> first = executor.next();
    ASSERT_TRUE(static_cast<bool>(first));
    first();
    // Functions leave the queue in the order they were added, and next hands one over without
    // running it.
    EXPECT_EQ(order, std::vector<int>{1});
    executor.clear();
    EXPECT_FALSE(executor.hasTasks());
    EXPECT_EQ(order, std::vector<int>{1});
}

TEST(Executor, DestructionFinishesTheRunningFunctionAndDropsTheQueue)
{
    auto executor = std::make_unique<Executor>(1);
    // The running function needs the plain pointer because reset empties the unique_ptr before it
    // runs the destructor.
    Executor* raw = executor.get();
    std::promise<void> started;
    std::atomic<bool> runningFinished(false);
    std::atomic<bool> queuedRan(false);
    executor->add([&] {
        started.set_value();
        // Runs until the destructor has dropped the queued function behind it.
        while (raw->hasTasks()) {
            std::this_thread::yield();
        }
        runningFinished = true;
    });
    executor->add([&] { queuedRan = true; });
    // Without this wait the destructor could drop the first function before the worker took it,
    // and runningFinished would stay false.
    started.get_future().wait();
    executor.reset();
    EXPECT_TRUE(runningFinished);
    EXPECT_FALSE(queuedRan);
}

TEST(Executor, JoinStopsIdleWorkersAndCanBeRepeated)
{
    Executor executor(3);
    executor.join();
    executor.join();
    bool ran = false;
    executor.add([&ran] { ran = true; });
    // No worker is left after join, so the function stays in the queue.
    EXPECT_TRUE(executor.hasTasks());
    EXPECT_FALSE(ran);
}
