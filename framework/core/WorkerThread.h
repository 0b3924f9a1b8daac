#ifndef QVUTIL_WORKERTHREAD_H
#define QVUTIL_WORKERTHREAD_H

#include "engine/base/KTObject.h"
#include "framework/core/KTSingleton.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qvutil {

// One background thread running queued functions in queue order; started by the first
// sharedInstance(), stopped when the singleton registry releases it at exit.
class WorkerThread : public KTSingleton<WorkerThread, true>, public kite::KTObject {
public:
    WorkerThread();
    ~WorkerThread() override;

    // Starts the thread and returns once it runs; a second call does nothing.
    bool init();
    // Queues `fn` for the worker; an empty function is ignored. Callable from any thread.
    void scheduleFunction(std::function<void()> fn);
    // The worker loop.
    void run();

private:
    bool initialized;
    bool running;
    bool workerStarted;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable condition;
    std::deque<std::function<void()>> queue;
};

// The worker thread's entry function.
void* workerFunc(void* worker);

}  // namespace qvutil

#endif
