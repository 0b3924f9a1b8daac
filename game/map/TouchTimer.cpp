#include "game/map/TouchTimer.h"

#include <algorithm>
#include <chrono>

#include "game/core/GameObject.h"
#include "game/core/TaskData.h"
#include "game/map/PlayerTouchInputComponent.h"

namespace ashvale {

namespace {

const float kLongPressSeconds = 0.3f;

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TouchTimer::TouchTimer()
    : touchReceiver(nullptr), delegatedTouchReceiver(nullptr), delay(0.0f), longPressHandled(false),
      clock(steadySeconds), touchTime(0.0), firstFrame(false)
{
}

void TouchTimer::setClock(std::function<double()> newClock)
{
    clock = newClock ? std::move(newClock) : std::function<double()>(steadySeconds);
}

TouchTimer* TouchTimer::sharedInstance()
{
    // Kept for the whole run: scenes add and remove it as a child.
    static TouchTimer* shared = [] {
        auto* timer = new TouchTimer();
        timer->init();
        return timer;
    }();
    return shared;
}

void TouchTimer::registerTouchReceiver(PlayerTouchInputComponent* receiver)
{
    touchReceiver = receiver;
    delay = 0.0f;
    longPressHandled = false;
    touchTime = clock();
    firstFrame = true;
}

void TouchTimer::registerDelegatedTouchReceiver(GameObject* receiver)
{
    delegatedTouchReceiver = receiver;
}

void TouchTimer::unregisterTouchReceivers()
{
    touchReceiver = nullptr;
    delegatedTouchReceiver = nullptr;
    delay = 0.0f;
    longPressHandled = false;
}

void TouchTimer::scheduleLongReleased(float x, float y)
{
    if (delegatedTouchReceiver != nullptr) {
        delegatedTouchReceiver->scheduleTask(TaskData(kTaskTouchReleased, x, y));
    }
}

void TouchTimer::update(float dt)
{
    if (touchReceiver == nullptr || longPressHandled) {
        return;
    }
    if (firstFrame) {
        // A frame that came late (a slow frame, a busy machine) would count its whole wait as
        // holding, and a quick tap would become a long press: only the time since the touch counts.
        firstFrame = false;
        dt = std::min(dt, static_cast<float>(std::max(0.0, clock() - touchTime)));
    }
    delay += dt;
    if (delay >= kLongPressSeconds) {
        longPressHandled = true;
        touchReceiver->scheduleLongPress();
    }
}

} // namespace ashvale
