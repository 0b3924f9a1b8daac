#ifndef KITE_ACTIONS_KTSPAWN_H
#define KITE_ACTIONS_KTSPAWN_H

#include <cstdarg>

#include "engine/actions/KTActionInterval.h"

namespace kite {

class KTArray;

// Runs two actions at the same time; the shorter one is followed by a delay up to the length of
// the longer, so both parts always span the spawn's whole duration.
class KTSpawn : public KTActionInterval {
public:
    KTSpawn();
    ~KTSpawn() override;

    // A null-terminated list; null when the first action is null.
    static KTSpawn* create(KTFiniteTimeAction* first, ...);
    static KTSpawn* createWithVariableList(KTFiniteTimeAction* first, va_list args);
    // Null for an empty array.
    static KTSpawn* create(KTArray* actions);
    static KTSpawn* createWithTwoActions(KTFiniteTimeAction* one, KTFiniteTimeAction* two);
    bool initWithTwoActions(KTFiniteTimeAction* one, KTFiniteTimeAction* two);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void stop() override;
    void update(float time) override;
    KTSpawn* reverse() override;

private:
    KTFiniteTimeAction* one;
    KTFiniteTimeAction* two;
};

} // namespace kite

#endif
