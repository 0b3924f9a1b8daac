/*
 * Runs queued functions on worker threads that share one queue, one mutex and one condition.
 * Functions are taken in queue order, but with several workers they can overlap and finish in
 * another order.
 */
#include "game/util/Executor.h"

#include "engine/base/KTThread.h"

namespace ostrevia {

Executor::Executor(unsigned long threadCount)
    : stop(false)
{
    workers.reserve(threadCount);
    for (unsigned long i = 0; i < threadCount; ++i) {
        // Workers start in the body, when the mutex and condition they use at once are already
        // built. With a count of 0, functions stay queued until next takes them.
        workers.emplace_back(&Executor::work, this);
    }
}

Executor::~Executor()
{
    clear();
    join();
}

void Executor::add(const std::function<void()>& task)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        tasks.push_back(task);
    }
    condition.notify_one();
}

bool Executor::hasTasks()
{
    std::lock_guard<std::mutex> lock(mutex);
    return !tasks.empty();
}

std::function<void()> Executor::next()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Test and removal share one lock, whereas the answer of hasTasks can be outdated before the
    // caller acts on it.
    if (tasks.empty()) {
        return std::function<void()>();
    }
    std::function<void()> task = std::move(tasks.front());
    tasks.pop_front();
    return task;
}

void Executor::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    tasks.clear();
}

void Executor::join()
{
    {
        // Setting the flag under the lock keeps a worker from missing the wake-up between its
        // check and its wait.
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    condition.notify_all();
    for (std::thread& worker : workers) {
        if (worker.joinable()) {
            // A queued function must not call join, or its worker would wait for itself.
            worker.join();
        }
    }
    workers.clear();
}

void Executor::work()
{
    kite::KTThread thread;
    thread.createAutoreleasePool();
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex);
            condition.wait(lock, [this] { return stop || !tasks.empty(); });
            // Checked before the queue, so waiting functions are left behind on a stop.
            if (stop) {
                return;
            }
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        // Runs without the lock, so a function may call add. An exception leaving it would end the
        // program.
        task();
    }
}

} // namespace ostrevia
