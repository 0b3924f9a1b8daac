#ifndef QVUTIL_POLYGONBATCHNODEBASE_H
#define QVUTIL_POLYGONBATCHNODEBASE_H

#include "engine/base/KTAffineTransform.h"
#include "engine/base/KTNode.h"
#include "engine/base/KTTypes.h"
#include "engine/render/KTTextureProtocol.h"
#include "engine/render/PolygonData.h"

#include <cstdint>

namespace kite {
class KTSpriteFrame;
class KTTexture2D;
}

namespace qvutil {

// Many quads and polygons of one texture kept in one vertex and one index array and drawn with a
// single call. Content occupies fixed slot ranges handed out by reservation; ranges are never
// given back one by one.
class PolygonBatchNodeBase : public kite::KTNode, public kite::KTTextureProtocol
{
public:
    // One slot range; indices written into it are absolute positions in the vertex array.
    struct SpriteEntry {
        unsigned long vertexStart = 0;
        unsigned long vertexCount = 0;
        unsigned long indexStart = 0;
        unsigned long indexCount = 0;
    };

    ~PolygonBatchNodeBase() override;

    virtual bool initWithTexture(kite::KTTexture2D* texture);
    void setBlendFunc(kite::ktBlendFunc blendFunc) override;
    kite::ktBlendFunc getBlendFunc() override;
    void setTexture(kite::KTTexture2D* texture) override;
    kite::KTTexture2D* getTexture() override;
    virtual unsigned long addVertex(const kite::ktV3F_C4B_T2F& vertex);
    virtual unsigned long addVertex(const kite::PolygonData::Vertex& vertex);
    virtual unsigned long addIndex(short index);
    virtual unsigned long addIndex(unsigned long index);

    virtual unsigned long getVerticesCount() const = 0;
    virtual unsigned long getIndicesCount() const = 0;
    // Grow by n zero-filled elements; the result holds the new range's part (first = old count).
    virtual SpriteEntry reserveVertices(unsigned long count) = 0;
    virtual SpriteEntry reserveIndices(unsigned long count) = 0;
    virtual void removeAllVertices() = 0;
    virtual void removeAllIndices() = 0;
    virtual void setVertex(unsigned long index, const kite::ktV3F_C4B_T2F& vertex) = 0;
    // White, opaque, z = 0.
    virtual void setVertex(unsigned long index, const kite::PolygonData::Vertex& vertex) = 0;
    virtual void setVertexPosition(unsigned long index, float x, float y, float z) = 0;
    virtual void setVertexTextCoords(unsigned long index, float u, float v) = 0;
    // Alpha untouched.
    virtual void setVertexColor(unsigned long index, uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void setVertexOpacity(unsigned long index, uint8_t opacity) = 0;
    // Both keep the low 16 bits.
    virtual void setIndex(unsigned long index, short value) = 0;
    virtual void setIndex(unsigned long index, unsigned long value) = 0;

    kite::KTGLProgram* getShaderProgram() const override;
    void setShaderProgram(kite::KTGLProgram* program) override;
    // The node's clean-up, then both arrays emptied.
    void cleanup() override;

    void updateBlendFunc();
    static void setDebugEnabled(bool enabled);
    static bool getDebugEnabled();

    // The frame's polygon when it has one, else its quad. A null transform keeps positions.
    SpriteEntry addSpriteFrame(kite::KTSpriteFrame* frame, const kite::KTAffineTransform* transform);
    SpriteEntry addSpriteFrame(kite::KTSpriteFrame* frame, const kite::KTPoint& position);
    SpriteEntry addPolygonData(const kite::PolygonData& polygon, const kite::KTAffineTransform* transform);
    SpriteEntry addPolygonData(const kite::PolygonData& polygon, const kite::KTPoint& position);
    SpriteEntry addQuad(const kite::ktV3F_C4B_T2F_Quad& quad, const kite::KTAffineTransform* transform);
    SpriteEntry addQuad(const kite::ktV3F_C4B_T2F_Quad& quad, const kite::KTPoint& position);
    void setSpriteFrame(const SpriteEntry& entry, kite::KTSpriteFrame* frame, const kite::KTAffineTransform* transform);
    // Written as far as the entry reaches; its remaining indices become 0.
    void setPolygonData(const SpriteEntry& entry, const kite::PolygonData& polygon,
                        const kite::KTAffineTransform* transform);
    // Needs 4 vertices and 6 indices; a smaller entry is left drawing nothing.
    void setQuad(const SpriteEntry& entry, const kite::ktV3F_C4B_T2F_Quad& quad, const kite::KTAffineTransform* transform);

    // The untransformed quad of a frame without polygon data, in points.
    static kite::ktV3F_C4B_T2F_Quad quadForFrame(kite::KTSpriteFrame* frame);
    // Every index of the entry set to 0, so that it draws nothing.
    void clearIndices(const SpriteEntry& entry);

    void setDirty() { dirty = true; }
    bool isDirty() const { return dirty; }

protected:
    PolygonBatchNodeBase();

    SpriteEntry reserve(unsigned long vertexCount, unsigned long indexCount);

    kite::KTTexture2D* texture;
    kite::KTGLProgram* program;
    kite::ktBlendFunc blendFunc;
    uint32_t vertexBuffer;
    uint32_t indexBuffer;
    bool dirty;
};

} // namespace qvutil

#endif
