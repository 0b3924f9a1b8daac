#include "game/model/RecordMatch.h"

#include <algorithm>

#include "game/model/HexRange.h"
#include "game/model/LevelData.h"
#include "game/model/ModelLog.h"
#include "game/model/PathFinder.h"
#include "game/model/SightLines.h"
#include "game/model/UnitData.h"
#include "game/model/UnitRules.h"
#include "game/model/UnitUtils.h"

namespace ashvale {

namespace {

// A type the table lacks reads as no type: a unit of it can do nothing.
const UnitData& recordType(int templateId)
{
    static const UnitData none;
    return templateId >= 0 && templateId < sUnitDataSize ? sUnitData[templateId] : none;
}

bool holds(const std::vector<int32_t>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

RecordUnit::RecordUnit(RecordMatch& owner, const SerializableUnit& record)
    : match(owner), unit(record), removed(record.removedReinforcements.begin(), record.removedReinforcements.end())
{
}

HexGrid* RecordUnit::getRulesGrid()
{
    return match.getOrderGrid();
}

UnitCategory RecordUnit::getCategory()
{
    return static_cast<UnitCategory>(getUnitData().category);
}

IAttackStats* RecordUnit::getCombatComp()
{
    // A type with rounds has a weapon.
    return getUnitData().combat.maxAmmunition != 0 ? static_cast<IAttackStats*>(this) : nullptr;
}

IAirplaneState* RecordUnit::getAirplaneComp()
{
    return getCategory() == UNIT_CATEGORY_AIRPLANES ? static_cast<IAirplaneState*>(this) : nullptr;
}

IMatchPlayer* RecordUnit::getPlayer()
{
    return match.side(unit.playerIndex);
}

bool RecordUnit::getIsHidden()
{
    if (unit.carrierId != -1) {
        return true;
    }
    if (getIsMyTurn()) {
        return false;
    }
    const HexCell* cell = match.getOrderGrid()->getCell(unit.column, unit.row);
    return cell == nullptr || cell->getHasFogOfWar() || getIsHiddenByCamouflage();
}

int RecordUnit::getAttackMode()
{
    return getUnitData().attackMode;
}

float RecordUnit::getHealthDamageRatio()
{
    return getUnitData().healthDamageRatio;
}

int RecordUnit::getMaxHealth()
{
    return getUnitData().maxHealth;
}

const UnitData& RecordUnit::getUnitData() const
{
    return recordType(unit.templateId);
}

IMapUnit* RecordUnit::getCarrier()
{
    return unit.carrierId != -1 ? match.unit(unit.carrierId) : nullptr;
}

std::vector<IMapUnit*> RecordUnit::getCargo()
{
    std::vector<IMapUnit*> cargo;
    for (IMapUnit* other : match.everyMapUnit()) {
        if (other->getCarrier() == this) {
            cargo.push_back(other);
        }
    }
    return cargo;
}

bool RecordUnit::hasSupplyStore()
{
    return getUnitData().maxSupplyLoad != 0;
}

bool RecordUnit::getCanSupplyAirplanes()
{
    return hasSupplyStore() && getUnitData().canSupplyAirplanes;
}

std::vector<HexCell*> RecordUnit::getLandingCells()
{
    // A base's airfields within two cells, column by column as the map lays them.
    std::vector<HexCell*> cells;
    HexGrid* grid = match.getOrderGrid();
    if (!UnitRules::isBase(this) || unit.carrierId != -1) {
        return cells;
    }
    for (int x = 0; x < grid->getWidth(); ++x) {
        for (int y = 0; y < grid->getHeight(); ++y) {
            HexCell* cell = grid->getCell(x, y);
            if (cell != nullptr && cell->isAirfield() && PathFinder::getDistance(unit.column, unit.row, x, y) <= 2) {
                cells.push_back(cell);
            }
        }
    }
    return cells;
}

bool RecordUnit::isSeenBySideOnTurn()
{
    return !getIsHidden();
}

int RecordUnit::getMovementCost(int tileCategory)
{
    return getUnitData().getMovementCost(tileCategory);
}

bool RecordUnit::isBase()
{
    return UnitRules::isBase(this);
}

bool RecordUnit::getIsHiddenByCamouflage()
{
    return unit.isCamouflaged && !getIsMyTurn() && !wasAlreadySpottedByPlayer();
}

bool RecordUnit::getIsMyTurn()
{
    return unit.playerIndex != -1 && unit.playerIndex == match.getSideOnTurn();
}

bool RecordUnit::wasAlreadySpottedByPlayer()
{
    return holds(unit.spottedBy, match.getSideOnTurn());
}

int RecordUnit::getMaxActionPoints()
{
    return getUnitData().maxActionPoints;
}

bool RecordUnit::consumesFuel()
{
    return getUnitData().consumesFuel;
}

float RecordUnit::getStrongAgainst(UnitCategory category)
{
    return getUnitData().combat.getStrongAgainst(category);
}

int RecordUnit::getDamage()
{
    return getUnitData().combat.damage;
}

int RecordUnit::getFiringRange()
{
    return getUnitData().combat.firingRange;
}

int RecordUnit::getMinFiringRange()
{
    return getUnitData().combat.minFiringRange;
}

bool RecordUnit::getHasDirectFiring() const
{
    return getUnitData().combat.hasDirectFiring;
}

int RecordUnit::getDamageRandomizationMin()
{
    return getUnitData().combat.damageRandomizationMin;
}

int RecordUnit::getDamageRandomizationMax()
{
    return getUnitData().combat.damageRandomizationMax;
}

int RecordUnit::getMaxAmmunition() const
{
    return getUnitData().combat.maxAmmunition;
}

int RecordUnit::getAmmoPerSupply() const
{
    return getUnitData().combat.ammoPerSupply;
}

bool RecordUnit::isLanded()
{
    const HexCell* cell = match.getOrderGrid()->getCell(unit.column, unit.row);
    return cell != nullptr && cell->isAirfield();
}

int RecordUnit::getMaxTurns()
{
    // The type's fuel counts an aircraft's turns in the air.
    return getUnitData().maxFuel;
}

bool RecordMatch::init(const MatchRecord& from, bool computerSides)
{
    record = from;
    level = LevelData::getLevelDataById(record.levelId);
    if (level == nullptr) {
        ModelLog::write("Error: RecordMatch: no level %d", record.levelId);
        return false;
    }
    const int width = level->getMapWidth();
    const int height = level->getMapHeight();
    grid.resize(width, height);
    cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Cell());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Cell& cell = cells[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            cell.initCell(&grid, level->getTileIndex(x, y), x, y);
            grid.setCell(&cell, x, y);
        }
    }
    // As the match plays its sides: in a campaign every side after the first is the computer's.
    const bool campaign = record.startSettings.gameMode == GAME_MODE_CAMPAIGN;
    sides.clear();
    for (size_t i = 0; i < record.sides.size(); ++i) {
        sides.push_back(std::make_unique<RecordSide>(record.sides[i], computerSides || (campaign && i > 0)));
    }
    placeUnits();
    liftFogOfSideOnTurn();
    return true;
}

void RecordMatch::placeUnits()
{
    units.clear();
    for (const SerializableUnit& entry : record.units) {
        if (entry.unitId < 0) {
            continue;
        }
        if (units.size() <= static_cast<size_t>(entry.unitId)) {
            units.resize(static_cast<size_t>(entry.unitId) + 1);
        }
        if (entry.health != -1) {
            units[static_cast<size_t>(entry.unitId)] = std::make_unique<RecordUnit>(*this, entry);
        }
    }
    // On their cells in the order of their ids.
    for (const auto& placed : units) {
        if (placed != nullptr && placed->getCarrier() == nullptr) {
            if (HexCell* cell = grid.getCell(placed->getMapColumn(), placed->getMapRow())) {
                cell->addUnit(placed.get());
            }
        }
    }
}

void RecordMatch::liftFogOfSideOnTurn()
{
    // A cell is clear where a unit of the side on turn sees it, as the side's sight ranges lift
    // the fog in play.
    const int onTurn = getSideOnTurn();
    for (const auto& seer : units) {
        if (seer == nullptr || seer->getRecord().playerIndex != onTurn || seer->getCarrier() != nullptr ||
            seer->getCurrentHealth() < 1) {
            continue;
        }
        const int x = seer->getMapColumn();
        const int y = seer->getMapRow();
        Cell* own = static_cast<Cell*>(grid.getCell(x, y));
        if (own == nullptr) {
            continue;
        }
        const bool aircraft = seer->getCategory() == UNIT_CATEGORY_AIRPLANES;
        const int range = seer->getUnitData().sightRange + (aircraft ? 0 : own->getSightRangeBonus());
        own->setSeen(true);
        int* candidates = PathFinder::getTilesInRange(x, y, range);
        int* seen = SightLines::cast(&grid, aircraft, range, x, y, candidates, false, false);
        for (int i = 1; i + 1 < seen[0]; i += 2) {
            if (auto* cell = static_cast<Cell*>(grid.getCell(seen[i], seen[i + 1]))) {
                cell->setSeen(true);
            }
        }
        delete[] seen;
        delete[] candidates;
    }
}

int RecordMatch::getSideOnTurn() const
{
    const size_t index = static_cast<size_t>(record.currentIndex);
    return record.currentIndex >= 0 && index < record.sides.size() ? record.sides[index].playerIndex : -1;
}

RecordUnit* RecordMatch::unit(int id)
{
    return id >= 0 && static_cast<size_t>(id) < units.size() ? units[static_cast<size_t>(id)].get() : nullptr;
}

RecordSide* RecordMatch::side(int index)
{
    for (const auto& entry : sides) {
        if (entry->getPlayerIndex() == index) {
            return entry.get();
        }
    }
    return nullptr;
}

IMapUnit* RecordMatch::unitWithId(int id)
{
    RecordUnit* found = unit(id);
    return found != nullptr && found->getCurrentHealth() > 0 ? found : nullptr;
}

std::vector<IMapUnit*> RecordMatch::everyMapUnit()
{
    std::vector<IMapUnit*> living;
    for (const auto& entry : units) {
        if (entry != nullptr && entry->getCurrentHealth() > 0) {
            living.push_back(entry.get());
        }
    }
    return living;
}

IMatchPlayer* RecordMatch::sideAt(int index)
{
    return side(index);
}

std::vector<int> RecordMatch::purchaseList(int index)
{
    RecordSide* buyer = side(index);
    if (buyer == nullptr) {
        return {};
    }
    return UnitUtils::purchaseList(record.startSettings.gameMode, buyer->getFraction(), level);
}

bool RecordMatch::runsScript()
{
    return level != nullptr && !level->getScriptFilename().empty();
}

} // namespace ashvale
