/*
 * Records a touch's first, previous and latest positions as given, and converts them through the
 * director only when a GL location is asked for.
 */
#include "engine/base/KTTouch.h"

#include "engine/base/KTDirector.h"

namespace kite {

KTTouch::KTTouch() : id(0), startPointCaptured(false), startPoint(), point(), prevPoint() {}

void KTTouch::setTouchInfo(int touchId, float x, float y)
{
    id = touchId;
    // Must come before point is overwritten, or getDelta would always compare a position with
    // itself.
    prevPoint = point;
    point = KTPoint(x, y);
    if (!startPointCaptured) {
        startPoint = point;
        startPointCaptured = true;
    }
}

KTPoint KTTouch::getLocation() const
{
    return KTDirector::sharedDirector()->convertToGL(point);
}

KTPoint KTTouch::getPreviousLocation() const
{
    return KTDirector::sharedDirector()->convertToGL(prevPoint);
}

KTPoint KTTouch::getStartLocation() const
{
    return KTDirector::sharedDirector()->convertToGL(startPoint);
}

KTPoint KTTouch::getDelta() const
{
    return getLocation() - getPreviousLocation();
}

} // namespace kite
