/*
 * Declares an interval action with an empty update, so that a pause consists of nothing but the
 * inherited timing.
 */
#ifndef KITE_ACTIONS_KTDELAYTIME_H
#define KITE_ACTIONS_KTDELAYTIME_H

#include "engine/actions/KTActionInterval.h"

namespace kite {

// Only takes its time.
class KTDelayTime : public KTActionInterval {
public:
    static KTDelayTime* create(float d);

    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTDelayTime* reverse() override;
};

} // namespace kite

#endif
