#ifndef KITE_BASE_KMVEC3_H
#define KITE_BASE_KMVEC3_H

struct kmMat4;

// Three-component vector of the math kit. Every function writes its result to pOut (which may
// be one of the inputs) and returns pOut.
struct kmVec3 {
    float x;
    float y;
    float z;
};

kmVec3* kmVec3Fill(kmVec3* pOut, float x, float y, float z);
float kmVec3Length(const kmVec3* pIn);
float kmVec3Dot(const kmVec3* pV1, const kmVec3* pV2);
kmVec3* kmVec3Add(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
kmVec3* kmVec3Subtract(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
kmVec3* kmVec3Cross(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
// A zero vector stays zero instead of becoming NaN.
kmVec3* kmVec3Normalize(kmVec3* pOut, const kmVec3* pIn);
// The point (x, y, z, 1) times the matrix, divided by the resulting w. A point that lands at
// infinity (w = 0) keeps its undivided coordinates.
kmVec3* kmVec3TransformCoord(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM);

#endif
