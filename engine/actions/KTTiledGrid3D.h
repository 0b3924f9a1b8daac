#ifndef KITE_ACTIONS_KTTILEDGRID3D_H
#define KITE_ACTIONS_KTTILEDGRID3D_H

#include "engine/actions/KTGridBase.h"
#include "engine/base/KTTypes.h"

namespace kite {

// The four corners of one tile: bottom left, bottom right, top left, top right.
struct ktQuad3 {
    ktVertex3F bl;
    ktVertex3F br;
    ktVertex3F tl;
    ktVertex3F tr;
};

// A mesh of separate quads, one per cell, that can move apart. Tile (x, y) is at x * rows + y.
class KTTiledGrid3D : public KTGridBase {
public:
    KTTiledGrid3D();
    ~KTTiledGrid3D() override;

    static KTTiledGrid3D* create(const KTSize& gridSize);
    static KTTiledGrid3D* create(const KTSize& gridSize, KTTexture2D* texture, bool flipped);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    // Whole-numbered positions inside the grid only; nothing is checked.
    ktQuad3 tile(const KTPoint& pos);
    ktQuad3 originalTile(const KTPoint& pos);
    void setTile(const KTPoint& pos, const ktQuad3& quad);

    const float* getTexCoordinates() const { return texCoordinates; }
    const unsigned short* getIndices() const { return indices; }

protected:
    void freeArrays();
    int tileIndex(const KTPoint& pos) const;

    float* texCoordinates;
    float* vertices;
    float* originalVertices;
    unsigned short* indices;
};

} // namespace kite

#endif
