/*
 * Converts rectangles, points and sizes between points and pixels. The scale is asked of the
 * director on each call, so results kept across a change of scale go stale.
 */
#ifndef KITE_RENDER_KTPIXELUNITS_H
#define KITE_RENDER_KTPIXELUNITS_H

#include "engine/base/KTDirector.h"
#include "engine/base/KTGeometry.h"

namespace kite {

// Conversions between points and pixels by the director's content scale factor.
inline float ktContentScale()
{
    return KTDirector::sharedDirector()->getContentScaleFactor();
}

// Origin and size are both scaled: at a factor of 2, (10, 20, 30, 40) becomes (20, 40, 60, 80).
inline KTRect ktRectPointsToPixels(const KTRect& r)
{
    const float s = ktContentScale();
    return KTRect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}

inline KTRect ktRectPixelsToPoints(const KTRect& r)
{
    const float s = ktContentScale();
    return KTRect(r.origin.x / s, r.origin.y / s, r.size.width / s, r.size.height / s);
}

inline KTPoint ktPointPointsToPixels(const KTPoint& p)
{
    return p * ktContentScale();
}

inline KTPoint ktPointPixelsToPoints(const KTPoint& p)
{
    return p / ktContentScale();
}

inline KTSize ktSizePointsToPixels(const KTSize& size)
{
    return size * ktContentScale();
}

inline KTSize ktSizePixelsToPoints(const KTSize& size)
{
    return size / ktContentScale();
}

} // namespace kite

#endif
