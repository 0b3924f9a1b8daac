/*
 * Turns TMX text or a TMX file into a KTTMXMapInfo holding layers, tile sets, object groups and
 * properties. internalInit creates the empty containers and must run before parsing, because the
 * SAX callbacks read them. The callbacks arrive in document order and keep their state in members:
 * child elements attach to the last object added to a list, parentElement tells where a property
 * goes, and currentString gathers layer text until decodeLayerData runs. Unsupported or
 * out-of-range input goes to refuse, after which the callbacks do nothing and the parse reports
 * failure.
 */
#include "engine/render/KTTMXXMLParser.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/base/base64.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTTMXObjectGroup.h"
#include "engine/render/ZipUtils.h"

namespace kite {

namespace {

using Attributes = std::map<std::string, std::string>;

Attributes attributeMap(const char** atts)
{
    Attributes attributes;
    // SAX passes names and values in turn, ended by a null name, hence the step of two. A null
    // array gives an empty map.
    for (int i = 0; atts && atts[i]; i += 2) {
        attributes[atts[i]] = atts[i + 1] ? atts[i + 1] : "";
    }
    return attributes;
}

// A missing attribute reads as empty, so an absent number reads as 0.
const std::string& attribute(const Attributes& attributes, const char* name)
{
    // Static, so that the reference returned for a missing attribute stays valid. A reference to a
    // found value lives only as long as the map it came from.
    static const std::string empty;
    auto found = attributes.find(name);
    return found == attributes.end() ? empty : found->second;
}

int intAttribute(const Attributes& attributes, const char* name)
{
    // atoi stops at the first character that is not part of the number, so "32px" reads as 32 and
    // "abc" as 0.
    return std::atoi(attribute(attributes, name).c_str());
}

float floatAttribute(const Attributes& attributes, const char* name)
{
    return static_cast<float>(std::atof(attribute(attributes, name).c_str()));
}

// Sizes and counts a map may state: anything beyond is a broken or hostile file, and such
// values reach integer casts and allocations.
constexpr float kMaxSide = 65535.0f;
// Caps a layer at 1048576 tiles, which is 4 MiB of ids. A layer of 65535x16 passes with 1048560
// tiles, and 65535x17 does not.
constexpr double kMaxLayerTiles = 1024.0 * 1024;
// Bounds a layer's x and y offset in both directions.
constexpr float kMaxCoordinate = 1.0e9f;

// The number `name` holds (0 when absent), or false when it lies outside [low, high].
bool boundedAttribute(const Attributes& attributes, const char* name, float low, float high, float& value)
{
    value = floatAttribute(attributes, name);
    // atof also accepts "nan" and "inf". Both fail here, since a comparison with NaN is false, so
    // neither reaches an integer cast.
    return value >= low && value <= high;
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
    // Retain comes before release so that setting the object already held does not destroy it.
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
    // At least one slot is requested, because malloc may return null for zero bytes and null means
    // failure to the caller. malloc it must be, as the array is later released with free.
    auto* tiles = static_cast<uint32_t*>(std::malloc((count ? count : 1) * sizeof(uint32_t)));
    if (!tiles) {
        return nullptr;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned char* b = bytes + i * 4;
        // The caller guarantees count * 4 readable bytes. The bytes 01 02 00 00 give 1 + 2 * 256 =
        // 513. Each byte is widened to unsigned before the shift, since shifting 128 or more by 24
        // would overflow a signed int, and the top bits do occur because they carry flip flags.
        tiles[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return tiles;
}

// Comma-separated decimal ids; null unless exactly `count` ids are found.
uint32_t* tilesFromCSV(const std::string& text, unsigned int count)
{
    // Every id takes a digit and a comma but the last: text too short for the layer is refused
    // before its ids are allocated.
    if (count > text.size() / 2 + 1) {
        return nullptr;
    }
    auto* tiles = static_cast<uint32_t*>(std::malloc((count ? count : 1) * sizeof(uint32_t)));
    if (!tiles) {
        return nullptr;
    }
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
        // Three failures meet here: no number at the cursor (as in "1,,2"), more ids than tiles,
        // and a value beyond 32 bits where long is wider than that.
        if (end == cursor || found == count || value > 0xFFFFFFFFul) {
            std::free(tiles);
            return nullptr;
        }
        tiles[found++] = static_cast<uint32_t>(value);
        cursor = end;
        while (*cursor == ' ' || *cursor == '\n' || *cursor == '\r' || *cursor == '\t') {
            ++cursor;
        }
        // An id must be followed by a comma or the end of the text, so "1 2" fails. A comma after
        // the last id is accepted, because the loop then ends at the terminator.
        if (*cursor == ',') {
            ++cursor;
        } else if (*cursor) {
            std::free(tiles);
            return nullptr;
        }
    }
    // Too few ids would leave the rest of the array uninitialised.
    if (found != count) {
        std::free(tiles);
        return nullptr;
    }
    return tiles;
}

} // namespace

// Finds a tile's rectangle in the tile set image by its column and row. With firstGid 1, 32x32
// tiles, spacing 2, margin 1 and an image 136 wide, a row holds (136 - 2 + 2) / 34 = 4 tiles. Id 6
// is then local tile 5, in column 1 and row 1, with its origin at (35, 35). The id must not be
// below firstGid, or the unsigned subtraction wraps. imageSize has to be set beforehand; the
// parser records just the image path.
KTRect KTTMXTilesetInfo::rectForGID(unsigned int gid)
{
    KTRect rect;
    rect.size = tileSize;
    gid &= kKTFlippedMask;
    gid = gid - firstGid;
    const float stride = tileSize.width + spacing;
    // One spacing is added because the last column has none after it. A stride of zero falls back
    // to one column instead of dividing by zero.
    const float columns = stride > 0.0f ? (imageSize.width - margin * 2.0f + spacing) / stride : 1.0f;
    // An image narrower than one tile still holds one column.
    const unsigned int perRow = columns >= 1.0f && columns < kMaxSide ? static_cast<unsigned int>(columns) : 1;
    rect.origin.x = (gid % perRow) * (tileSize.width + spacing) + margin;
    rect.origin.y = (gid / perRow) * (tileSize.height + spacing) + margin;
    return rect;
}

// tiles stays null until layer data has been decoded, which is how a second data element and an
// empty layer are recognised.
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
    // The array belongs to the info until KTTMXTiledMap hands it to a layer and clears ownTiles.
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
      properties(nullptr), tileProperties(nullptr), currentFirstGID(0), insideTile(false), refused(false)
{
}

KTTMXMapInfo::~KTTMXMapInfo()
{
    // The containers are null if internalInit was not run, so each one is tested.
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
    // The lists must exist before parsing starts: startElement asks tilesets and objectGroups for
    // their last object on entry.
    setTilesets(KTArray::create());
    setLayers(KTArray::create());
    // The full path is kept because files named in the map are found relative to it. For a map
    // given as text it stays empty, and resources takes its place.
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
    externalTilesetFile.clear();
    insideTile = false;
    refused = false;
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
    // The SAX parser may well finish after a refusal, since the callbacks simply return, so the
    // flag has to be tested as well.
    return parser.parse(xmlString, static_cast<unsigned int>(std::strlen(xmlString))) && !refused;
}

bool KTTMXMapInfo::parseXMLFile(const char* xmlFilename)
{
    // The parser is local because this method is re-entered: startExternalTileset calls it from
    // inside a callback of the map's own parse. Both parses report to this same object and fill
    // the same lists.
    KTSAXParser parser;
    if (!parser.init("UTF-8")) {
        return false;
    }
    parser.setDelegator(this);
    return parser.parseFile(KTFileUtils::sharedFileUtils()->fullPathForFilename(xmlFilename)) && !refused;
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
    // For a map at "maps/level.tmx", the source "tiles.png" becomes "maps/tiles.png". The resource
    // directory is used when the map's path holds no slash.
    const size_t slash = tmxFileName.rfind('/');
    if (slash != std::string::npos) {
        return tmxFileName.substr(0, slash + 1) + source;
    }
    return resources.empty() ? source : resources + "/" + source;
}

void KTTMXMapInfo::refuse(const std::string& what)
{
    // The first reason alone is logged. The flag then stays set, so one refusal fails the whole
    // map, even when it came from an external tile set file.
    if (!refused) {
        const std::string& file = tmxFileName.empty() ? std::string("TMX text") : tmxFileName;
        logError("kite: TMX: " + file + ": " + what);
    }
    refused = true;
}

void KTTMXMapInfo::startTileset(const Attributes& attributes)
{
    float tileWidth = 0.0f;
    float tileHeight = 0.0f;
    float spacing = 0.0f;
    float margin = 0.0f;
    // A zero tile width would divide by zero when tiles are looked up in the image.
    if (!boundedAttribute(attributes, "tilewidth", 1.0f, kMaxSide, tileWidth) ||
        !boundedAttribute(attributes, "tileheight", 1.0f, kMaxSide, tileHeight) ||
        !boundedAttribute(attributes, "spacing", 0.0f, kMaxSide, spacing) ||
        !boundedAttribute(attributes, "margin", 0.0f, kMaxSide, margin)) {
        refuse("tile set '" + attribute(attributes, "name") + "' has no usable tile size, spacing or margin");
        return;
    }
    auto* tileset = new KTTMXTilesetInfo();
    tileset->name = attribute(attributes, "name");
    // A nonzero currentFirstGID means that this element comes from an external file. The first id
    // is then the one stated by the map, as the map assigns the ids. It is reset after use so that
    // the next inline tile set reads its own.
    if (currentFirstGID == 0) {
        tileset->firstGid = static_cast<unsigned int>(intAttribute(attributes, "firstgid"));
    } else {
        tileset->firstGid = currentFirstGID;
        currentFirstGID = 0;
    }
    tileset->spacing = static_cast<unsigned int>(spacing);
    tileset->margin = static_cast<unsigned int>(margin);
    tileset->tileSize = KTSize(tileWidth, tileHeight);
    tilesets->addObject(tileset);
    // The list holds its own reference, so the one from new is given up.
    tileset->release();
}

void KTTMXMapInfo::startExternalTileset(const std::string& source, unsigned int firstGid)
{
    // A nonempty name means that a tile set file is being read. Refusing another one here limits
    // nesting to one level, so files that name each other cannot recurse without end.
    if (!externalTilesetFile.empty()) {
        refuse("tile set " + externalTilesetFile + " names a further tile set file");
        return;
    }
    const size_t slash = tmxFileName.rfind('/');
    const std::string externalFile =
        slash != std::string::npos ? tmxFileName.substr(0, slash + 1) + source : resources + "/" + source;
    const std::string fullPath = KTFileUtils::sharedFileUtils()->fullPathForFilename(externalFile.c_str());
    // Reading the map again as a tile set would start the same elements over from within
    // themselves.
    if (fullPath == tmxFileName) {
        refuse("a tile set names the map itself as its file");
        return;
    }
    currentFirstGID = firstGid;
    externalTilesetFile = fullPath;
    parseXMLFile(fullPath.c_str());
    // Cleared after the nested parse, since startImage and startElement use the name to tell
    // whether they are inside a tile set file.
    externalTilesetFile.clear();
}

void KTTMXMapInfo::startImage(const std::string& source)
{
    auto* lastTileset = static_cast<KTTMXTilesetInfo*>(tilesets->lastObject());
    if (!lastTileset) {
        logWarning("TMX tile map: image outside a tile set ignored");
        return;
    }
    // Tiles are cut from one image per tile set, and an image inside a tile element belongs to
    // that tile alone.
    if (insideTile) {
        refuse("image-collection tile sets (an image per tile) are not supported");
        return;
    }
    // The path beside the map is tried first. With the map in "maps/", the tile set in
    // "maps/sets/" and the image "grass.png", "maps/grass.png" is used if it exists, otherwise
    // "maps/sets/grass.png". If neither exists, the first path is kept.
    std::string path = resolvedPath(source);
    // The map editor keeps an external tile set's image beside the tile set file.
    if (!externalTilesetFile.empty() && !KTFileUtils::sharedFileUtils()->isFileExist(path)) {
        const std::string besideTileset =
            externalTilesetFile.substr(0, externalTilesetFile.rfind('/') + 1) + source;
        if (KTFileUtils::sharedFileUtils()->isFileExist(besideTileset)) {
            path = besideTileset;
        }
    }
    lastTileset->sourceImage = path;
}

void KTTMXMapInfo::startElement(void*, const char* name, const char** atts)
{
    if (refused) {
        return;
    }
    // Handles an opening tag, including those of an external tile set file. Parents open before
    // their children, so the last tile set, layer or group in its list is the one the element
    // belongs to; the branches that can meet an empty list check for null.
    const Attributes attributes = attributeMap(atts);
    const std::string element = name;
    auto* lastTileset = static_cast<KTTMXTilesetInfo*>(tilesets->lastObject());
    auto* lastGroup = static_cast<KTTMXObjectGroup*>(objectGroups->lastObject());

    if (element == "map" && !externalTilesetFile.empty()) {
        refuse("tile set file " + externalTilesetFile + " holds a map");
    } else if (element == "map") {
        const std::string& version = attribute(attributes, "version");
        // Another version is logged but still parsed.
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
            // The orientation keeps its previous value, which is orthogonal unless something set
            // it before.
            logWarning("kite: TMXFomat: Unsupported orientation: " + std::to_string(orientation));
        }
        if (orientation == KTTMXOrientationHex && attribute(attributes, "staggeraxis") == "y") {
            refuse("hexagonal maps staggered along y are not supported");
            return;
        }
        float width = 0.0f;
        float height = 0.0f;
        float tileWidth = 0.0f;
        float tileHeight = 0.0f;
        // Zero is allowed here, unlike for a tile set, so absent sizes pass as 0.
        if (!boundedAttribute(attributes, "width", 0.0f, kMaxSide, width) ||
            !boundedAttribute(attributes, "height", 0.0f, kMaxSide, height) ||
            !boundedAttribute(attributes, "tilewidth", 0.0f, kMaxSide, tileWidth) ||
            !boundedAttribute(attributes, "tileheight", 0.0f, kMaxSide, tileHeight)) {
            refuse("map size or tile size out of range");
            return;
        }
        // Object groups and objects use these sizes to compute positions, so the map element has
        // to come before them.
        mapSize = KTSize(width, height);
        tileSize = KTSize(tileWidth, tileHeight);
        parentElement = TMXPropertyMap;
    } else if (element == "tileset" && !attribute(attributes, "source").empty()) {
        startExternalTileset(attribute(attributes, "source"),
                             static_cast<unsigned int>(intAttribute(attributes, "firstgid")));
    } else if (element == "tileset") {
        startTileset(attributes);
    } else if (element == "tile") {
        if (!lastTileset) {
            logWarning("TMX tile map: tile outside a tile set ignored");
            return;
        }
        // Turns the local id into a map-wide one: id 3 in a set starting at 101 gives 104.
        // Properties that follow are filed under that key, which KTTMXTiledMap::propertiesForGID
        // looks up.
        parentGID = lastTileset->firstGid + static_cast<unsigned int>(intAttribute(attributes, "id"));
        tileProperties->setObject(KTDictionary::create(), static_cast<intptr_t>(parentGID));
        parentElement = TMXPropertyTile;
        insideTile = true;
    } else if (element == "layer") {
        const std::string& layerName = attribute(attributes, "name");
        float width = 0.0f;
        float height = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
        // Both sides are checked before the cast to unsigned, and the product is taken in double,
        // so it cannot wrap before it is compared. The fraction of a side is dropped, as it is
        // when the size is stored below.
        if (!boundedAttribute(attributes, "width", 0.0f, kMaxSide, width) ||
            !boundedAttribute(attributes, "height", 0.0f, kMaxSide, height) ||
            static_cast<double>(static_cast<unsigned int>(width)) * static_cast<unsigned int>(height) > kMaxLayerTiles) {
            refuse("layer '" + layerName + "' size out of range");
            return;
        }
        if (!boundedAttribute(attributes, "x", -kMaxCoordinate, kMaxCoordinate, x) ||
            !boundedAttribute(attributes, "y", -kMaxCoordinate, kMaxCoordinate, y)) {
            refuse("layer '" + layerName + "' offset out of range");
            return;
        }
        const std::string& opacityText = attribute(attributes, "opacity");
        // A missing opacity means fully opaque, while the number readers would give 0, so the text
        // is tested first.
        float opacity = 1.0f;
        if (!opacityText.empty() && !boundedAttribute(attributes, "opacity", 0.0f, 1.0f, opacity)) {
            refuse("layer '" + layerName + "' opacity out of range");
            return;
        }
        auto* layer = new KTTMXLayerInfo();
        layer->name = layerName;
        layer->layerSize = KTSize(static_cast<float>(static_cast<unsigned int>(width)),
                                  static_cast<float>(static_cast<unsigned int>(height)));
        // Anything but "0" counts as visible, including a missing attribute.
        layer->visible = attribute(attributes, "visible") != "0";
        // Scales to a byte and drops the fraction: 0.5 gives 127.
        layer->opacity = static_cast<uint8_t>(opacity * 255);
        layer->offset = KTPoint(x, y);
        layers->addObject(layer);
        layer->release();
        parentElement = TMXPropertyLayer;
    } else if (element == "objectgroup") {
        float x = 0.0f;
        float y = 0.0f;
        if (!boundedAttribute(attributes, "x", -kMaxSide, kMaxSide, x) ||
            !boundedAttribute(attributes, "y", -kMaxSide, kMaxSide, y)) {
            refuse("object group '" + attribute(attributes, "name") + "' offset out of range");
            return;
        }
        auto* group = new KTTMXObjectGroup();
        group->setGroupName(attribute(attributes, "name").c_str());
        // The offset is given in tiles and stored multiplied by the tile size: x = 2 with tiles 32
        // wide gives 64.
        group->setPositionOffset(KTPoint(x * tileSize.width, y * tileSize.height));
        objectGroups->addObject(group);
        group->release();
        parentElement = TMXPropertyObjectGroup;
    } else if (element == "image") {
        startImage(attribute(attributes, "source"));
    } else if (element == "data") {
        // Each layer states its own encoding; one layer's compression must not leak into the next.
        layerAttribs = TMXLayerAttribNone;
        currentString.clear();
        const std::string& encoding = attribute(attributes, "encoding");
        const std::string& compression = attribute(attributes, "compression");
        auto* layer = static_cast<KTTMXLayerInfo*>(layers->lastObject());
        // Decoding a second block would overwrite the pointer to the first array and leak it.
        if (layer && layer->tiles) {
            refuse("layer '" + layer->name + "' has a second data element");
            return;
        }
        // A missing encoding, which means one XML element per tile, is refused here too.
        if (encoding != "base64" && encoding != "csv") {
            refuse("layer data encoding '" + encoding + "' is not supported (base64 or csv)");
            return;
        }
        // Compressed bytes can be carried in text only as base64, so csv with a compression is
        // refused.
        if (!compression.empty() && (encoding != "base64" || (compression != "gzip" && compression != "zlib"))) {
            refuse("layer data compression '" + compression + "' is not supported (gzip or zlib)");
            return;
        }
        if (encoding == "base64") {
            layerAttribs |= TMXLayerAttribBase64;
            storingCharacters = true;
            if (compression == "gzip") {
                layerAttribs |= TMXLayerAttribGzip;
            } else if (compression == "zlib") {
                layerAttribs |= TMXLayerAttribZlib;
            }
        } else if (encoding == "csv") {
            // No flag is set for csv; decodeLayerData takes the absence of the base64 flag to mean
            // csv.
            storingCharacters = true;
        }
    } else if (element == "object") {
        if (!lastGroup) {
            logWarning("TMX tile map: object outside an object group ignored");
            return;
        }
        if (!attribute(attributes, "template").empty()) {
            refuse("object templates are not supported (" + attribute(attributes, "template") + ")");
            return;
        }
        auto* object = new KTDictionary();
        // The values stay text and a missing attribute is stored as an empty string, so a reader
        // finds all five keys.
        for (const char* key : {"name", "type", "width", "height", "gid"}) {
            object->setObject(KTString::create(attribute(attributes, key)), std::string(key));
        }
        const KTPoint& offset = lastGroup->getPositionOffset();
        // Sizes and offsets are bounded, but their products pass the range of int.
        const long long x = static_cast<long long>(intAttribute(attributes, "x")) + static_cast<long long>(offset.x);
        // TMX measures y downwards from the top, while the stored y runs upwards from the bottom
        // and marks the object's lower edge. In a map 10 tiles of 32 high, an object at y = 64
        // with height 32 gets 320 - 32 - 64 = 224, less the group's offset.
        const long long y = static_cast<long long>(mapSize.height * tileSize.height) -
                            intAttribute(attributes, "height") - intAttribute(attributes, "y") -
                            static_cast<long long>(offset.y);
        object->setObject(KTString::create(std::to_string(x)), std::string("x"));
        object->setObject(KTString::create(std::to_string(y)), std::string("y"));
        lastGroup->getObjects()->addObject(object);
        object->release();
        parentElement = TMXPropertyObject;
    } else if (element == "property") {
        const std::string& propertyName = attribute(attributes, "name");
        KTString* value = KTString::create(attribute(attributes, "value"));
        KTDictionary* target = nullptr;
        // parentElement is set once the parent has been added to its list, so the last object
        // exists in these cases. Closing an object resets it to none instead of returning to the
        // group, so a group's own properties are taken up only before its first object.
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
            // An object's custom properties share one dictionary with its attributes.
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
        // The points go to the most recent object of the most recent group.
        KTDictionary* object = lastGroup ? static_cast<KTDictionary*>(lastGroup->getObjects()->lastObject()) : nullptr;
        if (!object) {
            logWarning("TMX tile map: polygon outside an object ignored");
            return;
        }
        const KTPoint& offset = lastGroup->getPositionOffset();
        KTArray* points = KTArray::create();
        const std::string& text = attribute(attributes, "points");
        size_t start = 0;
        // The list reads "x,y x,y". With a group offset of (64, 0), "0,0 32,-16" gives (64, 0) and
        // (96, -16). Fractions are dropped by atoi, and y is not turned over as an object's y is.
        while (start < text.size()) {
            size_t end = text.find(' ', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            const std::string token = text.substr(start, end - start);
            start = end + 1;
            // Two spaces in a row give an empty token, which is no point.
            if (token.empty()) {
                continue;
            }
            const size_t comma = token.find(',');
            // A token without a comma gets y = 0 plus the offset.
            const std::string yText = comma == std::string::npos ? std::string() : token.substr(comma + 1);
            auto* point = KTDictionary::create();
            point->setObject(KTString::create(std::to_string(std::atoi(token.c_str()) + static_cast<long long>(offset.x))),
                             std::string("x"));
            point->setObject(KTString::create(std::to_string(std::atoi(yText.c_str()) + static_cast<long long>(offset.y))),
                             std::string("y"));
            points->addObject(point);
        }
        object->setObject(points, std::string("points"));
    }
}

void KTTMXMapInfo::endElement(void*, const char* name)
{
    // Also keeps half-gathered data from being decoded after a refusal.
    if (refused) {
        return;
    }
    const std::string element = name;
    if (element == "tile") {
        insideTile = false;
    } else if (element == "data") {
        if (storingCharacters) {
            decodeLayerData();
        }
    } else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object") {
        // A property that follows outside these elements then has no target and is logged instead
        // of landing in the element just closed.
        parentElement = TMXPropertyNone;
    }
}

// Turns the gathered text into the last layer's tile array. Any failure is only logged and leaves
// tiles null: the map still loads, and KTTMXTiledMap leaves that layer out because no tile set can
// be found for it.
void KTTMXMapInfo::decodeLayerData()
{
    // Cleared ahead of all the early returns, so text after the data element is not gathered.
    storingCharacters = false;
    auto* layer = static_cast<KTTMXLayerInfo*>(layers->lastObject());
    if (!layer) {
        logError("kite: TiledMap: layer data outside a layer");
        currentString.clear();
        return;
    }
    // Both sides were bounded when the layer was read, so the count cannot wrap.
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
    // The decoder allocates the buffer, and this method has to free it on each path.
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
        // The last argument is the expected output size, four bytes per tile: 400 for a 10x10
        // layer. length now counts inflated bytes, and the compressed buffer is no longer needed
        // whatever the outcome.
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
        // Copies the ids, so the byte buffer can be freed below. Bytes beyond the layer's tile
        // count are ignored.
        layer->tiles = tilesFromBytes(bytes, tileCount);
        currentString.clear();
    }
    std::free(bytes);
}

void KTTMXMapInfo::textHandler(void*, const char* text, int length)
{
    if (storingCharacters && !refused) {
        // SAX may deliver the text of one element in several pieces, and a piece need not end with
        // a null character, so it is appended by length.
        currentString.append(text, static_cast<size_t>(length));
    }
}

} // namespace kite
