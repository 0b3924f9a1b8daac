#ifndef KITE_ACTIONS_KTBLINK_H
#define KITE_ACTIONS_KTBLINK_H

#include "engine/actions/KTActionInterval.h"

namespace kite {

// Blinks the node a number of times: each slice starts invisible and ends visible. Stopping
// restores the visibility the node had at the start.
class KTBlink : public KTActionInterval {
public:
    KTBlink() : times(0), originalState(false) {}

    static KTBlink* create(float duration, unsigned int blinks);
    bool initWithDuration(float duration, unsigned int blinks);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void stop() override;
    void update(float time) override;
    KTActionInterval* reverse() override;

private:
    unsigned int times;
    bool originalState;
};

} // namespace kite

#endif
