/*
 * Declares the scene node for a whole tile map. A map is made by create or createWithXML, which
 * run the matching init method; that fills the sizes, orientation and containers and adds the
 * layers as children. After that, the lookup methods give access to layers, object groups and
 * properties by name, or by tile id.
 */
#ifndef KITE_RENDER_KTTMXTILEDMAP_H
#define KITE_RENDER_KTTMXTILEDMAP_H

#include "engine/base/KTNode.h"

namespace kite {

class KTArray;
class KTDictionary;
class KTString;
class KTTMXLayer;
class KTTMXLayerInfo;
class KTTMXMapInfo;
class KTTMXObjectGroup;
class KTTMXTilesetInfo;

// A node built from a TMX map: one KTTMXLayer child per visible tile layer, plus the map's
// object groups and properties.
class KTTMXTiledMap : public KTNode {
public:
    KTTMXTiledMap();
    ~KTTMXTiledMap() override;

    static KTTMXTiledMap* create(const char* tmxFile);
    // The map comes back even when the XML cannot be read, then without layers.
    static KTTMXTiledMap* createWithXML(const char* tmxString, const char* resourcePath);

    bool initWithTMXFile(const char* tmxFile);
    bool initWithXML(const char* tmxString, const char* resourcePath);

    virtual const KTSize& getMapSize() { return mapSize; }
    virtual void setMapSize(const KTSize& size) { mapSize = size; }
    virtual const KTSize& getTileSize() { return tileSize; }
    virtual void setTileSize(const KTSize& size) { tileSize = size; }
    virtual int getMapOrientation() { return mapOrientation; }
    virtual void setMapOrientation(int orientation) { mapOrientation = orientation; }
    virtual KTArray* getObjectGroups() { return objectGroups; }
    virtual void setObjectGroups(KTArray* groups);
    virtual KTDictionary* getProperties() { return properties; }
    virtual void setProperties(KTDictionary* value);
    // Makes the layer and takes the tile array over from layerInfo; null when no tile set fits the
    // layer.
    virtual KTTMXLayer* parseLayer(KTTMXLayerInfo* layerInfo, KTTMXMapInfo* mapInfo);

    KTTMXLayer* layerNamed(const char* layerName);
    KTTMXObjectGroup* objectGroupNamed(const char* groupName);
    KTString* propertyNamed(const char* propertyName);
    KTDictionary* propertiesForGID(int gid);

private:
    KTTMXTilesetInfo* tilesetForLayer(KTTMXLayerInfo* layerInfo, KTTMXMapInfo* mapInfo);
    // Adds children and enlarges the content size, so it is meant to run once, on a fresh node.
    void buildWithMapInfo(KTTMXMapInfo* mapInfo);
    void setTileProperties(KTDictionary* value);

    KTSize mapSize;
    KTSize tileSize;
    int mapOrientation;
    // The three containers below are retained here and may be null, so the lookups test them
    // first.
    KTArray* objectGroups;
    KTDictionary* properties;
    KTDictionary* tileProperties;
};

} // namespace kite

#endif
