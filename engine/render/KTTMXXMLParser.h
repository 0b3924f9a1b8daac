#ifndef KITE_RENDER_KTTMXXMLPARSER_H
#define KITE_RENDER_KTTMXXMLPARSER_H

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"
#include "engine/base/KTSAXParser.h"

namespace kite {

class KTArray;
class KTDictionary;

enum {
    KTTMXOrientationOrtho = 0,
    KTTMXOrientationHex = 1,
    KTTMXOrientationIso = 2,
};

enum {
    TMXLayerAttribNone = 1 << 0,
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
    TMXLayerAttribZlib = 1 << 3,
};

enum {
    TMXPropertyNone,
    TMXPropertyMap,
    TMXPropertyLayer,
    TMXPropertyObjectGroup,
    TMXPropertyObject,
    TMXPropertyTile,
};

// Flip bits in the top of a global tile id.
typedef enum ktTMXTileFlags_ : uint32_t {
    kKTTMXTileHorizontalFlag = 0x80000000,
    kKTTMXTileVerticalFlag = 0x40000000,
    kKTTMXTileDiagonalFlag = 0x20000000,
    // Hexagonal maps' 120-degree rotation; read (masked off the id) but not drawn.
    kKTTMXTileRotatedHexagonal120Flag = 0x10000000,
    kKTFlipedAll = (kKTTMXTileHorizontalFlag | kKTTMXTileVerticalFlag | kKTTMXTileDiagonalFlag |
                    kKTTMXTileRotatedHexagonal120Flag),
    kKTFlippedMask = ~(kKTFlipedAll),
} ktTMXTileFlags;

// One tile set: where its tiles sit in its image.
class KTTMXTilesetInfo : public KTObject {
public:
    // The tile's rectangle in the tile-set image, in pixels.
    KTRect rectForGID(unsigned int gid);

    std::string name;
    unsigned int firstGid = 0;
    KTSize tileSize;
    unsigned int spacing = 0;
    unsigned int margin = 0;
    std::string sourceImage;
    KTSize imageSize;
};

// One tile layer as read: its decoded global ids, row by row from the top row.
class KTTMXLayerInfo : public KTObject {
public:
    KTTMXLayerInfo();
    ~KTTMXLayerInfo() override;

    virtual void setProperties(KTDictionary* properties);
    virtual KTDictionary* getProperties();

    KTDictionary* properties;
    std::string name;
    KTSize layerSize;
    // malloc'd; null when the layer data could not be decoded.
    uint32_t* tiles;
    bool visible;
    uint8_t opacity;
    bool ownTiles;
    unsigned int minGID;
    unsigned int maxGID;
    KTPoint offset;
};

// Reads a TMX map into tile sets, layers, object groups and properties.
class KTTMXMapInfo : public KTObject, public KTSAXDelegator {
public:
    KTTMXMapInfo();
    ~KTTMXMapInfo() override;

    static KTTMXMapInfo* formatWithTMXFile(const char* tmxFile);
    static KTTMXMapInfo* formatWithXML(const char* tmxString, const char* resourcePath);

    bool initWithTMXFile(const char* tmxFile);
    bool initWithXML(const char* tmxString, const char* resourcePath);
    bool parseXMLFile(const char* xmlFilename);
    bool parseXMLString(const char* xmlString);

    virtual int getOrientation() { return orientation; }
    virtual void setOrientation(int value) { orientation = value; }
    virtual const KTSize& getMapSize() { return mapSize; }
    virtual void setMapSize(const KTSize& size) { mapSize = size; }
    virtual const KTSize& getTileSize() { return tileSize; }
    virtual void setTileSize(const KTSize& size) { tileSize = size; }
    virtual KTArray* getLayers() { return layers; }
    virtual void setLayers(KTArray* value);
    virtual KTArray* getTilesets() { return tilesets; }
    virtual void setTilesets(KTArray* value);
    virtual KTArray* getObjectGroups() { return objectGroups; }
    virtual void setObjectGroups(KTArray* value);
    virtual int getParentElement() { return parentElement; }
    virtual void setParentElement(int value) { parentElement = value; }
    virtual unsigned int getParentGID() { return parentGID; }
    virtual void setParentGID(unsigned int value) { parentGID = value; }
    virtual int getLayerAttribs() { return layerAttribs; }
    virtual void setLayerAttribs(int value) { layerAttribs = value; }
    virtual bool getStoringCharacters() { return storingCharacters; }
    virtual void setStoringCharacters(bool value) { storingCharacters = value; }
    virtual KTDictionary* getProperties() { return properties; }
    virtual void setProperties(KTDictionary* value);

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* text, int length) override;

    KTDictionary* getTileProperties() { return tileProperties; }
    void setTileProperties(KTDictionary* value);

    const std::string& getCurrentString() const { return currentString; }
    void setCurrentString(const char* value) { currentString = value; }
    const std::string& getTMXFileName() const { return tmxFileName; }
    void setTMXFileName(const char* fileName) { tmxFileName = fileName; }

private:
    void internalInit(const char* tmxFileName, const char* resourcePath);
    // A path beside the TMX file, or in the resource folder when the map came from text.
    std::string resolvedPath(const std::string& source) const;
    void decodeLayerData();
    // Logs what the map uses that cannot be read (once) and makes the parse fail.
    void refuse(const std::string& what);
    void startTileset(const std::map<std::string, std::string>& attributes);
    void startExternalTileset(const std::string& source, unsigned int firstGid);
    void startImage(const std::string& source);

    int orientation;
    KTSize mapSize;
    KTSize tileSize;
    KTArray* layers;
    KTArray* tilesets;
    KTArray* objectGroups;
    int parentElement;
    unsigned int parentGID;
    int layerAttribs;
    bool storingCharacters;
    KTDictionary* properties;
    std::string tmxFileName;
    std::string resources;
    std::string currentString;
    KTDictionary* tileProperties;
    unsigned int currentFirstGID;
    // The full path of the external tile set being read, empty while reading the map itself.
    std::string externalTilesetFile;
    bool insideTile;
    bool refused;
};

} // namespace kite

#endif
