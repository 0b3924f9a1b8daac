#ifndef KITE_ACTIONS_KTREVERSETIME_H
#define KITE_ACTIONS_KTREVERSETIME_H

#include "engine/actions/KTActionInterval.h"

namespace kite {

// Plays another action backwards in time.
class KTReverseTime : public KTActionInterval {
public:
    KTReverseTime();
    ~KTReverseTime() override;

    static KTReverseTime* create(KTFiniteTimeAction* action);
    bool initWithAction(KTFiniteTimeAction* action);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void stop() override;
    void update(float time) override;
    // A copy of the action played forwards.
    KTFiniteTimeAction* reverse() override;

private:
    KTFiniteTimeAction* other;
};

} // namespace kite

#endif
