#pragma once

namespace kite {

// GL buffer objects for nodes that keep their own vertex and index data: four slots of each,
// grown when the data outgrows them and otherwise overwritten in place.
class KTGLBufferedNode {
public:
    static constexpr int kBufferSlots = 4;

    KTGLBufferedNode();
    // Deletes the buffer objects it made.
    ~KTGLBufferedNode();
    KTGLBufferedNode(const KTGLBufferedNode&) = delete;
    KTGLBufferedNode& operator=(const KTGLBufferedNode&) = delete;

    // Uploads `bytes` bytes of vertex data into slot `slot` (0 to 3) and leaves its buffer bound.
    void setGLBufferData(void* data, unsigned bytes, int slot);
    // The same for the slot's index buffer.
    void setGLIndexData(void* data, unsigned bytes, int slot);

protected:
    unsigned bufferObject_[kBufferSlots];
    unsigned bufferSize_[kBufferSlots];
    unsigned indexBufferObject_[kBufferSlots];
    unsigned indexBufferSize_[kBufferSlots];
};

}  // namespace kite
