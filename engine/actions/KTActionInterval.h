#ifndef KITE_ACTIONS_KTACTIONINTERVAL_H
#define KITE_ACTIONS_KTACTIONINTERVAL_H

#include "engine/actions/KTFiniteTimeAction.h"

namespace kite {

// Base of the actions that run over a duration: turns the frame times handed to step into a
// normalised time in [0, 1] for update. The first step after a start does not count its time.
class KTActionInterval : public KTFiniteTimeAction {
public:
    KTActionInterval() : elapsed(0.0f), firstTick(true) {}

    // A duration of exactly 0 is kept as FLT_EPSILON, so such an action still takes two frames.
    // setDuration(0) on a running action instead completes it at its next step.
    bool initWithDuration(float d);
    static KTActionInterval* create(float d);

    KTObject* copyWithZone(KTZone* zone) override;
    bool isDone() override;
    void startWithTarget(KTNode* target) override;
    void step(float dt) override;
    KTFiniteTimeAction* reverse() override;

    float getElapsed() const { return elapsed; }
    // Effects with an amplitude take the rate the amplitude wrappers hand on; others ignore it.
    virtual void setAmplitudeRate(float) {}
    virtual float getAmplitudeRate() const { return 0.0f; }

protected:
    float elapsed;
    bool firstTick;
};

} // namespace kite

#endif
