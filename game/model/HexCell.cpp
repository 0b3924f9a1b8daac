/*
 * Holds the terrain, units, sight sources and fog count of one hex tile and answers movement
 * questions from them. initCell() has to give the cell its grid and position before neighbours can
 * be found. Terrain answers go through getCategoryData(), movement costs through the unit or its
 * type. isAccessibleByUnit() brings these together, weighing terrain, fog, the standing units and
 * the fog around the tile. The lists hold plain pointers that this code never deletes.
 */
#include "game/model/HexCell.h"

#include <algorithm>

#include "game/model/IAirplaneState.h"
#include "game/model/TileCategory.h"
#include "game/model/UnitData.h"
#include "game/model/HexGrid.h"
#include "game/model/IAiKnownUnits.h"
#include "game/model/IMapUnit.h"
#include "game/model/PathFinder.h"

namespace ashvale {

// The order of the indexes matters: [0][6] is 1 but [6][0] is 0. Row 6 is all zeros, so a standing
// unit of category 6 stops no friendly mover.
const uint8_t sUnitBlockMovementData[8][8] = {
    {0, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 1, 1, 0, 1},
    {0, 1, 1, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 1, 1, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 1, 1, 1, 0, 1},
};

namespace {

// Terrain of a map loaded before the tile table, or of an empty table: plain ground.
const TileCategory kPlainGround;

bool isAircraft(IMapUnit* unit)
{
    return unit->getAirplaneComp() != nullptr;
}

bool isFlyingAircraft(IMapUnit* unit)
{
    return unit->getAirplaneComp() != nullptr && !unit->getAirplaneComp()->isLanded();
}

bool isValidCategory(int category)
{
    return category >= 0 && category < UNIT_CATEGORY_COUNT;
}

} // namespace

HexCell::HexCell()
    : column(0), row(0), category(0), missionId(0), withinPathArea(false), withinInteractionRange(false),
      attackable(false), suppliable(false), capturable(false), restockable(false), transportLoadable(false),
      transportUnloadable(false), visibilityCount(0), warnPlane(false), pathCost(0), grid(nullptr)
{
}

void HexCell::initCell(HexGrid* owner, int tileCategory, int x, int y)
{
    grid = owner;
    column = x;
    row = y;
    category = tileCategory < 0 || tileCategory >= sTileCategoriesSize ? 0 : tileCategory;
}

const TileCategory& HexCell::getCategoryData() const
{
    // Checked again here because initCell() also stores 0 when the table is empty, and then even
    // index 0 is out of range.
    return category < sTileCategoriesSize ? sTileCategoryData[category] : kPlainGround;
}

HexCell* HexCell::getNeighbourCell(int direction) const
{
    if (direction < 0 || grid == nullptr) {
        return nullptr;
    }
    // Odd rows are shifted right, so p moves the diagonal columns: the upper left of (3, 2) is (2,
    // 3), but that of (3, 3) is (3, 4).
    const int p = row % 2;
    switch (direction % 6) {
    case MAP_DIRECTION_LEFT:
        return grid->getCell(column - 1, row);
    case MAP_DIRECTION_UPPER_LEFT:
        return grid->getCell(column + p - 1, row + 1);
    case MAP_DIRECTION_UPPER_RIGHT:
        return grid->getCell(column + p, row + 1);
    case MAP_DIRECTION_RIGHT:
        return grid->getCell(column + 1, row);
    case MAP_DIRECTION_LOWER_RIGHT:
        return grid->getCell(column + p, row - 1);
    default:
        return grid->getCell(column + p - 1, row - 1);
    }
}

int HexCell::getDirection(const HexCell* cell) const
{
    for (int direction = 0; direction < 6; ++direction) {
        // The null test keeps a missing neighbour from matching a null argument.
        if (cell != nullptr && getNeighbourCell(direction) == cell) {
            return direction;
        }
    }
    return -1;
}

bool HexCell::isNeighbourOf(const HexCell* cell) const
{
    return getDirection(cell) >= 0;
}

int HexCell::getCost(IMapUnit* unit) const
{
    return unit != nullptr ? unit->getMovementCost(category) : getCategoryData().cost;
}

int HexCell::getCost(int unitType) const
{
    return unitType >= 0 && unitType < sUnitDataSize ? sUnitData[unitType].getMovementCost(category) : -1;
}

float HexCell::getDamageInMultiplier() const
{
    return getCategoryData().damageInMultiplier;
}

float HexCell::getDamageOutMultiplier() const
{
    return getCategoryData().damageOutMultiplier;
}

int HexCell::getSightRangeBonus() const
{
    return getCategoryData().sightRangeBonus;
}

bool HexCell::getIsBlockingFireRange() const
{
    return getCategoryData().blocksFireRange;
}

bool HexCell::getIsBlockingSight() const
{
    return getCategoryData().blocksSight;
}

bool HexCell::getIgnoreSightBlocking() const
{
    return getCategoryData().ignoresSightBlocking;
}

bool HexCell::canBeFortifiedOn() const
{
    return getCategoryData().canFortify;
}

bool HexCell::canBeCamouflagedOn() const
{
    return getCategoryData().canCamouflage;
}

bool HexCell::isAirfield() const
{
    return getCategoryData().isAirfield;
}

bool HexCell::hasShade() const
{
    return getCategoryData().hasShade;
}

void HexCell::addUnit(IMapUnit* unit)
{
    if (!hasUnit(unit)) {
        units.push_back(unit);
    }
}

void HexCell::removeUnit(IMapUnit* unit)
{
    const auto at = std::find(units.begin(), units.end(), unit);
    if (at != units.end()) {
        // Erasing keeps the others in order of arrival, so the next oldest becomes getFirstUnit().
        units.erase(at);
    }
}

bool HexCell::hasUnit(IMapUnit* unit) const
{
    return std::find(units.begin(), units.end(), unit) != units.end();
}

bool HexCell::hasVisibleUnits() const
{
    if (getHasFogOfWar()) {
        return false;
    }
    for (IMapUnit* unit : units) {
        if (unit->getIsMyTurn() || !unit->getIsCamouflaged() || unit->wasAlreadySpottedByPlayer()) {
            return true;
        }
    }
    return false;
}

bool HexCell::getIsSurrounded(IMatchPlayer* player) const
{
    bool surrounded = false;
    PathFinder::forEachTileInRange(column, row, 1, [&](int x, int y) {
        // One neighbour whose first unit is the player's decides the answer. Each visited cell
        // assigns the result, so the early return keeps a later cell from undoing it.
        if (surrounded || (x == column && y == row) || grid == nullptr) {
            return;
        }
        const HexCell* cell = grid->getCell(x, y);
        surrounded = cell != nullptr && cell->hasUnits() && cell->getFirstUnit()->getPlayer() == player;
    });
    return surrounded;
}

bool HexCell::getNeighbourHasFogOfWar(int direction) const
{
    const HexCell* neighbour = getNeighbourCell(direction);
    return neighbour != nullptr && neighbour->getHasFogOfWar();
}

bool HexCell::isAccessibleByUnit(IMapUnit* unit, bool useOwnerView, bool ignoreUnits, const HexCell* target,
                                 IAiKnownUnits* aiData) const
{
    if (unit->getMovementCost(category) < 0) {
        return false;
    }
    // Buildings are looked for first because fog and ignoreUnits let the mover past other units
    // but not past them; in the owner's view one hidden by camouflage is left out.
    const bool building = std::any_of(units.begin(), units.end(), [useOwnerView](IMapUnit* standing) {
        return standing->getCategory() == UNIT_CATEGORY_BUILDING &&
               !(useOwnerView && standing->getIsHiddenByCamouflage());
    });
    if (!building && ((useOwnerView && getHasFogOfWar()) || ignoreUnits)) {
        return true;
    }

    // An ownerless building (a depot, a factory) is no way through for a ground unit, whoever
    // searches: the tile itself says so, as the computer's record holds only the sides' units. A
    // route may end on it, as the computer's do to take it.
    auto ownerlessBuilding = [](IMapUnit* standing) {
        return standing->getCategory() == UNIT_CATEGORY_BUILDING && standing->getPlayer() == nullptr;
    };
    if (this != target && !isAircraft(unit) && std::any_of(units.begin(), units.end(), ownerlessBuilding)) {
        return false;
    }
    // The computer goes by the unit it last saw here, so its own units never block its searches.
    IMapUnit* occupant = aiData != nullptr ? aiData->getKnownUnit(column, row) : getFirstUnit();
    if (occupant == nullptr || occupant == unit) {
        return true;
    }
    // A hidden occupant is passed over as if the tile were free, before the target test can refuse
    // it. A building is passed over only in a search without aiData, and only when camouflage
    // hides it.
    if (useOwnerView && occupant->getIsHidden()) {
        const bool notBuilding = occupant->getCategory() != UNIT_CATEGORY_BUILDING;
        if (aiData != nullptr ? notBuilding : notBuilding || occupant->getIsHiddenByCamouflage()) {
            return true;
        }
    }
    // A route may cross an occupied tile under the rules below, but it cannot end on one.
    if (this == target) {
        return false;
    }
    if (occupant->getPlayer() == unit->getPlayer()) {
        if (isFlyingAircraft(occupant) || isAircraft(unit)) {
            return true;
        }
        const int standing = occupant->getCategory();
        const int moving = unit->getCategory();
        // The table is 8 by 8, so UNIT_CATEGORY_COUNT may not exceed 8. Two friendly units of
        // category 1 give [1][1], which is 1, so the mover is blocked.
        return isValidCategory(standing) && isValidCategory(moving) && sUnitBlockMovementData[standing][moving] == 0;
    }
    auto noFoggedNeighbour = [this] {
        for (int direction = 0; direction < 6; ++direction) {
            if (getNeighbourHasFogOfWar(direction)) {
                return false;
            }
        }
        return true;
    };
    // Another player's unit stops a ground mover unless the occupant flies or the computer is
    // searching. Those cases, and an aircraft mover, get through only when no neighbouring tile is
    // fogged; missing neighbours count as clear.
    if (aiData != nullptr || isFlyingAircraft(occupant) || isAircraft(unit)) {
        return noFoggedNeighbour();
    }
    return false;
}

bool HexCell::changeVisibility(bool hasFog)
{
    const bool wasClear = getFogOfWarState();
    // Only a crossing between 0 and 1 changes the state: with two sources, losing one goes from 2
    // to 1 and answers false, losing the other goes from 1 to 0 and answers true.
    visibilityCount += hasFog ? -1 : 1;
    return wasClear != getFogOfWarState();
}

void HexCell::setIsSeenByUnit(IMapUnit* unit, bool seen)
{
    if (unit == nullptr) {
        return;
    }
    // A unit is listed once however often it is reported, so a single call with seen false removes
    // it. The fog count is not touched.
    const auto at = std::find(seeingUnits.begin(), seeingUnits.end(), unit);
    if (seen && at == seeingUnits.end()) {
        seeingUnits.push_back(unit);
    } else if (!seen && at != seeingUnits.end()) {
        seeingUnits.erase(at);
    }
}

bool HexCell::isSeenByUnit(IMapUnit* unit) const
{
    return std::find(seeingUnits.begin(), seeingUnits.end(), unit) != seeingUnits.end();
}

} // namespace ashvale
