/*
 * Declares a family of time curves that can be put around an interval action without changing that
 * action. The base class owns the inner action and forwards start, stop and update; the concrete
 * curves override update() to change the time passed on. Two intermediate classes add a stored
 * parameter, a rate or a period, and a third shares the bounce formula. Because each curve is
 * itself an interval action, easings can be nested. An object built with new must go through
 * initWithAction() before it is started, stopped, updated, copied or reversed, as these use the
 * inner action without a null check.
 */
#ifndef KITE_ACTIONS_KTACTIONEASE_H
#define KITE_ACTIONS_KTACTIONEASE_H

#include "engine/actions/KTActionInterval.h"

namespace kite {

// Wraps an interval action and hands its update a function of the normalised time instead of
// the time itself. The plain form hands the time on unchanged. Only the wrapper is stepped; the
// inner action just receives updates.
class KTActionEase : public KTActionInterval {
public:
    KTActionEase() : innerAction(nullptr) {}
    // Gives up the reference taken in initWithAction(); an easing that was never initialised has
    // none to release.
    ~KTActionEase() override;

    // The action must not be null: its duration is read at once. The result is autoreleased, so a
    // caller that keeps it must retain it.
    static KTActionEase* create(KTActionInterval* action);
    bool initWithAction(KTActionInterval* action);

    // Subclasses override this to create their own type; otherwise a copy would come out as a
    // plain easing and lose its curve.
    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void stop() override;
    void update(float time) override;
    KTActionInterval* reverse() override;

    // The easing keeps its reference; a caller that needs the action for longer than the easing
    // lives must retain it.
    virtual KTActionInterval* getInnerAction();

protected:
    // Owned: retained by initWithAction() and released when replaced or on destruction.
    KTActionInterval* innerAction;
};

// Easing with a rate; used directly it runs the inner action at an even pace.
class KTEaseRateAction : public KTActionEase {
public:
    // The 0 only holds until initWithAction() or setRate() stores the real rate.
    KTEaseRateAction() : rate(0.0f) {}

    static KTEaseRateAction* create(KTActionInterval* action, float rate);
    // Hides the base version rather than overriding it, so a call through a KTActionEase pointer
    // would not set the rate.
    bool initWithAction(KTActionInterval* action, float rate);

    KTObject* copyWithZone(KTZone* zone) override;
    KTActionInterval* reverse() override;

    float getRate() const { return rate; }
    // The curves read the rate at each update, so a change made while running shifts the progress
    // at the next one. KTEaseOut divides by the rate, so it must not be 0 there.
    void setRate(float value) { rate = value; }

protected:
    float rate;
};

// Raises the time to the power of the rate: above 1 the action starts slowly, below 1 quickly.
class KTEaseIn : public KTEaseRateAction {
public:
    static KTEaseIn* create(KTActionInterval* action, float rate);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Raises the time to the power of 1 / rate: above 1 the action starts quickly and slows down.
class KTEaseOut : public KTEaseRateAction {
public:
    static KTEaseOut* create(KTActionInterval* action, float rate);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Eases both ends: a power curve up to the middle, then the same curve turned around. Its reverse
// keeps the rate.
class KTEaseInOut : public KTEaseRateAction {
public:
    static KTEaseInOut* create(KTActionInterval* action, float rate);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Ends at 0.999, not 1: callers were built against this curve.
class KTEaseExponentialIn : public KTActionEase {
public:
    static KTEaseExponentialIn* create(KTActionInterval* action);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Covers half of the way in the first tenth of the time, then slows down; it ends at exactly 1.
class KTEaseExponentialOut : public KTActionEase {
public:
    static KTEaseExponentialOut* create(KTActionInterval* action);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Both ends are slow and the middle is steep. The curve comes within 0.0005 of 0 and 1 but does
// not touch them.
class KTEaseExponentialInOut : public KTActionEase {
public:
    static KTEaseExponentialInOut* create(KTActionInterval* action);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// A gentle start with no parameter; reverses into KTEaseSineOut.
class KTEaseSineIn : public KTActionEase {
public:
    static KTEaseSineIn* create(KTActionInterval* action);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// A gentle finish with no parameter; reverses into KTEaseSineIn.
class KTEaseSineOut : public KTActionEase {
public:
    static KTEaseSineOut* create(KTActionInterval* action);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Gentle at both ends and symmetric, so its reverse is the same kind.
class KTEaseSineInOut : public KTActionEase {
public:
    static KTEaseSineInOut* create(KTActionInterval* action);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Elastic easing with a period; used directly it runs the inner action at an even pace and has
// no reverse.
class KTEaseElastic : public KTActionEase {
public:
    KTEaseElastic() : period(0.3f) {}

    static KTEaseElastic* create(KTActionInterval* action);
    static KTEaseElastic* create(KTActionInterval* action, float period);
    // The default has to match the constructor's 0.3 and the value passed by the create() versions
    // without a period.
    bool initWithAction(KTActionInterval* action, float period = 0.3f);

    KTObject* copyWithZone(KTZone* zone) override;
    KTActionInterval* reverse() override;

    float getPeriod() const { return period; }
    // A shorter period gives more swings in the same time. The in and out curves divide by it
    // without a check, so it must not be 0 for them.
    void setPeriod(float value) { period = value; }

protected:
    float period;
};

// Swings around the start position with growing strength, then shoots to the end; reverses into
// KTEaseElasticOut with the same period.
class KTEaseElasticIn : public KTEaseElastic {
public:
    static KTEaseElasticIn* create(KTActionInterval* action);
    static KTEaseElasticIn* create(KTActionInterval* action, float period);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Shoots past the end position and swings around it until it settles; reverses into
// KTEaseElasticIn with the same period.
class KTEaseElasticOut : public KTEaseElastic {
public:
    static KTEaseElasticOut* create(KTActionInterval* action);
    static KTEaseElasticOut* create(KTActionInterval* action, float period);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// A period of 0 becomes 0.45 at the first update and stays so.
class KTEaseElasticInOut : public KTEaseElastic {
public:
    static KTEaseElasticInOut* create(KTActionInterval* action);
    static KTEaseElasticInOut* create(KTActionInterval* action, float period);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Bounce easing; used directly it runs the inner action at an even pace.
class KTEaseBounce : public KTActionEase {
public:
    static KTEaseBounce* create(KTActionInterval* action);
    KTObject* copyWithZone(KTZone* zone) override;
    KTActionInterval* reverse() override;

    // Four parabolic arcs reaching 1 at t = 1.
    float bounceTime(float time);
};

// Small bounces off the start position that grow until the action reaches its end.
class KTEaseBounceIn : public KTEaseBounce {
public:
    static KTEaseBounceIn* create(KTActionInterval* action);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Reaches the end early and bounces back from it in ever smaller arcs, without going past it.
class KTEaseBounceOut : public KTEaseBounce {
public:
    static KTEaseBounceOut* create(KTActionInterval* action);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Bounces at both ends, with the change between them at half time.
class KTEaseBounceInOut : public KTEaseBounce {
public:
    static KTEaseBounceInOut* create(KTActionInterval* action);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Pulls back behind the start before moving forward, so the inner action receives negative times.
class KTEaseBackIn : public KTActionEase {
public:
    static KTEaseBackIn* create(KTActionInterval* action);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Runs past the end and comes back, so the inner action receives times above 1.
class KTEaseBackOut : public KTActionEase {
public:
    static KTEaseBackOut* create(KTActionInterval* action);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Pulls back at the start and overshoots at the end, with a larger overshoot constant than the
// one-sided curves.
class KTEaseBackInOut : public KTActionEase {
public:
    static KTEaseBackInOut* create(KTActionInterval* action);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

} // namespace kite

#endif
