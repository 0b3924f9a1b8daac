#ifndef KITE_ACTIONS_KTSEQUENCE_H
#define KITE_ACTIONS_KTSEQUENCE_H

#include <cstdarg>

#include "engine/actions/KTActionInterval.h"

namespace kite {

class KTArray;

// Runs two actions one after the other; longer chains nest to the left. A part is started when
// time first reaches it and stopped when time leaves it, so a part that a long frame skips is
// still run to its end.
class KTSequence : public KTActionInterval {
public:
    KTSequence();
    ~KTSequence() override;

    // A null-terminated list; null when the first action is null.
    static KTSequence* create(KTFiniteTimeAction* first, ...);
    static KTSequence* createWithVariableList(KTFiniteTimeAction* first, va_list args);
    // Null for an empty array.
    static KTSequence* create(KTArray* actions);
    static KTSequence* createWithTwoActions(KTFiniteTimeAction* one, KTFiniteTimeAction* two);
    bool initWithTwoActions(KTFiniteTimeAction* one, KTFiniteTimeAction* two);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void stop() override;
    void update(float time) override;
    KTSequence* reverse() override;

private:
    KTFiniteTimeAction* actions[2];
    // Fraction of the whole duration taken by the first part.
    float split;
    // The part updated most recently; -1 before either has run.
    int last;
};

} // namespace kite

#endif
