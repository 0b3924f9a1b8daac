/*
 * Supplies the vector arithmetic that the matrix code builds on. Vector results are worked out in
 * full before kmVec3Fill stores them, which is what lets pOut be one of the inputs.
 */
#include "engine/base/kmVec3.h"

#include "engine/base/kmMat4.h"

#include <cmath>

kmVec3* kmVec3Fill(kmVec3* pOut, float x, float y, float z)
{
    pOut->x = x;
    pOut->y = y;
    pOut->z = z;
    return pOut;
}

float kmVec3Length(const kmVec3* pIn) { return std::sqrt(kmVec3Dot(pIn, pIn)); }

float kmVec3Dot(const kmVec3* pV1, const kmVec3* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

kmVec3* kmVec3Add(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2)
{
    return kmVec3Fill(pOut, pV1->x + pV2->x, pV1->y + pV2->y, pV1->z + pV2->z);
}

kmVec3* kmVec3Subtract(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2)
{
    return kmVec3Fill(pOut, pV1->x - pV2->x, pV1->y - pV2->y, pV1->z - pV2->z);
}

kmVec3* kmVec3Cross(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2)
{
    // Right-handed: x cross y gives z, and swapping the inputs flips the sign. Parallel inputs
    // give zero.
    return kmVec3Fill(pOut, pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                      pV1->x * pV2->y - pV1->y * pV2->x);
}

kmVec3* kmVec3Normalize(kmVec3* pOut, const kmVec3* pIn)
{
    const float length = kmVec3Length(pIn);
    // Also true for components so small that their squares underflow to 0 in float, such as 1e-30.
    if (length == 0.0f) {
        return kmVec3Fill(pOut, 0.0f, 0.0f, 0.0f);
    }
    return kmVec3Fill(pOut, pIn->x / length, pIn->y / length, pIn->z / length);
}

kmVec3* kmVec3TransformCoord(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM)
{
    const float* m = pM->mat;
    const float x = pV->x * m[0] + pV->y * m[4] + pV->z * m[8] + m[12];
    const float y = pV->x * m[1] + pV->y * m[5] + pV->z * m[9] + m[13];
    const float z = pV->x * m[2] + pV->y * m[6] + pV->z * m[10] + m[14];
    // For a matrix whose last row is 0, 0, 0, 1 this is 1 and the division changes nothing; a
    // perspective matrix makes it -z.
    const float w = pV->x * m[3] + pV->y * m[7] + pV->z * m[11] + m[15];
    if (w == 0.0f) {
        return kmVec3Fill(pOut, x, y, z);
    }
    return kmVec3Fill(pOut, x / w, y / w, z / w);
}
