/*
 * Keeps an eye, a centre and an up vector and turns them into a look-at matrix for the GL matrix
 * stack. The setters only store values and mark the matrix stale; locate rebuilds it when needed
 * and then multiplies it in.
 */
#include "engine/base/KTCamera.h"

#include <cfloat>

#include "engine/base/KTString.h"
#include "engine/base/kmGLMatrixStack.h"

namespace kite {

KTCamera::KTCamera()
{
    init();
}

bool KTCamera::init()
{
    restore();
    return true;
}

void KTCamera::restore()
{
    eyeX = eyeY = 0.0f;
    eyeZ = getZEye();
    centerX = centerY = centerZ = 0.0f;
    upX = 0.0f;
    upY = 1.0f;
    upZ = 0.0f;
    // The identity is set directly and the camera left clean, so locate changes nothing until a
    // setter is called.
    kmMat4Identity(&lookupMatrix);
    dirty = false;
}

void KTCamera::locate()
{
    if (dirty) {
        kmVec3 eye;
        kmVec3 center;
        kmVec3 up;
        kmVec3Fill(&eye, eyeX, eyeY, eyeZ);
        kmVec3Fill(&center, centerX, centerY, centerZ);
        kmVec3Fill(&up, upX, upY, upZ);
        kmMat4LookAt(&lookupMatrix, &eye, &center, &up);
        dirty = false;
    }
    // Multiplied in on each call, even when the matrix was not rebuilt.
    kmGLMultMatrix(&lookupMatrix);
}

void KTCamera::setEyeXYZ(float x, float y, float z)
{
    eyeX = x;
    eyeY = y;
    eyeZ = z;
    dirty = true;
}

void KTCamera::setCenterXYZ(float x, float y, float z)
{
    centerX = x;
    centerY = y;
    centerZ = z;
    dirty = true;
}

void KTCamera::setUpXYZ(float x, float y, float z)
{
    upX = x;
    upY = y;
    upZ = z;
    dirty = true;
}

void KTCamera::getEyeXYZ(float* x, float* y, float* z) const
{
    *x = eyeX;
    *y = eyeY;
    *z = eyeZ;
}

void KTCamera::getCenterXYZ(float* x, float* y, float* z) const
{
    *x = centerX;
    *y = centerY;
    *z = centerZ;
}

void KTCamera::getUpXYZ(float* x, float* y, float* z) const
{
    *x = upX;
    *y = upY;
    *z = upZ;
}

const char* KTCamera::description()
{
    // The text belongs to the string object made here, so the caller must not free it.
    return KTString::createWithFormat("<KTCamera | center = (%.2f,%.2f,%.2f)>", centerX, centerY, centerZ)
        ->getCString();
}

float KTCamera::getZEye()
{
    return FLT_EPSILON;
}

} // namespace kite
