#include "framework/core/WorkerThread.h"

#include "framework/core/HttpTransport.h"

#include <utility>

namespace qvutil {

WorkerThread::WorkerThread() : initialized(false), running(false), workerStarted(false) {}

WorkerThread::~WorkerThread()
{
    if (!initialized) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
    }
    // The program is ending: a transfer still running or queued must not keep it waiting.
    qvinternal::HttpTransport::cancelAll();
    condition.notify_all();
    thread.join();
}

bool WorkerThread::init()
{
    if (initialized) {
        return true;
    }
    running = true;
    thread = std::thread(workerFunc, this);
    initialized = true;
    std::unique_lock<std::mutex> lock(mutex);
    // An empty start marker: the worker takes it, and init() returns once it has.
    queue.emplace_back();
    condition.notify_all();
    condition.wait(lock, [this]() { return workerStarted; });
    return true;
}

void WorkerThread::scheduleFunction(std::function<void()> fn)
{
    if (!fn) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(fn));
    }
    condition.notify_all();
}

void WorkerThread::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (running) {
        condition.wait(lock, [this]() { return !queue.empty() || !running; });
        while (!queue.empty()) {
            std::function<void()> fn = std::move(queue.front());
            queue.pop_front();
            if (!workerStarted) {
                workerStarted = true;
                condition.notify_all();
            }
            if (!fn) {
                continue;
            }
            // Functions run without the lock, so they may schedule more.
            lock.unlock();
            fn();
            lock.lock();
        }
    }
}

void* workerFunc(void* worker)
{
    static_cast<WorkerThread*>(worker)->run();
    return nullptr;
}

}  // namespace qvutil
