#include "framework/platform/MainQueue.h"

#include <chrono>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace qvplatform {

namespace {

std::mutex sLock;
// Never destroyed: a task queued and not run before the process exits (a backend's disposal after
// the exit release of the singletons) keeps what it holds instead of releasing it into the statics
// of other files, which may already be gone.
std::vector<MainQueue::Task>& sTasks = *new std::vector<MainQueue::Task>();
// Due time to task; equal times keep the order in which they were set.
std::multimap<double, MainQueue::Task>& sTimers = *new std::multimap<double, MainQueue::Task>();
MainQueue::Clock sClock;

double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void MainQueue::async(Task task)
{
    std::lock_guard<std::mutex> lock(sLock);
    sTasks.push_back(std::move(task));
}

void MainQueue::asyncAfter(double seconds, Task task)
{
    const double due = now() + seconds;
    std::lock_guard<std::mutex> lock(sLock);
    sTimers.emplace(due, std::move(task));
}

void MainQueue::run()
{
    const double current = now();
    std::vector<Task> batch;
    {
        std::lock_guard<std::mutex> lock(sLock);
        auto end = sTimers.upper_bound(current);
        for (auto timer = sTimers.begin(); timer != end; ++timer) {
            batch.push_back(std::move(timer->second));
        }
        sTimers.erase(sTimers.begin(), end);
        for (Task& task : sTasks) {
            batch.push_back(std::move(task));
        }
        sTasks.clear();
    }
    // Without the lock: a task may push more.
    for (Task& task : batch) {
        if (task) {
            task();
        }
    }
}

double MainQueue::now()
{
    Clock clock;
    {
        std::lock_guard<std::mutex> lock(sLock);
        clock = sClock;
    }
    return clock ? clock() : monotonicSeconds();
}

void MainQueue::setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(sLock);
    sClock = std::move(clock);
}

}  // namespace qvplatform

void qvutil_run_platform_main_queue()
{
    qvplatform::MainQueue::run();
}
