#ifndef KITE_ACTIONS_KTMOVEBY_H
#define KITE_ACTIONS_KTMOVEBY_H

#include "engine/actions/KTActionInterval.h"
#include "engine/base/KTGeometry.h"

namespace kite {

// Moves the node by an offset. Moves made meanwhile by others (the game or other actions)
// shift the rest of the move, so concurrent moves add up.
class KTMoveBy : public KTActionInterval {
public:
    static KTMoveBy* create(float duration, const KTPoint& delta);
    bool initWithDuration(float duration, const KTPoint& delta);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;
    // Undoes the offset of the latest start (zero before any start for a move to).
    KTActionInterval* reverse() override;

protected:
    KTPoint positionDelta;
    KTPoint startPosition;
    KTPoint previousPosition;
};

// Moves the node to a position, from wherever it is at each start.
class KTMoveTo : public KTMoveBy {
public:
    static KTMoveTo* create(float duration, const KTPoint& position);
    bool initWithDuration(float duration, const KTPoint& position);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;

private:
    KTPoint endPosition;
};

} // namespace kite

#endif
