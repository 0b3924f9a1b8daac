/*
 * Measures how long a touch is held and tells the registered receiver once when it becomes a long
 * press. Registering a receiver restarts the count, update adds up the frame times, and
 * unregistering clears both receivers.
 */
#include "game/hud/TouchTimer.h"

#include "game/core/GameObject.h"
#include "game/core/TaskData.h"
#include "game/hud/PlayerTouchInputComponent.h"

namespace ashvale {

namespace {

const float kLongPressSeconds = 0.3f;

} // namespace

TouchTimer::TouchTimer() : touchReceiver(nullptr), delegatedTouchReceiver(nullptr), delay(0.0f), longPressHandled(false)
{
}

TouchTimer* TouchTimer::sharedInstance()
{
    // Kept for the whole run: scenes add and remove it as a child.
    static TouchTimer* shared = [] {
        // Not autoreleased: the reference from new keeps the timer alive when a scene drops it.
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
    delay += dt;
    if (delay >= kLongPressSeconds) {
        // Set before the call, so that a receiver registering again from inside it keeps its fresh
        // count. With frames of 0.125 s the call comes on the third, at 0.375.
        longPressHandled = true;
        touchReceiver->scheduleLongPress();
    }
}

} // namespace ashvale
