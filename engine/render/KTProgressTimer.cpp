/*
 * Draws the part of a sprite's picture that a percentage selects, as a radial wedge or a bar. Free
 * functions work out the shape in the unit square, the update methods turn its points into
 * vertices by interpolating the sprite's quad, and draw sends them out as a triangle fan, as
 * queued quads or as strips. Within this class only setPercentage starts a rebuild, and only for a
 * value unlike the stored one. A new sprite or type, or a change through setReverseProgress, drops
 * the vertices, and nothing is drawn until the next rebuild, so set the percentage last.
 */
#include "engine/render/KTProgressTimer.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <cstdlib>

#include "engine/base/KTDirector.h"
#include "engine/base/KTPointExtension.h"
#include "engine/base/ktRetained.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"

namespace kite {

namespace {

constexpr float kFullTurn = 6.2831855f;
// Also the index of the second part of the split top edge in the radial search, which therefore
// tests five edges for four corners.
constexpr int kCornerCount = 4;

} // namespace

// The table 0x4B is 01 00 10 11 in binary. Read from the low end it gives (1, 1), (1, 0), (0, 0),
// (0, 1), the clockwise order; read from the high end it gives the same corners counter-clockwise.
KTPoint ktProgressBoundaryCorner(int index, bool counterClockwise)
{
    // Two bits a corner: clockwise corner i is (bit 2i+1, bit 2i), counter-clockwise corner i is
    // (bit 7-2i, bit 6-2i).
    constexpr unsigned kCorners = 0x4B;
    if (index < 0 || index >= kCornerCount) {
        return KTPointZero;
    }
    if (counterClockwise) {
        return KTPoint(static_cast<float>((kCorners >> (7 - 2 * index)) & 1),
                       static_cast<float>((kCorners >> (6 - 2 * index)) & 1));
    }
    return KTPoint(static_cast<float>((kCorners >> (2 * index + 1)) & 1),
                   static_cast<float>((kCorners >> (2 * index)) & 1));
}

// Turns a hand about the midpoint and finds the edge it leaves the square through. With the
// midpoint at (0.5, 0.5), clockwise and alpha 0.25, the hand ends at (1, 0.5) and meets edge 1,
// the right side, so the fan is the midpoint, (0.5, 1), (1, 1) and (1, 0.5).
std::vector<KTPoint> ktProgressRadialPoints(float alpha, const KTPoint& midpoint, bool counterClockwise)
{
    KTPoint start(midpoint.x, 1.0f);
    // The rotation is counter-clockwise for a positive angle, so a clockwise sweep of alpha is
    // written as the remaining 1 - alpha of a turn.
    float angle = counterClockwise ? alpha * kFullTurn : (1.0f - alpha) * kFullTurn;
    KTPoint hand = ktpRotateByAngle(start, midpoint, angle);

    int edgeIndex = 0;
    KTPoint hit = start;
    // At 0 and 1 the hand lies on the start point, where both parts of the top edge meet, so these
    // two cases skip the search and keep the start as the hit.
    if (alpha == 1.0f) {
        edgeIndex = kCornerCount;
    } else if (alpha != 0.0f) {
        float minT = FLT_MAX;
        for (int i = 0; i <= kCornerCount; ++i) {
            KTPoint edgeA = ktProgressBoundaryCorner(i % kCornerCount, counterClockwise);
            KTPoint edgeB = ktProgressBoundaryCorner((i + kCornerCount - 1) % kCornerCount, counterClockwise);
            // The top edge is split at the start point: its first part is edge 0, the rest edge 4.
            if (i == 0) {
                edgeB = start;
            } else if (i == kCornerCount) {
                edgeA = start;
            }
            float s = 0.0f;
            float t = 0.0f;
            if (!ktpLineIntersect(edgeA, edgeB, midpoint, hand, &s, &t)) {
                continue;
            }
            // Both parts of the top edge lie on one line, so only s tells which of them was met.
            // The full sides need no such test: from a midpoint inside the square, the nearest
            // line ahead is the side the hand leaves through.
            if ((i == 0 || i == kCornerCount) && (s < 0.0f || s > 1.0f)) {
                continue;
            }
            // A negative t lies behind the midpoint, on the far side from the hand; the smallest
            // of the others is the first boundary reached.
            if (t >= 0.0f && t < minT) {
                minT = t;
                edgeIndex = i;
            }
        }
        hit = midpoint + (hand - midpoint) * minT;
    }

    std::vector<KTPoint> points;
    // The three extra places are for the midpoint, the start and the hit.
    points.reserve(edgeIndex + 3);
    points.push_back(midpoint);
    points.push_back(start);
    for (int i = 0; i < edgeIndex; ++i) {
        points.push_back(ktProgressBoundaryCorner(i, counterClockwise));
    }
    points.push_back(hit);
    return points;
}

// A change rate of 1 makes that axis grow with alpha, and 0 keeps it at full length. With midpoint
// (0, 0.5), rate (1, 0) and alpha 0.25, x first spans -0.125 to 0.125 and is shifted to 0 to 0.25,
// while y spans 0 to 1.
void ktProgressBarRect(float alpha, const KTPoint& midpoint, const KTPoint& changeRate, KTPoint* min, KTPoint* max)
{
    KTPoint half = KTPoint((1.0f - changeRate.x) + alpha * changeRate.x,
                           (1.0f - changeRate.y) + alpha * changeRate.y) * 0.5f;
    KTPoint low = midpoint - half;
    KTPoint high = midpoint + half;
    // Moves the span without changing its length, so a bar whose midpoint is on a border grows
    // inwards from there. A span no longer than 1 fits after one shift.
    auto shiftIntoUnit = [](float& lo, float& hi) {
        if (lo < 0.0f) {
            hi += -lo;
            lo = 0.0f;
        }
        if (hi > 1.0f) {
            lo -= hi - 1.0f;
            hi = 1.0f;
        }
    };
    shiftIntoUnit(low.x, high.x);
    shiftIntoUnit(low.y, high.y);
    *min = low;
    *max = high;
}

KTProgressTimer::KTProgressTimer()
    : type(kKTProgressTimerTypeRadial),
      percentage(0.0f),
      sprite(nullptr),
      vertexDataCount(0),
      vertexData(nullptr),
      midpoint(0.0f, 0.0f),
      barChangeRate(0.0f, 0.0f),
      reverseDirection(false)
{
}

// Gives back the reference to the sprite that setSprite holds.
KTProgressTimer::~KTProgressTimer()
{
    freeVertexData();
    if (sprite != nullptr) {
        sprite->release();
    }
}

KTProgressTimer* KTProgressTimer::create(KTSprite* sprite)
{
    KTProgressTimer* timer = new KTProgressTimer();
    timer->initWithSprite(sprite);
    timer->autorelease();
    return timer;
}

// On a new timer the percentage is already 0, so the first call returns early and no vertices
// exist until setPercentage is given another value.
bool KTProgressTimer::initWithSprite(KTSprite* value)
{
    setPercentage(0.0f);
    freeVertexData();
    setAnchorPoint(KTPoint(0.5f, 0.5f));
    type = kKTProgressTimerTypeRadial;
    reverseDirection = false;
    setMidpoint(KTPoint(0.5f, 0.5f));
    setBarChangeRate(KTPoint(1.0f, 1.0f));
    setSprite(value);
    setShaderProgram(KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTextureColor));
    return true;
}

// Clears the pointer and the count together, since draw and the update methods take a null pointer
// to mean that nothing is built.
void KTProgressTimer::freeVertexData()
{
    free(vertexData);
    vertexData = nullptr;
    vertexDataCount = 0;
}

// The memory starts zeroed, colours included, so callers must run updateColor after it. On failure
// the count stays 0 to match the null pointer.
void KTProgressTimer::allocateVertexData(int count)
{
    freeVertexData();
    vertexData = static_cast<ktV2F_C4B_T2F*>(calloc(count, sizeof(ktV2F_C4B_T2F)));
    vertexDataCount = vertexData != nullptr ? count : 0;
}

// The test uses the value before clamping: 150 given while 100 is stored still passes it and
// rebuilds at 100.
void KTProgressTimer::setPercentage(float value)
{
    if (value == percentage) {
        return;
    }
    percentage = clampf(value, 0.0f, 100.0f);
    updateProgress();
}

// The two types lay out their vertices differently, so the old ones cannot be kept for the new
// type.
void KTProgressTimer::setType(KTProgressTimerType value)
{
    if (value == type) {
        return;
    }
    freeVertexData();
    type = value;
}

void KTProgressTimer::setReverseProgress(bool reverse)
{
    if (reverse == reverseDirection) {
        return;
    }
    reverseDirection = reverse;
    freeVertexData();
}

// The vertices were interpolated from the former sprite's quad, so they go with it. A null sprite
// leaves an empty content size.
void KTProgressTimer::setSprite(KTSprite* value)
{
    if (value == sprite) {
        return;
    }
    ktSetRetained(sprite, value);
    setContentSize(sprite != nullptr ? sprite->getContentSize() : KTSizeZero);
    freeVertexData();
}

void KTProgressTimer::setMidpoint(const KTPoint& point)
{
    midpoint = ktpClamp(point, KTPointZero, KTPoint(1.0f, 1.0f));
}

void KTProgressTimer::setAnchorPoint(const KTPoint& point)
{
    KTNode::setAnchorPoint(point);
}

// The sprite takes the colour first because updateColor reads it back from the sprite's quad;
// setOpacity relies on the same order.
void KTProgressTimer::setColor(const ktColor3B& color)
{
    if (sprite != nullptr) {
        sprite->setColor(color);
    }
    updateColor();
}

void KTProgressTimer::setOpacity(uint8_t opacity)
{
    if (sprite != nullptr) {
        sprite->setOpacity(opacity);
    }
    updateColor();
}

const ktColor3B& KTProgressTimer::getColor() const
{
    return sprite != nullptr ? sprite->getColor() : realColor;
}

uint8_t KTProgressTimer::getOpacity() const
{
    return sprite != nullptr ? sprite->getOpacity() : realOpacity;
}

// Blends between the bottom left and top right texture coordinates, each axis on its own. For a
// rotated frame the axes are swapped first, so alpha (0.25, 1) is looked up as (1, 0.25);
// vertexFromAlphaPoint does not swap, as only the texture side is turned.
ktTex2F KTProgressTimer::textureCoordFromAlphaPoint(KTPoint alpha)
{
    if (sprite == nullptr) {
        return ktTex2F{0.0f, 0.0f};
    }
    const ktV3F_C4B_T2F_Quad& quad = sprite->getQuad();
    ktTex2F min = quad.bl.texCoords;
    ktTex2F max = quad.tr.texCoords;
    // A frame stored rotated in its sheet runs along the other texture axis.
    if (sprite->isTextureRectRotated()) {
        alpha = KTPoint(alpha.y, alpha.x);
    }
    return ktTex2F{min.u * (1.0f - alpha.x) + max.u * alpha.x, min.v * (1.0f - alpha.y) + max.v * alpha.y};
}

ktVertex2F KTProgressTimer::vertexFromAlphaPoint(KTPoint alpha)
{
    if (sprite == nullptr) {
        return ktVertex2F{0.0f, 0.0f};
    }
    const ktV3F_C4B_T2F_Quad& quad = sprite->getQuad();
    ktVertex3F min = quad.bl.vertices;
    ktVertex3F max = quad.tr.vertices;
    return ktVertex2F{min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y};
}

void KTProgressTimer::writeVertex(int index, const KTPoint& alpha)
{
    vertexData[index].texCoords = textureCoordFromAlphaPoint(alpha);
    vertexData[index].vertices = vertexFromAlphaPoint(alpha);
}

void KTProgressTimer::updateColor()
{
    if (sprite == nullptr || vertexData == nullptr || vertexDataCount < 1) {
        return;
    }
    // One corner's colour serves for the whole shape, so a gradient across the sprite's corners is
    // not carried over.
    ktColor4B color = sprite->getQuad().tl.colors;
    for (int i = 0; i < vertexDataCount; ++i) {
        vertexData[i].colors = color;
    }
}

void KTProgressTimer::updateProgress()
{
    if (type == kKTProgressTimerTypeRadial) {
        updateRadial();
    } else if (type == kKTProgressTimerTypeBar) {
        updateBar();
    }
}

// While the hand stays on one edge only the last point moves. Clockwise about (0.5, 0.5), 20% and
// 30% both end on the right side with four points, so going from one to the other rewrites just
// the hit.
void KTProgressTimer::updateRadial()
{
    if (sprite == nullptr) {
        return;
    }
    std::vector<KTPoint> points = ktProgressRadialPoints(percentage / 100.0f, midpoint, reverseDirection);
    int count = static_cast<int>(points.size());
    int last = count - 1;
    // The centre, start and corners are written only when the shape changes its vertex count.
    if (count != vertexDataCount || vertexData == nullptr) {
        allocateVertexData(count);
        if (vertexData == nullptr) {
            return;
        }
        updateColor();
        for (int i = 0; i < last; ++i) {
            writeVertex(i, points[i]);
        }
    } else {
        updateColor();
    }
    writeVertex(last, points[last]);
}

void KTProgressTimer::updateBar()
{
    if (sprite == nullptr) {
        return;
    }
    KTPoint min;
    KTPoint max;
    ktProgressBarRect(percentage / 100.0f, midpoint, barChangeRate, &min, &max);
    // The direction can change without the data being released, so a count that no longer fits
    // gets new data rather than a write past its end.
    int needed = reverseDirection ? 8 : 4;
    if (vertexData == nullptr || vertexDataCount != needed) {
        allocateVertexData(needed);
        if (vertexData == nullptr) {
            return;
        }
        // These outer corners stay fixed while the bar changes, so they are written only into new
        // data.
        if (reverseDirection) {
            writeVertex(0, KTPoint(0.0f, 1.0f));
            writeVertex(1, KTPoint(0.0f, 0.0f));
            writeVertex(6, KTPoint(1.0f, 1.0f));
            writeVertex(7, KTPoint(1.0f, 0.0f));
        }
    }
    // Each strip runs upper left, lower left, upper right, lower right. Reversed, the four moving
    // vertices become the right end of the first strip and the left end of the second, leaving the
    // bar itself as a gap: an x span of 0.25 to 0.75 shows 0 to 0.25 and 0.75 to 1.
    int first = reverseDirection ? 2 : 0;
    writeVertex(first, KTPoint(min.x, max.y));
    writeVertex(first + 1, KTPoint(min.x, min.y));
    writeVertex(first + 2, KTPoint(max.x, max.y));
    writeVertex(first + 3, KTPoint(max.x, min.y));
    updateColor();
}

int KTProgressTimer::queueBarStrips()
{
    // A bar is one strip of four vertices, or two when reversed, each an axis-aligned quad whose
    // corners come in the order the atlas draws a quad's two triangles: they join the sprites
    // queued around the timer, as a sprite of the cropped image would.
    KTTexture2D* texture = sprite->getTexture();
    const ktBlendFunc blend = sprite->getBlendFunc();
    // Taken from the vertices that exist, not from reverseDirection, which can change without a
    // rebuild.
    const int strips = vertexDataCount / 4;
    for (int strip = 0; strip < strips; ++strip) {
        ktV3F_C4B_T2F_Quad quad;
        // Matches the vertex order updateBar writes, so vertex i of a strip lands in the right
        // corner of the quad.
        ktV3F_C4B_T2F* corners[4] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
        for (int i = 0; i < 4; ++i) {
            const ktV2F_C4B_T2F& vertex = vertexData[4 * strip + i];
            corners[i]->vertices = ktVertex3F{vertex.vertices.x, vertex.vertices.y, 0.0f};
            corners[i]->colors = vertex.colors;
            corners[i]->texCoords = vertex.texCoords;
        }
        if (!KTSpriteRun::append(quad, texture, shaderProgram, blend)) {
            // Stops at the first refusal so that the result is also the index of the strip draw
            // must go on from.
            return strip;
        }
    }
    return strips;
}

void KTProgressTimer::draw()
{
    if (vertexData == nullptr || sprite == nullptr) {
        return;
    }
    // The strips of a bar queued with the sprites; those the queue refused are drawn here. Under
    // the run's shade a bar is drawn here too, as bright as it always was.
    int queued = 0;
    if (type == kKTProgressTimerTypeBar && !KTSpriteRun::isShading()) {
        queued = queueBarStrips();
        if (queued == vertexDataCount / 4) {
            return;
        }
    }
    ktGLEnable(getGLServerState());
    if (shaderProgram != nullptr) {
        shaderProgram->use();
        shaderProgram->setUniformsForBuiltins();
    }
    ktBlendFunc blend = sprite->getBlendFunc();
    ktGLBlendFunc(blend.src, blend.dst);
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_PosColorTex);
    KTTexture2D* texture = sprite->getTexture();
    ktGLBindTexture2D(texture != nullptr ? texture->getName() : 0);

    constexpr GLsizei kStride = sizeof(ktV2F_C4B_T2F);
    const auto count = static_cast<size_t>(vertexDataCount);
    const int shape[2] = {static_cast<int>(type), reverseDirection ? 1 : 0};
    // The bytes handed over cover the vertices, the type and the direction. When the call returns
    // true, the method ends without issuing a draw.
    if (ktSkipDraw(shaderProgram, 1, &vertexData[0].vertices, count, 2, kStride,
                   {{vertexData, count * sizeof(ktV2F_C4B_T2F)}, {shape, sizeof(shape)}})) {
        return;
    }
    // These are addresses in vertexData itself, which GL reads when glDrawArrays runs, so no array
    // buffer may be bound and the data must stay allocated until then.
    glVertexAttribPointer(kKTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, kStride, &vertexData[0].vertices);
    glVertexAttribPointer(kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kStride, &vertexData[0].texCoords);
    glVertexAttribPointer(kKTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, &vertexData[0].colors);

    if (type == kKTProgressTimerTypeRadial) {
        // Every triangle shares vertex 0, the midpoint. At 0% the start and the hit coincide, so
        // the single triangle has no area.
        glDrawArrays(GL_TRIANGLE_FAN, 0, vertexDataCount);
        ++g_uNumberOfDraws;
        return;
    }
    // Starts after the strips already queued, so none is drawn twice.
    for (int strip = queued; strip < vertexDataCount / 4; ++strip) {
        glDrawArrays(GL_TRIANGLE_STRIP, 4 * strip, 4);
        ++g_uNumberOfDraws;
    }
}

} // namespace kite
