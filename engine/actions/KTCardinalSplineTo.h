#ifndef KITE_ACTIONS_KTCARDINALSPLINETO_H
#define KITE_ACTIONS_KTCARDINALSPLINETO_H

#include "engine/actions/KTActionInterval.h"
#include "engine/base/KTGeometry.h"
#include "engine/base/KTPointArray.h"

namespace kite {

class KTPointArray;

// Moves the node through a list of points (at least 2) along a cardinal spline, each segment
// taking an equal share of the time. Moves made meanwhile by others shift the rest of the curve.
class KTCardinalSplineTo : public KTActionInterval {
public:
    KTCardinalSplineTo();
    ~KTCardinalSplineTo() override;

    static KTCardinalSplineTo* create(float duration, KTPointArray* points, float tension);
    bool initWithDuration(float duration, KTPointArray* points, float tension);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;
    KTActionInterval* reverse() override;

    virtual void updatePosition(KTPoint& newPosition);

    KTPointArray* getPoints() const { return points; }
    void setPoints(KTPointArray* points);

protected:
    KTPointArray* points;
    // Normalised time per segment.
    float deltaT;
    float tension;
    KTPoint previousPosition;
    // Sum of the outside position changes seen so far.
    KTPoint accumulatedDiff;
};

// The same through points given relative to the node's start position.
class KTCardinalSplineBy : public KTCardinalSplineTo {
public:
    static KTCardinalSplineBy* create(float duration, KTPointArray* points, float tension);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    // The same curve walked back to the start.
    KTActionInterval* reverse() override;
    void updatePosition(KTPoint& newPosition) override;

protected:
    KTPoint startPosition;
};

// A cardinal spline of tension 0.5; its copies and reverses are cardinal splines.
class KTCatmullRomTo : public KTCardinalSplineTo {
public:
    static KTCatmullRomTo* create(float duration, KTPointArray* points);
    bool initWithDuration(float duration, KTPointArray* points);
};

// A relative cardinal spline of tension 0.5.
class KTCatmullRomBy : public KTCardinalSplineBy {
public:
    static KTCatmullRomBy* create(float duration, KTPointArray* points);
    bool initWithDuration(float duration, KTPointArray* points);
};

} // namespace kite

#endif
