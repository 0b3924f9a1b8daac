/*
 * Keeps a batch's vertices and indices in two growable arrays and raises the dirty flag on each
 * write that takes effect. A caller first reserves a range, which appends value-initialized
 * elements and returns where they start, then fills it by absolute index through the setters.
 * Writes past the current size are dropped silently. Nothing here lowers the flag or checks
 * indices against the vertices.
 */
#ifndef QVUTIL_POLYGONBATCHNODET_H
#define QVUTIL_POLYGONBATCHNODET_H

#include "framework/extensions/PolygonBatchNodeBase.h"

#include <vector>

namespace qvutil {

// The batch's arrays over a vertex and an index type.
template <typename Vertex, typename Index>
class PolygonBatchNodeT : public PolygonBatchNodeBase
{
public:
    unsigned long getVerticesCount() const override { return vertices.size(); }
    unsigned long getIndicesCount() const override { return indices.size(); }

    // The range starts at the old size: with 8 vertices held, a count of 4 returns start 8 and
    // grows the array to 12. Growth may move the storage, so pointers into getVertices() do not
    // survive it.
    SpriteEntry reserveVertices(unsigned long count) override
    {
        SpriteEntry entry;
        entry.vertexStart = vertices.size();
        entry.vertexCount = count;
        vertices.resize(vertices.size() + count, Vertex{});
        dirty = true;
        return entry;
    }

    SpriteEntry reserveIndices(unsigned long count) override
    {
        SpriteEntry entry;
        entry.indexStart = indices.size();
        entry.indexCount = count;
        indices.resize(indices.size() + count, Index{});
        dirty = true;
        return entry;
    }

    void removeAllVertices() override
    {
        // Starts returned by earlier reservations are void after this. The indices stay, so they
        // must be removed or rewritten before use with new vertices.
        vertices.clear();
        dirty = true;
    }

    void removeAllIndices() override
    {
        indices.clear();
        dirty = true;
    }

    void setVertex(unsigned long index, const kite::ktV3F_C4B_T2F& vertex) override
    {
        if (index < vertices.size()) {
            vertices[index] = vertex;
            dirty = true;
        }
    }

    void setVertex(unsigned long index, const kite::PolygonData::Vertex& vertex) override
    {
        // Fills in z 0 and opaque white, so a colour or opacity set earlier at this index is
        // overwritten.
        setVertex(index, kite::ktV3F_C4B_T2F{{vertex.x, vertex.y, 0.0f}, {255, 255, 255, 255}, {vertex.u, vertex.v}});
    }

    void setVertexPosition(unsigned long index, float x, float y, float z) override
    {
        if (index < vertices.size()) {
            vertices[index].vertices = {x, y, z};
            dirty = true;
        }
    }

    void setVertexTextCoords(unsigned long index, float u, float v) override
    {
        if (index < vertices.size()) {
            vertices[index].texCoords = {u, v};
            dirty = true;
        }
    }

    void setVertexColor(unsigned long index, uint8_t r, uint8_t g, uint8_t b) override
    {
        if (index < vertices.size()) {
            vertices[index].colors.r = r;
            vertices[index].colors.g = g;
            vertices[index].colors.b = b;
            dirty = true;
        }
    }

    void setVertexOpacity(unsigned long index, uint8_t opacity) override
    {
        if (index < vertices.size()) {
            vertices[index].colors.a = opacity;
            dirty = true;
        }
    }

    // The cast selects the Index overload below, which holds the range check. Index can be neither
    // short nor unsigned long, or that overload would repeat one of these signatures.
    void setIndex(unsigned long index, short value) override { setIndex(index, static_cast<Index>(value)); }
    void setIndex(unsigned long index, unsigned long value) override { setIndex(index, static_cast<Index>(value)); }

    virtual void setIndex(unsigned long index, Index value)
    {
        if (index < indices.size()) {
            indices[index] = value;
            dirty = true;
        }
    }

    const std::vector<Vertex>& getVertices() const { return vertices; }
    const std::vector<Index>& getIndices() const { return indices; }

protected:
    std::vector<Vertex> vertices;
    std::vector<Index> indices;
};

} // namespace qvutil

#endif
