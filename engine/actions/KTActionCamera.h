#ifndef KITE_ACTIONS_KTACTIONCAMERA_H
#define KITE_ACTIONS_KTACTIONCAMERA_H

#include "engine/actions/KTActionInterval.h"

namespace kite {

// Base of the actions that move a node's camera; records the camera as it was at the start.
class KTActionCamera : public KTActionInterval {
public:
    KTActionCamera();

    void startWithTarget(KTNode* target) override;
    // The same action played backwards in time.
    KTActionInterval* reverse() override;

protected:
    float centerXOrig;
    float centerYOrig;
    float centerZOrig;
    float eyeXOrig;
    float eyeYOrig;
    float eyeZOrig;
    float upXOrig;
    float upYOrig;
    float upZOrig;
};

// Orbits the camera's eye around the camera's centre on a sphere whose radius and two angles
// (degrees) change over time. A radius or start angle given as NaN means the camera's current one.
class KTOrbitCamera : public KTActionCamera {
public:
    KTOrbitCamera();

    static KTOrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ,
                                 float deltaAngleZ, float angleX, float deltaAngleX);
    bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ,
                          float deltaAngleZ, float angleX, float deltaAngleX);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;

    // The eye's position around the centre: radius in units of the camera's eye distance,
    // zenith and azimuth in radians.
    void sphericalRadius(float* radius, float* zenith, float* azimuth);

private:
    float radius;
    float deltaRadius;
    float angleZ;
    float deltaAngleZ;
    float angleX;
    float deltaAngleX;
    float radZ;
    float radDeltaZ;
    float radX;
    float radDeltaX;
};

} // namespace kite

#endif
