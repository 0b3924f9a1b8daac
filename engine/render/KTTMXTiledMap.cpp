/*
 * Builds a node tree from a parsed TMX map. Both init methods let KTTMXMapInfo do the parsing and
 * then pass its result to buildWithMapInfo, which copies the sizes, retains the shared
 * dictionaries and object groups, and adds a KTTMXLayer child for each visible layer that has
 * tiles. The retained containers outlive the autoreleased map info. The lookups by name or tile id
 * then read the children and those containers.
 */
#include "engine/render/KTTMXTiledMap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTTMXLayer.h"
#include "engine/render/KTTMXObjectGroup.h"
#include "engine/render/KTTMXXMLParser.h"

namespace kite {

namespace {

template <class T>
void replaceRetained(T*& field, T* value)
{
    // The new value is retained first: if it is the object already held, releasing first could
    // destroy it. Null is fine on either side.
    if (value) {
        value->retain();
    }
    if (field) {
        field->release();
    }
    field = value;
}

} // namespace

KTTMXTiledMap::KTTMXTiledMap()
    : mapOrientation(KTTMXOrientationOrtho), objectGroups(nullptr), properties(nullptr), tileProperties(nullptr)
{
}

KTTMXTiledMap::~KTTMXTiledMap()
{
    // Setting null releases the held reference, so the setters double as cleanup.
    setObjectGroups(nullptr);
    setProperties(nullptr);
    setTileProperties(nullptr);
}

KTTMXTiledMap* KTTMXTiledMap::create(const char* tmxFile)
{
    auto* map = new KTTMXTiledMap();
    if (map->initWithTMXFile(tmxFile)) {
        map->autorelease();
        return map;
    }
    map->release();
    return nullptr;
}

KTTMXTiledMap* KTTMXTiledMap::createWithXML(const char* tmxString, const char* resourcePath)
{
    auto* map = new KTTMXTiledMap();
    map->initWithXML(tmxString, resourcePath);
    map->autorelease();
    return map;
}

bool KTTMXTiledMap::initWithTMXFile(const char* tmxFile)
{
    // buildWithMapInfo grows the content size from its current value, so it has to start at zero.
    setContentSize(KTSizeZero);
    KTTMXMapInfo* mapInfo = KTTMXMapInfo::formatWithTMXFile(tmxFile);
    if (!mapInfo) {
        return false;
    }
    buildWithMapInfo(mapInfo);
    return true;
}

bool KTTMXTiledMap::initWithXML(const char* tmxString, const char* resourcePath)
{
    setContentSize(KTSizeZero);
    KTTMXMapInfo* mapInfo = KTTMXMapInfo::formatWithXML(tmxString, resourcePath);
    if (!mapInfo) {
        return false;
    }
    buildWithMapInfo(mapInfo);
    return true;
}

void KTTMXTiledMap::setObjectGroups(KTArray* groups)
{
    replaceRetained(objectGroups, groups);
}

void KTTMXTiledMap::setProperties(KTDictionary* value)
{
    replaceRetained(properties, value);
}

void KTTMXTiledMap::setTileProperties(KTDictionary* value)
{
    replaceRetained(tileProperties, value);
}

// Picks a single tile set for the whole layer, trying the last one in the list first. A set is
// taken as soon as one tile's id, flag bits masked off, reaches its firstGid. With sets starting
// at 1 and 101, a layer holding ids 5 and 120 gets the second set, and a layer holding only 5 gets
// the first. Null means that the layer has no tiles or that no set fits.
KTTMXTilesetInfo* KTTMXTiledMap::tilesetForLayer(KTTMXLayerInfo* layerInfo, KTTMXMapInfo* mapInfo)
{
    KTArray* tilesets = mapInfo->getTilesets();
    const auto width = static_cast<unsigned int>(layerInfo->layerSize.width);
    const auto height = static_cast<unsigned int>(layerInfo->layerSize.height);
    if (tilesets && layerInfo->tiles) {
        for (unsigned int i = tilesets->count(); i-- > 0;) {
            auto* tileset = static_cast<KTTMXTilesetInfo*>(tilesets->objectAtIndex(i));
            if (!tileset) {
                break;
            }
            for (unsigned int y = 0; y < height; ++y) {
                for (unsigned int x = 0; x < width; ++x) {
                    const uint32_t gid = layerInfo->tiles[x + y * width];
                    if (gid != 0 && (gid & kKTFlippedMask) >= tileset->firstGid) {
                        return tileset;
                    }
                }
            }
        }
    }
    KTLog("Warning: %s", ("kite: Warning: TMX Layer '" + layerInfo->name + "' has no tiles").c_str());
    return nullptr;
}

KTTMXLayer* KTTMXTiledMap::parseLayer(KTTMXLayerInfo* layerInfo, KTTMXMapInfo* mapInfo)
{
    KTTMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    if (!tileset) {
        return nullptr;
    }
    KTTMXLayer* layer = KTTMXLayer::create(tileset, layerInfo, mapInfo);
    if (!layer) {
        return nullptr;
    }
    // The layer uses the same tile array from here on, so the info must no longer free it in its
    // destructor. When create fails, this line is not reached and the info still frees the array.
    layerInfo->ownTiles = false;
    layer->setupTiles();
    return layer;
}

void KTTMXTiledMap::buildWithMapInfo(KTTMXMapInfo* mapInfo)
{
    mapSize = mapInfo->getMapSize();
    tileSize = mapInfo->getTileSize();
    mapOrientation = mapInfo->getOrientation();
    setObjectGroups(mapInfo->getObjectGroups());
    setProperties(mapInfo->getProperties());
    setTileProperties(mapInfo->getTileProperties());

    int index = 0;
    KTArray* layers = mapInfo->getLayers();
    if (!layers) {
        return;
    }
    for (KTObject* object : *layers) {
        auto* layerInfo = static_cast<KTTMXLayerInfo*>(object);
        if (!layerInfo) {
            break;
        }
        if (!layerInfo->visible) {
            continue;
        }
        KTTMXLayer* child = parseLayer(layerInfo, mapInfo);
        if (!child) {
            KTLog("Parse layer failed no tmx layer for '%s'", layerInfo->name.c_str());
            continue;
        }
        // The index serves as both z order and tag, and it advances only for layers really added.
        // If the second of three layers is hidden, the other two get 0 and 1.
        addChild(child, index, index);
        const KTSize& childSize = child->getContentSize();
        const KTSize& currentSize = getContentSize();
        // The map becomes as large as its largest layer on each axis: layers of 320x480 and
        // 640x240 give 640x480.
        setContentSize(KTSize(std::max(currentSize.width, childSize.width),
                              std::max(currentSize.height, childSize.height)));
        ++index;
    }
}

KTTMXLayer* KTTMXTiledMap::layerNamed(const char* layerName)
{
    if (!layerName || !children) {
        return nullptr;
    }
    for (KTObject* object : *children) {
        // Children of other types may sit beside the layers, hence the checked cast.
        auto* layer = dynamic_cast<KTTMXLayer*>(object);
        if (layer && std::strcmp(layer->getLayerName(), layerName) == 0) {
            return layer;
        }
    }
    return nullptr;
}

KTTMXObjectGroup* KTTMXTiledMap::objectGroupNamed(const char* groupName)
{
    if (!groupName || !objectGroups) {
        return nullptr;
    }
    for (KTObject* object : *objectGroups) {
        // The cast is unchecked, so the array given to setObjectGroups must hold KTTMXObjectGroup
        // objects.
        auto* group = static_cast<KTTMXObjectGroup*>(object);
        if (group && std::strcmp(group->getGroupName(), groupName) == 0) {
            return group;
        }
    }
    return nullptr;
}

KTString* KTTMXTiledMap::propertyNamed(const char* propertyName)
{
    return properties ? dynamic_cast<KTString*>(properties->objectForKey(std::string(propertyName))) : nullptr;
}

KTDictionary* KTTMXTiledMap::propertiesForGID(int gid)
{
    // The key is the tile set's first id plus the tile's local id, as the parser stores it, so the
    // id must come without flip bits.
    return tileProperties ? dynamic_cast<KTDictionary*>(tileProperties->objectForKey(static_cast<intptr_t>(gid)))
                          : nullptr;
}

} // namespace kite
