#ifndef KITE_ACTIONS_KTJUMPBY_H
#define KITE_ACTIONS_KTJUMPBY_H

#include "engine/actions/KTActionInterval.h"
#include "engine/base/KTGeometry.h"

namespace kite {

// Moves the node by an offset in a number of parabolic jumps of a height, landing at the end of
// each equal time slice; follows moves made by others like a move.
class KTJumpBy : public KTActionInterval {
public:
    KTJumpBy() : height(0.0f), jumps(0) {}

    static KTJumpBy* create(float duration, const KTPoint& delta, float height, unsigned int jumps);
    bool initWithDuration(float duration, const KTPoint& delta, float height, unsigned int jumps);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;
    // Undoes the offset of the latest start (zero before any start for a jump to).
    KTActionInterval* reverse() override;

protected:
    KTPoint startPosition;
    KTPoint delta;
    float height;
    unsigned int jumps;
    KTPoint previousPosition;
};

// Jumps to a position, from wherever the node is at each start.
class KTJumpTo : public KTJumpBy {
public:
    static KTJumpTo* create(float duration, const KTPoint& position, float height, int jumps);
    bool initWithDuration(float duration, const KTPoint& position, float height, int jumps);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;

private:
    KTPoint endPosition;
};

} // namespace kite

#endif
