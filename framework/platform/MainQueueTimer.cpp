/*
 * Makes a delayed MainQueue task cancellable. The caller must keep the returned pointer, since
 * dropping or invalidating the timer turns the queued task into one that does nothing.
 */
#include "framework/platform/MainQueueTimer.h"

#include "framework/platform/MainQueue.h"

#include <utility>

namespace qvplatform {

MainQueueTimer::MainQueueTimer(Action action) : action(std::move(action)) {}

std::shared_ptr<MainQueueTimer> MainQueueTimer::scheduledTimer(double seconds, Action action)
{
    std::shared_ptr<MainQueueTimer> timer(new MainQueueTimer(std::move(action)));
    // The queue holds only a weak reference: a timer its owner dropped never fires.
    std::weak_ptr<MainQueueTimer> weak = timer;
    MainQueue::asyncAfter(seconds, [weak]() {
        std::shared_ptr<MainQueueTimer> fired = weak.lock();
        if (!fired || !fired->valid) {
            return;
        }
        // State is cleared and the action moved out before the call, so the action may invalidate
        // its own timer without destroying itself mid-run.
        fired->valid = false;
        Action run = std::move(fired->action);
        fired->action = nullptr;
        run();
    });
    return timer;
}

void MainQueueTimer::invalidate()
{
    valid = false;
    action = nullptr;
}

}  // namespace qvplatform
