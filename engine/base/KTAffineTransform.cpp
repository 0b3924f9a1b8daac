/*
 * Implements 2D affine maps as plain values: building, applying to points, sizes and rectangles,
 * combining, comparing and inverting. Nothing is shared or changed in place; the functions return
 * new values. Translate, scale and rotate put the new step before the given transform, so it acts
 * in that transform's local space, while concat takes its two steps in reading order.
 */
#include "engine/base/KTAffineTransform.h"

#include <algorithm>
#include <cmath>

namespace kite {

KTAffineTransform __KTAffineTransformMake(float a, float b, float c, float d, float tx, float ty)
{
    return KTAffineTransform{a, b, c, d, tx, ty};
}

KTPoint __KTPointApplyAffineTransform(const KTPoint& point, const KTAffineTransform& t)
{
    // The sums are done in double and rounded to float once, at the end.
    const double x = point.x;
    const double y = point.y;
    return KTPoint(static_cast<float>(t.a * x + t.c * y + t.tx),
                   static_cast<float>(t.b * x + t.d * y + t.ty));
}

KTSize __KTSizeApplyAffineTransform(const KTSize& size, const KTAffineTransform& t)
{
    const double w = size.width;
    const double h = size.height;
    return KTSize(static_cast<float>(t.a * w + t.c * h), static_cast<float>(t.b * w + t.d * h));
}

KTAffineTransform KTAffineTransformMakeIdentity() { return KTAffineTransformIdentity; }

KTRect KTRectApplyAffineTransform(const KTRect& rect, const KTAffineTransform& t)
{
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();
    // All four corners are needed because a rotation can make a different corner the extreme one.
    // A quarter turn (a 0, b 1, c -1, d 0) takes the 2 by 1 rectangle at the origin to x from -1
    // to 0 and y from 0 to 2, giving (-1, 0, 1, 2).
    const KTPoint corners[] = {
        __KTPointApplyAffineTransform(KTPoint(left, bottom), t),
        __KTPointApplyAffineTransform(KTPoint(right, bottom), t),
        __KTPointApplyAffineTransform(KTPoint(left, top), t),
        __KTPointApplyAffineTransform(KTPoint(right, top), t),
    };
    float minX = corners[0].x;
    float maxX = corners[0].x;
    float minY = corners[0].y;
    float maxY = corners[0].y;
    for (const KTPoint& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return KTRect(minX, minY, maxX - minX, maxY - minY);
}

KTAffineTransform KTAffineTransformTranslate(const KTAffineTransform& t, float tx, float ty)
{
    // The offset passes through the linear part first: under a scale of 2, translating by (3, 0)
    // adds 6 to tx.
    return __KTAffineTransformMake(t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty,
                                   t.ty + t.b * tx + t.d * ty);
}

KTAffineTransform KTAffineTransformScale(const KTAffineTransform& t, float sx, float sy)
{
    // The scale acts before the translation, so tx and ty stay as they are.
    return __KTAffineTransformMake(t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty);
}

KTAffineTransform KTAffineTransformRotate(const KTAffineTransform& t, float angle)
{
    // The angle is in radians, as sin and cos take it.
    const float s = std::sin(angle);
    const float k = std::cos(angle);
    return __KTAffineTransformMake(t.a * k + t.c * s, t.b * k + t.d * s, t.c * k - t.a * s,
                                   t.d * k - t.b * s, t.tx, t.ty);
}

KTAffineTransform KTAffineTransformConcat(const KTAffineTransform& t1, const KTAffineTransform& t2)
{
    // Order matters: scale by 2, then move by 5 gives tx = 0 * 1 + 5 = 5, while the move first
    // gives tx = 5 * 2 = 10.
    return __KTAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                                   t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                                   t1.tx * t2.a + t1.ty * t2.c + t2.tx,
                                   t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

bool KTAffineTransformEqualToTransform(const KTAffineTransform& t1, const KTAffineTransform& t2)
{
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx
        && t1.ty == t2.ty;
}

KTAffineTransform KTAffineTransformInvert(const KTAffineTransform& t)
{
    const float determinant = t.a * t.d - t.b * t.c;
    if (determinant == 0.0f) {
        return KTAffineTransformIdentity;
    }
    // For scale 2 and tx 6 the determinant is 4 and e 0.25, so the inverse has a = 2 * 0.25 = 0.5
    // and tx = 0.25 * (0 - 2 * 6) = -3; it takes 10 back to 2.
    const float e = 1.0f / determinant;
    // A determinant so small that its reciprocal overflows is as good as singular.
    if (!std::isfinite(e)) {
        return KTAffineTransformIdentity;
    }
    return __KTAffineTransformMake(t.d * e, -t.b * e, -t.c * e, t.a * e,
                                   e * (t.c * t.ty - t.d * t.tx), e * (t.b * t.tx - t.a * t.ty));
}

} // namespace kite
