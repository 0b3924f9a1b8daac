#ifndef KITE_ACTIONS_KTREPEAT_H
#define KITE_ACTIONS_KTREPEAT_H

#include "engine/actions/KTActionInterval.h"

namespace kite {

// Runs an action a number of times. Each round of an interval action ends with update(1) and
// stop and the next begins with a fresh start. An instant action runs only when a round
// boundary is passed, so it runs times - 1 times (callers rely on this count).
class KTRepeat : public KTActionInterval {
public:
    KTRepeat();
    ~KTRepeat() override;

    static KTRepeat* create(KTFiniteTimeAction* action, unsigned int times);
    bool initWithAction(KTFiniteTimeAction* action, unsigned int times);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void stop() override;
    void update(float time) override;
    bool isDone() override;
    KTRepeat* reverse() override;

private:
    // The count this repeat was created with.
    unsigned int createdTimes() const;

    unsigned int times;
    unsigned int total;
    // Normalised time at which the current round ends.
    float nextDt;
    bool actionInstant;
    KTFiniteTimeAction* innerAction;
};

} // namespace kite

#endif
