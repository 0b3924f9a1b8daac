#ifndef ASHVALE_MAP_HEXTILE_H
#define ASHVALE_MAP_HEXTILE_H

#include <map>
#include <vector>

#include "engine/base/KTNode.h"
#include "game/model/HexCell.h"

namespace kite {
class KTSprite;
class KTSpriteFrame;
}

namespace ashvale {

class FogOfWarTile;
class FogVertex;
class HexMap;
class IMapUnit;

// One cell of the map as a scene node: the rules of HexCell plus the markers the interface
// shows on it (path steps, goal, targets, areas, icons, cursor and the animated highlight).
// Markers are never shown during a computer player's turn.
class HexTile : public kite::KTNode, public HexCell {
public:
    // Marker kinds of select and deselect.
    enum : int {
        kSelectPathStep = 0,
        kSelectMovementRange = 1,
        kSelectPathStepMarked = 2,
        kSelectPathGoal = 3,
        kSelectPathStart = 4,
        kSelectFireRange = 5,
        kSelectAttackable = 6,
        kSelectTarget = 7,
        kSelectSuppliable = 8,
        kSelectSupplyTarget = 9,
        kSelectCapturable = 10,
        kSelectTargetChosen = 11,
        kSelectRestockable = 12,
        kSelectSupplyTargetKept = 13,
        kSelectLoadable = 14,
        kSelectSupplyTargetChosen = 15,
        kSelectUnloadFirst = 16,
        kSelectUnloadLast = 21,
        kSelectSupplyTargetInstant = 22,
        kSelectAirRangeOrange = 23,
        kSelectAirRangeRed = 24,
        kSelectLandingField = 25,
        kSelectCyanArea = 26,
        kSelectControllerCursor = 27,
    };

    HexTile();
    ~HexTile() override;

    // Width and height are the tile's content size in points.
    static HexTile* createTileWithTileDataAndPosition(int category, int column, int row, int width, int height);
    bool initWithTileDataAndPosition(int category, int column, int row, int width, int height);

    HexTile* getNeighbour(int direction) const;
    // An airfield that a base of the unit's own side supplies (one of its landing tiles).
    bool isFriendlyAirfield(IMapUnit* unit) const;
    HexMap* getMap() const { return map; }

    void select(int kind);
    void deselect(int kind);
    // The sweep run on every tile when the markers are reset.
    void deselect(bool clearArea, bool clearTargets);
    // After a reset: a tile that holds no mark any more (no marker made, no flag raised) leaves
    // the map's list of marked tiles until it is selected again. Answers whether it left.
    bool releaseMarkListing();

    // Whether the node is one of this tile's shown unload or landing icons and covers the window
    // point: a tap there means this tile, whatever is drawn beneath.
    bool tapIconContainsWindowPoint(const kite::KTNode* node, const kite::KTPoint& point) const;

    void showHighlightMarker();
    void hideHighlightMarker();

    // Moves the fog count by one; on a change between fogged and clear the units standing here
    // are hidden or shown. Answers whether the tile changed.
    bool setHasFogOfWar(bool hasFog, bool animated);
    // Moves the fog count up by `times` clearings at once, without animation, as that many calls
    // of setHasFogOfWar(false) would.
    void clearFogOfWar(int times);
    // Fogged at once, seen by nobody.
    void resetFogOfWar();
    // Recolours the tile's fog vertices for its new state (fogged, or clear).
    void fadeFogIn(bool instantly);
    void fadeFogOut(bool instantly);
    void setFogTile(FogOfWarTile* tile) { fogTile = tile; }
    FogOfWarTile* getFogTile() const { return fogTile; }
    void setFogVertex(int position, FogVertex* vertex);
    FogVertex* getFogVertex(int position) const;

private:
    enum Marker : int {
        kPathArea,
        kSecondPathStep,
        kPathStep,
        kGoal,
        kTarget,
        kSupply,
        kOrangeArea,
        kRedArea,
        kCyanArea,
        kGoalGlow,
        kTargetGlow,
        kSupplyGlow,
        kLandingGlow,
        kLandingIcon,
        kUnloadIcon0,
        kControllerCursor = kUnloadIcon0 + 6,
        kMarkerCount,
    };

    // The marker's sprite, made on its first showing from the frame found when the tile was made.
    kite::KTSprite* makeMarker(Marker marker);
    void fadeIn(Marker marker, bool immediately = false);
    void fadeOut(Marker marker, bool immediately = false);
    void startGlowing(Marker marker);
    bool isMarkerVisible(Marker marker) const;
    void startHighlightMarkerLoop();
    void recolourFogVertex(FogVertex* vertex, bool instantly);

    std::vector<kite::KTSprite*> markers;
    std::vector<kite::KTSpriteFrame*> markerFrames;
    kite::KTSprite* highlightMarker;
    HexMap* map;
    FogOfWarTile* fogTile;
    bool listedAsMarked;
};

} // namespace ashvale

#endif
