/*
 * Turns sprite frames, polygons and quads into vertices and indices of one shared batch, leaving
 * array storage and drawing to derived classes. The add functions reserve a range and pass it to
 * the matching set function, which can also be called later to overwrite the same range. Set
 * functions transform positions on the CPU and shift shape-relative indices by the range's first
 * vertex, so shapes with different transforms fit in one draw. Index slots a shape does not need
 * point to vertex 0, which collapses their triangles. Texture, program and blend state apply to
 * the whole batch, so frames added to it should come from its texture.
 */
#include "framework/extensions/PolygonBatchNodeBase.h"

#include "engine/base/KTDirector.h"
#include "engine/base/ktRetained.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTTexture2D.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace qvutil {

namespace {

// One switch shared by all batches, not a setting of a single node.
bool debugEnabled = false;

kite::KTAffineTransform translation(const kite::KTPoint& position)
{
    return kite::KTAffineTransform{1.0f, 0.0f, 0.0f, 1.0f, position.x, position.y};
}

// Both inputs are copied first because x is overwritten before y is computed. With a = 0, b = 1, c
// = -1, d = 0, tx = 10 and ty = 0, the point (2, 3) becomes (-3 + 10, 2) = (7, 2). A null
// transform leaves the point as it is.
void transformPosition(const kite::KTAffineTransform* transform, float& x, float& y)
{
    if (transform == nullptr) {
        return;
    }
    const double px = x;
    const double py = y;
    x = static_cast<float>(double(transform->a) * px + double(transform->c) * py + double(transform->tx));
    y = static_cast<float>(double(transform->b) * px + double(transform->d) * py + double(transform->ty));
}

// Works on a copy, so the caller's quad stays untransformed and can be reused; colour and texture
// coordinates pass through.
kite::ktV3F_C4B_T2F transformed(const kite::ktV3F_C4B_T2F& vertex, const kite::KTAffineTransform* transform)
{
    kite::ktV3F_C4B_T2F result = vertex;
    transformPosition(transform, result.vertices.x, result.vertices.y);
    return result;
}

} // namespace

// Buffer name 0 means not created yet. dirty starts true so that the first draw uploads.
PolygonBatchNodeBase::PolygonBatchNodeBase()
    : texture(nullptr), program(nullptr), blendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, vertexBuffer(0),
      indexBuffer(0), dirty(true)
{
}

// Deletes only buffers that a draw created, which needs the GL context they belong to.
PolygonBatchNodeBase::~PolygonBatchNodeBase()
{
    if (vertexBuffer != 0) {
        glDeleteBuffers(1, &vertexBuffer);
    }
    if (indexBuffer != 0) {
        glDeleteBuffers(1, &indexBuffer);
    }
    if (texture != nullptr) {
        texture->release();
    }
    if (program != nullptr) {
        program->release();
    }
}

// The texture has to be set before updateBlendFunc, which reads its alpha format. A null texture
// is accepted and gets the blending for non-premultiplied alpha.
bool PolygonBatchNodeBase::initWithTexture(kite::KTTexture2D* newTexture)
{
    if (!KTNode::init()) {
        return false;
    }
    setTexture(newTexture);
    updateBlendFunc();
    setShaderProgram(kite::KTShaderCache::sharedShaderCache()->programForKey(kite::kKTShader_PositionTextureColor));
    return true;
}

// Premultiplied colours already contain their alpha, so the source factor is GL_ONE; GL_SRC_ALPHA
// would multiply it in twice and darken soft edges. Calling this replaces a value given through
// setBlendFunc.
void PolygonBatchNodeBase::updateBlendFunc()
{
    if (texture != nullptr && texture->hasPremultipliedAlpha()) {
        blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    } else {
        blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

void PolygonBatchNodeBase::setBlendFunc(kite::ktBlendFunc value)
{
    blendFunc = value;
}

kite::ktBlendFunc PolygonBatchNodeBase::getBlendFunc()
{
    return blendFunc;
}

// Swaps the texture reference only. Blending stays as it was, so a texture with a different alpha
// format needs updateBlendFunc afterwards, and coordinates already written are not recomputed.
void PolygonBatchNodeBase::setTexture(kite::KTTexture2D* value)
{
    kite::ktSetRetained(texture, value);
}

kite::KTTexture2D* PolygonBatchNodeBase::getTexture()
{
    return texture;
}

kite::KTGLProgram* PolygonBatchNodeBase::getShaderProgram() const
{
    return program;
}

void PolygonBatchNodeBase::setShaderProgram(kite::KTGLProgram* value)
{
    kite::ktSetRetained(program, value);
}

// Entries handed out before this call refer to slots that are gone, so content must be reserved
// again before it is written.
void PolygonBatchNodeBase::cleanup()
{
    KTNode::cleanup();
    removeAllVertices();
    removeAllIndices();
}

void PolygonBatchNodeBase::setDebugEnabled(bool enabled)
{
    debugEnabled = enabled;
}

bool PolygonBatchNodeBase::getDebugEnabled()
{
    return debugEnabled;
}

// The returned position is absolute and is the value to pass to addIndex when building triangles
// by hand.
unsigned long PolygonBatchNodeBase::addVertex(const kite::ktV3F_C4B_T2F& vertex)
{
    const unsigned long index = reserveVertices(1).vertexStart;
    setVertex(index, vertex);
    return index;
}

unsigned long PolygonBatchNodeBase::addVertex(const kite::PolygonData::Vertex& vertex)
{
    const unsigned long index = reserveVertices(1).vertexStart;
    setVertex(index, vertex);
    return index;
}

// Returns the slot in the index array, not the vertex it refers to.
unsigned long PolygonBatchNodeBase::addIndex(short value)
{
    const unsigned long index = reserveIndices(1).indexStart;
    setIndex(index, value);
    return index;
}

unsigned long PolygonBatchNodeBase::addIndex(unsigned long value)
{
    const unsigned long index = reserveIndices(1).indexStart;
    setIndex(index, value);
    return index;
}

// Each reservation reports only its own half, so the two are merged into one entry.
PolygonBatchNodeBase::SpriteEntry PolygonBatchNodeBase::reserve(unsigned long vertexCount, unsigned long indexCount)
{
    SpriteEntry entry = reserveVertices(vertexCount);
    const SpriteEntry indexPart = reserveIndices(indexCount);
    entry.indexStart = indexPart.indexStart;
    entry.indexCount = indexPart.indexCount;
    return entry;
}

// frame must not be null. The range is sized exactly for this frame, so a larger polygon set into
// it later is cut off.
PolygonBatchNodeBase::SpriteEntry PolygonBatchNodeBase::addSpriteFrame(kite::KTSpriteFrame* frame,
                                                                       const kite::KTAffineTransform* transform)
{
    if (const kite::PolygonData* polygon = frame->getPolygonData()) {
        return addPolygonData(*polygon, transform);
    }
    return addQuad(quadForFrame(frame), transform);
}

PolygonBatchNodeBase::SpriteEntry PolygonBatchNodeBase::addSpriteFrame(kite::KTSpriteFrame* frame,
                                                                       const kite::KTPoint& position)
{
    const kite::KTAffineTransform transform = translation(position);
    return addSpriteFrame(frame, &transform);
}

PolygonBatchNodeBase::SpriteEntry PolygonBatchNodeBase::addPolygonData(const kite::PolygonData& polygon,
                                                                       const kite::KTAffineTransform* transform)
{
    const SpriteEntry entry = reserve(polygon.vertices.size(), polygon.indices.size());
    setPolygonData(entry, polygon, transform);
    return entry;
}

PolygonBatchNodeBase::SpriteEntry PolygonBatchNodeBase::addPolygonData(const kite::PolygonData& polygon,
                                                                       const kite::KTPoint& position)
{
    const kite::KTAffineTransform transform = translation(position);
    return addPolygonData(polygon, &transform);
}

PolygonBatchNodeBase::SpriteEntry PolygonBatchNodeBase::addQuad(const kite::ktV3F_C4B_T2F_Quad& quad,
                                                                const kite::KTAffineTransform* transform)
{
    const SpriteEntry entry = reserve(4, 6);
    setQuad(entry, quad, transform);
    return entry;
}

PolygonBatchNodeBase::SpriteEntry PolygonBatchNodeBase::addQuad(const kite::ktV3F_C4B_T2F_Quad& quad,
                                                                const kite::KTPoint& position)
{
    const kite::KTAffineTransform transform = translation(position);
    return addQuad(quad, &transform);
}

// Overwrites an existing range and never grows it. A range may switch between polygon and quad
// content, as both set functions reset the index slots they do not use.
void PolygonBatchNodeBase::setSpriteFrame(const SpriteEntry& entry, kite::KTSpriteFrame* frame,
                                          const kite::KTAffineTransform* transform)
{
    if (const kite::PolygonData* polygon = frame->getPolygonData()) {
        setPolygonData(entry, *polygon, transform);
    } else {
        setQuad(entry, quadForFrame(frame), transform);
    }
}

// Vertices and indices are limited separately to what the entry holds.
void PolygonBatchNodeBase::setPolygonData(const SpriteEntry& entry, const kite::PolygonData& polygon,
                                          const kite::KTAffineTransform* transform)
{
    const unsigned long vertexCount = std::min<unsigned long>(polygon.vertices.size(), entry.vertexCount);
    for (unsigned long i = 0; i < vertexCount; ++i) {
        // Copied so that the transform does not alter the polygon data, which belongs to the frame
        // and may be used again.
        kite::PolygonData::Vertex vertex = polygon.vertices[i];
        transformPosition(transform, vertex.x, vertex.y);
        setVertex(entry.vertexStart + i, vertex);
    }
    const unsigned long indexCount = std::min<unsigned long>(polygon.indices.size(), entry.indexCount);
    for (unsigned long i = 0; i < indexCount; ++i) {
        // Going through uint16_t keeps a negative 16-bit value from being sign-extended: -25536 is
        // read as 40000. The result is relative to the polygon, so in an entry starting at vertex
        // 12 the index 2 is stored as 14.
        const unsigned long relative = static_cast<uint16_t>(polygon.indices[i]);
        // An index past the written vertices would draw stale or foreign slots.
        setIndex(entry.indexStart + i, relative < vertexCount ? entry.vertexStart + relative : 0UL);
    }
    // Clears what a longer previous shape may have left; triangles made up of these slots have no
    // area.
    for (unsigned long i = indexCount; i < entry.indexCount; ++i) {
        setIndex(entry.indexStart + i, 0UL);
    }
}

// Corners are stored as bottom left, bottom right, top left, top right.
void PolygonBatchNodeBase::setQuad(const SpriteEntry& entry, const kite::ktV3F_C4B_T2F_Quad& quad,
                                   const kite::KTAffineTransform* transform)
{
    // Part of a quad would be a wrong shape, so a range that is too small is blanked instead.
    if (entry.vertexCount < 4 || entry.indexCount < 6) {
        clearIndices(entry);
        return;
    }
    setVertex(entry.vertexStart + 0, transformed(quad.bl, transform));
    setVertex(entry.vertexStart + 1, transformed(quad.br, transform));
    setVertex(entry.vertexStart + 2, transformed(quad.tl, transform));
    setVertex(entry.vertexStart + 3, transformed(quad.tr, transform));
    // Two triangles share the edge from bottom right to top left and both run counter-clockwise
    // before any transform. For an entry starting at vertex 8 the stored indices are 8, 9, 10, 9,
    // 11, 10.
    static const unsigned long kQuadIndices[6] = {0, 1, 2, 1, 3, 2};
    for (unsigned long i = 0; i < 6; ++i) {
        setIndex(entry.indexStart + i, entry.vertexStart + kQuadIndices[i]);
    }
    for (unsigned long i = 6; i < entry.indexCount; ++i) {
        setIndex(entry.indexStart + i, 0UL);
    }
}

// Three equal indices form a triangle without area. The vertices and the range itself stay, so the
// entry can be filled again later.
void PolygonBatchNodeBase::clearIndices(const SpriteEntry& entry)
{
    for (unsigned long i = 0; i < entry.indexCount; ++i) {
        setIndex(entry.indexStart + i, 0UL);
    }
}

// Positions are in points relative to the bottom left of the untrimmed frame, while texture
// coordinates are computed from pixels.
kite::ktV3F_C4B_T2F_Quad PolygonBatchNodeBase::quadForFrame(kite::KTSpriteFrame* frame)
{
    const float scale = kite::KTDirector::sharedDirector()->getContentScaleFactor();
    const kite::KTRect& rect = frame->getRect();
    const kite::KTRect pixels(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale,
                              rect.size.height * scale);
    const kite::KTSize& untrimmed = frame->getOriginalSize();
    const kite::KTPoint& offset = frame->getOffset();
    // The offset runs from the centre of the untrimmed frame to the centre of the trimmed part.
    // For an untrimmed size of 100 x 80, a rect of 60 x 40 and an offset of (5, -10), x runs from
    // 5 + 20 = 25 to 85 and y from -10 + 20 = 10 to 50.
    const float x0 = offset.x + (untrimmed.width - rect.size.width) * 0.5f;
    const float y0 = offset.y + (untrimmed.height - rect.size.height) * 0.5f;
    const float x1 = x0 + rect.size.width;
    const float y1 = y0 + rect.size.height;

    kite::ktV3F_C4B_T2F_Quad quad{};
    quad.tl.vertices = {x0, y1, 0.0f};
    quad.bl.vertices = {x0, y0, 0.0f};
    quad.tr.vertices = {x1, y1, 0.0f};
    quad.br.vertices = {x1, y0, 0.0f};
    for (kite::ktV3F_C4B_T2F* corner : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
        corner->colors = {255, 255, 255, 255};
    }

    kite::KTTexture2D* frameTexture = frame->getTexture();
    const float width = frameTexture != nullptr ? static_cast<float>(frameTexture->getPixelsWide()) : 0.0f;
    const float height = frameTexture != nullptr ? static_cast<float>(frameTexture->getPixelsHigh()) : 0.0f;
    // Without a usable texture size the division below is impossible; the quad keeps its positions
    // and has all texture coordinates at 0.
    if (width <= 0.0f || height <= 0.0f) {
        return quad;
    }
    const float left = pixels.origin.x / width;
    const float top = pixels.origin.y / height;
    // A rotated frame is stored turned 90 degrees clockwise, so its height runs along the
    // texture's x axis and its width along y. With pixel origin (100, 20) and size 60 x 40 in a
    // 400 x 200 texture, right is 140 / 400 = 0.35 and bottom is 80 / 200 = 0.4. The corners are
    // reassigned to turn the picture upright.
    if (frame->isRotated()) {
        const float right = (pixels.origin.x + pixels.size.height) / width;
        const float bottom = (pixels.origin.y + pixels.size.width) / height;
        quad.bl.texCoords = {left, top};
        quad.br.texCoords = {left, bottom};
        quad.tl.texCoords = {right, top};
        quad.tr.texCoords = {right, bottom};
    } else {
        // For the same numbers unrotated, right is 160 / 400 = 0.4 and bottom is 60 / 200 = 0.3.
        // The v coordinate grows downwards, so the top corners take the smaller value.
        const float right = (pixels.origin.x + pixels.size.width) / width;
        const float bottom = (pixels.origin.y + pixels.size.height) / height;
        quad.tl.texCoords = {left, top};
        quad.bl.texCoords = {left, bottom};
        quad.tr.texCoords = {right, top};
        quad.br.texCoords = {right, bottom};
    }
    return quad;
}

} // namespace qvutil
