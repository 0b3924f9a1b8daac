#ifndef KITE_RENDER_KTTILEMAPATLAS_H
#define KITE_RENDER_KTTILEMAPATLAS_H

#include "engine/base/KTTypes.h"
#include "engine/render/KTAtlasNode.h"

namespace kite {

class KTDictionary;
struct sImageTGA;

// A grid map stored as a TGA image: each pixel is a cell whose red value picks the tile
// (0 = empty); every non-empty cell is one quad of the atlas.
class KTTileMapAtlas : public KTAtlasNode {
public:
    KTTileMapAtlas();
    ~KTTileMapAtlas() override;

    static KTTileMapAtlas* create(const char* tileFile, const char* mapFile, int tileWidth, int tileHeight);
    bool initWithTileFile(const char* tileFile, const char* mapFile, int tileWidth, int tileHeight);

    void updateAtlasValues() override;
    virtual sImageTGA* getTGAInfo() { return tgaInfo; }
    // Does not free the record it replaces.
    virtual void setTGAInfo(sImageTGA* info) { tgaInfo = info; }

    ktColor3B tileAt(const KTPoint& position);
    // Empty cells cannot be filled: a cell whose red is 0 stays as it is.
    void setTile(const ktColor3B& tile, const KTPoint& position);
    void releaseMap();

    int getItemsToRender() const { return itemsToRender; }
    KTDictionary* getPosToAtlasIndex() const { return posToAtlasIndex; }

private:
    bool loadTGAfile(const char* file);
    void calculateItemsToRender();
    void updateAtlasValueAt(const KTPoint& pos, const ktColor3B& value, unsigned int index);
    // The cell's bytes, or null outside the map or after releaseMap.
    unsigned char* cellAt(const KTPoint& pos) const;

    sImageTGA* tgaInfo;
    KTDictionary* posToAtlasIndex;
    int itemsToRender;
};

} // namespace kite

#endif
