#pragma once

#include <functional>
#include <memory>

namespace qvplatform {

// A one-shot timer on the platform's main queue: its action runs in the first run of the queue at
// least `seconds` after it was scheduled, unless it was invalidated before. Main thread only.
class MainQueueTimer {
public:
    using Action = std::function<void()>;

    static std::shared_ptr<MainQueueTimer> scheduledTimer(double seconds, Action action);

    // The action will not run; a timer that already fired is left as it is.
    void invalidate();
    bool isValid() const { return valid; }

private:
    explicit MainQueueTimer(Action action);

    Action action;
    bool valid = true;
};

}  // namespace qvplatform
