#ifndef KITE_BASE_KTPOINTEXTENSION_H
#define KITE_BASE_KTPOINTEXTENSION_H

#include "engine/base/KTGeometry.h"

namespace kite {

float ktpLength(const KTPoint& v);
float ktpDistance(const KTPoint& v1, const KTPoint& v2);
// A zero-length point normalises to (1, 0).
KTPoint ktpNormalize(const KTPoint& v);
KTPoint ktpForAngle(float a);
float ktpToAngle(const KTPoint& v);
KTPoint ktpLerp(const KTPoint& a, const KTPoint& b, float alpha);

// Bounds given in the wrong order are swapped first.
float clampf(float value, float minInclusive, float maxInclusive);
KTPoint ktpClamp(const KTPoint& p, const KTPoint& minInclusive, const KTPoint& maxInclusive);

KTPoint ktpFromSize(const KTSize& s);
KTPoint ktpCompOp(const KTPoint& p, float (*opFunc)(float));
KTPoint ktpCompMult(const KTPoint& a, const KTPoint& b);
bool ktpFuzzyEqual(const KTPoint& a, const KTPoint& b, float variance);
// Signed angle from a to b in radians.
float ktpAngleSigned(const KTPoint& a, const KTPoint& b);
// Unsigned angle between a and b in radians.
float ktpAngle(const KTPoint& a, const KTPoint& b);
KTPoint ktpRotateByAngle(const KTPoint& v, const KTPoint& pivot, float angle);

// Intersection of the lines A-B and C-D. On success the hit point is A + S (B - A) = C + T (D - C).
// Parallel lines fail unless they coincide; then S and T are the undivided cross products.
// Either output may be null.
bool ktpLineIntersect(const KTPoint& A, const KTPoint& B, const KTPoint& C, const KTPoint& D,
                      float* S, float* T);
// True when the segments A-B and C-D share a point; collinear segments only when they overlap.
bool ktpSegmentIntersect(const KTPoint& A, const KTPoint& B, const KTPoint& C, const KTPoint& D);
// Where the lines A-B and C-D cross; KTPointZero when they do not.
KTPoint ktpIntersectPoint(const KTPoint& A, const KTPoint& B, const KTPoint& C, const KTPoint& D);

} // namespace kite

#endif
