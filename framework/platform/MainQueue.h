#pragma once

#include <cstdint>
#include <functional>

namespace qvplatform {

// The platform's main queue: small tasks that the services' platform halves run on the main (GL)
// thread after the current frame's work has returned. Tasks are pushed from any thread and run in
// the order they were pushed; one-shot timers join the queue once their time has come on a
// monotonic clock. The frame driver runs the queue once per frame.
class MainQueue {
public:
    using Task = std::function<void()>;
    using Clock = std::function<double()>;

    MainQueue() = delete;

    // Any thread.
    static void async(Task task);
    // Any thread: runs `task` in the first run of the queue at least `seconds` after now.
    static void asyncAfter(double seconds, Task task);

    // Runs the timers that are due (earliest first), then the tasks pushed before this run began.
    // A task pushed meanwhile waits for the next run. Main thread only.
    static void run();

    // Seconds on the queue's clock: monotonic, or the clock set for tests.
    static double now();
    // Replaces the monotonic clock (tests drive time by hand); an empty clock restores it.
    static void setClock(Clock clock);
};

}  // namespace qvplatform

extern "C" {
// The frame driver's hook: one run of the main queue.
void qvutil_run_platform_main_queue();
}
