/*
 * Bends a node's picture by moving the vertices of its mesh as a function of time. Each effect
 * stores its parameters in initWithDuration, gets its grid from the inherited startWithTarget, and
 * in update computes displaced vertices, doing nothing while hasGrid is false. Displacements start
 * from the mesh's original vertices rather than the last result, so steps do not pile up and most
 * effects depend on t alone. Effects with an amplitude multiply it by amplitudeRate, which an
 * amplitude wrapper can change between steps. Copies are made by running init again with the
 * stored parameters.
 */
#include "engine/actions/KTActionGrid3D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/KTPointExtension.h"

namespace kite {

namespace {

constexpr float kPi = static_cast<float>(M_PI);

// Runs `change` over every vertex from the first to the last column and row (both included),
// columns outer, writing back what it leaves in the vertex.
template <typename Change>
void forEachVertex(KTGrid3DAction* action, int fromColumn, int toColumn, int fromRow, int toRow, Change change)
{
    for (int i = fromColumn; i <= toColumn; ++i) {
        for (int j = fromRow; j <= toRow; ++j) {
            const KTPoint pos(static_cast<float>(i), static_cast<float>(j));
            // Reading the original, not the current vertex, keeps the offsets of successive
            // updates from adding up.
            ktVertex3F v = action->originalVertex(pos);
            change(i, j, v);
            action->setVertex(pos, v);
        }
    }
}

// Covers the whole mesh. The upper bounds are inclusive because n cells have n + 1 vertex lines: a
// 15 x 10 grid visits 16 x 11 = 176 vertices.
template <typename Change>
void forEachVertex(KTGrid3DAction* action, const KTSize& gridSize, Change change)
{
    forEachVertex(action, 0, static_cast<int>(gridSize.width), 0, static_cast<int>(gridSize.height), change);
}

} // namespace

KTWaves3D* KTWaves3D::create(float duration, const KTSize& gridSize, unsigned int waves, float amplitude)
{
    return ktCreateGridAction<KTWaves3D>(duration, gridSize, waves, amplitude);
}

bool KTWaves3D::initWithDuration(float d, const KTSize& size, unsigned int wavesCount, float amp)
{
    if (!KTGridAction::initWithDuration(d, size)) {
        return false;
    }
    waves = wavesCount;
    amplitude = amp;
    amplitudeRate = 1.0f;
    return true;
}

KTObject* KTWaves3D::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTWaves3D>(this, zone, duration, gridSize, waves, amplitude);
}

void KTWaves3D::update(float t)
{
    if (!hasGrid) {
        return;
    }
    forEachVertex(this, gridSize, [&](int, int, ktVertex3F& v) {
        // Time runs through `waves` full sine cycles, and position shifts the phase by 0.01 per
        // unit of x + y. Even at t = 0 the mesh is therefore not flat: where x + y is 157 the sine
        // is already about 1 and z is raised by the full amplitude.
        v.z += sinf(kPi * t * waves * 2 + (v.x + v.y) * 0.01f) * amplitude * amplitudeRate;
    });
}

// Shared by both flips. The one-argument init fixes the grid at one cell, so neither caller passes
// a size.
template <typename T>
T* KTFlipX3D::createFlip(float d)
{
    T* action = new T();
    if (!action->initWithDuration(d)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

KTFlipX3D* KTFlipX3D::create(float d)
{
    return createFlip<KTFlipX3D>(d);
}

// One cell, because update addresses just the four corners (0,0) to (1,1).
bool KTFlipX3D::initWithDuration(float d)
{
    return KTGridAction::initWithDuration(d, KTSize(1, 1));
}

bool KTFlipX3D::initWithSize(const KTSize& size, float d)
{
    if (size.width != 1 || size.height != 1) {
        return false;
    }
    return KTGridAction::initWithDuration(d, size);
}

KTObject* KTFlipX3D::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTFlipX3D>(this, zone, duration, gridSize);
}

// Slides the two vertical edges past each other while pushing them apart in depth. For a picture
// 480 wide at t = 0.5, mx is about 0.707: diffX is about 140.6, the near edge moves to 140.6, the
// far edge to 339.4, and diffZ is 120. At t = 1 mx reaches 0 and the edges have changed places.
void KTFlipX3D::update(float t)
{
    if (!hasGrid) {
        return;
    }
    const float angle = kPi * t;
    const float mz = sinf(angle);
    const float mx = cosf(angle / 2);

    const float x0 = originalVertex(KTPoint(1, 1)).x;
    const float x1 = originalVertex(KTPoint(0, 0)).x;
    KTPoint a, b, c, d;
    float x;
    // Finds which mesh column holds the larger x, as a mirrored picture has them swapped.
    // Afterwards a and b are the edge at the small x, c and d the edge at the large one, and x is
    // that larger value.
    if (x0 > x1) {
        a = KTPoint(0, 0);
        b = KTPoint(0, 1);
        c = KTPoint(1, 0);
        d = KTPoint(1, 1);
        x = x0;
    } else {
        c = KTPoint(0, 0);
        d = KTPoint(0, 1);
        a = KTPoint(1, 0);
        b = KTPoint(1, 1);
        x = x1;
    }
    const float diffX = x - x * mx;
    const float diffZ = fabsf(floorf(x * mz / 4.0f));

    // This edge is assigned diffX rather than moved by it, which assumes that it starts at x = 0.
    for (const KTPoint& pos : {a, b}) {
        ktVertex3F v = originalVertex(pos);
        v.x = diffX;
        v.z += diffZ;
        setVertex(pos, v);
    }
    for (const KTPoint& pos : {c, d}) {
        ktVertex3F v = originalVertex(pos);
        v.x -= diffX;
        v.z -= diffZ;
        setVertex(pos, v);
    }
}

KTFlipY3D* KTFlipY3D::create(float d)
{
    return createFlip<KTFlipY3D>(d);
}

KTObject* KTFlipY3D::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTFlipY3D>(this, zone, duration, gridSize);
}

void KTFlipY3D::update(float t)
{
    if (!hasGrid) {
        return;
    }
    const float angle = kPi * t;
    const float mz = sinf(angle);
    const float my = cosf(angle / 2);

    const float y0 = originalVertex(KTPoint(1, 1)).y;
    const float y1 = originalVertex(KTPoint(0, 0)).y;
    KTPoint a, b, c, d;
    float y;
    if (y0 > y1) {
        a = KTPoint(0, 0);
        b = KTPoint(0, 1);
        c = KTPoint(1, 0);
        d = KTPoint(1, 1);
        y = y0;
    } else {
        a = KTPoint(0, 1);
        b = KTPoint(0, 0);
        c = KTPoint(1, 1);
        d = KTPoint(1, 0);
        y = y1;
    }
    const float diffY = y - y * my;
    const float diffZ = fabsf(floorf(y * mz / 4.0f));

    for (const KTPoint& pos : {a, c}) {
        ktVertex3F v = originalVertex(pos);
        v.y = diffY;
        v.z += diffZ;
        setVertex(pos, v);
    }
    for (const KTPoint& pos : {b, d}) {
        ktVertex3F v = originalVertex(pos);
        v.y -= diffY;
        v.z -= diffZ;
        setVertex(pos, v);
    }
}

KTLens3D* KTLens3D::create(float duration, const KTSize& gridSize, const KTPoint& position, float radius)
{
    return ktCreateGridAction<KTLens3D>(duration, gridSize, position, radius);
}

bool KTLens3D::initWithDuration(float d, const KTSize& size, const KTPoint& pos, float r)
{
    if (!KTGridAction::initWithDuration(d, size)) {
        return false;
    }
    // A start value that makes setPosition see a change. Setting dirty below also covers a
    // requested position of exactly (-1, -1), where it would see none.
    position = KTPoint(-1, -1);
    setPosition(pos);
    radius = r;
    lensEffect = 0.7f;
    concave = false;
    dirty = true;
    return true;
}

KTObject* KTLens3D::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTLens3D>(this, zone, duration, gridSize, position, radius);
}

void KTLens3D::setPosition(const KTPoint& pos)
{
    if (!pos.equals(position)) {
        position = pos;
        dirty = true;
    }
}

void KTLens3D::update(float)
{
    // With no grid the dirty flag is left set, so the work is still pending. Once computed, the
    // mesh keeps its shape and later updates can return at once.
    if (!hasGrid || !dirty) {
        return;
    }
    forEachVertex(this, gridSize, [&](int, int, ktVertex3F& v) {
        const KTPoint vect = (position - KTPoint(v.x, v.y));
        const float d = ktpLength(vect);
        if (d < radius) {
            // Runs from 1 at the centre down to 0 at the rim; the small substitute for 0 keeps the
            // logarithm finite.
            float p = (radius - d) / radius;
            if (p == 0.0f) {
                p = 0.001f;
            }
            // This is p to the power of lensEffect, times radius. With radius 100, distance 50 and
            // effect 0.7, p is 0.5, newR about 61.6 and the change in z about 43.1.
            const float newR = expf(logf(p) * lensEffect) * radius;
            // A vertex exactly at the centre has no direction to normalize and keeps its original
            // depth.
            if (ktpLength(vect) > 0) {
                const KTPoint lensed = ktpNormalize(vect) * newR;
                v.z += (concave ? -1.0f : 1.0f) * ktpLength(lensed) * lensEffect;
            }
        }
    });
    dirty = false;
}

KTRipple3D* KTRipple3D::create(float duration, const KTSize& gridSize, const KTPoint& position, float radius,
                               unsigned int waves, float amplitude)
{
    return ktCreateGridAction<KTRipple3D>(duration, gridSize, position, radius, waves, amplitude);
}

bool KTRipple3D::initWithDuration(float d, const KTSize& size, const KTPoint& pos, float r, unsigned int wavesCount,
                                  float amp)
{
    if (!KTGridAction::initWithDuration(d, size)) {
        return false;
    }
    position = pos;
    radius = r;
    waves = wavesCount;
    amplitude = amp;
    amplitudeRate = 1.0f;
    return true;
}

KTObject* KTRipple3D::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTRipple3D>(this, zone, duration, gridSize, position, radius, waves, amplitude);
}

void KTRipple3D::update(float t)
{
    if (!hasGrid) {
        return;
    }
    forEachVertex(this, gridSize, [&](int, int, ktVertex3F& v) {
        float d = ktpLength((position - KTPoint(v.x, v.y)));
        if (d < radius) {
            // From here d counts inward from the rim. With radius 100, a vertex 25 from the centre
            // gets d = 75 and rate 0.5625, one at 50 gets 0.25, so the ripple fades smoothly to
            // nothing at the rim. The division is reached only when radius is above 0. Since the
            // phase grows toward the centre, the crests travel outward.
            d = radius - d;
            const float rate = powf(d / radius, 2);
            v.z += sinf(t * kPi * waves * 2 + d * 0.1f) * amplitude * amplitudeRate * rate;
        }
    });
}

KTShaky3D* KTShaky3D::create(float duration, const KTSize& gridSize, int range, bool shakeZ)
{
    return ktCreateGridAction<KTShaky3D>(duration, gridSize, range, shakeZ);
}

bool KTShaky3D::initWithDuration(float d, const KTSize& size, int value, bool z)
{
    // A range of 0 would make the random offset divide by zero.
    if (value < 1 || !KTGridAction::initWithDuration(d, size)) {
        return false;
    }
    range = value;
    shakeZ = z;
    return true;
}

KTObject* KTShaky3D::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTShaky3D>(this, zone, duration, gridSize, range, shakeZ);
}

void KTShaky3D::update(float)
{
    if (!hasGrid) {
        return;
    }
    // Every step draws new offsets around the original positions, so the picture jitters in place
    // and does not drift; time plays no part.
    forEachVertex(this, gridSize, [&](int, int, ktVertex3F& v) {
        v.x += ktRandomGridOffset(range);
        v.y += ktRandomGridOffset(range);
        if (shakeZ) {
            v.z += ktRandomGridOffset(range);
        }
    });
}

KTLiquid* KTLiquid::create(float duration, const KTSize& gridSize, unsigned int waves, float amplitude)
{
    return ktCreateGridAction<KTLiquid>(duration, gridSize, waves, amplitude);
}

bool KTLiquid::initWithDuration(float d, const KTSize& size, unsigned int wavesCount, float amp)
{
    if (!KTGridAction::initWithDuration(d, size)) {
        return false;
    }
    waves = wavesCount;
    amplitude = amp;
    amplitudeRate = 1.0f;
    return true;
}

KTObject* KTLiquid::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTLiquid>(this, zone, duration, gridSize, waves, amplitude);
}

void KTLiquid::update(float t)
{
    if (!hasGrid) {
        return;
    }
    // Leaves out the first and last column and row: on a 10 x 10 grid 9 x 9 vertices move. A grid
    // one cell wide or high has no inner vertices and stays still.
    forEachVertex(this, 1, static_cast<int>(gridSize.width) - 1, 1, static_cast<int>(gridSize.height) - 1,
                  [&](int, int, ktVertex3F& v) {
                      v.x += sinf(t * kPi * waves * 2 + v.x * 0.01f) * amplitude * amplitudeRate;
                      v.y += sinf(t * kPi * waves * 2 + v.y * 0.01f) * amplitude * amplitudeRate;
                  });
}

KTWaves* KTWaves::create(float duration, const KTSize& gridSize, unsigned int waves, float amplitude,
                         bool horizontal, bool vertical)
{
    return ktCreateGridAction<KTWaves>(duration, gridSize, waves, amplitude, horizontal, vertical);
}

bool KTWaves::initWithDuration(float d, const KTSize& size, unsigned int wavesCount, float amp, bool h, bool v)
{
    if (!KTGridAction::initWithDuration(d, size)) {
        return false;
    }
    waves = wavesCount;
    amplitude = amp;
    amplitudeRate = 1.0f;
    horizontal = h;
    vertical = v;
    return true;
}

KTObject* KTWaves::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTWaves>(this, zone, duration, gridSize, waves, amplitude, horizontal, vertical);
}

void KTWaves::update(float t)
{
    if (!hasGrid) {
        return;
    }
    forEachVertex(this, gridSize, [&](int, int, ktVertex3F& v) {
        if (vertical) {
            v.x += sinf(t * kPi * waves * 2 + v.y * 0.01f) * amplitude * amplitudeRate;
        }
        // With both directions on, this phase uses the x already shifted above, so swapping the
        // two blocks would change the picture.
        if (horizontal) {
            v.y += sinf(t * kPi * waves * 2 + v.x * 0.01f) * amplitude * amplitudeRate;
        }
    });
}

KTTwirl* KTTwirl::create(float duration, const KTSize& gridSize, KTPoint position, unsigned int twirls,
                         float amplitude)
{
    return ktCreateGridAction<KTTwirl>(duration, gridSize, position, twirls, amplitude);
}

bool KTTwirl::initWithDuration(float d, const KTSize& size, KTPoint pos, unsigned int twirlCount, float amp)
{
    if (!KTGridAction::initWithDuration(d, size)) {
        return false;
    }
    position = pos;
    twirls = twirlCount;
    amplitude = amp;
    amplitudeRate = 1.0f;
    return true;
}

KTObject* KTTwirl::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTTwirl>(this, zone, duration, gridSize, position, twirls, amplitude);
}

void KTTwirl::update(float t)
{
    if (!hasGrid) {
        return;
    }
    const KTPoint c = position;
    forEachVertex(this, gridSize, [&](int i, int j, ktVertex3F& v) {
        // Distance from the middle of the grid, counted in cells. It sets only how strongly a
        // vertex turns; the turning itself is around `position`.
        const KTPoint avg(i - gridSize.width / 2.0f, j - gridSize.height / 2.0f);
        const float r = ktpLength(avg);
        const float amp = 0.1f * amplitude * amplitudeRate;
        // The quarter-turn phase makes the angle 0 at t = 0. On a 10 x 10 grid with amplitude 1
        // and rate 1, a corner has r of about 7.07 and swings up to about 0.707 radians either
        // way, once for each twirl.
        const float a = r * cosf(kPi / 2.0f + t * kPi * twirls * 2) * amp;
        // Both offsets are computed before v is written, since each needs the original x and y.
        const float dx = sinf(a) * (v.y - c.y) + cosf(a) * (v.x - c.x);
        const float dy = cosf(a) * (v.y - c.y) - sinf(a) * (v.x - c.x);
        v.x = c.x + dx;
        v.y = c.y + dy;
    });
}

KTPageTurn3D* KTPageTurn3D::create(float duration, const KTSize& gridSize)
{
    return ktCreateGridAction<KTPageTurn3D>(duration, gridSize);
}

KTObject* KTPageTurn3D::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTPageTurn3D>(this, zone, duration, gridSize);
}

void KTPageTurn3D::update(float t)
{
    if (!hasGrid) {
        return;
    }
    // The cone's tip stays at y = -100 for the first quarter, then drops ever faster: at t = 0.75,
    // tt is 0.5 and the tip lies at -225.
    const float tt = std::max(0.0f, t - 0.25f);
    const float deltaAy = tt * tt * 500;
    const float ay = -100 - deltaAy;
    // The cone's half angle starts at a right angle, which is a flat sheet, and narrows with the
    // square root of time, reaching 45 degrees at t = 0.25.
    const float theta = kPi / 2 - (kPi / 2) * sqrtf(t);
    const float sinTheta = sinf(theta);
    const float cosTheta = cosf(theta);

    forEachVertex(this, gridSize, [&](int, int, ktVertex3F& v) {
        // Wraps the sheet around a cone: bigR is the vertex's distance from the tip, alpha its
        // angle from the y axis, and beta that angle widened by the narrower cone. At t = 0
        // sinTheta is 1 and beta equals alpha, so x and y come out unchanged.
        const float bigR = sqrtf(v.x * v.x + (v.y - ay) * (v.y - ay));
        const float r = bigR * sinTheta;
        const float alpha = asinf(v.x / bigR);
        const float beta = alpha / sinTheta;
        const float cosBeta = cosf(beta);
        // A vertex wound past half a turn is held at x = 0 instead of coming out on the other side
        // of the spine.
        v.x = static_cast<double>(beta) > M_PI ? 0.0f : r * sinf(beta);
        v.y = bigR + ay - r * (1 - cosBeta) * sinTheta;
        // Dividing by 7 flattens the curl, and the lower limit of 0.5 keeps the page slightly in
        // front of the z = 0 plane.
        v.z = std::max(r * (1 - cosBeta) * cosTheta / 7, 0.5f);
    });
}

} // namespace kite
