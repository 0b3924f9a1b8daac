/*
 * Reshapes the pace of a wrapped action: each update maps the time t through a curve and passes
 * the result to the inner action. Creation goes through createEase(), which runs the class's
 * initWithAction() to take over the inner action's duration and a reference to it. Starting and
 * stopping are forwarded to the inner action, so it has a target whenever updates arrive. Copies
 * wrap a copy of the inner action, and reversing wraps its reverse in a matching curve. The
 * elastic and back curves leave the range 0 to 1, so an inner action used with them must cope with
 * such values.
 */
#include "engine/actions/KTActionEase.h"

#include <cmath>

#include "engine/actions/ktActionSupport.h"

namespace kite {

namespace {

constexpr float kPi = 3.1415927f;
// Half of pi, not twice: the quarter turn that the sine-in and sine-out curves run through.
constexpr float kPi2 = 1.5707964f;
// Overshoot of the back curves.
constexpr float kBackOvershoot = 1.70158f;

// A new autoreleased easing of `action` with the class's own parameters, if any.
template <typename T, typename... Parameters>
T* createEase(KTActionInterval* action, Parameters... parameters)
{
    T* ease = new T();
    // T is the concrete class, so this picks its own initWithAction(), the one that also stores a
    // rate or period.
    ease->initWithAction(action, parameters...);
    ease->autorelease();
    return ease;
}

// The copy of an easing kind: a copy of the inner action, with duration but without the tag.
template <typename T>
T* copyEase(KTZone* zone, KTActionInterval* inner)
{
    T* copy = ktCopyTarget<T>(zone);
    // The qualified call reaches the one-argument version that rate and elastic classes hide. It
    // leaves a rate or period at the constructor's default, so those classes must set it on the
    // copy afterwards. The inner action is copied so that two easings never drive the same one.
    copy->KTActionEase::initWithAction(static_cast<KTActionInterval*>(inner->copy()->autorelease()));
    return copy;
}

KTActionInterval* reversed(KTActionInterval* action)
{
    return static_cast<KTActionInterval*>(action->reverse());
}

} // namespace

KTActionEase::~KTActionEase()
{
    if (innerAction != nullptr) {
        innerAction->release();
    }
}

KTActionEase* KTActionEase::create(KTActionInterval* action)
{
    return createEase<KTActionEase>(action);
}

bool KTActionEase::initWithAction(KTActionInterval* action)
{
    // The duration is read once, here; a later change to the inner action's duration does not
    // reach the easing.
    initWithDuration(action->getDuration());
    // Retaining before releasing keeps the action alive when the easing is initialised again with
    // the one it already holds.
    action->retain();
    if (innerAction != nullptr) {
        innerAction->release();
    }
    innerAction = action;
    return true;
}

KTObject* KTActionEase::copyWithZone(KTZone* zone)
{
    KTActionEase* copy = ktCopyTarget<KTActionEase>(zone);
    KTZone copyZone(copy);
    // Unlike copyEase(), this runs the base class's copy on the new object before the inner action
    // is set.
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithAction(static_cast<KTActionInterval*>(innerAction->copy()->autorelease()));
    return copy;
}

void KTActionEase::startWithTarget(KTNode* node)
{
    // The wrapper starts first, then the inner action gets the same node; without that second call
    // its updates would have no target.
    KTActionInterval::startWithTarget(node);
    innerAction->startWithTarget(node);
}

void KTActionEase::stop()
{
    // The inner action is stopped while the wrapper still has its own target.
    innerAction->stop();
    KTActionInterval::stop();
}

void KTActionEase::update(float t)
{
    innerAction->update(t);
}

KTActionInterval* KTActionEase::reverse()
{
    // The result is a new autoreleased easing; this one and its inner action are left as they are.
    return KTActionEase::create(reversed(innerAction));
}

KTActionInterval* KTActionEase::getInnerAction()
{
    return innerAction;
}

KTEaseRateAction* KTEaseRateAction::create(KTActionInterval* action, float rate)
{
    return createEase<KTEaseRateAction>(action, rate);
}

bool KTEaseRateAction::initWithAction(KTActionInterval* action, float value)
{
    KTActionEase::initWithAction(action);
    rate = value;
    return true;
}

KTObject* KTEaseRateAction::copyWithZone(KTZone* zone)
{
    KTEaseRateAction* copy = copyEase<KTEaseRateAction>(zone, innerAction);
    // A new object has rate 0, so without this line the copy would lose its pace. The same holds
    // for the three subclasses below: in KTEaseIn, powf(t, 0) is 1 and the action would jump to
    // its end.
    copy->setRate(rate);
    return copy;
}

KTActionInterval* KTEaseRateAction::reverse()
{
    // The rate is inverted, so 2 becomes 0.5; a rate of 0 has no usable inverse.
    return KTEaseRateAction::create(reversed(innerAction), 1.0f / rate);
}

KTEaseIn* KTEaseIn::create(KTActionInterval* action, float rate)
{
    return createEase<KTEaseIn>(action, rate);
}

KTObject* KTEaseIn::copyWithZone(KTZone* zone)
{
    KTEaseIn* copy = copyEase<KTEaseIn>(zone, innerAction);
    copy->setRate(rate);
    return copy;
}

void KTEaseIn::update(float t)
{
    // With rate 2, t = 0.5 gives 0.25, so the action lags behind and catches up at the end; rate 1
    // leaves the time unchanged.
    innerAction->update(powf(t, rate));
}

KTActionInterval* KTEaseIn::reverse()
{
    // Stays a KTEaseIn and inverts the rate instead: rate 2 turns into 0.5, whose curve is already
    // at 0.5 when t = 0.25.
    return KTEaseIn::create(reversed(innerAction), 1.0f / rate);
}

KTEaseOut* KTEaseOut::create(KTActionInterval* action, float rate)
{
    return createEase<KTEaseOut>(action, rate);
}

KTObject* KTEaseOut::copyWithZone(KTZone* zone)
{
    KTEaseOut* copy = copyEase<KTEaseOut>(zone, innerAction);
    copy->setRate(rate);
    return copy;
}

void KTEaseOut::update(float t)
{
    // With rate 2, t = 0.25 gives 0.5: half of the motion is done in the first quarter.
    innerAction->update(powf(t, 1.0f / rate));
}

KTActionInterval* KTEaseOut::reverse()
{
    return KTEaseOut::create(reversed(innerAction), 1.0f / rate);
}

KTEaseInOut* KTEaseInOut::create(KTActionInterval* action, float rate)
{
    return createEase<KTEaseInOut>(action, rate);
}

KTObject* KTEaseInOut::copyWithZone(KTZone* zone)
{
    KTEaseInOut* copy = copyEase<KTEaseInOut>(zone, innerAction);
    copy->setRate(rate);
    return copy;
}

void KTEaseInOut::update(float t)
{
    // Doubling t gives each half its own run. With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
    // 0.875; both halves meet at 0.5.
    float u = t * 2.0f;
    if (u < 1.0f) {
        innerAction->update(0.5f * powf(u, rate));
    } else {
        innerAction->update(1.0f - 0.5f * powf(2.0f - u, rate));
    }
}

KTActionInterval* KTEaseInOut::reverse()
{
    // The curve is symmetric about its midpoint, so the rate is kept rather than inverted.
    return KTEaseInOut::create(reversed(innerAction), rate);
}

KTEaseExponentialIn* KTEaseExponentialIn::create(KTActionInterval* action)
{
    return createEase<KTEaseExponentialIn>(action);
}

KTObject* KTEaseExponentialIn::copyWithZone(KTZone* zone)
{
    return copyEase<KTEaseExponentialIn>(zone, innerAction);
}

void KTEaseExponentialIn::update(float t)
{
    // Without the case for 0 the curve would start at 2^-10 - 0.001, just below 0.
    innerAction->update(t == 0.0f ? 0.0f : exp2f(10.0f * (t - 1.0f)) - 0.001f);
}

KTActionInterval* KTEaseExponentialIn::reverse()
{
    // The mirror of an exponential start is an exponential finish, so the in and out kinds reverse
    // into each other.
    return KTEaseExponentialOut::create(reversed(innerAction));
}

KTEaseExponentialOut* KTEaseExponentialOut::create(KTActionInterval* action)
{
    return createEase<KTEaseExponentialOut>(action);
}

KTObject* KTEaseExponentialOut::copyWithZone(KTZone* zone)
{
    return copyEase<KTEaseExponentialOut>(zone, innerAction);
}

void KTEaseExponentialOut::update(float t)
{
    // At t = 1 the formula gives only 1 - 2^-10, about 0.999; the exact case makes the inner
    // action reach its end.
    innerAction->update(t == 1.0f ? 1.0f : 1.0f - exp2f(-10.0f * t));
}

KTActionInterval* KTEaseExponentialOut::reverse()
{
    return KTEaseExponentialIn::create(reversed(innerAction));
}

KTEaseExponentialInOut* KTEaseExponentialInOut::create(KTActionInterval* action)
{
    return createEase<KTEaseExponentialInOut>(action);
}

KTObject* KTEaseExponentialInOut::copyWithZone(KTZone* zone)
{
    return copyEase<KTEaseExponentialInOut>(zone, innerAction);
}

void KTEaseExponentialInOut::update(float t)
{
    // The ends are not special cases here: t = 0 gives about 0.0005 and t = 1 about 0.9995. The
    // halves meet at 0.5.
    float u = t * 2.0f;
    if (u < 1.0f) {
        innerAction->update(0.5f * exp2f(10.0f * (u - 1.0f)));
    } else {
        innerAction->update(0.5f * (2.0f - exp2f(-10.0f * (u - 1.0f))));
    }
}

KTActionInterval* KTEaseExponentialInOut::reverse()
{
    return KTEaseExponentialInOut::create(reversed(innerAction));
}

KTEaseSineIn* KTEaseSineIn::create(KTActionInterval* action)
{
    return createEase<KTEaseSineIn>(action);
}

KTObject* KTEaseSineIn::copyWithZone(KTZone* zone)
{
    return copyEase<KTEaseSineIn>(zone, innerAction);
}

void KTEaseSineIn::update(float t)
{
    // A quarter of a cosine wave: t = 0.5 gives about 0.29.
    innerAction->update(1.0f - cosf(t * kPi2));
}

KTActionInterval* KTEaseSineIn::reverse()
{
    return KTEaseSineOut::create(reversed(innerAction));
}

KTEaseSineOut* KTEaseSineOut::create(KTActionInterval* action)
{
    return createEase<KTEaseSineOut>(action);
}

KTObject* KTEaseSineOut::copyWithZone(KTZone* zone)
{
    return copyEase<KTEaseSineOut>(zone, innerAction);
}

void KTEaseSineOut::update(float t)
{
    // A quarter of a sine wave: t = 0.5 gives about 0.71.
    innerAction->update(sinf(t * kPi2));
}

KTActionInterval* KTEaseSineOut::reverse()
{
    return KTEaseSineIn::create(reversed(innerAction));
}

KTEaseSineInOut* KTEaseSineInOut::create(KTActionInterval* action)
{
    return createEase<KTEaseSineInOut>(action);
}

KTObject* KTEaseSineInOut::copyWithZone(KTZone* zone)
{
    return copyEase<KTEaseSineInOut>(zone, innerAction);
}

void KTEaseSineInOut::update(float t)
{
    // Half a cosine wave, flat at both ends: t = 0.25 gives about 0.15 and t = 0.5 gives 0.5.
    innerAction->update(-0.5f * (cosf(kPi * t) - 1.0f));
}

KTActionInterval* KTEaseSineInOut::reverse()
{
    return KTEaseSineInOut::create(reversed(innerAction));
}

KTEaseElastic* KTEaseElastic::create(KTActionInterval* action)
{
    return createEase<KTEaseElastic>(action, 0.3f);
}

KTEaseElastic* KTEaseElastic::create(KTActionInterval* action, float period)
{
    return createEase<KTEaseElastic>(action, period);
}

bool KTEaseElastic::initWithAction(KTActionInterval* action, float value)
{
    KTActionEase::initWithAction(action);
    period = value;
    return true;
}

KTObject* KTEaseElastic::copyWithZone(KTZone* zone)
{
    KTEaseElastic* copy = copyEase<KTEaseElastic>(zone, innerAction);
    // Replaces the 0.3 that the constructor put into the copy; the subclasses' copies need this
    // for the same reason.
    copy->setPeriod(period);
    return copy;
}

KTActionInterval* KTEaseElastic::reverse()
{
    // Callers must expect null here; the in, out and in-out kinds override this with a real
    // reverse.
    return nullptr;
}

KTEaseElasticIn* KTEaseElasticIn::create(KTActionInterval* action)
{
    return createEase<KTEaseElasticIn>(action, 0.3f);
}

KTEaseElasticIn* KTEaseElasticIn::create(KTActionInterval* action, float period)
{
    return createEase<KTEaseElasticIn>(action, period);
}

KTObject* KTEaseElasticIn::copyWithZone(KTZone* zone)
{
    KTEaseElasticIn* copy = copyEase<KTEaseElasticIn>(zone, innerAction);
    copy->setPeriod(period);
    return copy;
}

void KTEaseElasticIn::update(float t)
{
    // The exact ends skip the wave, so the inner action starts and finishes precisely at 0 and 1.
    if (t == 0.0f || t == 1.0f) {
        innerAction->update(t);
        return;
    }
    // s runs from -1 to 0 while the wave grows towards the end. The shift by a quarter period
    // makes the sine 1 at s = 0, so the curve arrives at 1. With period 0.3, t = 0.85 gives about
    // -0.35, well before the start position.
    float s = t - 1.0f;
    innerAction->update(exp2f(10.0f * s) * sinf(-kPi * 2.0f * (s - period / 4.0f) / period));
}

KTActionInterval* KTEaseElasticIn::reverse()
{
    return KTEaseElasticOut::create(reversed(innerAction), period);
}

KTEaseElasticOut* KTEaseElasticOut::create(KTActionInterval* action)
{
    return createEase<KTEaseElasticOut>(action, 0.3f);
}

KTEaseElasticOut* KTEaseElasticOut::create(KTActionInterval* action, float period)
{
    return createEase<KTEaseElasticOut>(action, period);
}

KTObject* KTEaseElasticOut::copyWithZone(KTZone* zone)
{
    KTEaseElasticOut* copy = copyEase<KTEaseElasticOut>(zone, innerAction);
    copy->setPeriod(period);
    return copy;
}

void KTEaseElasticOut::update(float t)
{
    if (t == 0.0f || t == 1.0f) {
        innerAction->update(t);
        return;
    }
    // The wave starts at -1, which cancels the added 1 at t = 0, then fades out around 1. With
    // period 0.3, t = 0.15 gives about 1.35, past the end position.
    innerAction->update(exp2f(-10.0f * t) * sinf(kPi * 2.0f * (t - period / 4.0f) / period) +
                        1.0f);
}

KTActionInterval* KTEaseElasticOut::reverse()
{
    return KTEaseElasticIn::create(reversed(innerAction), period);
}

KTEaseElasticInOut* KTEaseElasticInOut::create(KTActionInterval* action)
{
    return createEase<KTEaseElasticInOut>(action, 0.3f);
}

KTEaseElasticInOut* KTEaseElasticInOut::create(KTActionInterval* action, float period)
{
    return createEase<KTEaseElasticInOut>(action, period);
}

KTObject* KTEaseElasticInOut::copyWithZone(KTZone* zone)
{
    KTEaseElasticInOut* copy = copyEase<KTEaseElasticInOut>(zone, innerAction);
    copy->setPeriod(period);
    return copy;
}

void KTEaseElasticInOut::update(float t)
{
    if (t == 0.0f || t == 1.0f) {
        innerAction->update(t);
        return;
    }
    // The wave divides by the period, and a 0 would make it NaN. As this follows the check of the
    // ends, an update with t = 0 leaves the period at 0.
    if (period == 0.0f) {
        period = 0.45f;
    }
    // u runs from -1 to 1. At u = 0 the wave is -1, so both branches give 0.5 and the halves join
    // without a jump.
    float u = t * 2.0f - 1.0f;
    float wave = sinf(kPi * 2.0f * (u - period / 4.0f) / period);
    if (u < 0.0f) {
        innerAction->update(-0.5f * exp2f(10.0f * u) * wave);
    } else {
        innerAction->update(0.5f * exp2f(-10.0f * u) * wave + 1.0f);
    }
}

KTActionInterval* KTEaseElasticInOut::reverse()
{
    return KTEaseElasticInOut::create(reversed(innerAction), period);
}

KTEaseBounce* KTEaseBounce::create(KTActionInterval* action)
{
    return createEase<KTEaseBounce>(action);
}

KTObject* KTEaseBounce::copyWithZone(KTZone* zone)
{
    return copyEase<KTEaseBounce>(zone, innerAction);
}

KTActionInterval* KTEaseBounce::reverse()
{
    return KTEaseBounce::create(reversed(innerAction));
}

float KTEaseBounce::bounceTime(float t)
{
    // The limits are compared in double precision, the arcs computed in floats.
    double time = t;
    // 7.5625 is 2.75 squared, so the first arc reaches 1 exactly at t = 1 / 2.75. Each later arc
    // is centred between its limits and dips less: to 0.75, 0.9375 and 0.984375. For t = 0.5 the
    // second arc gives about 0.766.
    if (time < 1.0 / 2.75) {
        return 7.5625f * t * t;
    }
    if (time < 2.0 / 2.75) {
        float s = t - 0.54545456f;
        return 7.5625f * s * s + 0.75f;
    }
    if (time < 2.5 / 2.75) {
        float s = t - 0.8181818f;
        return 7.5625f * s * s + 0.9375f;
    }
    float s = t - 0.95454544f;
    return 7.5625f * s * s + 0.984375f;
}

KTEaseBounceIn* KTEaseBounceIn::create(KTActionInterval* action)
{
    return createEase<KTEaseBounceIn>(action);
}

KTObject* KTEaseBounceIn::copyWithZone(KTZone* zone)
{
    return copyEase<KTEaseBounceIn>(zone, innerAction);
}

void KTEaseBounceIn::update(float t)
{
    // The bounce curve turned around in both time and value, so the small bounces come first: t =
    // 0 gives 1 - bounceTime(1) = 0.
    innerAction->update(1.0f - bounceTime(1.0f - t));
}

KTActionInterval* KTEaseBounceIn::reverse()
{
    return KTEaseBounceOut::create(reversed(innerAction));
}

KTEaseBounceOut* KTEaseBounceOut::create(KTActionInterval* action)
{
    return createEase<KTEaseBounceOut>(action);
}

KTObject* KTEaseBounceOut::copyWithZone(KTZone* zone)
{
    return copyEase<KTEaseBounceOut>(zone, innerAction);
}

void KTEaseBounceOut::update(float t)
{
    innerAction->update(bounceTime(t));
}

KTActionInterval* KTEaseBounceOut::reverse()
{
    return KTEaseBounceIn::create(reversed(innerAction));
}

KTEaseBounceInOut* KTEaseBounceInOut::create(KTActionInterval* action)
{
    return createEase<KTEaseBounceInOut>(action);
}

KTObject* KTEaseBounceInOut::copyWithZone(KTZone* zone)
{
    return copyEase<KTEaseBounceInOut>(zone, innerAction);
}

void KTEaseBounceInOut::update(float t)
{
    // The first half is a bounce-in and the second a bounce-out, each at double speed and half
    // height: t = 0.25 gives about 0.117 and t = 0.75 about 0.883.
    if (t < 0.5f) {
        innerAction->update((1.0f - bounceTime(1.0f - t * 2.0f)) * 0.5f);
    } else {
        innerAction->update(bounceTime(t * 2.0f - 1.0f) * 0.5f + 0.5f);
    }
}

KTActionInterval* KTEaseBounceInOut::reverse()
{
    return KTEaseBounceInOut::create(reversed(innerAction));
}

KTEaseBackIn* KTEaseBackIn::create(KTActionInterval* action)
{
    return createEase<KTEaseBackIn>(action);
}

KTObject* KTEaseBackIn::copyWithZone(KTZone* zone)
{
    return copyEase<KTEaseBackIn>(zone, innerAction);
}

void KTEaseBackIn::update(float t)
{
    // Negative until t is about 0.63, so the action first backs away from its start: t = 0.5 gives
    // about -0.088.
    innerAction->update(t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot));
}

KTActionInterval* KTEaseBackIn::reverse()
{
    return KTEaseBackOut::create(reversed(innerAction));
}

KTEaseBackOut* KTEaseBackOut::create(KTActionInterval* action)
{
    return createEase<KTEaseBackOut>(action);
}

KTObject* KTEaseBackOut::copyWithZone(KTZone* zone)
{
    return copyEase<KTEaseBackOut>(zone, innerAction);
}

void KTEaseBackOut::update(float t)
{
    // s runs from -1 to 0, which mirrors the back-in curve: t = 0.5 gives about 1.088, past the
    // end, before settling at 1.
    float s = t - 1.0f;
    innerAction->update(s * s * ((kBackOvershoot + 1.0f) * s + kBackOvershoot) + 1.0f);
}

KTActionInterval* KTEaseBackOut::reverse()
{
    return KTEaseBackIn::create(reversed(innerAction));
}

KTEaseBackInOut* KTEaseBackInOut::create(KTActionInterval* action)
{
    return createEase<KTEaseBackInOut>(action);
}

KTObject* KTEaseBackInOut::copyWithZone(KTZone* zone)
{
    return copyEase<KTEaseBackInOut>(zone, innerAction);
}

void KTEaseBackInOut::update(float t)
{
    // The overshoot times 1.525.
    constexpr float overshoot = 2.5949095f;
    // The first half dips below 0 and the second rises above 1: t = 0.25 gives about -0.1 and t =
    // 0.75 about 1.1. Both branches give 0.5 at the middle.
    float u = t * 2.0f;
    if (u < 1.0f) {
        innerAction->update(u * u * ((overshoot + 1.0f) * u - overshoot) / 2.0f);
    } else {
        float v = u - 2.0f;
        innerAction->update(v * v * ((overshoot + 1.0f) * v + overshoot) / 2.0f + 1.0f);
    }
}

KTActionInterval* KTEaseBackInOut::reverse()
{
    return KTEaseBackInOut::create(reversed(innerAction));
}

} // namespace kite
