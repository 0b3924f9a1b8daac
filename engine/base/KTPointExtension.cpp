/*
 * Vector, angle and intersection arithmetic on KTPoint values, with no state kept between calls.
 * The line tests share intersectLines, which solves for the position s along A-B and t along C-D.
 * ktpLineIntersect hands both out, ktpIntersectPoint turns s into a point, and ktpSegmentIntersect
 * checks that both lie within 0 to 1.
 */
#include "engine/base/KTPointExtension.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace kite {

namespace {

float dot(const KTPoint& a, const KTPoint& b) { return a.x * b.x + a.y * b.y; }

struct LineHit {
    bool found;
    bool parallel;
    float s;
    float t;
};

LineHit intersectLines(const KTPoint& A, const KTPoint& B, const KTPoint& C, const KTPoint& D)
{
    // Two equal points define no line. ktpSegmentIntersect also relies on this test before it
    // divides by the squared length of A-B.
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y)) {
        return {false, false, 0.0f, 0.0f};
    }
    const KTPoint dAB = B - A;
    const KTPoint dCD = D - C;
    const KTPoint dAC = A - C;
    const float s = dCD.x * dAC.y - dCD.y * dAC.x;
    const float t = dAB.x * dAC.y - dAB.y * dAC.x;
    const float denominator = dCD.y * dAB.x - dAB.y * dCD.x;
    if (denominator == 0.0f) {
        return {s == 0.0f || t == 0.0f, true, s, t};
    }
    return {true, false, s / denominator, t / denominator};
}

} // namespace

float ktpLength(const KTPoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

float ktpDistance(const KTPoint& v1, const KTPoint& v2) { return ktpLength(v1 - v2); }

KTPoint ktpNormalize(const KTPoint& v)
{
    const float length = ktpLength(v);
    return length == 0.0f ? KTPoint(1.0f, 0.0f) : v / length;
}

KTPoint ktpForAngle(float a) { return KTPoint(std::cos(a), std::sin(a)); }

float ktpToAngle(const KTPoint& v) { return std::atan2(v.y, v.x); }

// alpha is not clamped, so a value outside 0 to 1 extrapolates past a or b.
KTPoint ktpLerp(const KTPoint& a, const KTPoint& b, float alpha)
{
    return a * (1.0f - alpha) + b * alpha;
}

float clampf(float value, float minInclusive, float maxInclusive)
{
    if (minInclusive > maxInclusive) {
        std::swap(minInclusive, maxInclusive);
    }
    if (value < minInclusive) {
        return minInclusive;
    }
    // A NaN value fails both comparisons and comes out as the upper bound.
    return value < maxInclusive ? value : maxInclusive;
}

KTPoint ktpClamp(const KTPoint& p, const KTPoint& minInclusive, const KTPoint& maxInclusive)
{
    return KTPoint(clampf(p.x, minInclusive.x, maxInclusive.x),
                   clampf(p.y, minInclusive.y, maxInclusive.y));
}

KTPoint ktpFromSize(const KTSize& s) { return KTPoint(s.width, s.height); }

KTPoint ktpCompOp(const KTPoint& p, float (*opFunc)(float)) { return KTPoint(opFunc(p.x), opFunc(p.y)); }

KTPoint ktpCompMult(const KTPoint& a, const KTPoint& b) { return KTPoint(a.x * b.x, a.y * b.y); }

bool ktpFuzzyEqual(const KTPoint& a, const KTPoint& b, float variance)
{
    return a.fuzzyEquals(b, variance);
}

float ktpAngleSigned(const KTPoint& a, const KTPoint& b) { return a.getAngle(b); }

float ktpAngle(const KTPoint& a, const KTPoint& b)
{
    // Rounding can push the cosine of (anti)parallel points just past +-1, where acos has no value.
    const float cosine = clampf(dot(ktpNormalize(a), ktpNormalize(b)), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    return std::fabs(angle) < FLT_EPSILON ? 0.0f : angle;
}

KTPoint ktpRotateByAngle(const KTPoint& v, const KTPoint& pivot, float angle)
{
    return v.rotateByAngle(pivot, angle);
}

bool ktpLineIntersect(const KTPoint& A, const KTPoint& B, const KTPoint& C, const KTPoint& D,
                      float* S, float* T)
{
    const LineHit hit = intersectLines(A, B, C, D);
    // Distinct parallel lines also write their products although the result is false; the outputs
    // stay untouched only when A equals B or C equals D.
    if (hit.found || hit.parallel) {
        if (S != nullptr) {
            *S = hit.s;
        }
        if (T != nullptr) {
            *T = hit.t;
        }
    }
    return hit.found;
}

bool ktpSegmentIntersect(const KTPoint& A, const KTPoint& B, const KTPoint& C, const KTPoint& D)
{
    const LineHit hit = intersectLines(A, B, C, D);
    if (!hit.found) {
        return false;
    }
    if (!hit.parallel) {
        return hit.s >= 0.0f && hit.s <= 1.0f && hit.t >= 0.0f && hit.t <= 1.0f;
    }
    // Collinear: the undivided products say nothing about overlap, so compare the spans of
    // C and D measured along A-B, where A is 0 and B is 1.
    const KTPoint dAB = B - A;
    const float lengthSq = dot(dAB, dAB);
    const float c = dot(C - A, dAB) / lengthSq;
    const float d = dot(D - A, dAB) / lengthSq;
    // On one axis with A at 0, B at 4, C at 6 and D at 3, c is 1.5 and d is 0.75; the larger is
    // not below 0 and the smaller not above 1, so the segments overlap.
    return std::max(c, d) >= 0.0f && std::min(c, d) <= 1.0f;
}

KTPoint ktpIntersectPoint(const KTPoint& A, const KTPoint& B, const KTPoint& C, const KTPoint& D)
{
    float s = 0.0f;
    float t = 0.0f;
    if (!ktpLineIntersect(A, B, C, D, &s, &t)) {
        return KTPointZero;
    }
    return A + (B - A) * s;
}

} // namespace kite
