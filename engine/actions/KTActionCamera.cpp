/*
 * Moves a node's camera over a sphere around the point it looks at. Starting the action stores the
 * camera's centre, eye and up vectors, then settles the orbit's start radius and angles. Each
 * update adds the deltas, scaled by t, to those start values and turns the result into a new eye
 * position. The orbit uses the centre stored at the start, so a centre moved while the action runs
 * is not followed.
 */
#include "engine/actions/KTActionCamera.h"

#include <cfloat>
#include <cmath>

#include "engine/actions/KTReverseTime.h"
#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTCamera.h"
#include "engine/base/KTNode.h"

namespace kite {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kPi = 3.1415927f;

} // namespace

KTActionCamera::KTActionCamera()
    : centerXOrig(0.0f), centerYOrig(0.0f), centerZOrig(0.0f), eyeXOrig(0.0f), eyeYOrig(0.0f),
      eyeZOrig(0.0f), upXOrig(0.0f), upYOrig(0.0f), upZOrig(0.0f)
{
}

void KTActionCamera::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    KTCamera* camera = node->getCamera();
    camera->getCenterXYZ(&centerXOrig, &centerYOrig, &centerZOrig);
    camera->getEyeXYZ(&eyeXOrig, &eyeYOrig, &eyeZOrig);
    camera->getUpXYZ(&upXOrig, &upYOrig, &upZOrig);
}

KTActionInterval* KTActionCamera::reverse()
{
    return KTReverseTime::create(this);
}

KTOrbitCamera::KTOrbitCamera()
    : radius(0.0f), deltaRadius(0.0f), angleZ(0.0f), deltaAngleZ(0.0f), angleX(0.0f),
      deltaAngleX(0.0f), radZ(0.0f), radDeltaZ(0.0f), radX(0.0f), radDeltaX(0.0f)
{
}

KTOrbitCamera* KTOrbitCamera::create(float duration, float radius, float deltaRadius,
                                     float angleZ, float deltaAngleZ, float angleX,
                                     float deltaAngleX)
{
    KTOrbitCamera* action = new KTOrbitCamera();
    action->initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX,
                             deltaAngleX);
    action->autorelease();
    return action;
}

bool KTOrbitCamera::initWithDuration(float duration, float r, float dr, float z, float dz,
                                     float x, float dx)
{
    KTActionInterval::initWithDuration(duration);
    radius = r;
    deltaRadius = dr;
    angleZ = z;
    deltaAngleZ = dz;
    angleX = x;
    deltaAngleX = dx;
    radDeltaZ = deltaAngleZ * kDegreesToRadians;
    radDeltaX = deltaAngleX * kDegreesToRadians;
    return true;
}

KTObject* KTOrbitCamera::copyWithZone(KTZone* zone)
{
    KTOrbitCamera* copy = ktCopyTarget<KTOrbitCamera>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    // Copies the settings as they stand now: a NaN that a start has already replaced is copied as
    // the resolved number.
    copy->initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX,
                           deltaAngleX);
    return copy;
}

void KTOrbitCamera::startWithTarget(KTNode* node)
{
    // Must come first: it sets the target that sphericalRadius() reads and the centre that
    // update() adds.
    KTActionCamera::startWithTarget(node);
    float r = 0.0f;
    float zenith = 0.0f;
    float azimuth = 0.0f;
    sphericalRadius(&r, &zenith, &azimuth);
    // The camera's current value overwrites the NaN, so starting this same object again reuses the
    // value found here.
    if (std::isnan(radius)) {
        radius = r;
    }
    if (std::isnan(angleZ)) {
        angleZ = zenith * kRadiansToDegrees;
    }
    if (std::isnan(angleX)) {
        angleX = azimuth * kRadiansToDegrees;
    }
    // The start angles become radians only now, once any NaN is resolved; the deltas were
    // converted in initWithDuration().
    radZ = angleZ * kDegreesToRadians;
    radX = angleX * kDegreesToRadians;
}

void KTOrbitCamera::update(float t)
{
    // The radius is a multiple of getZEye(). With radius 1, angleX 0 and angleZ going from 0 to
    // 90, the eye moves from straight along z to straight along x, at that distance from the
    // centre.
    float r = (radius + deltaRadius * t) * KTCamera::getZEye();
    float za = radZ + radDeltaZ * t;
    float xa = radX + radDeltaX * t;
    float i = sinf(za) * cosf(xa) * r + centerXOrig;
    float j = sinf(za) * sinf(xa) * r + centerYOrig;
    float k = cosf(za) * r + centerZOrig;
    target->getCamera()->setEyeXYZ(i, j, k);
}

void KTOrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth)
{
    float ex = 0.0f;
    float ey = 0.0f;
    float ez = 0.0f;
    float cx = 0.0f;
    float cy = 0.0f;
    float cz = 0.0f;
    KTCamera* camera = target->getCamera();
    camera->getEyeXYZ(&ex, &ey, &ez);
    camera->getCenterXYZ(&cx, &cy, &cz);

    float x = ex - cx;
    float y = ey - cy;
    float z = ez - cz;
    float r = sqrtf(x * x + y * y + z * z);
    float s = sqrtf(x * x + y * y);
    // With the eye straight along z from the centre, x and y are both 0; the tiny divisor makes
    // the azimuth 0 instead of NaN. Since asinf() covers only a half turn, a negative x is
    // mirrored through pi below: x = -1, y = 0 gives pi.
    if (s == 0.0f) {
        s = FLT_EPSILON;
    }
    // An eye lying on the centre gets a zenith of a quarter turn and a radius close to 0.
    if (r == 0.0f) {
        r = FLT_EPSILON;
    }
    *zenith = acosf(z / r);
    *azimuth = x < 0.0f ? kPi - asinf(y / s) : asinf(y / s);
    *newRadius = r / KTCamera::getZEye();
}

} // namespace kite
