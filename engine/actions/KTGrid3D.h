#ifndef KITE_ACTIONS_KTGRID3D_H
#define KITE_ACTIONS_KTGRID3D_H

#include "engine/actions/KTGridBase.h"
#include "engine/base/KTTypes.h"

namespace kite {

// A continuous mesh: neighbouring cells share their corner vertices. Vertex (x, y) lies at
// element x * (rows + 1) + y.
class KTGrid3D : public KTGridBase {
public:
    KTGrid3D();
    ~KTGrid3D() override;

    static KTGrid3D* create(const KTSize& gridSize);
    static KTGrid3D* create(const KTSize& gridSize, KTTexture2D* texture, bool flipped);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    // Whole-numbered positions inside the grid only; nothing is checked.
    ktVertex3F vertex(const KTPoint& pos);
    ktVertex3F originalVertex(const KTPoint& pos);
    void setVertex(const KTPoint& pos, const ktVertex3F& vertex);

    const float* getTexCoordinates() const { return texCoordinates; }
    const unsigned short* getIndices() const { return indices; }

protected:
    void freeArrays();
    int vertexIndex(const KTPoint& pos) const;

    float* texCoordinates;
    float* vertices;
    float* originalVertices;
    unsigned short* indices;
};

} // namespace kite

#endif
