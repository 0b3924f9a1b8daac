#ifndef OSTREVIA_EXECUTOR_H
#define OSTREVIA_EXECUTOR_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ostrevia {

// A fixed pool of worker threads running queued functions in queue order.
class Executor
{
public:
    explicit Executor(unsigned long threadCount);
    ~Executor();

    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    void add(const std::function<void()>& task);
    bool hasTasks();
    // Takes the first queued function off the queue; an empty function when there is none.
    std::function<void()> next();
    void clear();
    // Stops the workers once their current functions return; queued functions are not run.
    void join();

private:
    void work();

    std::atomic<bool> stop;
    std::deque<std::function<void()>> tasks;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable condition;
};

} // namespace ostrevia

#endif
