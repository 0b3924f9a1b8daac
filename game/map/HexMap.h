#ifndef ASHVALE_MAP_HEXMAP_H
#define ASHVALE_MAP_HEXMAP_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/core/GameObject.h"
#include "game/model/PlayerFraction.h"
#include "game/map/HexGeometry.h"
#include "game/model/HexGrid.h"
#include "game/model/MatchRecord.h"

namespace kite {
class KTAction;
class KTLabelAtlas;
class KTSprite;
class KTSpriteBatchNode;
}

namespace ashvale {

class CachedTerrain;
class FogOfWarLayer;
class HexTile;
class IMapUnit;
class IOrderMatch;
class MapBorder;
class MapControlComponent;

// A tile that the mission script's clearings hold open, and how many of them.

// Scale of the bitmap-number labels; the application sets it for the device at start-up.
extern float FONT_SIZE_FACTOR_NUMBER;

// One match's map: the terrain drawn from the level's layers, the grid of tiles, the batches
// of the tiles' selection markers, the path cost marker, the border and the camera. The rules
// run on its grid (HexGrid, HexGeometry, PathFinder); the node adds drawing and the camera.
class HexMap : public GameObject {
public:
    // The map most recently built; cleared when that map goes.
    static HexMap* currentMap;
    // The current map with a reference for the caller, who releases it; null when there is none.
    static HexMap* retainCurrentMap();

    HexMap();
    ~HexMap() override;

    // The tileset name is not used: everything comes from the level's data.
    static HexMap* createWithTileset(const std::string& tileset, int levelId, Context* context);
    bool initWithTileset(const std::string& tileset, int levelId, Context* context);

    HexTile* getTile(int x, int y) const;
    void setTile(HexTile* tile, int x, int y);
    int getTileCost(int x, int y, IMapUnit* unit) const;
    int getMapWidth() const { return width; }
    int getMapHeight() const { return height; }
    kite::KTSize getMapTileSize() const;
    int getLevelId() const { return levelId; }
    HexGrid* getGrid() { return &grid; }
    // The match the map is played in, as the order rules read it; null for a map of no match.
    IOrderMatch* getOrderMatch() const { return orderMatch; }
    void setOrderMatch(IOrderMatch* match) { orderMatch = match; }
    const HexGeometry& getGeometry() const { return geometry; }
    float getTileRadius() const { return geometry.getTileRadius(); }
    float getTileHeight() const { return geometry.getTileHeight(); }
    float getRowHeight() const { return geometry.getRowHeight(); }
    float getExtraTileHeight() const { return geometry.getExtraTileHeight(); }
    float getTileWidth() const { return geometry.getTileWidth(); }
    void calculateTileDimensions(float radius, float frameWidth);
    kite::KTPoint getPixelCoordinates(float x, float y) const;
    // Column and row, as whole-number floats, of the tile under a point in map space.
    kite::KTPoint getTileCoordinates(float px, float py);
    // The existing tiles within the distance, in tile-list order.
    std::vector<HexTile*> getTilesInRadius(HexTile* tile, int radius, bool includeCentre) const;
    int calculateZOrderForTile(int x, int y, int layer) const;
    void addOnTile(int x, int y, kite::KTNode* node, int layer);
    void addOnTile(int x, int y, float dx, float dy, kite::KTNode* node, int layer);
    // The layers above the units: the units' markers, and above every marker what a tap uses
    // there (a unit's target icons, a tile's unload and landing icons). A selected unit's wide
    // marker reaches over its neighbours, where those icons must stay whole and take the tap.
    static constexpr int kMarkerLayer = 9;
    static constexpr int kTapIconLayer = 10;
    // Adds a tile's icon at the tile's centre in the tap icon layer, on top of all of it as the
    // units' icon containers are.
    void addTapIcon(int x, int y, kite::KTNode* node);

    kite::KTSpriteBatchNode* getSelectionMarkerBatchNode(int index) const;
    void addSelectionMarker(int x, int y, kite::KTNode* node, int index);
    void markTile(int x, int y, int kind);
    void markTiles(const int* pairs, int count, int kind);
    void resetMarkers(bool clearArea, bool clearTargets);
    void resetMarkers(int kind);
    // A tile of this map took a marker; the resets visit only such tiles.
    void noteMarkedTile(HexTile* tile);
    void showPathCostMarkerAt(int x, int y, PlayerFraction faction, const std::string& text);
    void hidePathCostMarker();

    // Clears (or fogs again) an area by the mission script's word. The clearings are kept apart
    // from the units' sight so a recalculation keeps them and a fogging takes back only what a
    // clearing raised.
    void setAreaHasFogOfWar(int x, int y, int radius, bool hasFog, bool animated);
    // How many of the script's clearings hold the tile's fog count up, beside the units seeing it.
    int getRevealCount(const HexTile* tile) const;
    // The script's clearings, by column then row, for a save: a loaded match shows what the
    // mission had cleared.
    std::vector<TileReveal> getReveals() const;
    // Lays saved clearings over the map's fog.
    void takeReveals(const std::vector<TileReveal>& reveals);
    FogOfWarLayer* getFogOfWarLayer() const { return fogLayer; }
    // Fogs every tile at once, keeps the script's clearings, then every unit lifts its sight
    // again (task 101, by id).
    void recalculateFogOfWar();

    // The camera action (tag 1) that centres the tile; the caller runs it on the map.
    kite::KTAction* moveCameraToTile(HexTile* tile, float duration, float scale, bool withScale);
    kite::KTAction* moveCameraToTile(HexTile* tile, float duration, bool withScale);
    kite::KTPoint alignTargetPositionToMapBorder(kite::KTPoint position, float scale) const;
    void zoom(float scale, float x, float y);

    MapBorder* getMapBorder() const { return mapBorder; }
    // The batches of the level's terrain layers, drawn first and kept as a picture while the
    // camera stands still.
    CachedTerrain* getTerrain() const { return terrain; }
    // Acts on the map's touch, controller and tile-filter tasks; kept by the map's components.
    MapControlComponent* getMapControlComponent() const { return mapControl; }

    // Whether a recorded turn is being played again on the map. The one who replays the turn says
    // so here; the rules that act on the map's units read it from the map: a replay repeats what
    // the turn did, without the checks, warnings, answers and camera of a turn being played, and
    // without paying again what the turn paid.
    enum class Replay { kNone, kReplaying };
    void setReplay(Replay state) { replay = state; }
    bool isReplaying() const { return replay != Replay::kNone; }

    void update(float dt) override;
    void handleEvent(const Message& message) override;

private:
    void buildTerrain(int levelId);
    void buildTiles(int levelId);
    void buildPathCostMarkers();
    // Runs the reset on each tile holding a mark, in column then row order as a sweep of the
    // whole map would, and lets go of the tiles left without any.
    template <typename Reset>
    void resetMarkedTiles(Reset&& reset);

    HexGeometry geometry;
    kite::KTPoint pathCostMarkerPosition;
    kite::KTSprite* pathCostMarkers[3];
    kite::KTLabelAtlas* costLabel;
    std::vector<kite::KTSpriteBatchNode*> selectionMarkerBatchNodes;
    int width;
    int height;
    int levelId;
    MapBorder* mapBorder;
    HexGrid grid;
    IOrderMatch* orderMatch = nullptr;
    FogOfWarLayer* fogLayer;
    MapControlComponent* mapControl;
    CachedTerrain* terrain;
    std::map<HexTile*, int, std::less<>> revealCounts;
    // Sweeping every tile for each reset cost the computer most of its turn on a large map, while
    // only a few tiles ever hold a mark.
    std::vector<HexTile*> markedTiles;
    bool markedTilesInOrder;
    Replay replay = Replay::kNone;
};

} // namespace ashvale

#endif
