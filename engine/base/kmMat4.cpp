/*
 * Builds, multiplies and inverts 4x4 matrices for transforms and projections. Most builders start
 * from the identity and overwrite only the elements that differ, and the three single-axis
 * rotations go through kmMat4RotationAxisAngle. Multiply and inverse work in a local matrix and
 * copy it out last, so the output may also be an input. There is no shared state; failure shows
 * only in a null return.
 */
#include "engine/base/kmMat4.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

kmMat4* kmMat4Identity(kmMat4* pOut)
{
    std::memset(pOut->mat, 0, sizeof(pOut->mat));
    pOut->mat[0] = pOut->mat[5] = pOut->mat[10] = pOut->mat[15] = 1.0f;
    return pOut;
}

kmMat4* kmMat4Fill(kmMat4* pOut, const float* pMat)
{
    // memmove rather than memcpy, because pMat may point into pOut itself.
    std::memmove(pOut->mat, pMat, sizeof(pOut->mat));
    return pOut;
}

kmMat4* kmMat4Multiply(kmMat4* pOut, const kmMat4* pM1, const kmMat4* pM2)
{
    const float* a = pM1->mat;
    const float* b = pM2->mat;
    // Writing straight into pOut would overwrite elements that later sums still need when pOut is
    // pM1 or pM2.
    kmMat4 product;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            // Row of pM1 times column of pM2. For two translations by 5 and 3 along x, mat[12]
            // becomes 1 * 3 + 5 * 1 = 8.
            product.mat[column * 4 + row] = a[row] * b[column * 4] + a[4 + row] * b[column * 4 + 1]
                + a[8 + row] * b[column * 4 + 2] + a[12 + row] * b[column * 4 + 3];
        }
    }
    *pOut = product;
    return pOut;
}

kmMat4* kmMat4Inverse(kmMat4* pOut, const kmMat4* pM)
{
    // Laplace expansion by complementary 2x2 minors of the top and bottom row pairs, in double
    // precision. Read row-major, the array is the transpose; inverting it and writing back the
    // same way gives the transpose of the inverse, which is what column-major storage wants.
    double a[4][4];
    for (int i = 0; i < 16; ++i) {
        a[i / 4][i % 4] = pM->mat[i];
    }
    // s0 to s5 are the 2x2 minors of the first two rows for the column pairs 01, 02, 03, 12, 13
    // and 23; c0 to c5 are those of the last two rows. The determinant pairs each s with the c of
    // the two remaining columns, hence s0 with c5.
    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    const double determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero counts as singular. The second test catches infinite or NaN elements in
    // the input.
    if (determinant == 0.0 || !std::isfinite(determinant)) {
        return nullptr;
    }
    // This is the adjugate, the transposed matrix of cofactors; dividing it by the determinant
    // gives the inverse.
    const double inverse[4][4] = {
        {a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3, -a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3,
         a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3, -a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3},
        {-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1, a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1,
         -a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1, a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1},
        {a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0, -a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0,
         a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0, -a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0},
        {-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0, a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0,
         -a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0, a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0},
    };
    kmMat4 result;
    for (int i = 0; i < 16; ++i) {
        result.mat[i] = static_cast<float>(inverse[i / 4][i % 4] / determinant);
        // An element can exceed the float range although the determinant is not zero: a scale of
        // 1e-39 would need 1e39. Returning before the copy leaves pOut untouched.
        if (!std::isfinite(result.mat[i])) {
            return nullptr;
        }
    }
    *pOut = result;
    return pOut;
}

kmMat4* kmMat4Translation(kmMat4* pOut, float x, float y, float z)
{
    kmMat4Identity(pOut);
    pOut->mat[12] = x;
    pOut->mat[13] = y;
    pOut->mat[14] = z;
    return pOut;
}

kmMat4* kmMat4Scaling(kmMat4* pOut, float x, float y, float z)
{
    // A factor of 0 is accepted, but the resulting matrix is singular and kmMat4Inverse returns
    // null for it.
    kmMat4Identity(pOut);
    pOut->mat[0] = x;
    pOut->mat[5] = y;
    pOut->mat[10] = z;
    return pOut;
}

kmMat4* kmMat4RotationX(kmMat4* pOut, float radians)
{
    const kmVec3 axis = {1.0f, 0.0f, 0.0f};
    return kmMat4RotationAxisAngle(pOut, &axis, radians);
}

kmMat4* kmMat4RotationY(kmMat4* pOut, float radians)
{
    const kmVec3 axis = {0.0f, 1.0f, 0.0f};
    return kmMat4RotationAxisAngle(pOut, &axis, radians);
}

kmMat4* kmMat4RotationZ(kmMat4* pOut, float radians)
{
    // A quarter turn sets mat[1] to 1 and mat[4] to -1, so (1, 0, 0) goes to (0, 1, 0).
    const kmVec3 axis = {0.0f, 0.0f, 1.0f};
    return kmMat4RotationAxisAngle(pOut, &axis, radians);
}

kmMat4* kmMat4RotationAxisAngle(kmMat4* pOut, const kmVec3* axis, float radians)
{
    kmVec3 n;
    // The formula below holds only for a unit axis; any other length would also scale and distort.
    kmVec3Normalize(&n, axis);
    // Serves as the result for a zero axis and supplies the last row and column, which the code
    // below does not write.
    kmMat4Identity(pOut);
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) {
        return pOut;
    }
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float k = 1.0f - c;
    float* m = pOut->mat;
    // Rodrigues' formula: the axis products times 1 - cos, plus cos on the diagonal, plus or minus
    // the axis times sin off it.
    m[0] = n.x * n.x * k + c;
    m[1] = n.y * n.x * k + n.z * s;
    m[2] = n.x * n.z * k - n.y * s;
    m[4] = n.x * n.y * k - n.z * s;
    m[5] = n.y * n.y * k + c;
    m[6] = n.y * n.z * k + n.x * s;
    m[8] = n.x * n.z * k + n.y * s;
    m[9] = n.y * n.z * k - n.x * s;
    m[10] = n.z * n.z * k + c;
    return pOut;
}

kmMat4* kmMat4OrthographicProjection(kmMat4* pOut, float left, float right, float bottom,
                                     float top, float nearVal, float farVal)
{
    // Written before the checks so that a failed call still leaves the identity behind.
    kmMat4Identity(pOut);
    const float width = right - left;
    const float height = top - bottom;
    const float depth = farVal - nearVal;
    if (width == 0.0f || height == 0.0f || depth == 0.0f) {
        return nullptr;
    }
    float* m = pOut->mat;
    // Scale and offset map each range to -1..1. With left 0 and right 480, mat[0] is 2 / 480 and
    // mat[12] is -1, so x = 480 gives 1. Depth is negated because the view looks along negative z:
    // z = -nearVal gives -1.
    m[0] = 2.0f / width;
    m[5] = 2.0f / height;
    m[10] = -2.0f / depth;
    m[12] = -(right + left) / width;
    m[13] = -(top + bottom) / height;
    m[14] = -(farVal + nearVal) / depth;
    return pOut;
}

kmMat4* kmMat4PerspectiveProjection(kmMat4* pOut, float fovY, float aspect, float zNear,
                                    float zFar)
{
    kmMat4Identity(pOut);
    // Dividing by 360 instead of 180 converts to radians and halves in one step: 60 degrees
    // becomes pi / 6, and f below is about 1.732.
    const double halfAngle = fovY * kPi / 360.0;
    const double sine = std::sin(halfAngle);
    const float depth = zNear - zFar;
    if (sine == 0.0 || aspect == 0.0f || depth == 0.0f) {
        return nullptr;
    }
    const float f = static_cast<float>(std::cos(halfAngle) / sine);
    float* m = pOut->mat;
    m[0] = f / aspect;
    m[5] = f;
    // With zNear 1 and zFar 3, mat[10] is -2 and mat[14] is -3, so z = -1 ends at -1 and z = -3 at
    // 3 / 3 = 1 after the division by w.
    m[10] = (zFar + zNear) / depth;
    // Makes w equal to -z, so that dividing by w shrinks distant points; mat[15] must lose the
    // identity's 1 for that.
    m[11] = -1.0f;
    m[14] = 2.0f * zFar * zNear / depth;
    m[15] = 0.0f;
    return pOut;
}

kmMat4* kmMat4LookAt(kmMat4* pOut, const kmVec3* pEye, const kmVec3* pCenter, const kmVec3* pUp)
{
    kmVec3 forward;
    kmVec3Normalize(&forward, kmVec3Subtract(&forward, pCenter, pEye));
    kmVec3 side;
    kmVec3Normalize(&side, kmVec3Cross(&side, &forward, pUp));
    kmVec3 up;
    // Side and forward are perpendicular unit vectors, so this needs no normalizing. pUp itself
    // need not be perpendicular to the view, only not parallel to it.
    kmVec3Cross(&up, &side, &forward);
    kmMat4Identity(pOut);
    if (kmVec3Length(&forward) == 0.0f || kmVec3Length(&side) == 0.0f) {
        return nullptr;
    }
    float* m = pOut->mat;
    // The camera axes go into the rows, not the columns, because the view matrix is the inverse of
    // the camera's own rotation.
    m[0] = side.x;
    m[4] = side.y;
    m[8] = side.z;
    m[1] = up.x;
    m[5] = up.y;
    m[9] = up.z;
    m[2] = -forward.x;
    m[6] = -forward.y;
    m[10] = -forward.z;
    // Moves the eye to the origin. For an eye at (0, 0, 5) looking at the origin, forward is (0,
    // 0, -1) and mat[14] is -5, so the origin lands 5 in front of the camera.
    m[12] = -kmVec3Dot(&side, pEye);
    m[13] = -kmVec3Dot(&up, pEye);
    m[14] = kmVec3Dot(&forward, pEye);
    return pOut;
}
