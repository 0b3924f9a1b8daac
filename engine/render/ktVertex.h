#ifndef KITE_RENDER_KTVERTEX_H
#define KITE_RENDER_KTVERTEX_H

#include <cstdint>

#include "engine/base/KTGeometry.h"
#include "engine/base/KTTypes.h"

namespace kite {

// The smallest power of two at least `x`; 0 for 0.
uint32_t ktNextPOT(uint32_t x);

// Where the line C-D crosses the line A-B, as a fraction T of the length of A-B from A. False
// when either pair is one point or the lines are parallel.
bool ktVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy, float* T);

// Turns points `offset` to `offset` + `nuPoints` - 1 of a polyline into a triangle strip `stroke`
// wide: vertices 2i and 2i + 1 lie on either side of point i. Points before `offset` keep their
// vertices, which are untwisted against the new ones.
void ktVertexLineToPolygon(KTPoint* points, float stroke, ktVertex2F* vertices, unsigned int offset,
                           unsigned int nuPoints);

} // namespace kite

#endif
