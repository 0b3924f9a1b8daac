/*
 * Adds up step times and calls the target's selector, the script handler or both when enough has
 * gathered. Initialising sets elapsed to -1, the first update only starts the clock, and later
 * updates compare elapsed with the delay or the interval. A timer that has used up its repeats
 * asks the director's scheduler to unschedule it.
 */
#include "engine/base/KTTimer.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTScriptSupport.h"

namespace kite {

KTTimer::KTTimer()
    : target(nullptr), elapsed(-1.0f), runForever(false), useDelay(false), timesExecuted(0),
      repeat(0), delay(0.0f), interval(0.0f), selector(nullptr), scriptHandler(0)
{
}

bool KTTimer::initWithTarget(KTObject* target, SEL_SCHEDULE selector)
{
    return initWithTarget(target, selector, 0.0f, kKTRepeatForever, 0.0f);
}

bool KTTimer::initWithTarget(KTObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat,
                             float delay)
{
    // The target is stored without being retained, so it must stay alive as long as the timer can
    // fire.
    this->target = target;
    this->selector = selector;
    elapsed = -1.0f;
    interval = seconds;
    this->delay = delay;
    useDelay = delay > 0.0f;
    this->repeat = repeat;
    runForever = repeat == kKTRepeatForever;
    return true;
}

bool KTTimer::initWithScriptHandler(int handler, float seconds)
{
    scriptHandler = handler;
    elapsed = -1.0f;
    interval = seconds;
    return true;
}

KTTimer* KTTimer::timerWithTarget(KTObject* target, SEL_SCHEDULE selector)
{
    KTTimer* timer = new KTTimer();
    timer->initWithTarget(target, selector);
    timer->autorelease();
    return timer;
}

KTTimer* KTTimer::timerWithTarget(KTObject* target, SEL_SCHEDULE selector, float seconds)
{
    KTTimer* timer = new KTTimer();
    timer->initWithTarget(target, selector, seconds, kKTRepeatForever, 0.0f);
    timer->autorelease();
    return timer;
}

KTTimer* KTTimer::timerWithScriptHandler(int handler, float seconds)
{
    KTTimer* timer = new KTTimer();
    timer->initWithScriptHandler(handler, seconds);
    timer->autorelease();
    return timer;
}

void KTTimer::fire()
{
    // Runs before update resets elapsed, so the callback receives the time that really passed, not
    // the nominal interval.
    if (target && selector) {
        (target->*selector)(elapsed);
    }
    if (scriptHandler) {
        KTScriptEngineProtocol* engine = KTScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine) {
            engine->executeSchedule(scriptHandler, elapsed, nullptr);
        }
    }
}

void KTTimer::update(float dt)
{
    if (elapsed == -1.0f) {
        // The step that follows scheduling only starts the clock.
        elapsed = 0.0f;
        timesExecuted = 0;
        return;
    }
    if (runForever && !useDelay) {
        elapsed += dt;
        // Fires at most once a step: with an interval of 0.1, a step of 0.35 makes one call and
        // the surplus is dropped. An interval of 0 fires on each step.
        if (elapsed >= interval) {
            fire();
            elapsed = 0.0f;
        }
        return;
    }
    elapsed += dt;
    if (useDelay) {
        if (elapsed >= delay) {
            fire();
            // The overshoot counts towards the first interval: a delay of 1.0 reached at 1.2
            // leaves 0.2.
            elapsed -= delay;
            timesExecuted += 1;
            useDelay = false;
        }
    } else if (elapsed >= interval) {
        fire();
        elapsed = 0.0f;
        timesExecuted += 1;
    }
    // The repeat count excludes the first call, so a repeat of 2 fires three times before 3 > 2
    // holds. No member is read after the unscheduling.
    if (!runForever && timesExecuted > repeat) {
        KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(selector, target);
    }
}

} // namespace kite
