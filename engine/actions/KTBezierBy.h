#ifndef KITE_ACTIONS_KTBEZIERBY_H
#define KITE_ACTIONS_KTBEZIERBY_H

#include "engine/actions/KTActionInterval.h"
#include "engine/base/KTGeometry.h"

namespace kite {

// A cubic Bézier curve from the start position.
typedef struct _ktBezierConfig {
    KTPoint endPosition;
    KTPoint controlPoint_1;
    KTPoint controlPoint_2;
} ktBezierConfig;

// Moves the node along a cubic Bézier curve given relative to its start; follows moves made by
// others like a move.
class KTBezierBy : public KTActionInterval {
public:
    static KTBezierBy* create(float duration, const ktBezierConfig& config);
    bool initWithDuration(float duration, const ktBezierConfig& config);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;
    // The same curve walked backwards (for a Bézier to, the curve of its latest start).
    KTActionInterval* reverse() override;

protected:
    ktBezierConfig config;
    KTPoint startPosition;
    KTPoint previousPosition;
};

// Moves the node along a curve given in absolute points, from wherever it is at each start.
class KTBezierTo : public KTBezierBy {
public:
    static KTBezierTo* create(float duration, const ktBezierConfig& config);
    bool initWithDuration(float duration, const ktBezierConfig& config);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;

private:
    ktBezierConfig toConfig;
};

} // namespace kite

#endif
