/*
 * Collects dots, segments and polygons as coloured triangles in a growing client-side array and
 * draws them all with one call. Each shape method reserves its vertices with ensureCapacity,
 * checks that the room is really there, appends, and sets dirty; draw uploads the array to the
 * vertex buffer only when dirty is set. Shapes stay until clear. Texture coordinates carry no
 * image position but the distance from a shape's centre or edge, for the shader to use.
 */
#include "engine/render/KTDrawNode.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "engine/base/KTDirector.h"
#include "engine/base/KTPointExtension.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/ktGLStateCache.h"

namespace kite {

namespace {

// Counted in vertices, not bytes.
constexpr unsigned int kInitialCapacity = 512;

// Expects components from 0 to 1 and truncates: 0.5 becomes 127.
ktColor4B toColor4B(const ktColor4F& c)
{
    return ktColor4B{static_cast<uint8_t>(c.r * 255.0f), static_cast<uint8_t>(c.g * 255.0f),
                     static_cast<uint8_t>(c.b * 255.0f), static_cast<uint8_t>(c.a * 255.0f)};
}

// A quarter turn counterclockwise with y up: (1, 0) becomes (0, 1).
KTPoint perpendicular(const KTPoint& v)
{
    return KTPoint(-v.y, v.x);
}

} // namespace

KTDrawNode::KTDrawNode()
    : vbo(0), bufferCapacity(0), bufferCount(0), buffer(nullptr), blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
      dirty(false)
{
}

KTDrawNode::~KTDrawNode()
{
    // The array comes from realloc, so it is released with free.
    free(buffer);
    if (vbo != 0) {
        glDeleteBuffers(1, &vbo);
    }
}

KTDrawNode* KTDrawNode::create()
{
    KTDrawNode* node = new KTDrawNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool KTDrawNode::init()
{
    blendFunc = ktBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionLengthTexureColor));
    // On a repeated init the array and its count are kept, so shapes already added are uploaded
    // again to the new buffer.
    ensureCapacity(kInitialCapacity);
    if (buffer == nullptr) {
        return false;
    }
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(ktV2F_C4B_T2F) * bufferCapacity, buffer, GL_STREAM_DRAW);
    setVertexAttributes();
    // Left bound, the buffer would turn every later client-memory pointer into an offset.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    dirty = true;
    return true;
}

void KTDrawNode::listenBackToForeground(KTObject*)
{
    init();
}

// The pointers are byte offsets into the bound array buffer, so the vertex buffer must be bound
// before this is called. Colour bytes are normalised, so 255 reaches the shader as 1.0.
void KTDrawNode::setVertexAttributes()
{
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_PosColorTex);
    constexpr GLsizei kStride = sizeof(ktV2F_C4B_T2F);
    glVertexAttribPointer(kKTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(ktV2F_C4B_T2F, vertices)));
    glVertexAttribPointer(kKTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<const void*>(offsetof(ktV2F_C4B_T2F, colors)));
    glVertexAttribPointer(kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(ktV2F_C4B_T2F, texCoords)));
}

void KTDrawNode::ensureCapacity(unsigned int count)
{
    if (bufferCount + count <= bufferCapacity && buffer != nullptr) {
        return;
    }
    // At least doubles: a full array of 512 that needs 18 more grows to 1024, and one that needs
    // 600 more grows to 1112.
    unsigned int capacity = bufferCapacity + std::max(bufferCapacity, count);
    auto* grown = static_cast<ktV2F_C4B_T2F*>(realloc(buffer, sizeof(ktV2F_C4B_T2F) * capacity));
    // A failed realloc leaves the old block and capacity valid, which is why callers compare the
    // count with the capacity again.
    if (grown == nullptr) {
        return;
    }
    buffer = grown;
    bufferCapacity = capacity;
}

// Does no bounds check; the caller must have reserved the room.
void KTDrawNode::append(const KTPoint& position, const ktColor4B& color, const KTPoint& texCoord)
{
    buffer[bufferCount++] = ktV2F_C4B_T2F{ktVertex2F{position.x, position.y}, color, ktTex2F{texCoord.x, texCoord.y}};
}

void KTDrawNode::drawDot(const KTPoint& pos, float radius, const ktColor4F& color)
{
    ensureCapacity(6);
    if (bufferCount + 6 > static_cast<int>(bufferCapacity)) {
        return;
    }
    // Two triangles form a square of side 2 * radius. The texture coordinate is the offset from
    // the centre in radii, so its length is 1 on the circle: for radius 5 at (10, 10), the point
    // (15, 10) gets (1, 0).
    ktColor4B c = toColor4B(color);
    float r = radius;
    append(KTPoint(pos.x - r, pos.y - r), c, KTPoint(-1.0f, -1.0f));
    append(KTPoint(pos.x - r, pos.y + r), c, KTPoint(-1.0f, 1.0f));
    append(KTPoint(pos.x + r, pos.y + r), c, KTPoint(1.0f, 1.0f));
    append(KTPoint(pos.x - r, pos.y - r), c, KTPoint(-1.0f, -1.0f));
    append(KTPoint(pos.x + r, pos.y + r), c, KTPoint(1.0f, 1.0f));
    append(KTPoint(pos.x + r, pos.y - r), c, KTPoint(1.0f, -1.0f));
    dirty = true;
}

void KTDrawNode::drawSegment(const KTPoint& from, const KTPoint& to, float radius, const ktColor4F& color)
{
    ensureCapacity(18);
    if (bufferCount + 18 > static_cast<int>(bufferCapacity)) {
        return;
    }
    ktColor4B c = toColor4B(color);
    KTPoint a = from;
    KTPoint b = to;
    // n is the unit normal and t points from b back to a. For (0, 0) to (10, 0), n is (0, 1) and t
    // is (-1, 0); with radius 2, c0 is (12, -2) and c7 is (-2, 2), so the shape extends one radius
    // past both ends.
    KTPoint n = ktpNormalize(perpendicular(b - a));
    KTPoint t = perpendicular(n);
    KTPoint nw = n * radius;
    KTPoint tw = t * radius;
    KTPoint c0 = b - (nw + tw);
    KTPoint c1 = b + (nw - tw);
    KTPoint c2 = b - nw;
    KTPoint c3 = b + nw;
    KTPoint c4 = a - nw;
    KTPoint c5 = a + nw;
    KTPoint c6 = a - (nw - tw);
    KTPoint c7 = a + (nw + tw);
    // Two triangles each for the end at b, the body and the end at a. Texture coordinates vary
    // only across the body, but also lengthwise in the ends, so their length reaches 1 at one
    // radius from the end point, which gives round caps.
    const struct {
        KTPoint position;
        KTPoint texCoord;
    } corners[18] = {
        {c0, -(n + t)}, {c1, n - t}, {c2, -n}, //
        {c3, n}, {c1, n - t}, {c2, -n},        //
        {c3, n}, {c4, -n}, {c2, -n},           //
        {c3, n}, {c4, -n}, {c5, n},            //
        {c6, t - n}, {c4, -n}, {c5, n},        //
        {c6, t - n}, {c7, n + t}, {c5, n},     //
    };
    for (const auto& corner : corners) {
        append(corner.position, c, corner.texCoord);
    }
    dirty = true;
}

void KTDrawNode::drawPolygon(const KTPoint* verts, unsigned int count, const ktColor4F& fillColor, float borderWidth,
                             const ktColor4F& borderColor)
{
    if (verts == nullptr || count < 2) {
        return;
    }
    struct Extrude {
        KTPoint offset;
        KTPoint normal;
    };
    std::vector<Extrude> extrude(count);
    for (unsigned int i = 0; i < count; ++i) {
        KTPoint v0 = verts[(i + count - 1) % count];
        KTPoint v1 = verts[i];
        KTPoint v2 = verts[(i + 1) % count];
        KTPoint n1 = ktpNormalize(perpendicular(v1 - v0));
        KTPoint n2 = ktpNormalize(perpendicular(v2 - v1));
        // Scales the sum of the two edge normals so that the offset corner lies one unit from both
        // edges. With normals (-1, 0) and (0, 1) the divisor is 1 and the offset (-1, 1); with
        // equal normals it is 2 and the offset is the normal itself. The offsets point outward
        // when the vertices run clockwise with y up.
        double divisor = static_cast<double>(n1.x * n2.x + n1.y * n2.y) + 1.0;
        KTPoint sum = n1 + n2;
        extrude[i].offset = KTPoint(static_cast<float>(sum.x / divisor), static_cast<float>(sum.y / divisor));
        extrude[i].normal = n2;
    }

    // 3 * (count - 2) vertices for the fill plus 6 per edge: a quad needs 6 + 24 = 30.
    unsigned int vertexCount = 3 * (3 * count - 2);
    ensureCapacity(vertexCount);
    if (bufferCount + vertexCount > bufferCapacity) {
        return;
    }

    bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    ktColor4B fill = toColor4B(fillColor);
    // Without an outline the fill stops half a unit inside the edge, and the strip below covers
    // the remaining half and half a unit beyond.
    float inset = outline ? 0.0f : 0.5f;
    const KTPoint zero = KTPointZero;
    // A fan from vertex 0, which suits convex polygons: a quad gives triangles 0, 1, 2 and 0, 2,
    // 3.
    for (unsigned int i = 0; i + 2 < count; ++i) {
        append(verts[0] - extrude[0].offset * inset, fill, zero);
        append(verts[i + 1] - extrude[i + 1].offset * inset, fill, zero);
        append(verts[i + 2] - extrude[i + 2].offset * inset, fill, zero);
    }

    // The strip reaches this far to each side of the edge, so a borderWidth of 2 gives a border 4
    // units across.
    float width = outline ? borderWidth : 0.5f;
    ktColor4B edge = outline ? toColor4B(borderColor) : fill;
    for (unsigned int i = 0; i < count; ++i) {
        unsigned int j = (i + 1) % count;
        KTPoint normal = extrude[i].normal;
        // With an outline the coordinate runs from -normal to normal, with 0 on the edge line;
        // without one it runs from 0 inside to length 1 outside, so only the outer rim differs
        // from the fill.
        KTPoint innerTex = outline ? -normal : zero;
        KTPoint inner0 = verts[i] - extrude[i].offset * width;
        KTPoint inner1 = verts[j] - extrude[j].offset * width;
        KTPoint outer0 = verts[i] + extrude[i].offset * width;
        KTPoint outer1 = verts[j] + extrude[j].offset * width;
        append(inner0, edge, innerTex);
        append(inner1, edge, innerTex);
        append(outer1, edge, normal);
        append(inner0, edge, innerTex);
        append(outer0, edge, normal);
        append(outer1, edge, normal);
    }
    dirty = true;
}

// Keeps the allocated array for the next shapes.
void KTDrawNode::clear()
{
    bufferCount = 0;
    dirty = true;
}

void KTDrawNode::draw()
{
    ktGLEnable(getGLServerState());
    if (shaderProgram != nullptr) {
        shaderProgram->use();
        shaderProgram->setUniformsForBuiltins();
    }
    ktGLBlendFunc(blendFunc.src, blendFunc.dst);
    // Returning here leaves dirty set, so changed vertices are still uploaded by the next draw
    // that goes through.
    if (ktSkipDraw(shaderProgram, 0, buffer, static_cast<size_t>(bufferCount), 2, sizeof(ktV2F_C4B_T2F),
                   {{buffer, sizeof(ktV2F_C4B_T2F) * static_cast<size_t>(bufferCount)}})) {
        return;
    }

    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (dirty) {
        // Uploads the full capacity, while the draw call below reads only the first bufferCount
        // vertices.
        glBufferData(GL_ARRAY_BUFFER, sizeof(ktV2F_C4B_T2F) * bufferCapacity, buffer, GL_STREAM_DRAW);
        dirty = false;
    }
    setVertexAttributes();
    glDrawArrays(GL_TRIANGLES, 0, bufferCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++g_uNumberOfDraws;
}

} // namespace kite
