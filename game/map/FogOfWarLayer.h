#ifndef ASHVALE_MAP_FOGOFWARLAYER_H
#define ASHVALE_MAP_FOGOFWARLAYER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/KTTypes.h"
#include "game/core/GameObject.h"
#include "game/map/CachedTerrain.h"
#include "game/map/FogOfWarTile.h"

namespace kite {
class KTGLProgram;
}

namespace ashvale {

class FogVertex;
class HexMap;

// Fogged (0) while no unit of the side on turn sees the tile, clear (1) otherwise.
enum FogOfWarState : int {
    FOG_OF_WAR_STATE_FOGGED = 0,
    FOG_OF_WAR_STATE_CLEAR = 1,
};

// The haze over every tile the side on turn cannot see: one mesh of shared vertices, drawn in
// one call when the whole screen is drawn. Only the changed span of vertex records is uploaded,
// and every running fade is advanced from this layer's one update. Triangles whose corners are all
// clear are left out of the draw: they would blend nothing, yet a software renderer fills them all
// the same.
//
// The triangles are kept in blocks of kBlockTiles x kBlockTiles tiles, each with its box and a
// hash of what it shows, worked out only when the records change: a frame that lists what changed
// on the screen notes one small draw per block instead of hashing the whole mesh, and a frame that
// draws only some boxes of the screen draws only the blocks that reach them.
//
// While no fade runs the ground's still picture holds the fog too (CachedTerrain::Overlay): the
// layer then draws only in the picture's holes, where something lies between ground and fog, and
// there only the blocks that reach them; a listed frame notes its blocks all the same.
class FogOfWarLayer : public GameObject, public CachedTerrain::Overlay {
public:
    static const int FOG_LAYER_TILE_BORDER_OFFSET_WIDTH = 0;
    static const int FOG_LAYER_TILE_BORDER_OFFSET_HEIGHT = 0;

    explicit FogOfWarLayer(HexMap* map);
    ~FogOfWarLayer() override;

    static FogOfWarLayer* create(HexMap* map);
    bool init() override;

    // r in bits 0-7, g 8-15, b 16-23, alpha 24-31.
    static uint32_t getFogOfWarColor(FogOfWarState state);
    kite::KTPoint calculatePosition(int column, int row, FogVertices position) const;

    void onEnter() override;
    void onExit() override;
    void draw() override;
    void visit() override;
    void handleEvent(const Message& message) override;
    // Advances every running fade.
    void update(float dt) override;

    // The side of a block of tiles, in tiles.
    static constexpr int kBlockTiles = 4;

    FogOfWarTile* getFogTile(int column, int row);
    int getBlockCount() const { return static_cast<int>(blocks.size()); }
    int getVertexCount() const { return static_cast<int>(vertices.size()); }
    int getIndexCount() const { return static_cast<int>(indices.size()); }
    // The indices of the triangles that show some haze, as last drawn.
    int getShownIndexCount() const { return static_cast<int>(shownIndices.size()); }
    int getRunningTransitionCount() const { return static_cast<int>(transitions.size()); }
    bool isDrawingPaused() const { return drawingPaused; }
    bool isDirty() const { return dirty; }

    // Used by the vertices.
    int addVertexRecord(float x, float y);
    kite::ktV2F_C4B& getVertexRecord(int entry) { return vertices[static_cast<size_t>(entry)]; }
    void markDirty(int entry);
    void addTransition(FogVertex* vertex);

    kite::KTNode* getOverlayNode() override { return this; }
    bool isOverlayStill() const override { return transitions.empty() && !drawingPaused; }
    uint64_t getOverlayVersion() const override { return version; }
    void setDrawnOnlyIn(const std::vector<kite::KTScreenBox>* boxes) override { drawnOnlyIn = boxes; }

private:
    // A block's triangles: its corners (left, bottom, right, bottom, left, top, right, top in the
    // layer's space), the tiles' index runs, its shown indices' place in shownIndices and a hash
    // of them with their vertices' colours.
    struct Block {
        float corners[8];
        std::vector<uint32_t> tiles;
        uint32_t first = 0;
        uint32_t count = 0;
        uint64_t content = 0;
    };

    void upload();
    void buildBlocks();
    // Draws the shown indices from `first`, `count` of them.
    void drawIndices(uint32_t first, uint32_t count);
    // Lists or draws the shown blocks, those that reach `within` (window pixels) when not null.
    void drawBlocks(kite::KTGLProgram* program, const kite::KTScreenBox* within);

    HexMap* map;
    std::vector<kite::ktV2F_C4B> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> shownIndices;
    std::unique_ptr<FogOfWarTile[]> fogTiles;
    float tileHeight;
    float rowHeight;
    float tileWidth;
    float extraTileHeight;
    bool dirty;
    bool drawingPaused;
    unsigned int vertexBuffer;
    unsigned int indexBuffer;
    int32_t width;
    int32_t height;
    // The span of records changed since the last upload, [first, last].
    int dirtyFirst;
    int dirtyLast;
    bool bufferFilled;
    std::vector<FogVertex*> transitions;
    bool updating;
    std::vector<Block> blocks;
    // The corners around every block.
    float extent[8];
    // Counts the changes of the vertex records.
    uint64_t version = 0;
    const std::vector<kite::KTScreenBox>* drawnOnlyIn = nullptr;
};

} // namespace ashvale

#endif
