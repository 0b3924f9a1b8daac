#ifndef KITE_BASE_KTAFFINETRANSFORM_H
#define KITE_BASE_KTAFFINETRANSFORM_H

#include "engine/base/KTGeometry.h"

namespace kite {

// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct KTAffineTransform {
    float a, b, c, d;
    float tx, ty;
};

// Internal constant: every source file gets its own copy.
constexpr KTAffineTransform KTAffineTransformIdentity = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

KTAffineTransform __KTAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
KTPoint __KTPointApplyAffineTransform(const KTPoint& point, const KTAffineTransform& t);
// Sizes are vectors: the translation does not apply.
KTSize __KTSizeApplyAffineTransform(const KTSize& size, const KTAffineTransform& t);
KTAffineTransform KTAffineTransformMakeIdentity();
// The smallest axis-aligned rectangle holding the four transformed corners.
KTRect KTRectApplyAffineTransform(const KTRect& rect, const KTAffineTransform& t);

KTAffineTransform KTAffineTransformTranslate(const KTAffineTransform& t, float tx, float ty);
KTAffineTransform KTAffineTransformScale(const KTAffineTransform& t, float sx, float sy);
KTAffineTransform KTAffineTransformRotate(const KTAffineTransform& t, float angle);
// t1 applied first, then t2.
KTAffineTransform KTAffineTransformConcat(const KTAffineTransform& t1, const KTAffineTransform& t2);
// Exact comparison of all six fields.
bool KTAffineTransformEqualToTransform(const KTAffineTransform& t1, const KTAffineTransform& t2);
// A singular transform has no inverse; it gives the identity rather than infinities, so a
// collapsed node (scale 0) maps touches to its own space unchanged instead of poisoning them.
KTAffineTransform KTAffineTransformInvert(const KTAffineTransform& t);

} // namespace kite

#endif
