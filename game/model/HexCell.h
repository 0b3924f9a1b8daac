#ifndef ASHVALE_MODEL_HEXCELL_H
#define ASHVALE_MODEL_HEXCELL_H

#include <cstdint>
#include <vector>

#include "game/model/IRulesTile.h"

namespace ashvale {

class HexGrid;
class IAiKnownUnits;
class IMatchPlayer;
class IMapUnit;
struct TileCategory;

// Map directions of a tile in offset coordinates (odd rows shifted right, rows growing upwards).
enum MapDirection : int {
    MAP_DIRECTION_LEFT = 0,
    MAP_DIRECTION_UPPER_LEFT = 1,
    MAP_DIRECTION_UPPER_RIGHT = 2,
    MAP_DIRECTION_RIGHT = 3,
    MAP_DIRECTION_LOWER_RIGHT = 4,
    MAP_DIRECTION_LOWER_LEFT = 5,
};

// [category standing on the tile][category of the moving unit]: 1 blocks a friendly mover.
extern const uint8_t sUnitBlockMovementData[8][8];

// The rules half of a map tile: terrain, the units on it and seeing it, the fog count and the
// interaction flags. It needs no window; the tile node adds the drawing on top.
class HexCell : public IRulesTile {
public:
    HexCell();
    ~HexCell() override = default;

    // A category outside the tile table becomes 0.
    void initCell(HexGrid* grid, int category, int column, int row);

    int getMapPositionX() const override { return column; }
    int getMapPositionY() const override { return row; }
    HexGrid* getGrid() const { return grid; }

    HexCell* getNeighbourCell(int direction) const;
    int getDirection(const HexCell* cell) const;
    bool isNeighbourOf(const HexCell* cell) const;

    int getTileIndex() const { return category; }
    // The unit's cost for this terrain (-1 impassable); without a unit, the terrain's own cost.
    int getCost(IMapUnit* unit) const;
    int getCost(int unitType) const;
    float getDamageInMultiplier() const override;
    float getDamageOutMultiplier() const override;
    int getSightRangeBonus() const;
    bool getIsBlockingFireRange() const override;
    bool getIsBlockingSight() const override;
    bool getIgnoreSightBlocking() const override;
    bool canBeFortifiedOn() const;
    bool canBeCamouflagedOn() const;
    bool isAirfield() const;
    bool hasShade() const;
    void setMissionID(int id) { missionId = id; }
    int getMissionID() const { return missionId; }

    void addUnit(IMapUnit* unit);
    void removeUnit(IMapUnit* unit);
    bool hasUnit(IMapUnit* unit) const;
    bool hasUnits() const { return !units.empty(); }
    IMapUnit* getFirstUnit() const { return units.empty() ? nullptr : units.front(); }
    std::vector<IMapUnit*> getUnits() const { return units; }
    bool hasVisibleUnits() const;
    bool getIsSurrounded(IMatchPlayer* player) const;

    bool isAccessibleByUnit(IMapUnit* unit, bool useOwnerView, bool ignoreUnits, const HexCell* target,
                            IAiKnownUnits* aiData) const;

    bool getIsWithinCurrentPathArea() const { return withinPathArea; }
    void setIsWithinCurrentPathArea(bool value) { withinPathArea = value; }
    bool getIsWithinCurrentInteractionRange() const { return withinInteractionRange; }
    bool getIsAttackable() const { return attackable; }
    bool getIsSuppliable() const { return suppliable; }
    bool getIsCapturable() const { return capturable; }
    bool getIsRestockable() const { return restockable; }
    bool getIsTransportLoadable() const { return transportLoadable; }
    bool getIsTransportUnloadable() const { return transportUnloadable; }
    void setPathCost(int cost) { pathCost = cost; }
    int getPathCost() const { return pathCost; }
    void setWarnPlane(bool warn) { warnPlane = warn; }
    bool getWarnPlane() const { return warnPlane; }

    // Clear while the count of sight sources is above 0.
    bool getFogOfWarState() const { return visibilityCount > 0; }
    bool getHasFogOfWar() const override { return visibilityCount <= 0; }
    int getVisibilityCount() const { return visibilityCount; }
    bool getNeighbourHasFogOfWar(int direction) const;
    // Moves the count by one; answers whether the cell turned between fogged and clear.
    bool changeVisibility(bool hasFog);

    void setIsSeenByUnit(IMapUnit* unit, bool seen);
    bool isSeenByUnit(IMapUnit* unit) const;
    const std::vector<IMapUnit*>& getUnitsSeeingTile() const { return seeingUnits; }

protected:
    const TileCategory& getCategoryData() const;
    void forgetSeeingUnits() { seeingUnits.clear(); }
    void setVisibilityCount(int count) { visibilityCount = count; }

    int32_t column;
    int32_t row;
    int32_t category;
    int32_t missionId;
    bool withinPathArea;
    bool withinInteractionRange;
    bool attackable;
    bool suppliable;
    bool capturable;
    bool restockable;
    bool transportLoadable;
    bool transportUnloadable;
    int32_t visibilityCount;
    bool warnPlane;
    int32_t pathCost;
    std::vector<IMapUnit*> units;
    std::vector<IMapUnit*> seeingUnits;
    HexGrid* grid;
};

} // namespace ashvale

#endif
