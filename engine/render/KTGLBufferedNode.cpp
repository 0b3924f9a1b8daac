/*
 * Keeps a slot's data in a GL buffer that is made by the first upload with any bytes and replaced
 * only when a later one is larger. The recorded size is therefore the buffer's capacity, not the
 * length of the last data. Both setters share one upload function, and the GL context must be
 * current for them and for the destructor.
 */
#include "engine/render/KTGLBufferedNode.h"

#include <GLES2/gl2.h>

namespace kite {

namespace {

void uploadBuffer(GLenum target, unsigned& buffer, unsigned& capacity, void* data, unsigned bytes)
{
    // After 400 bytes, an upload of 240 overwrites the start and leaves the last 160 as they were;
    // 600 makes a new buffer.
    if (bytes > capacity) {
        if (buffer != 0) {
            glDeleteBuffers(1, &buffer);
        }
        glGenBuffers(1, &buffer);
        capacity = bytes;
        glBindBuffer(target, buffer);
        glBufferData(target, bytes, data, GL_DYNAMIC_DRAW);
    } else {
        glBindBuffer(target, buffer);
        glBufferSubData(target, 0, bytes, data);
    }
}

}  // namespace

KTGLBufferedNode::KTGLBufferedNode()
{
    for (int slot = 0; slot < kBufferSlots; ++slot) {
        bufferObject_[slot] = 0;
        bufferSize_[slot] = 0;
        indexBufferObject_[slot] = 0;
        indexBufferSize_[slot] = 0;
    }
}

KTGLBufferedNode::~KTGLBufferedNode()
{
    for (int slot = 0; slot < kBufferSlots; ++slot) {
        if (bufferObject_[slot] != 0) {
            glDeleteBuffers(1, &bufferObject_[slot]);
        }
        if (indexBufferObject_[slot] != 0) {
            glDeleteBuffers(1, &indexBufferObject_[slot]);
        }
    }
}

void KTGLBufferedNode::setGLBufferData(void* data, unsigned bytes, int slot)
{
    uploadBuffer(GL_ARRAY_BUFFER, bufferObject_[slot], bufferSize_[slot], data, bytes);
}

void KTGLBufferedNode::setGLIndexData(void* data, unsigned bytes, int slot)
{
    uploadBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBufferObject_[slot], indexBufferSize_[slot], data, bytes);
}

}  // namespace kite
