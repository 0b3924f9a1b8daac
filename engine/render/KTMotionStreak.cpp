/*
 * Keeps a ribbon's points in parallel arrays, oldest first, and draws them as one strip. Point i
 * owns entry i of pointVertexes and pointState, entries 2i and 2i+1 of vertices and texCoords, and
 * eight colour bytes from 8i. initWithFade sizes the arrays, setPosition only records the head,
 * update ages, compacts and appends, and draw reads the first nuPoints entries. Until setPosition
 * is called after init, update returns at once and no point exists.
 */
#include "engine/render/KTMotionStreak.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktGLStateCache.h"
#include "engine/render/ktVertex.h"

namespace kite {

namespace {

// Leaves out the square root because the result is compared with minSeg, which initWithFade stores
// squared. A gap of (3, 4) gives 25, too near for a minimum of 6 (36) but not for one of 5 (25).
float squaredDistance(const KTPoint& a, const KTPoint& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

KTMotionStreak::KTMotionStreak()
    : fastMode(false), startingPositionInitialized(false), texture(nullptr),
      blendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, positionR(), stroke(0.0f), fadeDelta(0.0f), minSeg(0.0f),
      maxPoints(0), nuPoints(0), previousNuPoints(0), pointVertexes(nullptr), pointState(nullptr), vertices(nullptr),
      colorPointer(nullptr), texCoords(nullptr)
{
}

KTMotionStreak::~KTMotionStreak()
{
    if (texture) {
        texture->release();
    }
    freeArrays();
}

// Nulls each pointer so that a repeated call frees nothing twice; initWithFade calls this before
// allocating and again if an allocation fails.
void KTMotionStreak::freeArrays()
{
    free(pointVertexes);
    pointVertexes = nullptr;
    free(pointState);
    pointState = nullptr;
    free(vertices);
    vertices = nullptr;
    free(colorPointer);
    colorPointer = nullptr;
    free(texCoords);
    texCoords = nullptr;
}

KTMotionStreak* KTMotionStreak::create(float fade, float minSeg, float stroke, const ktColor3B& color,
                                       const char* imagePath)
{
    return create(fade, minSeg, stroke, color, KTTextureCache::sharedTextureCache()->addImage(imagePath));
}

KTMotionStreak* KTMotionStreak::create(float fade, float minSeg, float stroke, const ktColor3B& color,
                                       KTTexture2D* texture)
{
    auto* streak = new KTMotionStreak();
    if (streak->initWithFade(fade, minSeg, stroke, color, texture)) {
        streak->autorelease();
        return streak;
    }
    streak->release();
    return nullptr;
}

bool KTMotionStreak::initWithFade(float fade, float minSegment, float strokeWidth, const ktColor3B& color,
                                  const char* imagePath)
{
    return initWithFade(fade, minSegment, strokeWidth, color,
                        KTTextureCache::sharedTextureCache()->addImage(imagePath));
}

bool KTMotionStreak::initWithFade(float fade, float minSegment, float strokeWidth, const ktColor3B& color,
                                  KTTexture2D* newTexture)
{
    // The qualified call places the node itself; this class's override would move the head and
    // mark the starting position as set.
    KTNode::setPosition(KTPoint(0.0f, 0.0f));
    setAnchorPoint(KTPoint(0.0f, 0.0f));
    ignoreAnchorPointForPosition(true);
    startingPositionInitialized = false;
    positionR = KTPoint(0.0f, 0.0f);
    fastMode = true;
    // A minimum of -1 means a fifth of the stroke. The chosen value is then squared: a stroke of
    // 20 gives 4 and stores 16, which is also what getMinSeg returns.
    minSeg = minSegment == -1.0f ? strokeWidth / 5.0f : minSegment;
    minSeg *= minSeg;
    stroke = strokeWidth;
    // A fade of 0 (or less) keeps a point for no time at all rather than dividing by zero.
    const float fadeTime = std::max(fade, FLT_EPSILON);
    fadeDelta = 1.0f / fadeTime;
    // Sixty points per second of fade, plus two: a fade of 0.5 gives 32. The extra two leave room
    // for one drawable segment even when the fade is 0.
    maxPoints = static_cast<unsigned int>(static_cast<int>(fadeTime * 60.0f) + 2);
    nuPoints = 0;
    previousNuPoints = 0;

    freeArrays();
    pointVertexes = static_cast<KTPoint*>(malloc(sizeof(KTPoint) * maxPoints));
    pointState = static_cast<float*>(malloc(sizeof(float) * maxPoints));
    vertices = static_cast<ktVertex2F*>(malloc(sizeof(ktVertex2F) * maxPoints * 2));
    colorPointer = static_cast<uint8_t*>(malloc(sizeof(uint8_t) * maxPoints * 8));
    texCoords = static_cast<ktTex2F*>(malloc(sizeof(ktTex2F) * maxPoints * 2));
    if (!pointVertexes || !pointState || !vertices || !colorPointer || !texCoords) {
        freeArrays();
        KTLog("Error: %s", "Motion streak: not enough memory");
        return false;
    }

    setShaderProgram(KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTextureColor));
    setTexture(newTexture);
    // setTexture returns early when the texture is unchanged, null included, so the blend is
    // chosen again here.
    updateBlendFunc();
    setColor(color);
    scheduleUpdate();
    return true;
}

void KTMotionStreak::setPosition(const KTPoint& newPosition)
{
    startingPositionInitialized = true;
    positionR = newPosition;
}

void KTMotionStreak::setTexture(KTTexture2D* newTexture)
{
    if (texture == newTexture) {
        return;
    }
    if (newTexture) {
        newTexture->retain();
    }
    if (texture) {
        texture->release();
    }
    texture = newTexture;
    updateBlendFunc();
}

void KTMotionStreak::updateBlendFunc()
{
    // A premultiplied texture already carries its alpha in its colours; blending it by source
    // alpha again would darken every soft edge.
    if (texture && texture->hasPremultipliedAlpha()) {
        blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    } else {
        blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

// Returns colorPointer itself unless the source factor is GL_ONE, else a scaled copy. Scaling in
// place would compound from draw to draw, as update refreshes only the alpha of existing points.
// The copy's address holds until a later call resizes the buffer.
const uint8_t* KTMotionStreak::colorsForDrawing()
{
    if (blendFunc.src != GL_ONE) {
        return colorPointer;
    }
    // Premultiplied blending wants the fading alpha in the colours too.
    const size_t count = static_cast<size_t>(nuPoints) * 2;
    premultipliedColors.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* in = colorPointer + i * 4;
        uint8_t* out = premultipliedColors.data() + i * 4;
        for (int c = 0; c < 3; ++c) {
            // Adding 127 rounds to the nearest value: 200 at alpha 127 is 25400, and 25527 / 255
            // gives 100 where truncation alone would give 99.
            out[c] = static_cast<uint8_t>((in[c] * in[3] + 127) / 255);
        }
        out[3] = in[3];
    }
    return premultipliedColors.data();
}

// setColor covers points appended later; the loop recolours those already in the ribbon and leaves
// their alpha bytes alone, so the fade continues.
void KTMotionStreak::tintWithColor(const ktColor3B& color)
{
    setColor(color);
    for (unsigned int i = 0; i < nuPoints * 2; ++i) {
        colorPointer[i * 4] = color.r;
        colorPointer[i * 4 + 1] = color.g;
        colorPointer[i * 4 + 2] = color.b;
    }
}

void KTMotionStreak::reset()
{
    nuPoints = 0;
}

void KTMotionStreak::update(float dt)
{
    if (!startingPositionInitialized) {
        return;
    }

    const float fade = fadeDelta * dt;
    unsigned int dropped = 0;
    // Ages and compacts in one pass. Survivors slide down by the number dropped so far and keep
    // their order: if point 0 of four dies, points 1 to 3 become 0 to 2. A target never lies above
    // its source, so no unread point is overwritten.
    for (unsigned int i = 0; i < nuPoints; ++i) {
        pointState[i] -= fade;
        if (pointState[i] <= 0.0f) {
            ++dropped;
            continue;
        }
        const unsigned int target = i - dropped;
        if (dropped > 0) {
            pointState[target] = pointState[i];
            pointVertexes[target] = pointVertexes[i];
            vertices[target * 2] = vertices[i * 2];
            vertices[target * 2 + 1] = vertices[i * 2 + 1];
            // Three bytes suffice because the alpha of both vertices is rewritten from the point's
            // state just below.
            memcpy(colorPointer + target * 8, colorPointer + i * 8, 3);
            memcpy(colorPointer + target * 8 + 4, colorPointer + i * 8 + 4, 3);
        }
        const auto alpha = static_cast<uint8_t>(static_cast<int>(pointState[target] * 255.0f));
        colorPointer[target * 8 + 3] = alpha;
        colorPointer[target * 8 + 7] = alpha;
    }
    nuPoints -= dropped;

    bool append = nuPoints < maxPoints;
    if (append && nuPoints > 0) {
        // The head must be the minimum distance from the last point and about 1.41 times that from
        // the one before, since the limit doubled here is a squared one. With 16 stored, that
        // means 4 and about 5.66 units.
        const bool tooNearLast = squaredDistance(pointVertexes[nuPoints - 1], positionR) < minSeg;
        const bool tooNearBefore =
            nuPoints > 1 && squaredDistance(pointVertexes[nuPoints - 2], positionR) < minSeg * 2.0f;
        append = !tooNearLast && !tooNearBefore;
    }

    if (append) {
        pointVertexes[nuPoints] = positionR;
        pointState[nuPoints] = 1.0f;
        const ktColor3B& color = getDisplayedColor();
        uint8_t* colors = colorPointer + nuPoints * 8;
        const uint8_t rgba[8] = {color.r, color.g, color.b, 255, color.r, color.g, color.b, 255};
        memcpy(colors, rgba, sizeof rgba);
        // Fast mode computes edges for the new point alone. When it is the second point, both are
        // computed, because a first point gets no vertices when it is appended.
        if (fastMode) {
            if (nuPoints > 1) {
                ktVertexLineToPolygon(pointVertexes, stroke, vertices, nuPoints, 1);
            } else if (nuPoints == 1) {
                ktVertexLineToPolygon(pointVertexes, stroke, vertices, 0, 2);
            }
        }
        ++nuPoints;
    }

    if (!fastMode) {
        ktVertexLineToPolygon(pointVertexes, stroke, vertices, 0, nuPoints);
    }

    // Coordinates depend only on index and count, so they stay valid while the count does, even if
    // points moved down. With four points the last one gets 0.75, not 1.
    if (nuPoints > 0 && previousNuPoints != nuPoints) {
        const float count = static_cast<float>(nuPoints);
        for (unsigned int i = 0; i < nuPoints; ++i) {
            texCoords[i * 2] = {0.0f, static_cast<float>(i) / count};
            texCoords[i * 2 + 1] = {1.0f, static_cast<float>(i) / count};
        }
        previousNuPoints = nuPoints;
    }
}

void KTMotionStreak::draw()
{
    if (nuPoints <= 1) {
        return;
    }
    KTGLProgram* program = getShaderProgram();
    if (!program) {
        return;
    }
    ktGLEnable(glServerState);
    program->use();
    program->setUniformsForBuiltins();
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_PosColorTex);
    ktGLBlendFunc(blendFunc.src, blendFunc.dst);
    ktGLBindTexture2D(texture ? texture->getName() : 0);
    const size_t points = static_cast<size_t>(nuPoints) * 2;
    if (ktSkipDraw(program, 1, vertices, points, 2, 2 * sizeof(GLfloat),
                   {{texCoords, points * 2 * sizeof(GLfloat)}, {colorsForDrawing(), points * 4}})) {
        return;
    }
    // With buffer 0 bound, the pointers below are client memory that glDrawArrays reads, so the
    // arrays must stay in place until it returns.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kKTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glVertexAttribPointer(kKTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colorsForDrawing());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(nuPoints * 2));
    ++g_uNumberOfDraws;
}

} // namespace kite
