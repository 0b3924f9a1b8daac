/*
 * Draws a tile map whose cells are the pixels of a TGA image: the first byte of a pixel picks the
 * tile, and 0 means an empty cell. Loading counts the filled cells, sizes the atlas for them and
 * gives each one a quad. posToAtlasIndex remembers which quad belongs to which cell, so that
 * setTile can change one later. The map image stays in memory for tileAt and setTile until
 * releaseMap drops it together with the index.
 */
#include "engine/render/KTTileMapAtlas.h"

#include <string>

#include "engine/base/KTDictionary.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTInteger.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/ktImageTGA.h"

namespace kite {

KTTileMapAtlas::KTTileMapAtlas() : tgaInfo(nullptr), posToAtlasIndex(nullptr), itemsToRender(0) {}

KTTileMapAtlas::~KTTileMapAtlas()
{
    releaseMap();
}

KTTileMapAtlas* KTTileMapAtlas::create(const char* tileFile, const char* mapFile, int tileWidth, int tileHeight)
{
    auto* atlas = new KTTileMapAtlas();
    if (atlas->initWithTileFile(tileFile, mapFile, tileWidth, tileHeight)) {
        atlas->autorelease();
        return atlas;
    }
    // A failed init leaves the object alive, so it is released here; the destructor frees a map
    // that was already loaded.
    atlas->release();
    return nullptr;
}

bool KTTileMapAtlas::initWithTileFile(const char* tileFile, const char* mapFile, int tileWidth, int tileHeight)
{
    // The map has to come first: its count of filled cells is the capacity passed to the base
    // class.
    if (!loadTGAfile(mapFile)) {
        return false;
    }
    calculateItemsToRender();
    if (!KTAtlasNode::initWithTileFile(tileFile, static_cast<unsigned>(tileWidth), static_cast<unsigned>(tileHeight),
                                       static_cast<unsigned>(itemsToRender))) {
        return false;
    }
    // The dictionary must exist before updateAtlasValues, which stores an entry for each quad it
    // fills.
    posToAtlasIndex = new KTDictionary();
    updateAtlasValues();
    // A map of 10 x 5 cells with tiles of 32 x 32 gives a content size of 320 x 160.
    setContentSize(KTSize(static_cast<float>(tgaInfo->width * tileWidth),
                          static_cast<float>(tgaInfo->height * tileHeight)));
    return true;
}

bool KTTileMapAtlas::loadTGAfile(const char* file)
{
    const std::string path = KTFileUtils::sharedFileUtils()->fullPathForFilename(file);
    tgaInfo = tgaLoad(path.c_str());
    // Cells are read as 3 or 4 bytes; anything else has no usable pixels for a map.
    if (!tgaInfo || tgaInfo->status != kTGALoaded || (tgaInfo->pixelDepth != 24 && tgaInfo->pixelDepth != 32)) {
        KTLog("Error: %s", ("kite: TileMapAtlas: map file " + path + " could not be loaded").c_str());
        if (tgaInfo) {
            tgaDestroy(tgaInfo);
            tgaInfo = nullptr;
        }
        return false;
    }
    return true;
}

// Returns a pointer into the map itself, so writing through it changes the map. Fractions are cut
// off. In a 24-bit map 10 cells wide, (2, 1) lies at byte (2 + 1 * 10) * 3 = 36. Null means
// outside the map, or no map.
unsigned char* KTTileMapAtlas::cellAt(const KTPoint& pos) const
{
    if (!tgaInfo || pos.x < 0 || pos.y < 0 || pos.x >= tgaInfo->width || pos.y >= tgaInfo->height) {
        return nullptr;
    }
    const size_t x = static_cast<size_t>(pos.x);
    const size_t y = static_cast<size_t>(pos.y);
    return tgaInfo->imageData + (x + y * static_cast<size_t>(tgaInfo->width)) * (tgaInfo->pixelDepth / 8u);
}

void KTTileMapAtlas::calculateItemsToRender()
{
    itemsToRender = 0;
    for (int y = 0; y < tgaInfo->height; ++y) {
        for (int x = 0; x < tgaInfo->width; ++x) {
            // The result is used without a null test because both loops stay inside the map.
            if (cellAt(KTPoint(static_cast<float>(x), static_cast<float>(y)))[0] != 0) {
                ++itemsToRender;
            }
        }
    }
}

ktColor3B KTTileMapAtlas::tileAt(const KTPoint& position)
{
    const unsigned char* cell = cellAt(position);
    if (!cell) {
        // An outside position looks the same to the caller as a cell holding three zeros.
        return ktColor3B{0, 0, 0};
    }
    return ktColor3B{cell[0], cell[1], cell[2]};
}

void KTTileMapAtlas::setTile(const ktColor3B& tile, const KTPoint& position)
{
    unsigned char* cell = cellAt(position);
    if (!cell) {
        return;
    }
    // This tests the present cell, not the new tile. An empty cell got no quad when the atlas was
    // filled, so there is nothing to update for it.
    if (cell[0] == 0) {
        KTLog("Warning: %s", "kite: Value.r must be non 0.");
        return;
    }
    cell[0] = tile.r;
    cell[1] = tile.g;
    cell[2] = tile.b;
    // The key must have the same form as the "%d,%d" keys stored by updateAtlasValues, or the quad
    // is not found.
    const std::string key = std::to_string(static_cast<long>(position.x)) + "," +
                            std::to_string(static_cast<long>(position.y));
    auto* index = dynamic_cast<KTInteger*>(posToAtlasIndex->objectForKey(key));
    if (index) {
        updateAtlasValueAt(position, tile, static_cast<unsigned int>(index->getValue()));
    }
}

void KTTileMapAtlas::updateAtlasValueAt(const KTPoint& pos, const ktColor3B& value, unsigned int index)
{
    // Avoids a modulo and a division by zero below.
    if (itemsPerRow == 0) {
        return;
    }
    const int x = static_cast<int>(pos.x);
    const int y = static_cast<int>(pos.y);
    // Here `row` is the horizontal slot in the tile image and `col` the vertical one. With 16
    // items per row, tile 19 gives row 3 and col 1.
    const float row = static_cast<float>(value.r % itemsPerRow);
    const float col = static_cast<float>(value.r / itemsPerRow);

    KTTexture2D* texture = textureAtlas->getTexture();
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    const float scale = KTDirector::sharedDirector()->getContentScaleFactor();
    const float itemWidthInPixels = itemWidth * scale;
    const float itemHeightInPixels = itemHeight * scale;

    // Texture coordinates are fractions of the image. Slot 3 of 32-pixel tiles in a 512-pixel-wide
    // image runs from 96 / 512 = 0.1875 to 0.25.
    const float left = row * itemWidthInPixels / textureWide;
    const float right = left + itemWidthInPixels / textureWide;
    const float top = col * itemHeightInPixels / textureHigh;
    const float bottom = top + itemHeightInPixels / textureHigh;

    ktV3F_C4B_T2F_Quad quad;
    quad.tl.texCoords = {left, top};
    quad.tr.texCoords = {right, top};
    quad.bl.texCoords = {left, bottom};
    quad.br.texCoords = {right, bottom};

    // Cell (2, 1) with tiles of 32 x 32 covers x 64 to 96 and y 32 to 64, so a larger map y lies
    // higher up.
    const float x0 = static_cast<float>(x * static_cast<int>(itemWidth));
    const float y0 = static_cast<float>(y * static_cast<int>(itemHeight));
    const float x1 = x0 + itemWidth;
    const float y1 = y0 + itemHeight;
    quad.bl.vertices = {x0, y0, 0.0f};
    quad.br.vertices = {x1, y0, 0.0f};
    quad.tl.vertices = {x0, y1, 0.0f};
    quad.tr.vertices = {x1, y1, 0.0f};

    const ktColor4B color = {displayedColor.r, displayedColor.g, displayedColor.b, displayedOpacity};
    quad.tl.colors = color;
    quad.tr.colors = color;
    quad.bl.colors = color;
    quad.br.colors = color;

    textureAtlas->updateQuad(&quad, index);
}

void KTTileMapAtlas::updateAtlasValues()
{
    if (!tgaInfo) {
        return;
    }
    // Quads are numbered column by column. The test for filled cells is the one
    // calculateItemsToRender uses, so the index stays below the capacity asked for.
    int index = 0;
    for (int x = 0; x < tgaInfo->width; ++x) {
        for (int y = 0; y < tgaInfo->height && index < itemsToRender; ++y) {
            const KTPoint pos(static_cast<float>(x), static_cast<float>(y));
            const unsigned char* cell = cellAt(pos);
            if (cell[0] != 0) {
                updateAtlasValueAt(pos, ktColor3B{cell[0], cell[1], cell[2]}, static_cast<unsigned int>(index));
                posToAtlasIndex->setObject(KTInteger::create(index), KTString::createWithFormat("%d,%d", x, y)->getCString());
                ++index;
            }
        }
    }
}

// Afterwards tileAt returns zeros and setTile does nothing, while the quads already in the atlas
// are left alone. Clearing both pointers lets the destructor call this again.
void KTTileMapAtlas::releaseMap()
{
    if (tgaInfo) {
        tgaDestroy(tgaInfo);
        tgaInfo = nullptr;
    }
    if (posToAtlasIndex) {
        posToAtlasIndex->release();
        posToAtlasIndex = nullptr;
    }
}

} // namespace kite
