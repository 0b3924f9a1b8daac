#ifndef KITE_RENDER_KTDRAWINGPRIMITIVES_H
#define KITE_RENDER_KTDRAWINGPRIMITIVES_H

#include <cstdint>
#include <vector>

#include "engine/base/KTGeometry.h"
#include "engine/base/KTTypes.h"

namespace kite {

class KTPointArray;

// Immediate drawing in the current matrices, positions in points, one draw call each (four for
// a rectangle outline), with one shared solid-colour program. Outlines, points and curves use the
// colour set with ktDrawColor4F/4B; the filled shapes take their own.

// Fetches the program and its uniform locations; every drawing function does it when needed.
void ktDrawInit();
// Releases the program; the next drawing fetches it again.
void ktDrawFree();

void ktDrawColor4F(float r, float g, float b, float a);
void ktDrawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// In points; GL gets it in pixels.
void ktPointSize(float pointSize);

void ktDrawPoint(const KTPoint& point);
void ktDrawPoints(const KTPoint* points, unsigned int numberOfPoints);
void ktDrawLine(const KTPoint& origin, const KTPoint& destination);
void ktDrawRect(KTPoint origin, KTPoint destination);
void ktDrawPoly(const KTPoint* vertices, unsigned int numberOfPoints, bool closePolygon);
void ktDrawSolidPoly(const KTPoint* vertices, unsigned int numberOfPoints, ktColor4F color);
void ktDrawSolidRect(KTPoint origin, KTPoint destination, ktColor4F color);
// `angle` in radians turns the first point; a segment count of 0 draws nothing.
void ktDrawCircle(const KTPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY);
void ktDrawCircle(const KTPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
// Curves of `segments` + 1 points; with 0 segments only the destination (one point) is drawn.
void ktDrawQuadBezier(const KTPoint& origin, const KTPoint& control, const KTPoint& destination,
                      unsigned int segments);
void ktDrawCubicBezier(const KTPoint& origin, const KTPoint& control1, const KTPoint& control2,
                       const KTPoint& destination, unsigned int segments);
void ktDrawCardinalSpline(KTPointArray* config, float tension, unsigned int segments);
void ktDrawCatmullRom(KTPointArray* points, unsigned int segments);

// The points the circle and curve functions draw.
std::vector<KTPoint> ktCirclePoints(const KTPoint& center, float radius, float angle, unsigned int segments,
                                    bool drawLineToCenter, float scaleX, float scaleY);
std::vector<KTPoint> ktQuadBezierPoints(const KTPoint& origin, const KTPoint& control, const KTPoint& destination,
                                        unsigned int segments);
std::vector<KTPoint> ktCubicBezierPoints(const KTPoint& origin, const KTPoint& control1, const KTPoint& control2,
                                         const KTPoint& destination, unsigned int segments);
std::vector<KTPoint> ktCardinalSplinePoints(KTPointArray* config, float tension, unsigned int segments);

} // namespace kite

#endif
