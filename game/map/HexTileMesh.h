#ifndef ASHVALE_MAP_HEXTILEMESH_H
#define ASHVALE_MAP_HEXTILEMESH_H

#include <cstdint>
#include <vector>

#include "engine/base/KTNodeRGBA.h"
#include "engine/base/KTTypes.h"

namespace kite {
class KTArray;
class KTFiniteTimeAction;
}

namespace ashvale {

class HexMap;
class HexTile;

// One border side of a tile while a range outline is walked.
struct TileEdge {
    int32_t direction;
    HexTile* tile;
};

// The outline of the tiles flagged as inside the current interaction range: a triangle strip
// along the border with one colour on the line and another across a band beside it. Its shape
// is fixed at creation; only the opacity changes.
class HexTileMesh : public kite::KTNodeRGBA {
public:
    HexTileMesh();
    ~HexTileMesh() override;

    static HexTileMesh* createWithRange(kite::KTArray* tiles, kite::ktColor4B outlineColor,
                                        kite::ktColor4B bandColor, float bandWidth, bool bandOutside);
    bool initWithRange(kite::KTArray* tiles, kite::ktColor4B outlineColor, kite::ktColor4B bandColor,
                       float bandWidth, bool bandOutside);

    // Takes the first record that is the side `sameTileDirection` of the current tile, or the
    // side `neighbourEdgeDirection` of its neighbour in `neighbourDirection`, out of the records
    // and answers it; an edge without a tile when there is none.
    static TileEdge getNextEdge(std::vector<TileEdge>& edges, const TileEdge& current, int sameTileDirection,
                                int neighbourDirection, int neighbourEdgeDirection);

    void draw() override;
    uint8_t getOpacity() override;
    void setOpacity(uint8_t opacity) override;
    const kite::ktColor3B& getColor() override;
    void setColor(const kite::ktColor3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    // The actions are for the caller to run on the mesh.
    kite::KTFiniteTimeAction* fadeIn(float seconds);
    kite::KTFiniteTimeAction* fadeOut(float seconds);
    kite::KTFiniteTimeAction* fadeOutAndRemove(float seconds);
    void removeMesh();

    int getVertexCount() const { return vertexCount; }
    const kite::ktV2F_C4B* getVertices() const { return vertices; }

private:
    kite::ktV2F_C4B* vertices;
    int32_t vertexCount;
    kite::ktColor4B outlineColor;
    kite::ktColor4B bandColor;
    uint8_t initialOpacity;
    uint8_t bandOpacity;
    uint8_t outlineOpacity;
    float opacityRatio;
    bool bandOutside;
    HexMap* map;
};

} // namespace ashvale

#endif
