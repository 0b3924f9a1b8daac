#include "engine/platform/KTDirectorCaller.h"

#include "engine/platform/KTFrameworkHooks.h"
#include "engine/platform/KTSDLView.h"

#include <SDL.h>

#include <chrono>
#include <cmath>

namespace kite {

namespace {

KTDirectorCaller* s_sharedDirectorCaller = nullptr;

// A frame may start this early: the loop wakes up with some jitter, and waiting a whole extra
// refresh for a few microseconds would halve the frame rate under vsync.
constexpr double kEarlyTolerance = KTDirectorCaller::kRefreshPeriod / 2;
// How long the loop sleeps when no frame rhythm runs or nothing is shown, waiting for events.
constexpr int kIdleWaitMilliseconds = 100;

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A minimised or hidden window shows nothing, so its frames are not drawn.
bool viewIsShown(KTSDLView* view)
{
    view->makeCurrent();
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    return window == nullptr || (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

}  // namespace

KTDirectorCaller::KTDirectorCaller() : clock_(steadySeconds) {}

KTDirectorCaller* KTDirectorCaller::sharedDirectorCaller()
{
    if (s_sharedDirectorCaller == nullptr) {
        s_sharedDirectorCaller = new KTDirectorCaller();
    }
    return s_sharedDirectorCaller;
}

void KTDirectorCaller::destroy()
{
    KTDirectorCaller* caller = s_sharedDirectorCaller;
    s_sharedDirectorCaller = nullptr;
    if (caller == nullptr) {
        return;
    }
    caller->running_ = false;
    caller->delegate_ = nullptr;
    caller->quitRequested_ = true;
    caller->destroyed_ = true;
    if (caller->busy_ == 0) {
        delete caller;
    }
}

void KTDirectorCaller::leave()
{
    --busy_;
    if (busy_ == 0 && destroyed_) {
        delete this;
    }
}

void KTDirectorCaller::startMainLoop()
{
    running_ = true;
    lastActivity_ = now();
    nextFrameTime_ = lastActivity_ + framePeriod();
}

void KTDirectorCaller::noteActivity()
{
    const bool wasResting = isResting();
    lastActivity_ = now();
    if (wasResting) {
        nextFrameTime_ = lastActivity_;
    }
}

int KTDirectorCaller::restingInterval() const
{
    if (!running_ || delegate_ == nullptr || now() - lastActivity_ < kRestDelay) {
        return 0;
    }
    // A rest never runs faster than the frame rhythm itself.
    const int rest = delegate_->restInterval();
    return rest > interval_ ? rest : 0;
}

void KTDirectorCaller::setAnimationInterval(double seconds)
{
    setInterval(static_cast<int>(seconds * 60.0));
    startMainLoop();
}

void KTDirectorCaller::setInterval(int interval)
{
    // Like a display link, no rhythm runs faster than the display refreshes.
    interval_ = interval < 1 ? 1 : interval;
}

void KTDirectorCaller::setClock(std::function<double()> clock)
{
    clock_ = clock ? std::move(clock) : std::function<double()>(steadySeconds);
    if (running_) {
        nextFrameTime_ = now() + framePeriod();
    }
}

bool KTDirectorCaller::tick()
{
    if (!running_) {
        return false;
    }
    double current = now();
    if (current + kEarlyTolerance < nextFrameTime_) {
        return false;
    }
    const double period = nextPeriod();
    nextFrameTime_ += period;
    // After a stall the rhythm starts again from now instead of running the missed frames in a burst.
    if (nextFrameTime_ <= current) {
        nextFrameTime_ = current + period;
    }
    enter();
    doCaller();
    leave();
    return true;
}

double KTDirectorCaller::secondsUntilNextFrame() const
{
    double left = nextFrameTime_ - now();
    return left > 0.0 ? left : 0.0;
}

void KTDirectorCaller::doCaller()
{
    if (KTSDLView* view = KTSDLView::sharedEGLView()) {
        view->makeCurrent();
    }
    if (delegate_ != nullptr) {
        delegate_->mainLoop();
    }
    // The platform services' main-queue work runs once the frame's own work has returned.
    qvutil_run_platform_main_queue();
    if (frameLimit_ > 0 && ++frames_ >= frameLimit_) {
        requestQuit();
    }
}

int KTDirectorCaller::runLoop()
{
    enter();
    while (!quitRequested_) {
        KTSDLView* view = KTSDLView::sharedEGLView();
        if (view != nullptr && !view->processEvents()) {
            break;
        }
        if (quitRequested_) {
            continue;
        }
        if (view != nullptr && !viewIsShown(view)) {
            // Off screen the loop sleeps until an event comes; the services' replies still arrive.
            qvutil_run_platform_main_queue();
            SDL_WaitEventTimeout(nullptr, kIdleWaitMilliseconds);
            continue;
        }
        if (tick()) {
            continue;
        }
        int waitMilliseconds = running_ ? static_cast<int>(std::ceil(secondsUntilNextFrame() * 1000.0))
                                        : kIdleWaitMilliseconds;
        if (waitMilliseconds <= 0) {
            continue;
        }
        if (view != nullptr) {
            SDL_WaitEventTimeout(nullptr, waitMilliseconds);
        } else {
            SDL_Delay(static_cast<Uint32>(waitMilliseconds));
        }
    }
    leave();
    return 0;
}

}  // namespace kite
