/*
 * Draws plain shapes at once, each in one flat colour: points, lines, outlines, filled fans,
 * circles and curves. Each shape becomes an array of points that is handed to one shared routine,
 * which sets up the shader, asks the screen's change tracking whether to skip, and otherwise makes
 * the GL call straight from that array. Curves and circles are first sampled into point lists by
 * functions that make no GL call, then drawn as line strips. Colour and point size are kept
 * between calls, so they must be set before the shapes they are meant for; the solid shapes take
 * their colour as an argument instead.
 */
#include "engine/render/KTDrawingPrimitives.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "engine/base/KTPointArray.h"
#include "engine/base/KTDirector.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/ktGLStateCache.h"

namespace kite {

// Point arrays go to GL as they are: two packed floats a point.
static_assert(sizeof(KTPoint) == 2 * sizeof(GLfloat) && std::is_standard_layout<KTPoint>::value,
              "KTPoint must be two packed floats");

namespace {

constexpr float kPi = 3.14159265f;

// Shared by all the drawing functions here. The shader is held with a reference from ktDrawInit
// until ktDrawFree, and the two locations are valid only for that shader.
struct PrimitivesState {
    bool initialised = false;
    KTGLProgram* shader = nullptr;
    GLint colorLocation = -1;
    GLint pointSizeLocation = -1;
    ktColor4F color = {1.0f, 1.0f, 1.0f, 1.0f};
    float pointSize = 1.0f;
};

// Built on first use, so colour and point size can be set before the shader has been loaded.
PrimitivesState& state()
{
    static PrimitivesState primitives;
    return primitives;
}

// One draw call of `count` points from client memory in the shared program.
void drawVertices(const void* vertices, GLsizei count, GLenum mode, const ktColor4F& color, bool withPointSize)
{
    // Loads the shader on the first draw, and tries again on each draw while the cache has none;
    // until then nothing is drawn.
    ktDrawInit();
    PrimitivesState& s = state();
    if (s.shader == nullptr) {
        return;
    }
    s.shader->use();
    s.shader->setUniformsForBuiltins();
    ktColor4F uniformColor = color;
    s.shader->setUniformLocationWith4fv(s.colorLocation, &uniformColor.r, 1);
    if (withPointSize) {
        s.shader->setUniformLocationWith1f(s.pointSizeLocation, s.pointSize);
    }
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_Position);
    // Asked only after the uniforms are set, because noting a draw hashes the program's uniforms.
    // The mode goes in as extra bytes, so the same points drawn as a strip and then as a loop
    // count as different content.
    if (ktSkipDraw(s.shader, 0, vertices, static_cast<size_t>(count), 2, 2 * sizeof(GLfloat), {{&mode, sizeof(mode)}})) {
        return;
    }
    // The points are read during the draw call below, so callers may pass arrays from their own
    // stack.
    glVertexAttribPointer(kKTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(mode, 0, count);
    ++g_uNumberOfDraws;
}

void drawStrip(const std::vector<KTPoint>& points)
{
    if (points.empty()) {
        return;
    }
    drawVertices(points.data(), static_cast<GLsizei>(points.size()), GL_LINE_STRIP, state().color, false);
}

} // namespace

// Does nothing once it has succeeded. A failed lookup leaves the flag unset, so a later call can
// still succeed.
void ktDrawInit()
{
    PrimitivesState& s = state();
    if (s.initialised) {
        return;
    }
    s.shader = KTShaderCache::sharedShaderCache()->programForKey(kKTShader_Position_uColor);
    if (s.shader == nullptr) {
        return;
    }
    s.shader->retain();
    s.colorLocation = glGetUniformLocation(s.shader->getProgram(), "u_color");
    s.pointSizeLocation = glGetUniformLocation(s.shader->getProgram(), "u_pointSize");
    s.initialised = true;
}

// Drops the reference taken by ktDrawInit and clears the flag, so the next draw looks up the
// shader and its locations afresh. Colour and point size are kept.
void ktDrawFree()
{
    PrimitivesState& s = state();
    if (s.shader != nullptr) {
        s.shader->release();
        s.shader = nullptr;
    }
    s.initialised = false;
}

void ktDrawColor4F(float r, float g, float b, float a)
{
    state().color = ktColor4F{r, g, b, a};
}

void ktDrawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    state().color = ktColor4F{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// The scale factor is applied here, not when drawing: size 4 at a factor of 2 is stored as 8, and
// a later change of factor does not alter it.
void ktPointSize(float pointSize)
{
    state().pointSize = pointSize * KTDirector::sharedDirector()->getContentScaleFactor();
}

void ktDrawPoint(const KTPoint& point)
{
    drawVertices(&point, 1, GL_POINTS, state().color, true);
}

void ktDrawPoints(const KTPoint* points, unsigned int numberOfPoints)
{
    drawVertices(points, static_cast<GLsizei>(numberOfPoints), GL_POINTS, state().color, true);
}

void ktDrawLine(const KTPoint& origin, const KTPoint& destination)
{
    KTPoint vertices[2] = {origin, destination};
    drawVertices(vertices, 2, GL_LINES, state().color, false);
}

// Takes two opposite corners and makes four separate line draws around the outline.
void ktDrawRect(KTPoint origin, KTPoint destination)
{
    ktDrawLine(KTPoint(origin.x, origin.y), KTPoint(destination.x, origin.y));
    ktDrawLine(KTPoint(destination.x, origin.y), KTPoint(destination.x, destination.y));
    ktDrawLine(KTPoint(destination.x, destination.y), KTPoint(origin.x, destination.y));
    ktDrawLine(KTPoint(origin.x, destination.y), KTPoint(origin.x, origin.y));
}

void ktDrawPoly(const KTPoint* vertices, unsigned int numberOfPoints, bool closePolygon)
{
    drawVertices(vertices, static_cast<GLsizei>(numberOfPoints), closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP,
                 state().color, false);
}

// The fan joins every triangle to the first vertex, so the outline should be convex, or at least
// wholly visible from that vertex, for the fill to match it.
void ktDrawSolidPoly(const KTPoint* vertices, unsigned int numberOfPoints, ktColor4F color)
{
    drawVertices(vertices, static_cast<GLsizei>(numberOfPoints), GL_TRIANGLE_FAN, color, false);
}

void ktDrawSolidRect(KTPoint origin, KTPoint destination, ktColor4F color)
{
    // Corners go round the edge, so the fan's triangles 0-1-2 and 0-2-3 meet along a diagonal and
    // fill the rectangle.
    KTPoint vertices[4] = {KTPoint(origin.x, origin.y), KTPoint(destination.x, origin.y),
                           KTPoint(destination.x, destination.y), KTPoint(origin.x, destination.y)};
    ktDrawSolidPoly(vertices, 4, color);
}

std::vector<KTPoint> ktCirclePoints(const KTPoint& center, float radius, float angle, unsigned int segments,
                                    bool drawLineToCenter, float scaleX, float scaleY)
{
    if (segments == 0) {
        return {};
    }
    const float coef = 2.0f * kPi / segments;
    std::vector<KTPoint> points;
    points.reserve(segments + 2);
    // Runs to `segments` inclusive so that the last point falls back on the first and the strip
    // closes: 4 segments, radius 10, angle 0 and scales of 1 give about (10,0), (0,10), (-10,0),
    // (0,-10), (10,0) around the centre.
    for (unsigned int i = 0; i <= segments; ++i) {
        float rads = i * coef + angle;
        points.emplace_back(radius * cosf(rads) * scaleX + center.x, radius * sinf(rads) * scaleY + center.y);
    }
    if (drawLineToCenter) {
        points.push_back(center);
    }
    return points;
}

void ktDrawCircle(const KTPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY)
{
    drawStrip(ktCirclePoints(center, radius, angle, segments, drawLineToCenter, scaleX, scaleY));
}

void ktDrawCircle(const KTPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter)
{
    ktDrawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

// Two segments give the origin, the curve's point at t = 0.5 and the destination; zero segments
// give the destination alone.
std::vector<KTPoint> ktQuadBezierPoints(const KTPoint& origin, const KTPoint& control, const KTPoint& destination,
                                        unsigned int segments)
{
    std::vector<KTPoint> points;
    points.reserve(segments + 1);
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        float u = 1.0f - t;
        points.push_back(origin * (u * u) + control * (2.0f * u * t) + destination * (t * t));
        t += 1.0f / segments;
    }
    // Added as given rather than computed, so rounding built up in t cannot make the curve miss
    // its end.
    points.push_back(destination);
    return points;
}

std::vector<KTPoint> ktCubicBezierPoints(const KTPoint& origin, const KTPoint& control1, const KTPoint& control2,
                                         const KTPoint& destination, unsigned int segments)
{
    std::vector<KTPoint> points;
    points.reserve(segments + 1);
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        float u = 1.0f - t;
        points.push_back(origin * (u * u * u) + control1 * (3.0f * u * u * t) + control2 * (3.0f * u * t * t) +
                         destination * (t * t * t));
        t += 1.0f / segments;
    }
    points.push_back(destination);
    return points;
}

std::vector<KTPoint> ktCardinalSplinePoints(KTPointArray* config, float tension, unsigned int segments)
{
    unsigned int count = config != nullptr ? config->count() : 0;
    if (segments == 0 || count == 0) {
        return {};
    }
    const float deltaT = 1.0f / count;
    auto controlPoint = [config, count](int index) {
        // Clamped while still signed: the first span asks for index -1 and gets point 0, and
        // indices past the end get the last point.
        return config->getControlPointAtIndex(static_cast<unsigned int>(std::clamp(index, 0, int(count) - 1)));
    };
    std::vector<KTPoint> points;
    points.reserve(segments + 1);
    for (unsigned int i = 0; i <= segments; ++i) {
        float dt = static_cast<float>(i) / segments;
        int p;
        float lt;
        // At the very end the division below would give p = count, one past the last index, so the
        // last index with lt = 1 is used.
        if (dt == 1.0f) {
            p = static_cast<int>(count) - 1;
            lt = 1.0f;
        } else {
            // Picks the span and the position within it: with 4 control points and 8 segments, i =
            // 3 gives dt = 0.375, p = 1 and lt = 0.5, halfway between points 1 and 2.
            p = static_cast<int>(dt / deltaT);
            lt = (dt - deltaT * p) / deltaT;
        }
        KTPoint p0 = controlPoint(p - 1);
        KTPoint p1 = controlPoint(p);
        KTPoint p2 = controlPoint(p + 1);
        KTPoint p3 = controlPoint(p + 2);
        points.push_back(ktCardinalSplineAt(p0, p1, p2, p3, tension, lt));
    }
    return points;
}

void ktDrawQuadBezier(const KTPoint& origin, const KTPoint& control, const KTPoint& destination,
                      unsigned int segments)
{
    drawStrip(ktQuadBezierPoints(origin, control, destination, segments));
}

void ktDrawCubicBezier(const KTPoint& origin, const KTPoint& control1, const KTPoint& control2,
                       const KTPoint& destination, unsigned int segments)
{
    drawStrip(ktCubicBezierPoints(origin, control1, control2, destination, segments));
}

void ktDrawCardinalSpline(KTPointArray* config, float tension, unsigned int segments)
{
    drawStrip(ktCardinalSplinePoints(config, tension, segments));
}

void ktDrawCatmullRom(KTPointArray* points, unsigned int segments)
{
    ktDrawCardinalSpline(points, 0.5f, segments);
}

} // namespace kite
