/*
 * Holds a list of heap-allocated points that the array owns, and evaluates a cardinal spline at
 * one parameter value. The list must be set, by initWithCapacity or setControlPoints, before
 * points are added or read. Copying, or reversing into a new array, duplicates the points, so
 * source and result do not share them.
 */
#include "engine/base/KTPointArray.h"

#include <algorithm>

namespace kite {

KTPointArray::~KTPointArray()
{
    freePoints();
}

void KTPointArray::freePoints()
{
    if (controlPoints == nullptr) {
        return;
    }
    for (KTPoint* point : *controlPoints) {
        delete point;
    }
    delete controlPoints;
    controlPoints = nullptr;
}

KTPointArray* KTPointArray::create(unsigned int capacity)
{
    KTPointArray* array = new KTPointArray();
    array->initWithCapacity(capacity);
    array->autorelease();
    return array;
}

bool KTPointArray::initWithCapacity(unsigned int)
{
    setControlPoints(new std::vector<KTPoint*>());
    return true;
}

void KTPointArray::addControlPoint(KTPoint point)
{
    controlPoints->push_back(new KTPoint(point));
}

void KTPointArray::insertControlPoint(KTPoint& point, unsigned int index)
{
    controlPoints->insert(controlPoints->begin() + index, new KTPoint(point));
}

void KTPointArray::replaceControlPoint(KTPoint& point, unsigned int index)
{
    *(*controlPoints)[index] = point;
}

void KTPointArray::removeControlPointAtIndex(unsigned int index)
{
    delete (*controlPoints)[index];
    controlPoints->erase(controlPoints->begin() + index);
}

KTPoint KTPointArray::getControlPointAtIndex(unsigned int index)
{
    // An index past the end reads the last point: with 4 points, index 9 becomes 3.
    index = std::min(index, count() - 1);
    return *(*controlPoints)[index];
}

unsigned int KTPointArray::count()
{
    return static_cast<unsigned int>(controlPoints->size());
}

KTPointArray* KTPointArray::reverse()
{
    std::vector<KTPoint*>* reversed = new std::vector<KTPoint*>();
    reversed->reserve(controlPoints->size());
    for (auto it = controlPoints->rbegin(); it != controlPoints->rend(); ++it) {
        reversed->push_back(new KTPoint(**it));
    }
    KTPointArray* array = new KTPointArray();
    array->setControlPoints(reversed);
    array->autorelease();
    return array;
}

void KTPointArray::reverseInline()
{
    std::reverse(controlPoints->begin(), controlPoints->end());
}

const std::vector<KTPoint*>* KTPointArray::getControlPoints()
{
    return controlPoints;
}

// Takes ownership of the vector and its points and frees the old ones. Passing the current vector
// must return early, or it would be deleted and then kept.
void KTPointArray::setControlPoints(std::vector<KTPoint*>* points)
{
    if (points == controlPoints) {
        return;
    }
    freePoints();
    controlPoints = points;
}

KTObject* KTPointArray::copyWithZone(KTZone*)
{
    std::vector<KTPoint*>* points = new std::vector<KTPoint*>();
    points->reserve(controlPoints->size());
    for (KTPoint* point : *controlPoints) {
        points->push_back(new KTPoint(*point));
    }
    KTPointArray* copy = new KTPointArray();
    copy->setControlPoints(points);
    // Unlike the result of reverse, this is not autoreleased: the caller owns the reference.
    return copy;
}

// The curve runs from p1 at t = 0 to p2 at t = 1, with p0 and p3 only shaping it. At tension 0 and
// t = 0.5 the weights b1 to b4 are -0.0625, 0.5625, 0.5625 and -0.0625, which add up to 1.
KTPoint ktCardinalSplineAt(KTPoint& p0, KTPoint& p1, KTPoint& p2, KTPoint& p3, float tension,
                           float t)
{
    float t2 = t * t;
    float t3 = t2 * t;
    // Tension 1 makes this 0, so p0 and p3 drop out and the path is the straight line from p1 to
    // p2.
    float s = (1.0f - tension) / 2.0f;
    float b1 = s * ((-t3 + (2.0f * t2)) - t);
    float b2 = s * (-t3 + t2) + (2.0f * t3 - 3.0f * t2 + 1.0f);
    float b3 = s * (t3 - 2.0f * t2 + t) + (-2.0f * t3 + 3.0f * t2);
    float b4 = s * (t3 - t2);
    float x = p1.x * b2 + p0.x * b1 + p2.x * b3 + p3.x * b4;
    float y = p1.y * b2 + p0.y * b1 + p2.y * b3 + p3.y * b4;
    return KTPoint(x, y);
}

} // namespace kite
