#ifndef KITE_RENDER_KTTMXLAYER_H
#define KITE_RENDER_KTTMXLAYER_H

#include <cstdint>
#include <string>

#include "engine/base/ktCArray.h"
#include "engine/render/KTSpriteBatchNode.h"
#include "engine/render/KTTMXXMLParser.h"

namespace kite {

class KTDictionary;
class KTSprite;
class KTString;

// One tile layer of a TMX map: every non-empty tile is one quad of the batch's atlas. A sprite is
// made for a tile only when asked for (tileAt).
class KTTMXLayer : public KTSpriteBatchNode {
public:
    KTTMXLayer();
    ~KTTMXLayer() override;

    static KTTMXLayer* create(KTTMXTilesetInfo* tilesetInfo, KTTMXLayerInfo* layerInfo, KTTMXMapInfo* mapInfo);
    bool initWithTilesetInfo(KTTMXTilesetInfo* tilesetInfo, KTTMXLayerInfo* layerInfo, KTTMXMapInfo* mapInfo);

    // Tiles become children only through tileAt.
    void addChild(KTNode* child, int zOrder, int tag) override;
    using KTSpriteBatchNode::addChild;
    // Removing a tile's sprite empties the tile.
    void removeChild(KTNode* child, bool cleanup) override;
    using KTSpriteBatchNode::removeChild;

    virtual const KTSize& getLayerSize() { return layerSize; }
    virtual void setLayerSize(const KTSize& size) { layerSize = size; }
    virtual const KTSize& getMapTileSize() { return mapTileSize; }
    virtual void setMapTileSize(const KTSize& size) { mapTileSize = size; }
    virtual uint32_t* getTiles() { return tiles; }
    virtual void setTiles(uint32_t* value) { tiles = value; }
    virtual KTTMXTilesetInfo* getTileSet() { return tileSet; }
    virtual void setTileSet(KTTMXTilesetInfo* value);
    virtual unsigned int getLayerOrientation() { return layerOrientation; }
    virtual void setLayerOrientation(unsigned int value) { layerOrientation = value; }
    virtual KTDictionary* getProperties() { return properties; }
    virtual void setProperties(KTDictionary* value);

    // The tile's sprite, made on first request; null for an empty tile.
    virtual KTSprite* tileAt(const KTPoint& tileCoordinate);
    virtual KTSprite* appendTileForGID(unsigned int gid, const KTPoint& pos);
    virtual KTSprite* insertTileForGID(unsigned int gid, const KTPoint& pos);
    virtual KTSprite* updateTileForGID(unsigned int gid, const KTPoint& pos);

    void releaseMap();
    void setupTiles();

    // The id without flags; the flag bits go to `flags` when given.
    unsigned int tileGIDAt(const KTPoint& tileCoordinate);
    unsigned int tileGIDAt(const KTPoint& tileCoordinate, ktTMXTileFlags* flags);
    void setTileGID(unsigned int gid, const KTPoint& tileCoordinate);
    void setTileGID(unsigned int gid, const KTPoint& tileCoordinate, ktTMXTileFlags flags);
    void removeTileAt(const KTPoint& tileCoordinate);
    // Bottom-left of the tile in points.
    KTPoint positionAt(const KTPoint& tileCoordinate);
    KTString* propertyNamed(const char* propertyName);

    const char* getLayerName() const { return layerName.c_str(); }
    void setLayerName(const char* name) { layerName = name; }
    ktCArray* getAtlasIndexArray() const { return atlasIndexArray; }

private:
    KTPoint positionForIsoAt(const KTPoint& pos);
    KTPoint positionForOrthoAt(const KTPoint& pos);
    KTPoint positionForHexAt(const KTPoint& pos);
    KTPoint calculateLayerOffset(const KTPoint& offset);
    KTSprite* reusedTileWithRect(const KTRect& rect);
    void setupTileSprite(KTSprite* sprite, const KTPoint& pos, unsigned int gid);
    int vertexZForPos(const KTPoint& pos);
    void parseInternalProperties();
    // Position of tile index z in the atlas index array, or -1.
    int atlasIndexForExistantZ(int z);
    unsigned int atlasIndexForNewZ(int z);
    // Tile index of a tile position, or -1 outside the layer or after releaseMap.
    int tileIndexAt(const KTPoint& pos) const;
    // The tile's rectangle in points, converted with `scale`.
    KTRect tileRect(unsigned int gid, float scale);
    void shiftChildAtlasIndexes(unsigned int from, int delta);

    KTSize layerSize;
    KTSize mapTileSize;
    uint32_t* tiles;
    KTTMXTilesetInfo* tileSet;
    unsigned int layerOrientation;
    KTDictionary* properties;
    std::string layerName;
    uint8_t opacity;
    unsigned int minGID;
    unsigned int maxGID;
    int vertexZvalue;
    bool useAutomaticVertexZ;
    KTSprite* reusedTile;
    ktCArray* atlasIndexArray;
    float contentScaleFactor;
};

} // namespace kite

#endif
