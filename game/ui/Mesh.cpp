/*
 * Collects vertices in arrays and draws them with OpenGL ES 2, from buffer objects or straight
 * from memory. Attribute calls write at the cursor and vertex() then moves it on. update() makes
 * the cursor the drawn count and rewinds it, and render() runs update() first if anything changed.
 * Arrays not asked for at setup stay empty, and writes to them are dropped.
 */
#include "game/ui/Mesh.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTDrawNotes.h"

#include <GLES2/gl2.h>

#include <cstddef>

#include "engine/render/ktGLStateCache.h"

namespace ostrevia {

bool Mesh::globalVBO = true;

Mesh::Mesh() : capacity(0), cursor(0), drawnCount(0), dirty(true) {}

Mesh* Mesh::createWithData(int vertexCount, bool withColors, bool withTexCoords, bool withNormals)
{
    auto* mesh = new Mesh();
    mesh->initWithData(vertexCount, withColors, withTexCoords, withNormals);
    mesh->autorelease();
    return mesh;
}

bool Mesh::initWithData(int vertexCount, bool withColors, bool withTexCoords, bool withNormals)
{
    // A negative count becomes a capacity of 0, and then no write finds room.
    capacity = vertexCount > 0 ? vertexCount : 0;
    // A capacity of 100 gives 300 position floats, 400 for colours, 200 for texture coordinates
    // and 300 for normals.
    positions.assign(capacity * 3, 0.0f);
    colors.assign(withColors ? capacity * 4 : 0, 0.0f);
    texCoords.assign(withTexCoords ? capacity * 2 : 0, 0.0f);
    normals.assign(withNormals ? capacity * 3 : 0, 0.0f);
    cursor = 0;
    drawnCount = 0;
    dirty = true;
    return true;
}

float* Mesh::at(std::vector<float>& array, int size)
{
    dirty = true;
    if (array.empty() || cursor >= capacity) {
        return nullptr;
    }
    // Vertex 5 of the colours, at 4 floats each, starts at float 20.
    return &array[cursor * size];
}

void Mesh::texCoord(float u, float v)
{
    if (float* target = at(texCoords, 2)) {
        target[0] = u;
        target[1] = v;
    }
}

void Mesh::color(float r, float g, float b, float a)
{
    if (float* target = at(colors, 4)) {
        target[0] = r;
        target[1] = g;
        target[2] = b;
        target[3] = a;
    }
}

void Mesh::normal(float x, float y, float z)
{
    if (float* target = at(normals, 3)) {
        target[0] = x;
        target[1] = y;
        target[2] = z;
    }
}

void Mesh::vertex(float x, float y, float z)
{
    if (float* target = at(positions, 3)) {
        target[0] = x;
        target[1] = y;
        target[2] = z;
        // Moves only after a position was stored: with a capacity of 4, a fifth vertex is dropped
        // and the cursor stays at 4.
        ++cursor;
    }
}

void Mesh::setColor(float r, float g, float b, float a)
{
    dirty = true;
    // Ignores the cursor, and does nothing for a mesh without colours.
    for (std::size_t i = 0; i + 3 < colors.size(); i += 4) {
        colors[i] = r;
        colors[i + 1] = g;
        colors[i + 2] = b;
        colors[i + 3] = a;
    }
}

void Mesh::upload(std::vector<float>& array, Slot slot)
{
    if (!array.empty()) {
        setGLBufferData(array.data(), static_cast<unsigned>(array.size() * sizeof(float)), slot);
    }
}

void Mesh::update()
{
    if (globalVBO) {
        upload(positions, kPositions);
        upload(colors, kColors);
        upload(texCoords, kTexCoords);
        upload(normals, kNormals);
        // While a buffer is bound, GL takes attribute pointers as offsets into it, so it must not
        // stay bound for code that draws from memory.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // The count has to be taken before the cursor is rewound. An update with no vertex() call
    // since the last one leaves it at 0.
    drawnCount = cursor;
    cursor = 0;
    dirty = false;
}

void Mesh::bindAttribute(unsigned attribute, int size, std::vector<float>& array, Slot slot)
{
    // A slot without a buffer, as when the flag is set after the last upload, falls back to
    // memory.
    if (globalVBO && bufferObject_[slot] != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, bufferObject_[slot]);
        // The null pointer means offset 0 in the bound buffer, and stride 0 means tightly packed
        // values.
        glVertexAttribPointer(attribute, size, GL_FLOAT, GL_FALSE, 0, nullptr);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(attribute, size, GL_FLOAT, GL_FALSE, 0, array.data());
    }
}

void Mesh::render(int mode, int first, int)
{
    // Must come before the count below, which depends on the new drawn count.
    if (dirty) {
        update();
    }
    // Never past the vertices written: from memory that would read outside the arrays.
    const int drawn = drawnCount - first;
    // With ten vertices written, a `first` of 4 draws six, and 10 or more draws nothing.
    if (first < 0 || drawn <= 0) {
        return;
    }
    unsigned flags = kite::kKTVertexAttribFlag_Position;
    flags |= colors.empty() ? 0 : kite::kKTVertexAttribFlag_Color;
    flags |= texCoords.empty() ? 0 : kite::kKTVertexAttribFlag_TexCoords;
    kite::ktGLEnableVertexAttribs(flags);
    const auto from = static_cast<size_t>(first);
    const auto count = static_cast<size_t>(drawn);
    // The part of an array this draw reads: from vertex 4, six colours start at float 16 and take
    // 6 x 4 x 4 = 96 bytes.
    auto part = [from, count](const std::vector<float>& array, size_t size) {
        return array.empty() ? kite::KTDrawnBytes{nullptr, 0}
                             : kite::KTDrawnBytes{array.data() + from * size, count * size * sizeof(float)};
    };
    // The caller has set the program up.
    if (kite::ktSkipDraw(kite::KTGLProgram::inUse(), texCoords.empty() ? 0 : 1, positions.data() + from * 3, count, 3,
                         3 * sizeof(float), {part(colors, 4), part(texCoords, 2), {&mode, sizeof(mode)}})) {
        return;
    }
    bindAttribute(kite::kKTVertexAttrib_Position, 3, positions, kPositions);
    if (!colors.empty()) {
        bindAttribute(kite::kKTVertexAttrib_Color, 4, colors, kColors);
    } else {
        // A mesh without colours draws white rather than reading an array it does not have.
        glVertexAttrib4f(kite::kKTVertexAttrib_Color, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (!texCoords.empty()) {
        bindAttribute(kite::kKTVertexAttrib_TexCoords, 2, texCoords, kTexCoords);
    }
    glDrawArrays(static_cast<GLenum>(mode), first, drawn);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Mesh::render(int mode)
{
    // The count may be out of date here, but the other overload ignores it and works out its own
    // after the update.
    render(mode, 0, drawnCount);
}

} // namespace ostrevia
