/*
 * Builds the geometry of thick lines and rounds sizes up to powers of two. ktVertexLineToPolygon
 * first places two vertices beside each point, then walks the resulting quads and uses
 * ktVertexLineIntersect to find twisted ones.
 */
#include "engine/render/ktVertex.h"

#include <algorithm>
#include <cmath>

#include "engine/base/KTPointExtension.h"

namespace kite {

namespace {

constexpr float kSharpAngle = 1.2217305f; // 70 degrees
constexpr float kStraightAngle = 2.9670596f; // 170 degrees

KTPoint perpendicular(const KTPoint& v)
{
    return KTPoint(-v.y, v.x);
}

float dot(const KTPoint& a, const KTPoint& b)
{
    return a.x * b.x + a.y * b.y;
}

} // namespace

uint32_t ktNextPOT(uint32_t x)
{
    // Copies the highest set bit of x - 1 into all lower bits, then adds one: 5 becomes 4, then 7,
    // then 8. Subtracting first keeps 8 at 8, and 0 wraps round to all ones and back to 0.
    x = x - 1;
    x = x | (x >> 1);
    x = x | (x >> 2);
    x = x | (x >> 4);
    x = x | (x >> 8);
    x = x | (x >> 16);
    return x + 1;
}

bool ktVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy, float* T)
{
    if ((Ax == Bx && Ay == By) || (Cx == Dx && Cy == Dy)) {
        return false;
    }
    // Moves A to the origin and turns A-B onto the x axis, so the crossing is where C-D reaches y
    // = 0.
    Bx -= Ax;
    By -= Ay;
    Cx -= Ax;
    Cy -= Ay;
    Dx -= Ax;
    Dy -= Ay;
    float distAB = sqrtf(Bx * Bx + By * By);
    float cosine = Bx / distAB;
    float sine = By / distAB;
    float rotated = Cx * cosine + Cy * sine;
    Cy = Cy * cosine - Cx * sine;
    Cx = rotated;
    rotated = Dx * cosine + Dy * sine;
    Dy = Dy * cosine - Dx * sine;
    Dx = rotated;
    if (Cy == Dy) {
        return false;
    }
    *T = (Dx + (Cx - Dx) * Dy / (Dy - Cy)) / distAB;
    return true;
}

void ktVertexLineToPolygon(KTPoint* points, float stroke, ktVertex2F* vertices, unsigned int offset,
                           unsigned int nuPoints)
{
    unsigned int total = offset + nuPoints;
    // A single point has no direction, and the first point reads points[1].
    if (total <= 1) {
        return;
    }
    float half = stroke / 2.0f;
    unsigned int last = total - 1;
    for (unsigned int i = offset; i < total; ++i) {
        KTPoint p = points[i];
        KTPoint direction;
        if (i == 0) {
            direction = perpendicular(ktpNormalize(p - points[1]));
        } else if (i == last) {
            direction = perpendicular(ktpNormalize(points[i - 1] - p));
        } else {
            KTPoint a = ktpNormalize(points[i + 1] - p);
            KTPoint b = ktpNormalize(points[i - 1] - p);
            // Rounding can push the dot product of two unit vectors just past 1, where acosf
            // returns NaN.
            float angle = acosf(std::clamp(dot(a, b), -1.0f, 1.0f));
            // In a hairpin the bisector runs back along the line, so its perpendicular gives the
            // width; in a wider bend the bisector itself points across the line. Near 180 degrees
            // a + b almost cancels out, so the neighbours' chord is used instead.
            if (angle < kSharpAngle) {
                direction = perpendicular(ktpNormalize((a + b) * 0.5f));
            } else if (angle < kStraightAngle) {
                direction = ktpNormalize((a + b) * 0.5f);
            } else {
                direction = perpendicular(ktpNormalize(points[i + 1] - points[i - 1]));
            }
        }
        KTPoint side = direction * half;
        vertices[2 * i] = ktVertex2F{p.x + side.x, p.y + side.y};
        vertices[2 * i + 1] = ktVertex2F{p.x - side.x, p.y - side.y};
    }

    // A strip quad whose diagonals do not cross is twisted: swap the far pair.
    for (unsigned int i = offset == 0 ? 0 : offset - 1; i < last; ++i) {
        const ktVertex2F& a = vertices[2 * i];
        const ktVertex2F& b = vertices[2 * i + 3];
        const ktVertex2F& c = vertices[2 * i + 1];
        const ktVertex2F& d = vertices[2 * i + 2];
        float t = 0.0f;
        if (!ktVertexLineIntersect(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, &t) || t < 0.0f || t > 1.0f) {
            // Swapping the far pair also changes the near pair of the next quad, so the quads have
            // to be handled in order.
            std::swap(vertices[2 * i + 2], vertices[2 * i + 3]);
        }
    }
}

} // namespace kite
