#ifndef KITE_BASE_KTTIMER_H
#define KITE_BASE_KTTIMER_H

#include "engine/base/KTObject.h"

namespace kite {

typedef void (KTObject::*SEL_SCHEDULE)(float);

// Repeat count that never runs out.
constexpr unsigned int kKTRepeatForever = 0xFFFFFFFEu;

// Calls a member function of a target (or a script function) at an interval, a number of
// times or forever, optionally after a first delay. The scheduler owns and steps timers.
class KTTimer : public KTObject {
public:
    KTTimer();

    bool initWithTarget(KTObject* target, SEL_SCHEDULE selector);
    bool initWithTarget(KTObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat,
                        float delay);
    bool initWithScriptHandler(int handler, float seconds);

    static KTTimer* timerWithTarget(KTObject* target, SEL_SCHEDULE selector);
    static KTTimer* timerWithTarget(KTObject* target, SEL_SCHEDULE selector, float seconds);
    static KTTimer* timerWithScriptHandler(int handler, float seconds);

    void update(float dt) override;

    float getInterval() const { return interval; }
    void setInterval(float seconds) { interval = seconds; }
    SEL_SCHEDULE getSelector() const { return selector; }
    int getScriptHandler() const { return scriptHandler; }

private:
    void fire();

    KTObject* target;
    float elapsed;
    bool runForever;
    bool useDelay;
    unsigned int timesExecuted;
    unsigned int repeat;
    float delay;
    float interval;
    SEL_SCHEDULE selector;
    int scriptHandler;
};

} // namespace kite

#endif
