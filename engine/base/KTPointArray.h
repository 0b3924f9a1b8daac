#ifndef KITE_BASE_KTPOINTARRAY_H
#define KITE_BASE_KTPOINTARRAY_H

#include <vector>

#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"

namespace kite {

// An ordered list of control points; the array owns the list and every point in it.
class KTPointArray : public KTObject {
public:
    KTPointArray() : controlPoints(nullptr) {}
    ~KTPointArray() override;

    // The capacity is not used.
    static KTPointArray* create(unsigned int capacity);
    bool initWithCapacity(unsigned int capacity);

    void addControlPoint(KTPoint point);
    // Inserts before the point at `index`.
    void insertControlPoint(KTPoint& point, unsigned int index);
    void replaceControlPoint(KTPoint& point, unsigned int index);
    void removeControlPointAtIndex(unsigned int index);
    // Indices past the end give the last point; the array must not be empty.
    KTPoint getControlPointAtIndex(unsigned int index);
    unsigned int count();

    // A new autoreleased array with the points in the opposite order.
    KTPointArray* reverse();
    void reverseInline();

    const std::vector<KTPoint*>* getControlPoints();
    // Frees the current points and takes ownership of the given list and its points.
    void setControlPoints(std::vector<KTPoint*>* points);

    KTObject* copyWithZone(KTZone* zone) override;

private:
    void freePoints();

    std::vector<KTPoint*>* controlPoints;
};

// The point of the cardinal spline between p1 and p2 at local time t; tension 0.5 gives the
// Catmull-Rom curve.
KTPoint ktCardinalSplineAt(KTPoint& p0, KTPoint& p1, KTPoint& p2, KTPoint& p3, float tension,
                           float t);

} // namespace kite

#endif
