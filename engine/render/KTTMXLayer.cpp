/*
 * Shows one layer of a tile map as quads in a sprite batch, one quad for each filled cell. A cell
 * is known by z = x + y * width: `tiles` holds its gid with the flip flags, and `atlasIndexArray`
 * holds, at each quad's atlas position, the z of its cell, in ascending order. After create,
 * setupTiles must run to fill the atlas and that index. Later edits go through setTileGID and must
 * keep tiles, index, quads and the children's atlas indexes in step. Quads are written through one
 * shared sprite; a cell gets its own, tagged with z, only when tileAt asks for it.
 */
#include "engine/render/KTTMXLayer.h"

#include <cstdlib>

#include "engine/base/KTDictionary.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTString.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/KTTextureCache.h"

namespace kite {

namespace {

// The slots carry plain integers in place of pointers, so nothing in the array may be
// dereferenced, retained or released as an object.
int storedIndex(const ktCArray* array, unsigned int position)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(array->items[position]));
}

// Widened to pointer size before the cast, so that storedIndex reads the same integer back.
void* indexValue(int z)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(z));
}

} // namespace

KTTMXLayer::KTTMXLayer()
    : tiles(nullptr), tileSet(nullptr), layerOrientation(KTTMXOrientationOrtho), properties(nullptr), opacity(255),
      minGID(0), maxGID(0), vertexZvalue(0), useAutomaticVertexZ(false), reusedTile(nullptr),
      atlasIndexArray(nullptr), contentScaleFactor(1.0f)
{
}

// Also runs after a failed init, when the members still hold the nulls set by the constructor;
// hence the checks.
KTTMXLayer::~KTTMXLayer()
{
    if (tileSet) {
        tileSet->release();
    }
    if (reusedTile) {
        reusedTile->release();
    }
    if (properties) {
        properties->release();
    }
    if (atlasIndexArray) {
        ktCArrayFree(atlasIndexArray);
    }
    std::free(tiles);
}

KTTMXLayer* KTTMXLayer::create(KTTMXTilesetInfo* tilesetInfo, KTTMXLayerInfo* layerInfo, KTTMXMapInfo* mapInfo)
{
    auto* layer = new KTTMXLayer();
    if (layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo)) {
        layer->autorelease();
        return layer;
    }
    layer->release();
    return nullptr;
}

bool KTTMXLayer::initWithTilesetInfo(KTTMXTilesetInfo* tilesetInfo, KTTMXLayerInfo* layerInfo, KTTMXMapInfo* mapInfo)
{
    const KTSize size = layerInfo->layerSize;
    // Room for about a third of the cells to begin with, as many layers are sparse: 100 x 100
    // cells give 3501 quads. The added 1 keeps the capacity above zero for an empty layer.
    const auto capacity = static_cast<unsigned int>(size.width * size.height * 0.35f + 1);
    KTTexture2D* texture = nullptr;
    if (tilesetInfo) {
        texture = KTTextureCache::sharedTextureCache()->addImage(tilesetInfo->sourceImage.c_str());
    }
    // Without its image a layer has nothing to draw its tiles from.
    if (!texture || !KTSpriteBatchNode::initWithTexture(texture, capacity)) {
        return false;
    }

    layerName = layerInfo->name;
    layerSize = size;
    // The layer takes over this malloc'ed array and frees it in releaseMap or the destructor. It
    // is taken only once the texture is known to be good, so a failed init frees nothing of the
    // caller's.
    tiles = layerInfo->tiles;
    minGID = layerInfo->minGID;
    maxGID = layerInfo->maxGID;
    opacity = layerInfo->opacity;
    setProperties(KTDictionary::createWithDictionary(layerInfo->getProperties()));
    contentScaleFactor = KTDirector::sharedDirector()->getContentScaleFactor();
    setTileSet(tilesetInfo);
    mapTileSize = mapInfo->getTileSize();
    layerOrientation = static_cast<unsigned int>(mapInfo->getOrientation());

    // Needs mapTileSize and layerOrientation, which are set just above. The offset comes back in
    // pixels and is divided into points.
    const KTPoint offset = calculateLayerOffset(layerInfo->offset);
    setPosition(KTPoint(offset.x / contentScaleFactor, offset.y / contentScaleFactor));
    const unsigned int tileCount = static_cast<unsigned int>(size.width * size.height);
    atlasIndexArray = ktCArrayNew(tileCount > 0 ? tileCount : 1);
    setContentSize(KTSize(size.width * mapTileSize.width / contentScaleFactor,
                          size.height * mapTileSize.height / contentScaleFactor));
    useAutomaticVertexZ = false;
    vertexZvalue = 0;
    return true;
}

void KTTMXLayer::setTileSet(KTTMXTilesetInfo* value)
{
    // Retained before the old one is released, so that setting the same object again cannot
    // destroy it in between.
    if (value) {
        value->retain();
    }
    if (tileSet) {
        tileSet->release();
    }
    tileSet = value;
}

void KTTMXLayer::setProperties(KTDictionary* value)
{
    if (value) {
        value->retain();
    }
    if (properties) {
        properties->release();
    }
    properties = value;
}

// With `tiles` null, tileIndexAt answers -1 for every position: tileGIDAt then reads each cell as
// empty and setTileGID does nothing.
void KTTMXLayer::releaseMap()
{
    std::free(tiles);
    tiles = nullptr;
    if (atlasIndexArray) {
        ktCArrayFree(atlasIndexArray);
    }
}

void KTTMXLayer::setupTiles()
{
    KTTexture2D* texture = getTexture();
    tileSet->imageSize = texture->getContentSizeInPixels();
    // Neighbouring tiles must not bleed into each other.
    texture->setAliasTexParameters();

    // Comes before the tiles are placed, since it decides the vertex z that setupTileSprite gives
    // each of them.
    parseInternalProperties();

    if (!tiles) {
        return;
    }
    const auto width = static_cast<unsigned int>(layerSize.width);
    const auto height = static_cast<unsigned int>(layerSize.height);
    // Row by row, left to right, so z only grows. appendTileForGID puts each quad at the end and
    // relies on this to keep atlasIndexArray sorted.
    for (unsigned int y = 0; y < height; ++y) {
        for (unsigned int x = 0; x < width; ++x) {
            const uint32_t gid = tiles[x + y * width];
            if (gid != 0) {
                appendTileForGID(gid, KTPoint(static_cast<float>(x), static_cast<float>(y)));
                minGID = gid < minGID ? gid : minGID;
                maxGID = gid > maxGID ? gid : maxGID;
            }
        }
    }
}

void KTTMXLayer::parseInternalProperties()
{
    KTString* vertexZ = propertyNamed("kt_vertexz");
    if (!vertexZ) {
        return;
    }
    // "automatic" gives each tile a depth from its place on the map (see vertexZForPos) and
    // switches to the alpha-testing program, with a threshold of 0 unless the map names one. Other
    // text is read as one integer depth for the whole layer.
    if (std::string(vertexZ->getCString()) == "automatic") {
        useAutomaticVertexZ = true;
        KTString* alphaFunc = propertyNamed("kt_alpha_func");
        const float alphaThreshold = alphaFunc ? alphaFunc->floatValue() : 0.0f;
        KTGLProgram* program = KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTextureColorAlphaTest);
        setShaderProgram(program);
        // A uniform is set on the program in use, so this has to come before the threshold is
        // written.
        program->use();
        program->setUniformLocationWith1f(program->getUniformLocationForName(kKTUniformAlphaTestValue), alphaThreshold);
    } else {
        vertexZvalue = vertexZ->intValue();
    }
}

KTRect KTTMXLayer::tileRect(unsigned int gid, float scale)
{
    KTRect rect = tileSet->rectForGID(gid);
    return KTRect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
}

// Returns the one sprite shared by append, insert and update. The next call changes it again, so
// callers must write its quad to the atlas before asking for another and must not keep the pointer
// as a handle to a tile.
KTSprite* KTTMXLayer::reusedTileWithRect(const KTRect& rect)
{
    if (!reusedTile) {
        reusedTile = new KTSprite();
        reusedTile->initWithTexture(getTexture(), rect, false);
        reusedTile->setBatchNode(this);
    } else {
        // Detached first, so that setting the rect does not write over the quad it showed last.
        reusedTile->setBatchNode(nullptr);
        reusedTile->setTextureRect(rect, false, rect.size);
        reusedTile->setBatchNode(this);
    }
    return reusedTile;
}

void KTTMXLayer::setupTileSprite(KTSprite* sprite, const KTPoint& pos, unsigned int gid)
{
    sprite->setPosition(positionAt(pos));
    sprite->setVertexZ(static_cast<float>(vertexZForPos(pos)));
    sprite->setAnchorPoint(KTPointZero);
    sprite->setOpacity(opacity);
    // The shared sprite still carries the flips, turn and scale of the last tile it showed, so
    // each of them is reset before the flags of this gid are applied.
    sprite->setFlipX(false);
    sprite->setFlipY(false);
    sprite->setRotation(0.0f);
    sprite->setAnchorPoint(KTPointZero);

    sprite->setScaleX(1.0f);
    sprite->setScaleY(1.0f);

    if (gid & kKTTMXTileDiagonalFlag) {
        // The diagonal flag swaps the axes: a quarter turn about the centre, then a mirror. The
        // turned tile keeps the place of the unturned one: a tile that is not square is stretched
        // along each axis so that it still covers its own cell.
        sprite->setAnchorPoint(KTPoint(0.5f, 0.5f));
        const KTPoint origin = positionAt(pos);
        const KTSize& size = sprite->getContentSize();
        sprite->setPosition(KTPoint(origin.x + size.width / 2, origin.y + size.height / 2));
        // A 32 x 16 tile is scaled by 0.5 and 2 to 16 x 32, which the quarter turn below brings
        // back to 32 x 16.
        if (size.width > 0 && size.height > 0 && size.width != size.height) {
            sprite->setScaleX(size.height / size.width);
            sprite->setScaleY(size.width / size.height);
        }

        const uint32_t flag = gid & (kKTTMXTileHorizontalFlag | kKTTMXTileVerticalFlag);
        if (flag == kKTTMXTileHorizontalFlag) {
            sprite->setRotation(90.0f);
        } else if (flag == kKTTMXTileVerticalFlag) {
            sprite->setRotation(270.0f);
        } else if (flag == (kKTTMXTileHorizontalFlag | kKTTMXTileVerticalFlag)) {
            sprite->setRotation(90.0f);
            sprite->setFlipX(true);
        } else {
            sprite->setRotation(270.0f);
            sprite->setFlipX(true);
        }
    } else {
        if (gid & kKTTMXTileHorizontalFlag) {
            sprite->setFlipX(true);
        }
        if (gid & kKTTMXTileVerticalFlag) {
            sprite->setFlipY(true);
        }
    }
}

// Gives z, or -1 outside the layer or without tiles. Coordinates should be whole numbers: in a
// layer 10 wide (3, 2) gives 23, while a fraction in y would be multiplied by the width and land
// in another column.
int KTTMXLayer::tileIndexAt(const KTPoint& pos) const
{
    if (!tiles || pos.x < 0 || pos.y < 0 || pos.x >= layerSize.width || pos.y >= layerSize.height) {
        return -1;
    }
    return static_cast<int>(pos.x + pos.y * layerSize.width);
}

unsigned int KTTMXLayer::tileGIDAt(const KTPoint& tileCoordinate)
{
    return tileGIDAt(tileCoordinate, nullptr);
}

// Splits the stored value into the bare gid, which is returned, and its flip bits. Outside the
// layer both are 0, the same as for an empty cell.
unsigned int KTTMXLayer::tileGIDAt(const KTPoint& tileCoordinate, ktTMXTileFlags* flags)
{
    const int z = tileIndexAt(tileCoordinate);
    const uint32_t tile = z >= 0 ? tiles[z] : 0;
    if (flags) {
        *flags = static_cast<ktTMXTileFlags>(tile & kKTFlipedAll);
    }
    return tile & kKTFlippedMask;
}

// The tile's quad is in the atlas already; this wraps it in a sprite that the caller can move or
// change. The sprite is tagged with z, so a second call finds the same one, and so do setTileGID
// and removeTileAt.
KTSprite* KTTMXLayer::tileAt(const KTPoint& tileCoordinate)
{
    const unsigned int gid = tileGIDAt(tileCoordinate);
    if (gid == 0) {
        return nullptr;
    }
    const int z = tileIndexAt(tileCoordinate);
    auto* tile = static_cast<KTSprite*>(getChildByTag(z));
    if (tile) {
        return tile;
    }
    const int atlasIndex = atlasIndexForExistantZ(z);
    if (atlasIndex < 0) {
        return nullptr;
    }
    const KTRect rect = tileRect(gid, KTDirector::sharedDirector()->getContentScaleFactor());
    tile = new KTSprite();
    tile->initWithTexture(getTexture(), rect);
    tile->setBatchNode(this);
    tile->setPosition(positionAt(tileCoordinate));
    tile->setVertexZ(static_cast<float>(vertexZForPos(tileCoordinate)));
    tile->setAnchorPoint(KTPointZero);
    tile->setOpacity(opacity);
    // Registers the sprite at the existing quad's index. Inserting a quad here would show the tile
    // twice and put the atlas out of step with atlasIndexArray.
    addSpriteWithoutQuad(tile, static_cast<unsigned int>(atlasIndex), z);
    tile->release();
    return tile;
}

// Only for cells visited in ascending z, as setupTiles does. `tiles` is not written because the
// gid was just read from it.
KTSprite* KTTMXLayer::appendTileForGID(unsigned int gid, const KTPoint& pos)
{
    KTSprite* tile = reusedTileWithRect(tileRect(gid, KTDirector::sharedDirector()->getContentScaleFactor()));
    setupTileSprite(tile, pos, gid);
    const int z = static_cast<int>(pos.x + pos.y * layerSize.width);
    const unsigned int indexForZ = atlasIndexArray->count;
    insertQuadFromSprite(tile, indexForZ);
    ktCArrayInsertValueAtIndex(atlasIndexArray, indexValue(z), indexForZ);
    return tile;
}

// For an empty cell only; a filled one would get a second quad and a second entry for its z. With
// quads for z 2, 5 and 9, inserting z 7 takes atlas index 2, and a child sprite showing 9 moves
// from index 2 to 3.
KTSprite* KTTMXLayer::insertTileForGID(unsigned int gid, const KTPoint& pos)
{
    KTSprite* tile = reusedTileWithRect(tileRect(gid, KTDirector::sharedDirector()->getContentScaleFactor()));
    setupTileSprite(tile, pos, gid);
    const int z = static_cast<int>(pos.x + pos.y * layerSize.width);
    const unsigned int indexForZ = atlasIndexForNewZ(z);
    insertQuadFromSprite(tile, indexForZ);
    ktCArrayInsertValueAtIndex(atlasIndexArray, indexValue(z), indexForZ);
    shiftChildAtlasIndexes(indexForZ, 1);
    tiles[z] = gid;
    return tile;
}

// The cell keeps its z and so its place in the atlas: the quad is overwritten there and
// atlasIndexArray stays as it is.
KTSprite* KTTMXLayer::updateTileForGID(unsigned int gid, const KTPoint& pos)
{
    KTSprite* tile = reusedTileWithRect(tileRect(gid, contentScaleFactor));
    setupTileSprite(tile, pos, gid);
    const int z = static_cast<int>(pos.x + pos.y * layerSize.width);
    const int indexForZ = atlasIndexForExistantZ(z);
    if (indexForZ >= 0) {
        updateQuadFromSprite(tile, static_cast<unsigned int>(indexForZ));
    }
    tiles[z] = gid;
    return tile;
}

// Sprites made by tileAt remember their atlas index, so they must follow when a quad is put in or
// taken out before them. Otherwise they would write over a neighbour's quad.
void KTTMXLayer::shiftChildAtlasIndexes(unsigned int from, int delta)
{
    if (!children) {
        return;
    }
    for (KTObject* object : *children) {
        auto* sprite = dynamic_cast<KTSprite*>(object);
        if (sprite && sprite->getAtlasIndex() >= from) {
            sprite->setAtlasIndex(static_cast<unsigned int>(static_cast<int>(sprite->getAtlasIndex()) + delta));
        }
    }
}

// Binary search, which holds only while the array is sorted by z. In 2, 5, 9 a search for 9 looks
// at index 1, then finds it at 2. A cell without a quad, or an empty array, gives -1.
int KTTMXLayer::atlasIndexForExistantZ(int z)
{
    if (!atlasIndexArray) {
        return -1;
    }
    int low = 0;
    int high = static_cast<int>(atlasIndexArray->count) - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int value = storedIndex(atlasIndexArray, static_cast<unsigned int>(middle));
        if (value == z) {
            return middle;
        }
        if (value < z) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return -1;
}

// Finds the position of the first entry greater than z, or the end of the array, which is where a
// new quad keeps the order.
unsigned int KTTMXLayer::atlasIndexForNewZ(int z)
{
    unsigned int i = 0;
    while (i < atlasIndexArray->count && storedIndex(atlasIndexArray, i) <= z) {
        ++i;
    }
    return i;
}

void KTTMXLayer::setTileGID(unsigned int gid, const KTPoint& tileCoordinate)
{
    setTileGID(gid, tileCoordinate, static_cast<ktTMXTileFlags>(0));
}

// `gid` is expected without flip bits, which go in `flags`, since it is compared with the masked
// gid of the cell. A gid of 0 empties the cell whatever the flags are.
void KTTMXLayer::setTileGID(unsigned int gid, const KTPoint& tileCoordinate, ktTMXTileFlags flags)
{
    const int z = tileIndexAt(tileCoordinate);
    if (z < 0) {
        return;
    }
    ktTMXTileFlags currentFlags;
    const unsigned int currentGID = tileGIDAt(tileCoordinate, &currentFlags);
    if (currentGID == gid && currentFlags == flags) {
        return;
    }
    const unsigned int gidAndFlags = gid | flags;
    if (gid == 0) {
        removeTileAt(tileCoordinate);
    } else if (currentGID == 0) {
        // A cell that was empty has no quad yet, so the later ones must make room; the two
        // branches below change a tile in its present atlas place.
        insertTileForGID(gidAndFlags, tileCoordinate);
    } else if (auto* sprite = static_cast<KTSprite*>(getChildByTag(z))) {
        const KTRect rect = tileRect(gid, KTDirector::sharedDirector()->getContentScaleFactor());
        sprite->setTextureRect(rect, false, rect.size);
        if (flags != 0) {
            setupTileSprite(sprite, tileCoordinate, gidAndFlags);
        }
        tiles[z] = gidAndFlags;
    } else {
        updateTileForGID(gidAndFlags, tileCoordinate);
    }
}

void KTTMXLayer::removeTileAt(const KTPoint& tileCoordinate)
{
    if (tileGIDAt(tileCoordinate) == 0) {
        return;
    }
    const int z = tileIndexAt(tileCoordinate);
    // Looked up before the entry is removed below, after which z can no longer be found.
    const int atlasIndex = atlasIndexForExistantZ(z);
    tiles[z] = 0;
    if (atlasIndex < 0) {
        return;
    }
    ktCArrayRemoveValueAtIndex(atlasIndexArray, static_cast<unsigned int>(atlasIndex));
    if (auto* sprite = static_cast<KTSprite*>(getChildByTag(z))) {
        // The base version is called on purpose. The entry for z is gone already, and this class's
        // removeChild would take the entry now at that index, belonging to the next tile, and
        // clear that cell as well.
        KTSpriteBatchNode::removeChild(sprite, true);
    } else {
        getTextureAtlas()->removeQuadAtIndex(static_cast<unsigned int>(atlasIndex));
        shiftChildAtlasIndexes(static_cast<unsigned int>(atlasIndex), -1);
    }
}

// Does nothing: a child without a cell would have no entry in atlasIndexArray. Sprites come in
// through tileAt instead.
void KTTMXLayer::addChild(KTNode*, int, int) {}

void KTTMXLayer::removeChild(KTNode* child, bool cleanup)
{
    // Only tile sprites made by tileAt are children; anything else owns no tile here.
    if (!child || !children || !children->containsObject(child)) {
        return;
    }
    auto* sprite = static_cast<KTSprite*>(child);
    // The atlas index leads back to the cell through atlasIndexArray, which works only because
    // shiftChildAtlasIndexes keeps the sprites' indexes current. It is read before the base class
    // takes the sprite out.
    const unsigned int atlasIndex = sprite->getAtlasIndex();
    if (atlasIndexArray && atlasIndex < atlasIndexArray->count) {
        const int z = storedIndex(atlasIndexArray, atlasIndex);
        if (tiles) {
            tiles[z] = 0;
        }
        ktCArrayRemoveValueAtIndex(atlasIndexArray, atlasIndex);
    }
    KTSpriteBatchNode::removeChild(sprite, cleanup);
}

// Gives the lower left corner of the cell in points, relative to the layer. The helpers below work
// in pixels, and an unknown orientation gives the origin.
KTPoint KTTMXLayer::positionAt(const KTPoint& tileCoordinate)
{
    KTPoint position;
    switch (layerOrientation) {
    case KTTMXOrientationOrtho:
        position = positionForOrthoAt(tileCoordinate);
        break;
    case KTTMXOrientationIso:
        position = positionForIsoAt(tileCoordinate);
        break;
    case KTTMXOrientationHex:
        position = positionForHexAt(tileCoordinate);
        break;
    default:
        break;
    }
    return KTPoint(position.x / contentScaleFactor, position.y / contentScaleFactor);
}

// Map rows count down from the top while y grows upwards. With 10 rows of 32 pixels, row 0 lies at
// 288 and row 9 at 0.
KTPoint KTTMXLayer::positionForOrthoAt(const KTPoint& pos)
{
    return KTPoint(pos.x * mapTileSize.width, mapTileSize.height * (layerSize.height - pos.y - 1));
}

// A step in x goes half a tile right and down, a step in y half a tile left and down. In a 10 x 10
// layer of 64 x 32 tiles, (0, 0) lies at (288, 288), (0, 9) at (0, 144) and (9, 9) at (288, 0).
KTPoint KTTMXLayer::positionForIsoAt(const KTPoint& pos)
{
    return KTPoint(mapTileSize.width / 2 * (layerSize.width + pos.x - pos.y - 1),
                   mapTileSize.height / 2 * (layerSize.height * 2 - pos.x - pos.y - 2));
}

// Columns overlap by a quarter of the tile width, and odd columns sit half a tile lower.
KTPoint KTTMXLayer::positionForHexAt(const KTPoint& pos)
{
    const float diffY = static_cast<int>(pos.x) % 2 == 1 ? -mapTileSize.height / 2 : 0.0f;
    return KTPoint(pos.x * mapTileSize.width * 3 / 4, (layerSize.height - pos.y - 1) * mapTileSize.height + diffY);
}

// Turns an offset counted in tiles into pixels, with y negated because map rows go down. On an
// isometric map of 64 x 32 tiles, (1, 0) gives (32, -16), the same step positionForIsoAt makes.
// Other orientations get no offset.
KTPoint KTTMXLayer::calculateLayerOffset(const KTPoint& offset)
{
    switch (layerOrientation) {
    case KTTMXOrientationOrtho:
        return KTPoint(offset.x * mapTileSize.width, -offset.y * mapTileSize.height);
    case KTTMXOrientationIso:
        return KTPoint(mapTileSize.width / 2 * (offset.x - offset.y), mapTileSize.height / 2 * (-offset.x - offset.y));
    default:
        return KTPointZero;
    }
}

// Automatic depths are negative and rise towards the bottom of the map, so lower tiles count as
// nearer. In a 10 x 10 layer an isometric map runs from -20 at (0, 0) to -2 at (9, 9), an
// orthogonal one from -10 in row 0 to -1 in row 9.
int KTTMXLayer::vertexZForPos(const KTPoint& pos)
{
    if (!useAutomaticVertexZ) {
        return vertexZvalue;
    }
    switch (layerOrientation) {
    case KTTMXOrientationIso: {
        const auto maxVal = static_cast<unsigned int>(layerSize.width + layerSize.height);
        return -static_cast<int>(maxVal - static_cast<unsigned int>(pos.x + pos.y));
    }
    case KTTMXOrientationOrtho:
        return static_cast<int>(-(layerSize.height - pos.y));
    default:
        return 0;
    }
}

// Null also when the value is not a KTString, so callers have to check the result.
KTString* KTTMXLayer::propertyNamed(const char* propertyName)
{
    return dynamic_cast<KTString*>(properties->objectForKey(std::string(propertyName)));
}

} // namespace kite
