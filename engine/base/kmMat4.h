#ifndef KITE_BASE_KMMAT4_H
#define KITE_BASE_KMMAT4_H

#include "engine/base/kmVec3.h"

// 4x4 single-precision matrix in OpenGL's column-major order: element (row r, column c) is
// mat[c * 4 + r], so the translation sits in mat[12], mat[13], mat[14].
struct kmMat4 {
    float mat[16];
};

// Every function writes its result to pOut (which may be one of the inputs) and returns pOut,
// or returns null where noted.

kmMat4* kmMat4Identity(kmMat4* pOut);
// Copies 16 floats given in column-major order.
kmMat4* kmMat4Fill(kmMat4* pOut, const float* pMat);
// pM1 x pM2: a point is transformed by pM2 first, then by pM1.
kmMat4* kmMat4Multiply(kmMat4* pOut, const kmMat4* pM1, const kmMat4* pM2);
// Null for a singular matrix (determinant 0), and pOut is left untouched.
kmMat4* kmMat4Inverse(kmMat4* pOut, const kmMat4* pM);

kmMat4* kmMat4Translation(kmMat4* pOut, float x, float y, float z);
kmMat4* kmMat4Scaling(kmMat4* pOut, float x, float y, float z);
// Rotations take radians, counter-clockwise when looking down the axis towards the origin.
kmMat4* kmMat4RotationX(kmMat4* pOut, float radians);
kmMat4* kmMat4RotationY(kmMat4* pOut, float radians);
kmMat4* kmMat4RotationZ(kmMat4* pOut, float radians);
// A zero axis gives the identity.
kmMat4* kmMat4RotationAxisAngle(kmMat4* pOut, const kmVec3* axis, float radians);

// The projections and the look-at matrix follow glOrtho, gluPerspective (field of view in
// degrees) and gluLookAt. Degenerate arguments (an empty volume, a zero field of view or
// aspect, eye on the centre, up along the view direction) give the identity and return null,
// so a caller that multiplies the result in regardless does no harm.
kmMat4* kmMat4OrthographicProjection(kmMat4* pOut, float left, float right, float bottom,
                                     float top, float nearVal, float farVal);
kmMat4* kmMat4PerspectiveProjection(kmMat4* pOut, float fovY, float aspect, float zNear,
                                    float zFar);
kmMat4* kmMat4LookAt(kmMat4* pOut, const kmVec3* pEye, const kmVec3* pCenter, const kmVec3* pUp);

#endif
