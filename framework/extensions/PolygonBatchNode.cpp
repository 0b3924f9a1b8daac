/*
 * Draws the batch's vertex and index arrays as one triangle list through two GL buffer objects.
 * The arrays are the working copy, and draw sends them to the buffers only while the dirty flag is
 * set, otherwise reusing the last upload. Program, texture and blend state come from the base
 * class. With the debug switch on, the triangles are outlined from the same arrays after the draw.
 */
#include "framework/extensions/PolygonBatchNode.h"

#include "engine/base/KTDirector.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTDrawingPrimitives.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"
#include "framework/core/Log.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdio>

namespace qvutil {

PolygonBatchNode* PolygonBatchNode::create(kite::KTTexture2D* texture)
{
    PolygonBatchNode* batch = new PolygonBatchNode();
    if (!batch->initWithTexture(texture)) {
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

// The null transform keeps the frame in its own untrimmed coordinates. The entry is dropped, so
// the caller gets a batch with fixed content.
PolygonBatchNode* PolygonBatchNode::create(kite::KTSpriteFrame* frame)
{
    if (frame == nullptr) {
        return nullptr;
    }
    PolygonBatchNode* batch = create(frame->getTexture());
    if (batch != nullptr) {
        batch->addSpriteFrame(frame, nullptr);
    }
    return batch;
}

// The longest result is 36 characters plus the terminator, which fits the buffer.
// GL_INVALID_OPERATION gives "PolygonBatchNode GL error 0x00000502".
std::string PolygonBatchNode::glErrorMessage(unsigned error)
{
    char text[48];
    std::snprintf(text, sizeof text, "PolygonBatchNode GL error 0x%08x", error);
    return text;
}

void PolygonBatchNode::draw()
{
    if (program != nullptr) {
        program->use();
        program->setUniformsForBuiltins();
    }
    kite::ktGLBindTexture2DN(0, texture != nullptr ? texture->getName() : 0);
    kite::ktGLEnableVertexAttribs(kite::kKTVertexAttribFlag_PosColorTex);
    kite::ktGLBlendFunc(blendFunc.src, blendFunc.dst);
    // The emptiness test comes first because &vertices[0] needs an element. A skipped draw returns
    // with dirty unchanged, so a pending upload still happens at the next draw that goes through.
    if (!vertices.empty() &&
        kite::ktSkipDraw(program, 1, &vertices[0].vertices, vertices.size(), 2, sizeof(kite::ktV3F_C4B_T2F),
                         {{vertices.data(), vertices.size() * sizeof(kite::ktV3F_C4B_T2F)},
                          {indices.data(), indices.size() * sizeof(uint16_t)}})) {
        return;
    }

    // Buffers are created on the first upload rather than at construction; dirty starts out true,
    // so the first real draw takes this branch. The complete arrays are sent each time, whatever
    // the size of the change.
    if (dirty) {
        if (vertexBuffer == 0) {
            glGenBuffers(1, &vertexBuffer);
        }
        if (indexBuffer == 0) {
            glGenBuffers(1, &indexBuffer);
        }
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(kite::ktV3F_C4B_T2F)),
                     vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
        dirty = false;
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    }

    constexpr GLsizei stride = sizeof(kite::ktV3F_C4B_T2F);
    // With a buffer bound, the pointer arguments are byte offsets into it, so the binding above
    // must come first. Only x and y are read; z stays unused.
    glVertexAttribPointer(kite::kKTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(kite::ktV3F_C4B_T2F, vertices)));
    glVertexAttribPointer(kite::kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(kite::ktV3F_C4B_T2F, texCoords)));
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(kite::kKTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(kite::ktV3F_C4B_T2F, colors)));
    // The null pointer means offset 0 in the bound index buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);

    // GL keeps an error until it is read, so the one logged may come from a call made before this
    // draw.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        logError(glErrorMessage(error));
    }
    // Unbinding matters because later code that passes client-memory pointers would otherwise have
    // them read as buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    if (getDebugEnabled()) {
        drawDebugOutlines();
    }
    ++kite::g_uNumberOfDraws;
}

void PolygonBatchNode::drawDebugOutlines() const
{
    // Incomplete trailing triples are ignored: 8 indices give two triangles. The first index past
    // the vertex array ends the outlines altogether.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        kite::KTPoint triangle[3];
        for (size_t k = 0; k < 3; ++k) {
            const uint16_t index = indices[i + k];
            if (index >= vertices.size()) {
                return;
            }
            triangle[k] = kite::KTPoint(vertices[index].vertices.x, vertices[index].vertices.y);
        }
        kite::ktDrawPoly(triangle, 3, true);
    }
}

} // namespace qvutil
