#include "engine/render/KTTMXXMLParser.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/base/base64.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTLog.h"
#include "engine/render/KTTMXObjectGroup.h"
#include "engine/render/ZipUtils.h"

namespace kite {

namespace {

using Attributes = std::map<std::string, std::string>;

Attributes attributeMap(const char** atts)
{
    Attributes attributes;
    for (int i = 0; atts && atts[i]; i += 2) {
        attributes[atts[i]] = atts[i + 1] ? atts[i + 1] : "";
    }
    return attributes;
}

// A missing attribute reads as empty, so an absent number reads as 0.
const std::string& attribute(const Attributes& attributes, const char* name)
{
    static const std::string empty;
    auto found = attributes.find(name);
    return found == attributes.end() ? empty : found->second;
}

int intAttribute(const Attributes& attributes, const char* name)
{
    return std::atoi(attribute(attributes, name).c_str());
}

float floatAttribute(const Attributes& attributes, const char* name)
{
    return static_cast<float>(std::atof(attribute(attributes, name).c_str()));
}

void logWarning(const std::string& message)
{
    KTLog("Warning: %s", message.c_str());
}

void logError(const std::string& message)
{
    KTLog("Error: %s", message.c_str());
}

template <class T>
void replaceRetained(T*& field, T* value)
{
    if (value) {
        value->retain();
    }
    if (field) {
        field->release();
    }
    field = value;
}

// Little-endian 32-bit ids, whatever the host's byte order.
uint32_t* tilesFromBytes(const unsigned char* bytes, unsigned int count)
{
    auto* tiles = static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned char* b = bytes + i * 4;
        tiles[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return tiles;
}

// Comma-separated decimal ids; null unless exactly `count` ids are found.
uint32_t* tilesFromCSV(const std::string& text, unsigned int count)
{
    auto* tiles = static_cast<uint32_t*>(std::malloc((count ? count : 1) * sizeof(uint32_t)));
    unsigned int found = 0;
    const char* cursor = text.c_str();
    while (*cursor) {
        while (*cursor == ' ' || *cursor == '\n' || *cursor == '\r' || *cursor == '\t') {
            ++cursor;
        }
        if (!*cursor) {
            break;
        }
        char* end = nullptr;
        const unsigned long value = std::strtoul(cursor, &end, 10);
        if (end == cursor || found == count || value > 0xFFFFFFFFul) {
            std::free(tiles);
            return nullptr;
        }
        tiles[found++] = static_cast<uint32_t>(value);
        cursor = end;
        while (*cursor == ' ' || *cursor == '\n' || *cursor == '\r' || *cursor == '\t') {
            ++cursor;
        }
        if (*cursor == ',') {
            ++cursor;
        } else if (*cursor) {
            std::free(tiles);
            return nullptr;
        }
    }
    if (found != count) {
        std::free(tiles);
        return nullptr;
    }
    return tiles;
}

} // namespace

KTRect KTTMXTilesetInfo::rectForGID(unsigned int gid)
{
    KTRect rect;
    rect.size = tileSize;
    gid &= kKTFlippedMask;
    gid = gid - firstGid;
    int tilesPerRow = static_cast<int>((imageSize.width - margin * 2 + spacing) / (tileSize.width + spacing));
    // An image narrower than one tile still holds one column.
    if (tilesPerRow <= 0) {
        tilesPerRow = 1;
    }
    const unsigned int perRow = static_cast<unsigned int>(tilesPerRow);
    rect.origin.x = (gid % perRow) * (tileSize.width + spacing) + margin;
    rect.origin.y = (gid / perRow) * (tileSize.height + spacing) + margin;
    return rect;
}

KTTMXLayerInfo::KTTMXLayerInfo()
    : properties(new KTDictionary()), tiles(nullptr), visible(false), opacity(0), ownTiles(true), minGID(100000),
      maxGID(0)
{
}

KTTMXLayerInfo::~KTTMXLayerInfo()
{
    if (properties) {
        properties->release();
    }
    if (ownTiles) {
        std::free(tiles);
    }
}

void KTTMXLayerInfo::setProperties(KTDictionary* value)
{
    replaceRetained(properties, value);
}

KTDictionary* KTTMXLayerInfo::getProperties()
{
    return properties;
}

KTTMXMapInfo::KTTMXMapInfo()
    : orientation(KTTMXOrientationOrtho), layers(nullptr), tilesets(nullptr), objectGroups(nullptr),
      parentElement(TMXPropertyNone), parentGID(0), layerAttribs(TMXLayerAttribNone), storingCharacters(false),
      properties(nullptr), tileProperties(nullptr), currentFirstGID(0)
{
}

KTTMXMapInfo::~KTTMXMapInfo()
{
    for (KTObject* object : {static_cast<KTObject*>(layers), static_cast<KTObject*>(tilesets),
                             static_cast<KTObject*>(objectGroups), static_cast<KTObject*>(properties),
                             static_cast<KTObject*>(tileProperties)}) {
        if (object) {
            object->release();
        }
    }
}

KTTMXMapInfo* KTTMXMapInfo::formatWithTMXFile(const char* tmxFile)
{
    auto* info = new KTTMXMapInfo();
    if (info->initWithTMXFile(tmxFile)) {
        info->autorelease();
        return info;
    }
    info->release();
    return nullptr;
}

KTTMXMapInfo* KTTMXMapInfo::formatWithXML(const char* tmxString, const char* resourcePath)
{
    auto* info = new KTTMXMapInfo();
    if (info->initWithXML(tmxString, resourcePath)) {
        info->autorelease();
        return info;
    }
    info->release();
    return nullptr;
}

void KTTMXMapInfo::internalInit(const char* tmxFile, const char* resourcePath)
{
    setTilesets(KTArray::create());
    setLayers(KTArray::create());
    if (tmxFile) {
        tmxFileName = KTFileUtils::sharedFileUtils()->fullPathForFilename(tmxFile);
    }
    if (resourcePath) {
        resources = resourcePath;
    }
    setObjectGroups(KTArray::createWithCapacity(4));
    setProperties(KTDictionary::create());
    setTileProperties(KTDictionary::create());
    currentString.clear();
    storingCharacters = false;
    layerAttribs = TMXLayerAttribNone;
    parentElement = TMXPropertyNone;
    currentFirstGID = 0;
}

bool KTTMXMapInfo::initWithTMXFile(const char* tmxFile)
{
    internalInit(tmxFile, nullptr);
    return parseXMLFile(tmxFileName.c_str());
}

bool KTTMXMapInfo::initWithXML(const char* tmxString, const char* resourcePath)
{
    internalInit(nullptr, resourcePath);
    return parseXMLString(tmxString);
}

bool KTTMXMapInfo::parseXMLString(const char* xmlString)
{
    if (!xmlString || !*xmlString) {
        return false;
    }
    KTSAXParser parser;
    if (!parser.init("UTF-8")) {
        return false;
    }
    parser.setDelegator(this);
    return parser.parse(xmlString, static_cast<unsigned int>(std::strlen(xmlString)));
}

bool KTTMXMapInfo::parseXMLFile(const char* xmlFilename)
{
    KTSAXParser parser;
    if (!parser.init("UTF-8")) {
        return false;
    }
    parser.setDelegator(this);
    return parser.parseFile(KTFileUtils::sharedFileUtils()->fullPathForFilename(xmlFilename));
}

void KTTMXMapInfo::setLayers(KTArray* value)
{
    replaceRetained(layers, value);
}

void KTTMXMapInfo::setTilesets(KTArray* value)
{
    replaceRetained(tilesets, value);
}

void KTTMXMapInfo::setObjectGroups(KTArray* value)
{
    replaceRetained(objectGroups, value);
}

void KTTMXMapInfo::setProperties(KTDictionary* value)
{
    replaceRetained(properties, value);
}

void KTTMXMapInfo::setTileProperties(KTDictionary* value)
{
    replaceRetained(tileProperties, value);
}

std::string KTTMXMapInfo::resolvedPath(const std::string& source) const
{
    const size_t slash = tmxFileName.rfind('/');
    if (slash != std::string::npos) {
        return tmxFileName.substr(0, slash + 1) + source;
    }
    return resources.empty() ? source : resources + "/" + source;
}

void KTTMXMapInfo::startElement(void*, const char* name, const char** atts)
{
    const Attributes attributes = attributeMap(atts);
    const std::string element = name;
    auto* lastTileset = static_cast<KTTMXTilesetInfo*>(tilesets->lastObject());
    auto* lastGroup = static_cast<KTTMXObjectGroup*>(objectGroups->lastObject());

    if (element == "map") {
        const std::string& version = attribute(attributes, "version");
        if (version != "1.0") {
            logWarning("kite: TMXFormat: Unsupported TMX version: " + version);
        }
        const std::string& orientationName = attribute(attributes, "orientation");
        if (orientationName == "orthogonal") {
            orientation = KTTMXOrientationOrtho;
        } else if (orientationName == "isometric") {
            orientation = KTTMXOrientationIso;
        } else if (orientationName == "hexagonal") {
            orientation = KTTMXOrientationHex;
        } else {
            logWarning("kite: TMXFomat: Unsupported orientation: " + std::to_string(orientation));
        }
        mapSize = KTSize(floatAttribute(attributes, "width"), floatAttribute(attributes, "height"));
        tileSize = KTSize(floatAttribute(attributes, "tilewidth"), floatAttribute(attributes, "tileheight"));
        parentElement = TMXPropertyMap;
    } else if (element == "tileset" && !attribute(attributes, "source").empty()) {
        const std::string& source = attribute(attributes, "source");
        const size_t slash = tmxFileName.rfind('/');
        const std::string externalFile =
            slash != std::string::npos ? tmxFileName.substr(0, slash + 1) + source : resources + "/" + source;
        currentFirstGID = static_cast<unsigned int>(intAttribute(attributes, "firstgid"));
        parseXMLFile(KTFileUtils::sharedFileUtils()->fullPathForFilename(externalFile.c_str()).c_str());
    } else if (element == "tileset") {
        auto* tileset = new KTTMXTilesetInfo();
        tileset->name = attribute(attributes, "name");
        if (currentFirstGID == 0) {
            tileset->firstGid = static_cast<unsigned int>(intAttribute(attributes, "firstgid"));
        } else {
            tileset->firstGid = currentFirstGID;
            currentFirstGID = 0;
        }
        tileset->spacing = static_cast<unsigned int>(intAttribute(attributes, "spacing"));
        tileset->margin = static_cast<unsigned int>(intAttribute(attributes, "margin"));
        tileset->tileSize = KTSize(floatAttribute(attributes, "tilewidth"), floatAttribute(attributes, "tileheight"));
        tilesets->addObject(tileset);
        tileset->release();
    } else if (element == "tile") {
        if (!lastTileset) {
            logWarning("TMX tile map: tile outside a tile set ignored");
            return;
        }
        parentGID = lastTileset->firstGid + static_cast<unsigned int>(intAttribute(attributes, "id"));
        tileProperties->setObject(KTDictionary::create(), static_cast<intptr_t>(parentGID));
        parentElement = TMXPropertyTile;
    } else if (element == "layer") {
        auto* layer = new KTTMXLayerInfo();
        layer->name = attribute(attributes, "name");
        layer->layerSize = KTSize(floatAttribute(attributes, "width"), floatAttribute(attributes, "height"));
        layer->visible = attribute(attributes, "visible") != "0";
        const std::string& opacity = attribute(attributes, "opacity");
        layer->opacity = opacity.empty() ? 255 : static_cast<uint8_t>(static_cast<int>(std::atof(opacity.c_str()) * 255));
        layer->offset = KTPoint(floatAttribute(attributes, "x"), floatAttribute(attributes, "y"));
        layers->addObject(layer);
        layer->release();
        parentElement = TMXPropertyLayer;
    } else if (element == "objectgroup") {
        auto* group = new KTTMXObjectGroup();
        group->setGroupName(attribute(attributes, "name").c_str());
        group->setPositionOffset(KTPoint(floatAttribute(attributes, "x") * tileSize.width,
                                         floatAttribute(attributes, "y") * tileSize.height));
        objectGroups->addObject(group);
        group->release();
        parentElement = TMXPropertyObjectGroup;
    } else if (element == "image") {
        if (!lastTileset) {
            logWarning("TMX tile map: image outside a tile set ignored");
            return;
        }
        lastTileset->sourceImage = resolvedPath(attribute(attributes, "source"));
    } else if (element == "data") {
        // Each layer states its own encoding; one layer's compression must not leak into the next.
        layerAttribs = TMXLayerAttribNone;
        currentString.clear();
        const std::string& encoding = attribute(attributes, "encoding");
        const std::string& compression = attribute(attributes, "compression");
        if (encoding == "base64") {
            layerAttribs |= TMXLayerAttribBase64;
            storingCharacters = true;
            if (compression == "gzip") {
                layerAttribs |= TMXLayerAttribGzip;
            } else if (compression == "zlib") {
                layerAttribs |= TMXLayerAttribZlib;
            }
        } else if (encoding == "csv") {
            storingCharacters = true;
        }
    } else if (element == "object") {
        if (!lastGroup) {
            logWarning("TMX tile map: object outside an object group ignored");
            return;
        }
        auto* object = new KTDictionary();
        for (const char* key : {"name", "type", "width", "height", "gid"}) {
            object->setObject(KTString::create(attribute(attributes, key)), std::string(key));
        }
        const KTPoint& offset = lastGroup->getPositionOffset();
        const int x = intAttribute(attributes, "x") + static_cast<int>(offset.x);
        const int y = static_cast<int>(mapSize.height * tileSize.height) - intAttribute(attributes, "height") -
                      intAttribute(attributes, "y") - static_cast<int>(offset.y);
        object->setObject(KTString::createWithFormat("%d", x), std::string("x"));
        object->setObject(KTString::createWithFormat("%d", y), std::string("y"));
        lastGroup->getObjects()->addObject(object);
        object->release();
        parentElement = TMXPropertyObject;
    } else if (element == "property") {
        const std::string& propertyName = attribute(attributes, "name");
        KTString* value = KTString::create(attribute(attributes, "value"));
        KTDictionary* target = nullptr;
        switch (parentElement) {
        case TMXPropertyMap:
            target = properties;
            break;
        case TMXPropertyLayer:
            target = static_cast<KTTMXLayerInfo*>(layers->lastObject())->getProperties();
            break;
        case TMXPropertyObjectGroup:
            target = lastGroup->getProperties();
            break;
        case TMXPropertyObject:
            target = static_cast<KTDictionary*>(lastGroup->getObjects()->lastObject());
            break;
        case TMXPropertyTile:
            target = static_cast<KTDictionary*>(tileProperties->objectForKey(static_cast<intptr_t>(parentGID)));
            break;
        default:
            logWarning("TMX tile map: Parent element is unsupported. Cannot add property named '" + propertyName +
                       "' with value '" + value->getCString() + "'");
            break;
        }
        if (target) {
            target->setObject(value, propertyName);
        }
    } else if (element == "polygon") {
        KTDictionary* object = lastGroup ? static_cast<KTDictionary*>(lastGroup->getObjects()->lastObject()) : nullptr;
        if (!object) {
            logWarning("TMX tile map: polygon outside an object ignored");
            return;
        }
        const KTPoint& offset = lastGroup->getPositionOffset();
        KTArray* points = KTArray::create();
        const std::string& text = attribute(attributes, "points");
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(' ', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            const std::string token = text.substr(start, end - start);
            start = end + 1;
            if (token.empty()) {
                continue;
            }
            const size_t comma = token.find(',');
            const std::string yText = comma == std::string::npos ? std::string() : token.substr(comma + 1);
            auto* point = KTDictionary::create();
            point->setObject(KTString::createWithFormat("%d", std::atoi(token.c_str()) + static_cast<int>(offset.x)),
                             std::string("x"));
            point->setObject(KTString::createWithFormat("%d", std::atoi(yText.c_str()) + static_cast<int>(offset.y)),
                             std::string("y"));
            points->addObject(point);
        }
        object->setObject(points, std::string("points"));
    }
}

void KTTMXMapInfo::endElement(void*, const char* name)
{
    const std::string element = name;
    if (element == "data") {
        if (storingCharacters) {
            decodeLayerData();
        }
    } else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object") {
        parentElement = TMXPropertyNone;
    }
}

void KTTMXMapInfo::decodeLayerData()
{
    storingCharacters = false;
    auto* layer = static_cast<KTTMXLayerInfo*>(layers->lastObject());
    if (!layer) {
        logError("kite: TiledMap: layer data outside a layer");
        currentString.clear();
        return;
    }
    const unsigned int tileCount =
        static_cast<unsigned int>(layer->layerSize.width) * static_cast<unsigned int>(layer->layerSize.height);

    if (!(layerAttribs & TMXLayerAttribBase64)) {
        uint32_t* tiles = tilesFromCSV(currentString, tileCount);
        if (!tiles) {
            logError("kite: TiledMap: decode data error");
            return;
        }
        layer->tiles = tiles;
        currentString.clear();
        return;
    }

    unsigned char* decoded = nullptr;
    const int decodedLength = base64Decode(reinterpret_cast<unsigned char*>(&currentString[0]),
                                           static_cast<unsigned int>(currentString.size()), &decoded);
    if (!decoded || decodedLength <= 0) {
        std::free(decoded);
        logError("kite: TiledMap: decode data error");
        return;
    }
    unsigned char* bytes = decoded;
    unsigned int length = static_cast<unsigned int>(decodedLength);
    if (layerAttribs & (TMXLayerAttribGzip | TMXLayerAttribZlib)) {
        unsigned char* inflated = nullptr;
        length = ZipUtils::ktInflateMemoryWithHint(decoded, length, &inflated, tileCount * 4);
        std::free(decoded);
        if (!inflated) {
            logError("kite: TiledMap: inflate data error");
            return;
        }
        bytes = inflated;
    }
    // Fewer ids than tiles would let the layer read past the array.
    if (length < tileCount * 4) {
        logError("kite: TiledMap: layer data holds fewer tiles than the layer");
    } else {
        layer->tiles = tilesFromBytes(bytes, tileCount);
        currentString.clear();
    }
    std::free(bytes);
}

void KTTMXMapInfo::textHandler(void*, const char* text, int length)
{
    if (storingCharacters) {
        currentString.append(text, static_cast<size_t>(length));
    }
}

} // namespace kite
