/*
 * Builds and runs the playing field: ground, tiles, markers and fog hang under one turned node
 * whose position and scale also serve as the camera. initWithTileset sets the tile sizes first,
 * because the builders after it place their nodes through them, and ends by registering for the
 * events that handleEvent answers. Callers reach tiles through the grid, mark them, and place
 * nodes with a drawing order worked out from tile and layer. Fog is cleared and restored by
 * counted reveals, which can be listed and taken back in. update moves the cost marker and then
 * holds the map within its border limits.
 */
#include "game/map/HexMap.h"

#include <algorithm>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTPointExtension.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteBatchNode.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelAtlas.h"
#include "game/core/Context.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IBannerArea.h"
#include "game/model/IMatchPlayer.h"
#include "game/core/IUnitMarker.h"
#include "game/model/LevelData.h"
#include "game/model/LevelLayer.h"
#include "game/core/TaskData.h"
#include "game/core/UnitMessage.h"
#include "game/map/CachedTerrain.h"
#include "game/map/FogOfWarLayer.h"
#include "game/map/HexTile.h"
#include "game/map/ITileUnit.h"
#include "game/map/MapBorder.h"
#include "game/map/MapControlComponent.h"
#include "game/map/MapMouseInputComponent.h"
#include "game/model/PathFinder.h"
#include "game/map/PlayerTouchInputComponent.h"

namespace ashvale {

// The cost digits are cut from their picture at this multiple of 6 by 9 points and the label is
// scaled down by the same factor. It is read while a map is built, so a change does not reach a
// map that already exists.
float FONT_SIZE_FACTOR_NUMBER = 2.0f;
// Not a counted reference: initWithTileset sets it and the destructor clears it. Code that must
// keep the map alive takes it through retainCurrentMap.
HexMap* HexMap::currentMap = nullptr;

namespace {

const int kSelectionMarkerBatchCount = 13;

// Column by column, row by row: the order of a sweep over the whole map.
bool isBefore(const HexTile* a, const HexTile* b)
{
    if (a->getMapPositionX() != b->getMapPositionX()) {
        return a->getMapPositionX() < b->getMapPositionX();
    }
    return a->getMapPositionY() < b->getMapPositionY();
}
// Marks the camera's movement, so that moveCameraToTile can stop an earlier one without touching
// other actions of the map.
const int kCameraActionTag = 1;
// Behind every interface element of the match.
const int kMapTouchPriority = 10;
const int kPathCostLayer = 9;
// The map node is turned by 10 degrees; points are turned back by this many radians.
const float kMapRotationRadians = -0.17453292f;
// In the order of the PlayerFraction values, which index pathCostMarkers; each name completes the
// frame name "triangleCost".
const char* const kFactionIdentifiers[3] = {"Neutral", "German", "Soviet"};

kite::KTSpriteFrame* frameNamed(const std::string& name)
{
    return kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name.c_str());
}

// A piece of a batch: the frame with its lower-left corner at the position.
void addFrameToBatch(kite::KTSpriteBatchNode* batch, kite::KTSpriteFrame* frame, const kite::KTPoint& position)
{
    // The anchor is the lower-left corner, so callers that know a centre must first subtract half
    // the frame's size.
    kite::KTSprite* piece = kite::KTSprite::createWithSpriteFrame(frame);
    piece->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    piece->setPosition(position);
    batch->addChild(piece);
}

} // namespace

HexMap::HexMap()
    : pathCostMarkers{nullptr, nullptr, nullptr}, costLabel(nullptr), width(0), height(0), levelId(0),
      mapBorder(nullptr), fogLayer(nullptr), mapControl(nullptr), terrain(nullptr), markedTilesInOrder(true)
{
}

HexMap::~HexMap()
{
    // These releases match the retains made while the map was built. The terrain has none of its
    // own, since the map holds it as a child, and anything that was not created stays null and is
    // skipped.
    if (mapBorder != nullptr) {
        mapBorder->release();
    }
    if (fogLayer != nullptr) {
        fogLayer->release();
    }
    if (costLabel != nullptr) {
        costLabel->release();
    }
    for (kite::KTSpriteBatchNode* batch : selectionMarkerBatchNodes) {
        batch->release();
    }
    for (kite::KTSprite* marker : pathCostMarkers) {
        if (marker != nullptr) {
            marker->release();
        }
    }
    // A map let go of without the scene's teardown must not stay a receiver of events.
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    // Another map may have become the current one since, and its pointer must survive the end of
    // this one.
    if (currentMap == this) {
        currentMap = nullptr;
    }
}

HexMap* HexMap::retainCurrentMap()
{
    // The caller gets a reference of its own and has to release it; without a current map the
    // result is null.
    if (currentMap != nullptr) {
        currentMap->retain();
    }
    return currentMap;
}

HexMap* HexMap::createWithTileset(const std::string& tileset, int level, Context* context)
{
    auto* map = new HexMap();
    if (!map->initWithTileset(tileset, level, context)) {
        // Nobody else has seen this map yet, so it is deleted directly. A finished one is
        // autoreleased, and a caller that wants to keep it must retain it or add it to a parent.
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

bool HexMap::initWithTileset(const std::string&, int level, Context* context)
{
    if (!GameObject::initWithContext(context)) {
        return false;
    }
    const LevelData* data = LevelData::getLevelDataById(level);
    kite::KTSpriteFrame* reference = frameNamed("TileSnow1");
    if (data == nullptr || reference == nullptr) {
        kite::KTLog("Error: %s", data == nullptr ? ("HexMap: no level " + std::to_string(level)).c_str()
                                                 : "HexMap: the tile frame TileSnow1 is not loaded");
        return false;
    }
    // Set after the checks above, so a map that fails them leaves the former current map and grid
    // in place.
    currentMap = this;
    HexGrid::currentGrid = &grid;
    levelId = level;
    width = data->getMapWidth();
    height = data->getMapHeight();

    // Without this frame the list of batches stays empty, and addSelectionMarker then has nowhere
    // to put a node.
    if (kite::KTSpriteFrame* markerFrame = frameNamed("TileSelectionPath")) {
        for (int i = 0; i < kSelectionMarkerBatchCount; ++i) {
            kite::KTSpriteBatchNode* batch = kite::KTSpriteBatchNode::createWithTexture(markerFrame->getTexture());
            batch->retain();
            selectionMarkerBatchNodes.push_back(batch);
        }
    }
    const kite::KTSize tileSize = kite::KTSprite::createWithSpriteFrame(reference)->getContentSize();
    // The sizes come from this one reference frame: 68 by 80 gives radius 40, rows 60 apart and
    // tiles 68 wide. This has to come before the builders, whose positions would otherwise all be
    // 0.
    calculateTileDimensions(tileSize.height / 2.0f, tileSize.width);
    // The rules cast their lines between the tiles as they are drawn here.
    grid.setCellSize(tileSize.width, tileSize.height);

    buildTerrain(level);
    buildTiles(level);
    // Ground, tiles and batches share drawing order 0, so the order in which they are added
    // matters.
    for (kite::KTSpriteBatchNode* batch : selectionMarkerBatchNodes) {
        addChild(batch, 0);
    }
    buildPathCostMarkers();

    fogLayer = FogOfWarLayer::create(this);
    if (fogLayer != nullptr) {
        fogLayer->retain();
        fogLayer->setLayer(3);
        // Tile (0, 0) has the highest drawing order within a layer, which puts the fog above
        // whatever stands on the other tiles of layer 3.
        addOnTile(0, 0, fogLayer, 3);
        // Baked into the ground's still picture while no fade runs.
        if (terrain != nullptr) {
            terrain->setOverlay(fogLayer);
        }
    }
    mapBorder = MapBorder::createWithContext(context);
    if (mapBorder != nullptr) {
        mapBorder->retain();
    }
    // The whole node is turned, so camera calculations must turn points as well, and a child that
    // should stand upright is turned by -10, as the cost markers are.
    setRotation(10.0f);

    if (auto* touches = BaseInputComponent::createInputComponentForObject<PlayerTouchInputComponent>(
            this, 0, nullptr, kMapTouchPriority, false, true)) {
        touches->enableComponent();
        addComponent(touches);
    }
    mapControl = Component::createComponentForObject<MapControlComponent>(this, 0, "MapControlComponent");
    if (mapControl != nullptr) {
        addComponent(mapControl);
    }
    if (auto* mouse = Component::createComponentForObject<MapMouseInputComponent>(this, 0, "MapMouseInputComponent")) {
        mouse->enableComponent();
        addComponent(mouse);
    }

    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    // handleEvent answers these two events; one added there must be registered here too. The
    // destructor removes the registration.
    dispatcher->registerEventReceiver(this, kGameEventUnitCreated, 0);
    dispatcher->registerEventReceiver(this, kGameEventTurnEnded, 0);
    scheduleUpdate();
    return true;
}

void HexMap::buildTerrain(int level)
{
    // Used without a null check, because initWithTileset has already found the data for this
    // level.
    const LevelData* data = LevelData::getLevelDataById(level);
    // The ground goes first, under the tiles' markers and everything on them; the map holds it.
    terrain = CachedTerrain::create();
    addChild(terrain, 0);
    for (const LevelLayer* layer : data->getLayerData()) {
        kite::KTSpriteBatchNode* batch = nullptr;
        // The first frame found in a layer decides the batch's texture, so a layer whose frames
        // are all missing creates no batch.
        auto accepts = [&batch](kite::KTSpriteFrame* frame) {
            if (batch == nullptr) {
                batch = kite::KTSpriteBatchNode::createWithTexture(frame->getTexture());
            }
            // One batch draws one texture; frames on another are left out rather than drawn wrong.
            return frame->getTexture() == batch->getTexture();
        };
        if (const TileLayerColumns* columns = layer->getTileData()) {
            for (int x = 0; x < static_cast<int>(columns->size()); ++x) {
                const std::vector<std::string>& rows = (*columns)[static_cast<size_t>(x)];
                for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
                    const std::string& name = rows[static_cast<size_t>(y)];
                    // A name shorter than two characters counts as an empty cell and is not looked
                    // up.
                    kite::KTSpriteFrame* frame = name.size() < 2 ? nullptr : frameNamed(name);
                    if (frame == nullptr || !accepts(frame)) {
                        continue;
                    }
                    // The full frame size centres the piece on its tile: a frame of 68 by 80
                    // starts 34 to the left of the tile's centre and 40 below it.
                    const kite::KTSize& size = frame->getOriginalSize();
                    addFrameToBatch(batch, frame,
                                    getPixelCoordinates(static_cast<float>(x), static_cast<float>(y)) -
                                        kite::KTPoint(size.width / 2.0f, size.height / 2.0f));
                }
            }
        } else if (const std::vector<SpriteObject>* sprites = layer->getSpriteData()) {
            for (const SpriteObject& sprite : *sprites) {
                kite::KTSpriteFrame* frame = frameNamed(sprite.frameName);
                if (frame == nullptr || !accepts(frame)) {
                    continue;
                }
                // Sprite objects carry the pixel position of their centre, not a tile.
                const kite::KTSize& size = frame->getOriginalSize();
                addFrameToBatch(batch, frame,
                                kite::KTPoint(static_cast<float>(sprite.x) - size.width / 2.0f,
                                              static_cast<float>(sprite.y) - size.height / 2.0f));
            }
        }
        if (batch != nullptr) {
            terrain->addChild(batch, 0);
        }
    }
}

void HexMap::buildTiles(int level)
{
    const LevelData* data = LevelData::getLevelDataById(level);
    kite::KTNode* container = kite::KTNode::create();
    // The grid needs its size before setTile can store into it.
    grid.resize(width, height);
    // Rows run from the top down, so the tiles of lower rows come later among the container's
    // children.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            HexTile* tile = HexTile::createTileWithTileDataAndPosition(
                data->getTileIndex(x, y), x, y, static_cast<int>(getTileWidth()), static_cast<int>(getTileHeight()));
            tile->setMissionID(data->getMissionIndex(x, y));
            tile->setPosition(getPixelCoordinates(static_cast<float>(x), static_cast<float>(y)));
            container->addChild(tile);
            setTile(tile, x, y);
        }
    }
    addChild(container, 0);
}

void HexMap::buildPathCostMarkers()
{
    for (int i = 0; i < 3; ++i) {
        kite::KTSpriteFrame* frame = frameNamed(std::string("triangleCost") + kFactionIdentifiers[i]);
        if (frame == nullptr) {
            continue;
        }
        kite::KTSprite* marker = kite::KTSprite::createWithSpriteFrame(frame);
        // Kept by a reference of the map's own, because showPathCostMarkerAt takes the marker off
        // its parent before placing it again.
        marker->retain();
        marker->setVisible(false);
        // Cancels the turn of the map, and the anchor below makes the marker stand on its point by
        // the middle of its lower edge.
        marker->setRotation(-10.0f);
        marker->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
        pathCostMarkers[i] = marker;
    }
    // With a factor of 2 a digit is cut as 12 by 18 points and shown at half scale, so it still
    // measures 6 by 9.
    const float f = FONT_SIZE_FACTOR_NUMBER;
    costLabel = kite::KTLabelAtlas::create("00", "gfx/numbers.PNG", static_cast<unsigned>(6.0f * f),
                                           static_cast<unsigned>(9.0f * f), '0');
    if (costLabel == nullptr) {
        return;
    }
    costLabel->retain();
    costLabel->setScale(1.0f / f);
    const kite::KTSize own = costLabel->getContentSize();
    costLabel->setContentSize(kite::KTSize(own.width / f, own.height / f));
    costLabel->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    // One label serves all the markers and moves between them. Its place is worked out once, from
    // the size of the Soviet marker: 40 by 30 would put it at (20, 20.1).
    if (kite::KTSprite* soviet = pathCostMarkers[PLAYER_FRACTION_SOVIET]) {
        const kite::KTSize size = soviet->getContentSize();
        costLabel->setPosition(kite::KTPoint(size.width / 2.0f, 0.67f * size.height));
    }
    costLabel->setVisible(true);
}

HexTile* HexMap::getTile(int x, int y) const
{
    // The grid holds only this map's tiles.
    return static_cast<HexTile*>(grid.getCell(x, y));
}

void HexMap::setTile(HexTile* tile, int x, int y)
{
    grid.setCell(tile, x, y);
}

int HexMap::getTileCost(int x, int y, IMapUnit* unit) const
{
    return grid.getTileCost(x, y, unit);
}

kite::KTSize HexMap::getMapTileSize() const
{
    return kite::KTSize(static_cast<float>(width), static_cast<float>(height));
}

void HexMap::calculateTileDimensions(float radius, float frameWidth)
{
    geometry.calculateTileDimensions(radius, frameWidth);
}

kite::KTPoint HexMap::getPixelCoordinates(float x, float y) const
{
    return geometry.getPixelCoordinates(x, y);
}

kite::KTPoint HexMap::getTileCoordinates(float px, float py)
{
    return geometry.getTileCoordinates(px, py);
}

std::vector<HexTile*> HexMap::getTilesInRadius(HexTile* tile, int radius, bool includeCentre) const
{
    std::vector<HexTile*> tiles;
    if (tile == nullptr) {
        return tiles;
    }
    // Positions without a tile are left out, so the list can be shorter than the full range. Its
    // order is that of the walk.
    PathFinder::forEachTileInRange(tile->getMapPositionX(), tile->getMapPositionY(), radius, [&](int x, int y) {
        HexTile* found = getTile(x, y);
        if (found != nullptr && (includeCentre || found != tile)) {
            tiles.push_back(found);
        }
    });
    return tiles;
}

int HexMap::calculateZOrderForTile(int x, int y, int layer) const
{
    return HexGeometry::calculateZOrderForTile(x, y, layer, width, height);
}

void HexMap::addOnTile(int x, int y, kite::KTNode* node, int layer)
{
    addOnTile(x, y, 0.0f, 0.0f, node, layer);
}

void HexMap::addOnTile(int x, int y, float dx, float dy, kite::KTNode* node, int layer)
{
    // The offset shifts the picture alone; the drawing order still comes from the tile. The node
    // must not have a parent yet.
    node->setPosition(getPixelCoordinates(static_cast<float>(x), static_cast<float>(y)) + kite::KTPoint(dx, dy));
    addChild(node, calculateZOrderForTile(x, y, layer));
}

void HexMap::addTapIcon(int x, int y, kite::KTNode* node)
{
    node->setPosition(getPixelCoordinates(static_cast<float>(x), static_cast<float>(y)));
    // Ordered as if on tile (0, 0), the front of its layer, so the tile below the icon has no say
    // in what covers it.
    addChild(node, calculateZOrderForTile(0, 0, kTapIconLayer));
}

kite::KTSpriteBatchNode* HexMap::getSelectionMarkerBatchNode(int index) const
{
    // An index outside the list, or a list left empty because the marker frame was missing, gives
    // null rather than a bad access.
    return index >= 0 && index < static_cast<int>(selectionMarkerBatchNodes.size())
               ? selectionMarkerBatchNodes[static_cast<size_t>(index)]
               : nullptr;
}

void HexMap::addSelectionMarker(int x, int y, kite::KTNode* node, int index)
{
    node->setPosition(getPixelCoordinates(static_cast<float>(x), static_cast<float>(y)));
    if (kite::KTSpriteBatchNode* batch = getSelectionMarkerBatchNode(index)) {
        batch->addChild(node);
    }
}

void HexMap::markTile(int x, int y, int kind)
{
    if (HexTile* tile = getTile(x, y)) {
        tile->select(kind);
    }
}

void HexMap::markTiles(const int* pairs, int count, int kind)
{
    // count is the number of integers, not of tiles: 6 marks three tiles, and with 5 the last
    // number has no partner and is ignored.
    for (int i = 0; i + 1 < count; i += 2) {
        markTile(pairs[i], pairs[i + 1], kind);
    }
}

void HexMap::noteMarkedTile(HexTile* tile)
{
    // Remembers whether the list is still sorted, to save a sort later. (2, 1), (2, 4), (3, 0)
    // keep the flag; (1, 5) after them clears it until the next reset. A tile listed twice in a
    // row clears it too, as the comparison is strict.
    markedTilesInOrder = markedTilesInOrder && (markedTiles.empty() || isBefore(markedTiles.back(), tile));
    markedTiles.push_back(tile);
}

template <typename Reset>
void HexMap::resetMarkedTiles(Reset&& reset)
{
    if (!markedTilesInOrder) {
        std::sort(markedTiles.begin(), markedTiles.end(), isBefore);
        markedTilesInOrder = true;
    }
    // Tiles that stay listed are moved to the front while the loop runs. kept never passes i, so
    // no unread entry is overwritten, and the order is preserved, which keeps the flag above true.
    size_t kept = 0;
    for (size_t i = 0; i < markedTiles.size(); ++i) {
        HexTile* tile = markedTiles[i];
        reset(tile);
        if (!tile->releaseMarkListing()) {
            markedTiles[kept++] = tile;
        }
    }
    markedTiles.resize(kept);
}

void HexMap::resetMarkers(bool clearArea, bool clearTargets)
{
    resetMarkedTiles([clearArea, clearTargets](HexTile* tile) { tile->deselect(clearArea, clearTargets); });
}

void HexMap::resetMarkers(int kind)
{
    resetMarkedTiles([kind](HexTile* tile) { tile->deselect(kind); });
}

void HexMap::showPathCostMarkerAt(int x, int y, PlayerFraction faction, const std::string& text)
{
    // A faction outside 0 to 2, or one whose frame was missing, shows nothing.
    if (faction < 0 || faction > 2 || pathCostMarkers[faction] == nullptr) {
        return;
    }
    kite::KTSprite* marker = pathCostMarkers[faction];
    // A marker that faded out is still a child of the map, so it is taken off first and added
    // again with the drawing order of its new tile.
    if (marker->getParent() != nullptr) {
        marker->removeFromParentAndCleanup(false);
    }
    addOnTile(x, y, marker, kPathCostLayer);
    if (costLabel != nullptr) {
        if (costLabel->getParent() != nullptr) {
            costLabel->removeFromParentAndCleanup(false);
        }
        costLabel->setString(text.c_str());
        marker->addChild(costLabel);
    }
    // Kept as the resting position from which update works out the bobbing.
    pathCostMarkerPosition = getPixelCoordinates(static_cast<float>(x), static_cast<float>(y));
    marker->setPosition(pathCostMarkerPosition);
    marker->setVisible(true);
    // A fade-out still running would end by hiding the marker again. The opacity then stays where
    // it had got to, and the fade-in starts from there.
    marker->stopAllActions();
    if (marker->getOpacity() != 255) {
        marker->runAction(kite::KTFadeTo::create(0.3f, 255));
    }
}

void HexMap::hidePathCostMarker()
{
    // Which marker is showing is not recorded, so every one in the running scene is faded. They
    // stay attached, just invisible.
    for (kite::KTSprite* marker : pathCostMarkers) {
        if (marker != nullptr && marker->isRunning()) {
            marker->stopAllActions();
            marker->runAction(kite::KTSequence::create(kite::KTFadeTo::create(0.3f, 0), kite::KTHide::create(), nullptr));
        }
    }
}

void HexMap::setAreaHasFogOfWar(int x, int y, int radius, bool hasFog, bool animated)
{
    PathFinder::forEachTileInRange(x, y, radius, [&](int column, int row) {
        HexTile* tile = getTile(column, row);
        if (tile == nullptr) {
            return;
        }
        if (!hasFog) {
            // Overlapping clearings add up: a tile cleared by two areas has a count of 2 and needs
            // two foggings to use it up. The tile is told once for each change.
            ++revealCounts[tile];
        } else {
            // Fogging where no clearing was made would take away what the units see.
            const auto found = revealCounts.find(tile);
            if (found == revealCounts.end()) {
                return;
            }
            // Entries that reach 0 are dropped, so the table lists just the tiles with a reveal
            // still in force.
            if (--found->second == 0) {
                revealCounts.erase(found);
            }
        }
        tile->setHasFogOfWar(hasFog, animated);
    });
}

int HexMap::getRevealCount(const HexTile* tile) const
{
    const auto found = revealCounts.find(tile);
    return found != revealCounts.end() ? found->second : 0;
}

std::vector<TileReveal> HexMap::getReveals() const
{
    std::vector<TileReveal> reveals;
    for (const auto& entry : revealCounts) {
        reveals.push_back(TileReveal{entry.first->getMapPositionX(), entry.first->getMapPositionY(), entry.second});
    }
    // The counts are kept by tile address; a save lists them in the map's order.
    std::sort(reveals.begin(), reveals.end(), [](const TileReveal& a, const TileReveal& b) {
        return a.column != b.column ? a.column < b.column : a.row < b.row;
    });
    return reveals;
}

void HexMap::takeReveals(const std::vector<TileReveal>& reveals)
{
    for (const TileReveal& reveal : reveals) {
        HexTile* tile = getTile(reveal.column, reveal.row);
        if (tile == nullptr) {
            continue;
        }
        // Added to what is already counted, not put in its place: 2 here and 3 in the list make 5,
        // and taking the same list twice counts it twice. Positions this map has no tile for are
        // skipped.
        revealCounts[tile] += reveal.count;
        tile->clearFogOfWar(reveal.count);
    }
}

void HexMap::recalculateFogOfWar()
{
    // Works in three steps: reset every tile, apply the counted reveals again, then ask the units
    // to work out their sight. The reset must come first or it would wipe what the other two bring
    // back.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if (HexTile* tile = getTile(x, y)) {
                tile->resetFogOfWar();
            }
        }
    }
    // Goes to the tiles directly, since setAreaHasFogOfWar would raise the counts being read here.
    // A count of 2 clears its tile twice.
    for (const auto& entry : revealCounts) {
        for (int i = 0; i < entry.second; ++i) {
            entry.first->setHasFogOfWar(false, false);
        }
    }
    // A copy: a unit's update may change the list.
    for (ITileUnit* unit : ITileUnit::everyUnit()) {
        if (unit != nullptr) {
            unit->getGameObject()->scheduleTask(TaskData(kTaskRecalculateSight));
        }
    }
}

kite::KTAction* HexMap::moveCameraToTile(HexTile* tile, float duration, bool withScale)
{
    return moveCameraToTile(tile, duration, getScale(), withScale);
}

kite::KTAction* HexMap::moveCameraToTile(HexTile* tile, float duration, float scale, bool withScale)
{
    // The tile's offset from the map's position on the screen, once the scale and the turn are
    // applied. Taking it from a screen point gives the map position that brings the tile there.
    const kite::KTPoint p =
        kite::ktpRotateByAngle(tile->getPosition() * scale, kite::KTPoint(0.0f, 0.0f), kMapRotationRadians);
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    // The banner covers the bottom of the window: the tile goes to the middle of what is left.
    const float bannerHeight = IBannerArea::height();
    const kite::KTPoint target = alignTargetPositionToMapBorder(
        kite::KTPoint(window.width / 2.0f - p.x, (window.height - bannerHeight) / 2.0f - p.y), scale);
    // The former movement stops at this call, before the new one has begun: the action is
    // returned, and the caller has to run it.
    stopActionByTag(kCameraActionTag);
    kite::KTAction* action = nullptr;
    // Scale and position take the same time and easing, so they arrive together. Without withScale
    // the map keeps its present scale, and a different value passed in would give a target that
    // does not fit it.
    if (withScale) {
        action = kite::KTSpawn::create(kite::KTEaseSineInOut::create(kite::KTScaleTo::create(duration, scale)),
                                       kite::KTEaseSineInOut::create(kite::KTMoveTo::create(duration, target)), nullptr);
    } else {
        action = kite::KTMoveTo::create(duration, target);
    }
    action->setTag(kCameraActionTag);
    return action;
}

kite::KTPoint HexMap::alignTargetPositionToMapBorder(kite::KTPoint position, float scale) const
{
    return geometry.alignTargetPositionToMapBorder(position, scale, kite::KTDirector::sharedDirector()->getWinSize(),
                                                   width, height);
}

void HexMap::zoom(float scale, float x, float y)
{
    const float limited = geometry.limitZoomScale(scale, kite::KTDirector::sharedDirector()->getWinSize(), width);
    // Must come before setScale, because the conversion needs the scale still on the screen. It
    // finds the map point under (x, y) and where that point lies at the new scale: 200 points from
    // the origin become 300 at 1.5.
    const kite::KTPoint q = kite::ktpRotateByAngle(convertToNodeSpace(kite::KTPoint(x, y)) * limited,
                                                   kite::KTPoint(0.0f, 0.0f), kMapRotationRadians);
    setScale(limited);
    // Puts the same map point back under (x, y), so the zoom is centred there. The border limits
    // are applied by the next update.
    setPosition(kite::KTPoint(x - q.x, y - q.y));
}

void HexMap::update(float dt)
{
    GameObject::update(dt);
    // The marker bobs with the selected unit's markers, and the cost follows its marker's fades.
    if (currentMap != nullptr) {
        auto* player = dynamic_cast<IMatchPlayer*>(currentMap->getContext()->get("active.player"));
        // -1 stands for no active player and, like any value outside the array, leads to no
        // marker.
        const int faction = player != nullptr ? player->getFraction() : -1;
        kite::KTSprite* marker = faction >= 0 && faction < 3 ? pathCostMarkers[faction] : nullptr;
        if (marker != nullptr && marker->isRunning()) {
            auto* selected = dynamic_cast<GameObject*>(getContext()->get("active.selection"));
            if (auto* hud = selected != nullptr ? dynamic_cast<IUnitMarker*>(selected->getComponent("hud")) : nullptr) {
                // Always counted from the stored resting position; adding to the current one would
                // let the marker drift from frame to frame.
                marker->setPositionY(pathCostMarkerPosition.y + hud->getUpDownAnimCurrentDeltaY());
            }
            if (costLabel != nullptr) {
                // The fades run on the marker alone, so the label's opacity has to be copied from
                // it.
                costLabel->setOpacity(marker->getOpacity());
            }
        }
    }
    // Corrects the position on each update, so a drag, a zoom or a camera action cannot leave the
    // map outside its limits for long.
    setPosition(alignTargetPositionToMapBorder(getPosition(), getScale()));
}

void HexMap::handleEvent(const Message& message)
{
    if (message.getEventID() == kGameEventUnitCreated) {
        // A message of another type, or one without a unit, is ignored.
        const auto* created = dynamic_cast<const UnitMessage*>(&message);
        GameObject* unit = created != nullptr ? created->getUnitObject() : nullptr;
        if (unit == nullptr) {
            return;
        }
        // The two arguments are the column and row. A unit whose position has no tile is not
        // placed on the map, though it still gets the refresh task below.
        if (HexTile* tile = getTile(message.getArg1(), message.getArg2())) {
            addOnTile(message.getArg1(), message.getArg2(), unit, unit->getLayer());
            if (auto* mapUnit = dynamic_cast<IMapUnit*>(unit)) {
                tile->addUnit(mapUnit);
            }
        }
        unit->scheduleTask(TaskData(kTaskRefresh));
    } else if (message.getEventID() == kGameEventTurnEnded) {
        // The reset comes before the tap task is given to the selected object, so markers set in
        // answer to it are not wiped here.
        resetMarkers(false, false);
        if (auto* selected = dynamic_cast<GameObject*>(getContext()->get("active.selection"))) {
            selected->scheduleTask(TaskData(kTaskTap));
        }
    }
}

} // namespace ashvale
