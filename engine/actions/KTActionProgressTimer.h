#ifndef KITE_ACTIONS_KTACTIONPROGRESSTIMER_H
#define KITE_ACTIONS_KTACTIONPROGRESSTIMER_H

#include "engine/actions/KTActionInterval.h"

namespace kite {

// Animates a progress timer's percentage from where it stands (0 when it stands at 100) to a
// percentage. The target must be a KTProgressTimer.
class KTProgressTo : public KTActionInterval {
public:
    KTProgressTo() : to(0.0f), from(0.0f) {}

    static KTProgressTo* create(float duration, float percent);
    bool initWithDuration(float duration, float percent);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;

private:
    float to;
    float from;
};

// Animates a progress timer's percentage from one percentage to another.
class KTProgressFromTo : public KTActionInterval {
public:
    KTProgressFromTo() : to(0.0f), from(0.0f) {}

    static KTProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);

    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;

private:
    float to;
    float from;
};

} // namespace kite

#endif
