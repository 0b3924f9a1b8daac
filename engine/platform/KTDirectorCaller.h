#pragma once

#include <atomic>
#include <functional>

#include "engine/base/KTMainLoopDelegate.h"

namespace kite {

// The frame driver. It stands in for the display link: frames come at whole multiples of the
// display refresh (1/60 s), paced by a clock, on the main thread. The platform run loop
// (`runLoop`) pumps the window's events and calls `tick`; tests call `tick` themselves with a
// clock of their own.
class KTDirectorCaller {
public:
    static constexpr double kRefreshPeriod = 1.0 / 60.0;
    // Seconds without input before a scene may rest (at the interval its delegate gives).
    static constexpr double kRestDelay = 2.0;

    static KTDirectorCaller* sharedDirectorCaller();
    // Forgets the shared driver and ends its run loop. A driver destroyed from inside one of its own
    // frames (the director ends in its main loop) is deleted when that frame or loop returns.
    static void destroy();

    // (Re)starts the frame rhythm at the current interval.
    void startMainLoop();
    // Sets the interval to whole refreshes (seconds × 60, truncated) and restarts the rhythm.
    void setAnimationInterval(double seconds);
    int interval() const { return interval_; }
    void setInterval(int interval);
    bool isMainLoopRunning() const { return running_; }
    // Input arrived or a new scene began: frames come at the full rate again, the next one at once.
    void noteActivity();
    // True when the next frame waits the resting interval.
    bool isResting() const { return restingInterval() > 0; }
    // Refreshes the next frame waits while resting, else 0.
    int restingInterval() const;

    void setMainLoopDelegate(KTMainLoopDelegate* delegate) { delegate_ = delegate; }
    KTMainLoopDelegate* getMainLoopDelegate() const { return delegate_; }

    // Seconds on a steady clock; replaced by tests to step time by hand.
    void setClock(std::function<double()> clock);
    double now() const { return clock_(); }

    // Runs one frame when its time has come; true when it did.
    bool tick();
    // Time left until the next frame is due (0 when due; negative never).
    double secondsUntilNextFrame() const;
    // One frame: makes the GL context current and calls the delegate's main loop.
    void doCaller();

    // The platform run loop: events, frames and waits until the window closes or a quit is asked.
    int runLoop();
    // Ends `runLoop` once `frames` frames have run (0: no limit), for headless smoke runs.
    void setFrameLimit(long frames) { frameLimit_ = frames; }
    // Ends `runLoop` after the current pass; callable from any thread.
    void requestQuit() { quitRequested_ = true; }
    bool isQuitRequested() const { return quitRequested_; }

private:
    KTDirectorCaller();
    double framePeriod() const { return interval_ * kRefreshPeriod; }
    // The period up to the next frame: the resting one while the delegate allows it.
    double nextPeriod() const
    {
        const int rest = restingInterval();
        return rest > 0 ? rest * kRefreshPeriod : framePeriod();
    }
    // Brackets work that calls out of the driver; the last one out deletes a destroyed driver.
    void enter() { ++busy_; }
    void leave();

    KTMainLoopDelegate* delegate_ = nullptr;
    std::function<double()> clock_;
    int interval_ = 1;
    bool running_ = false;
    double nextFrameTime_ = 0.0;
    double lastActivity_ = 0.0;
    std::atomic<bool> quitRequested_{false};
    int busy_ = 0;
    long frameLimit_ = 0;
    long frames_ = 0;
    bool destroyed_ = false;
};

}  // namespace kite
