#ifndef KITE_RENDER_KTDRAWNODE_H
#define KITE_RENDER_KTDRAWNODE_H

#include <cstdint>

#include "engine/base/KTNode.h"
#include "engine/base/KTTypes.h"

namespace kite {

// Keeps a growing buffer of coloured triangles (dots, thick segments with round caps, polygons
// with an optional border) and draws it every frame with one draw call; the buffer is uploaded
// only after a change. Every edge is hard: the shader cuts each round shape at its radius without
// smoothing, so edges show the pixel steps of the window's resolution.
class KTDrawNode : public KTNode {
public:
    KTDrawNode();
    ~KTDrawNode() override;

    static KTDrawNode* create();
    bool init() override;
    void draw() override;

    void drawDot(const KTPoint& pos, float radius, const ktColor4F& color);
    void drawSegment(const KTPoint& from, const KTPoint& to, float radius, const ktColor4F& color);
    // Needs at least 2 vertices (3 for a filled area); with a border width of 0 or a transparent
    // border colour the polygon is drawn in the fill colour only, its outline lying on the given
    // vertices (a half-point inset fill with a half-point rim around it, both hard-edged).
    void drawPolygon(const KTPoint* verts, unsigned int count, const ktColor4F& fillColor, float borderWidth,
                     const ktColor4F& borderColor);
    void clear();

    const ktBlendFunc& getBlendFunc() const { return blendFunc; }
    void setBlendFunc(const ktBlendFunc& value) { blendFunc = value; }

    // The GL context was lost: makes the buffer object again.
    void listenBackToForeground(KTObject* object);

    unsigned int getBufferCapacity() const { return bufferCapacity; }
    int getBufferCount() const { return bufferCount; }
    const ktV2F_C4B_T2F* getBuffer() const { return buffer; }

protected:
    void ensureCapacity(unsigned int count);

private:
    void append(const KTPoint& position, const ktColor4B& color, const KTPoint& texCoord);
    void setVertexAttributes();

    uint32_t vbo;
    unsigned int bufferCapacity;
    int bufferCount;
    ktV2F_C4B_T2F* buffer;
    ktBlendFunc blendFunc;
    bool dirty;
};

} // namespace kite

#endif
