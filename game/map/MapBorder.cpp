/*
 * Builds the frame round the playing area while the object is being initialised, and hands it to
 * the current map as one batch of sprites. framedArea turns the map's size into a rectangle, and
 * the strips, corners and black fills are placed relative to its sides. Piece sizes are read from
 * the sprite frames, so a missing frame measures zero and its strip is left out instead of
 * stopping the build. HexMap::currentMap must be set and the frames must be in the frame cache
 * before a border is created. The object keeps no pointer to the batch, which belongs to the map
 * from then on.
 */
#include "game/map/MapBorder.h"

#include <cmath>
#include <string>

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteBatchNode.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTextureCache.h"
#include "framework/core/Log.h"
#include "game/map/HexGeometry.h"
#include "game/map/HexMap.h"

namespace ashvale {

namespace {

// Adds one piece to the batch; a piece whose frame is not loaded, or lives on another sheet than
// the batch draws, is left out.
kite::KTSprite* addPiece(kite::KTSpriteBatchNode* batch, const char* frameName, const kite::KTPoint& anchor,
                         const kite::KTPoint& position, float rotation = 0.0f)
{
    kite::KTSpriteFrame* frame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
    if (frame == nullptr) {
        return nullptr;
    }
    // A batch draws its children from one texture, so a frame from another sheet would show the
    // wrong picture. This case is logged, while a frame that is not loaded is skipped silently.
    if (frame->getTexture() != batch->getTexture()) {
        qvutil::logError(std::string("MapBorder: frame ") + frameName + " is not on the tile sheet; left out");
        return nullptr;
    }
    kite::KTSprite* piece = kite::KTSprite::createWithSpriteFrame(frame);
    piece->setAnchorPoint(anchor);
    piece->setPosition(position);
    piece->setRotation(rotation);
    batch->addChild(piece);
    return piece;
}

// "BorderBlack" stretched to the given size.
void addBlack(kite::KTSpriteBatchNode* batch, float wide, float high, const kite::KTPoint& anchor,
              const kite::KTPoint& position, float rotation = 0.0f)
{
    if (kite::KTSprite* piece = addPiece(batch, "BorderBlack", anchor, position, rotation)) {
        const kite::KTSize size = piece->getContentSize();
        // The scale is the wanted size over the picture's own: a picture 8 points wide stretched
        // to 200 gets 25. An empty picture keeps its scale, since the division would have no
        // result.
        if (size.width > 0.0f && size.height > 0.0f) {
            piece->setScaleX(wide / size.width);
            piece->setScaleY(high / size.height);
        }
    }
}

// A frame that is not loaded measures 0 by 0, which piecesFor turns into no pieces.
kite::KTSize untrimmedSize(const char* frameName)
{
    kite::KTSpriteFrame* frame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
    return frame != nullptr ? frame->getOriginalSize() : kite::KTSize(0.0f, 0.0f);
}

// Rounds up so that the strip covers the whole length: 250 points with pieces of 100 take 3. A
// piece length of zero gives 0 and avoids the division.
int piecesFor(float length, float pieceLength)
{
    return pieceLength > 0.0f ? static_cast<int>(std::ceil(length / pieceLength)) : 0;
}

} // namespace

kite::KTRect MapBorder::framedArea(const HexGeometry& geometry, int mapWidth, int mapHeight)
{
    // Even rows reach half a tile left of column 0's centre; odd rows, when there are any, half a
    // tile right of the last column's. The bottom and top strips run over the edge rows' points,
    // which their art is drawn for.
    const float half = geometry.getHalfTileWidth();
    const float left = -half;
    // With 10 columns of 100 points the last even-row centre is at 900 and the odd rows shift it
    // to 950, so the side is at 1000. A map of one row has no shifted row and ends at 950.
    const float right = static_cast<float>(mapWidth) * geometry.getTileWidth() - (mapHeight > 1 ? 0.0f : half);
    const float bottom = geometry.getTileHeight() / 4.0f;
    const float top = std::ceil(static_cast<float>(mapHeight) * geometry.getRowHeight() + geometry.getExtraTileHeight()) -
                      geometry.getTileHeight();
    return kite::KTRect(left, bottom, right - left, top - bottom);
}

MapBorder* MapBorder::createWithContext(Context* context)
{
    auto* border = new MapBorder();
    if (!border->initWithContext(context)) {
        delete border;
        return nullptr;
    }
    border->autorelease();
    return border;
}

bool MapBorder::initWithContext(Context* context)
{
    if (!GameObject::initWithContext(context)) {
        return false;
    }
    HexMap* map = HexMap::currentMap;
    kite::KTTexture2D* sheet = kite::KTTextureCache::sharedTextureCache()->addImage("gfx/tileset.png");
    // Without a map or a sheet the object is still valid, it just has no frame; false would make
    // createWithContext delete it and return null.
    if (map == nullptr || sheet == nullptr) {
        return true;
    }
    kite::KTSpriteBatchNode* batch = kite::KTSpriteBatchNode::createWithTexture(sheet);

    const float tileW = map->getTileWidth();
    // The frame lies around every column, whole: maps use their outer columns (headquarters stand
    // there), so no tile may sit under the side border or its black fill.
    const kite::KTRect framed = framedArea(map->getGeometry(), map->getMapWidth(), map->getMapHeight());
    const float left = framed.getMinX();
    const float bottom = framed.getMinY();
    const float top = framed.getMaxY();
    const float right = framed.getMaxX();
    const kite::KTSize down = untrimmedSize("BorderDown");
    const float edgeRightWidth = untrimmedSize("BorderDownEdgeRight").width;
    const kite::KTSize empty = untrimmedSize("BorderEmpty");

    // The pieces are turned by a quarter, so their width runs along the side and their height
    // reaches outwards. For a side of 250 and a width of 100 they start at 0, 100 and 150, the
    // last overlapping its neighbour by 50.
    const int leftCount = piecesFor(top - bottom, empty.width);
    for (int i = 0; i < leftCount; ++i) {
        // The last piece ends exactly at the top side whatever the remainder.
        const float y = i == leftCount - 1 ? top - empty.width : bottom + static_cast<float>(i) * empty.width;
        addPiece(batch, "BorderEmpty", kite::KTPoint(0.0f, 0.0f), kite::KTPoint(left, y), -90.0f);
    }
    // Fills the corner below the left strip: as wide as that strip is deep, and as high as the
    // bottom strip.
    addBlack(batch, empty.height, down.height, kite::KTPoint(1.0f, 1.0f), kite::KTPoint(left, bottom));
    addPiece(batch, "TinyPiece", kite::KTPoint(1.0f, 1.0f), kite::KTPoint(left + 0.8f, bottom));
    const int topCount = piecesFor(right - left, empty.width);
    for (int i = 0; i < topCount; ++i) {
        addPiece(batch, "BorderEmpty", kite::KTPoint(0.0f, 0.0f),
                 kite::KTPoint(left + static_cast<float>(i) * empty.width, top));
    }
    // The right side also covers the depth of the bottom strip, so it starts down.height below the
    // framed area. The last piece hangs from the top instead of following the step, which keeps
    // its corner art in place whatever the remainder.
    const int rightCount = piecesFor(top - bottom + down.height, empty.height);
    for (int i = 0; i < rightCount; ++i) {
        const bool last = i == rightCount - 1;
        kite::KTSprite* piece =
            last ? addPiece(batch, "BorderRightEdgeUp", kite::KTPoint(0.0f, 1.0f), kite::KTPoint(right, top))
                 : addPiece(batch, "BorderRight", kite::KTPoint(0.0f, 0.0f),
                            kite::KTPoint(right, bottom - down.height + static_cast<float>(i) * empty.height));
        // The anchor's x is 0, so the stretch grows outwards and never over the tiles.
        if (piece != nullptr) {
            piece->setScaleX(1.6f);
        }
    }
    addBlack(batch, 2.5f * empty.width, 2.0f * empty.height, kite::KTPoint(0.0f, 0.5f),
             kite::KTPoint(right + 1.0f, top + 1.0f), -45.0f);
    const float edgeLeftWidth = [&] {
        kite::KTSpriteFrame* frame =
            kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("BorderDownEdgeLeft");
        return frame != nullptr ? kite::KTSprite::createWithSpriteFrame(frame)->getContentSize().width : 0.0f;
    }();
    const int bottomCount = piecesFor(right - (edgeLeftWidth - 20.0f) - (edgeRightWidth - 27.0f), down.width);
    for (int i = 0; i < bottomCount; ++i) {
        addPiece(batch, "BorderDown", kite::KTPoint(0.0f, 1.0f),
                 kite::KTPoint(left + edgeLeftWidth - 20.0f + static_cast<float>(i) * down.width, bottom));
    }
    // The corner pieces are added after the row between them and so lie over its ends; the row
    // starts 20 points inside the left corner piece.
    addPiece(batch, "BorderDownEdgeRight", kite::KTPoint(1.0f, 1.0f), kite::KTPoint(right + 27.0f, bottom));
    addPiece(batch, "BorderDownEdgeLeft", kite::KTPoint(0.0f, 1.0f), kite::KTPoint(left, bottom));
    addBlack(batch, empty.height, empty.height, kite::KTPoint(1.0f, 0.0f), kite::KTPoint(left, top));
    // Measured from the lower edge of the bottom strip, this reaches down.height plus twice
    // empty.height above the top side.
    const float fillHeight = top - bottom + 2.0f * down.height + 2.0f * empty.height;
    // Overlaps the left strip by one point so that no seam shows between the strip and the black.
    addBlack(batch, tileW, fillHeight, kite::KTPoint(1.0f, 0.0f),
             kite::KTPoint(left - empty.height + 1.0f, bottom - down.height));
    addBlack(batch, tileW, fillHeight, kite::KTPoint(0.0f, 0.0f),
             kite::KTPoint(right + empty.width - 1.0f, bottom - down.height));

    // The order grows with the map, 598 for 20 by 10 tiles. As a child of the map the frame moves
    // and zooms with it.
    map->addChild(batch, 3 * map->getMapWidth() * map->getMapHeight() - 2);
    return true;
}

} // namespace ashvale
