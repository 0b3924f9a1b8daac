/*
 * Keeps what a computer side believes about its enemies on a grid with one cell per map tile. A
 * sighting enters a unit in the cell it stands on and in the cells its fire reaches; an index from
 * unit to cell numbers lets a later sighting or a removal clear those entries without searching
 * the grid. The grid has to be set up for the map before sightings are added, since a position
 * outside it is dropped without an error. Cells hold references of their own, so an entry and its
 * reference must come and go together.
 */
#include "game/match/AiData.h"

#include <algorithm>
#include <utility>

#include "game/model/IAttackStats.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/model/PathFinder.h"
#include "game/units/Player.h"
#include "game/units/AbstractAttack.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// Unit types whose terrain costs decide the choke pairs: a tile passable for the first is a
// way through, a tile impassable for the second an obstacle.
const int kPassingUnitType = 2;
const int kBlockedUnitType = 0;
// Moves the choices' stream away from the combat rolls that follow the same match state.
const unsigned long kDecisionStream = 0x9E3779B9UL;

bool passable(const HexTile* tile, int unitType)
{
    return tile != nullptr && tile->getCost(unitType) >= 0;
}

} // namespace

AiData::AiData() : width(0), height(0), targetTile(nullptr), player(nullptr), decisions(0) {}

AiData::~AiData()
{
    clearGrid();
    for (Unit* unit : pendingReleases) {
        unit->release();
    }
}

AiData* AiData::create()
{
    auto* data = new AiData();
    data->autorelease();
    return data;
}

void AiData::startDecisions(unsigned long matchState)
{
    decisions.seed(matchState ^ kDecisionStream);
}

bool AiData::drawOneInTen()
{
    return decisions.random(10) == 9;
}

bool AiData::drawTie(int tied)
{
    // The first choice is kept without using up a draw. With three equal choices the second
    // replaces it with chance 1/2 and the third with 1/3, so the first survives with 1/2 * 2/3 =
    // 1/3, like the others.
    return tied <= 1 || (drawsTies && decisions.random(tied) == 0);
}

void AiData::clearGrid()
{
    forgetUnits();
    cells.clear();
}

void AiData::forgetUnits()
{
    for (Cell& cell : cells) {
        for (Unit* unit : cell.attackers) {
            unit->release();
        }
        cell.attackers.clear();
        if (cell.knownUnit != nullptr) {
            cell.knownUnit->release();
            cell.knownUnit = nullptr;
        }
    }
    cellsOfUnit.clear();
}

bool AiData::isSpared(Unit* unit) const
{
    return unit != nullptr && std::find(spared.begin(), spared.end(), unit->getID()) != spared.end();
}

bool AiData::isPreferred(Unit* unit) const
{
    return unit != nullptr && std::find(preferred.begin(), preferred.end(), unit->getID()) != preferred.end();
}

// The first rule bars units that cannot capture from reserved tiles, the second bars kept-off
// units from tiles beside an enemy. Both lists are tested before the neighbours are looked up, so
// a side without such orders skips that search.
bool AiData::isReservedAgainst(HexTile* tile, Unit* unit) const
{
    if (!reserved.empty() && !unit->getCanCapture() &&
        std::find(reserved.begin(), reserved.end(), tile) != reserved.end()) {
        return true;
    }
    if (keptOff.empty() || HexMap::currentMap == nullptr ||
        std::find(keptOff.begin(), keptOff.end(), unit->getID()) == keptOff.end()) {
        return false;
    }
    for (HexTile* beside : HexMap::currentMap->getTilesInRadius(tile, 1, false)) {
        for (IMapUnit* standing : beside->getUnits()) {
            auto* other = dynamic_cast<Unit*>(standing);
            if (other != nullptr && !other->isDead() && other->getPlayer() != nullptr &&
                other->getPlayer() != unit->getPlayer() && other->getPlayer()->getPlayerIndex() >= 0 &&
                !other->getIsHidden() && !other->isBase()) {
                return true;
            }
        }
    }
    return false;
}

void AiData::setupGrid(HexMap* map)
{
    clearGrid();
    width = map != nullptr ? map->getMapWidth() : 0;
    height = map != nullptr ? map->getMapHeight() : 0;
    cells.resize(static_cast<size_t>(width * height));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            cellAt(x, y)->linkedTile = kite::KTPoint(static_cast<float>(x), static_cast<float>(y));
        }
    }
    calculatePathblockingTiles(map);
}

void AiData::calculatePathblockingTiles(HexMap* map)
{
    if (map == nullptr) {
        return;
    }
    for (int x = 2; x < width - 2; ++x) {
        for (int y = 2; y < height - 2; ++y) {
            Cell* cell = cellAt(x, y);
            const kite::KTPoint own(static_cast<float>(x), static_cast<float>(y));
            // A tile already linked as a partner is not examined again. Only setupGrid links cells
            // back to themselves, so a repeated call builds on the links that are there.
            if (!cell->linkedTile.equals(own)) {
                continue;
            }
            HexTile* tile = map->getTile(x, y);
            if (!passable(tile, kPassingUnitType)) {
                continue;
            }
            // Neighbour k + 1 is the gap and its two sides, k and k + 2, are the obstacles,
            // wrapping past 5: for k = 5 the sides are 5 and 1 and the gap is 0.
            for (int k = 0; k < 6; ++k) {
                HexTile* a = tile->getNeighbour(k);
                HexTile* b = tile->getNeighbour((k + 2) % 6);
                HexTile* c = tile->getNeighbour((k + 1) % 6);
                // A missing neighbour has to be ruled out here, because passable() is false for
                // null and the map's edge would otherwise count as an obstacle.
                if (a == nullptr || b == nullptr || c == nullptr || passable(a, kBlockedUnitType) ||
                    passable(b, kBlockedUnitType) || !passable(c, kPassingUnitType)) {
                    continue;
                }
                Cell* partner = cellAt(c->getMapPositionX(), c->getMapPositionY());
                if (partner == nullptr) {
                    continue;
                }
                partner->linkedTile = own;
                cell->linkedTile =
                    kite::KTPoint(static_cast<float>(c->getMapPositionX()), static_cast<float>(c->getMapPositionY()));
            }
        }
    }
}

// Cells lie column by column: with a height of 10, tile (3, 4) is cell 34. The pointer holds only
// until setupGrid builds the grid anew.
AiData::Cell* AiData::cellAt(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return nullptr;
    }
    return &cells[static_cast<size_t>(x * height + y)];
}

const AiData::Cell* AiData::cellAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return nullptr;
    }
    return &cells[static_cast<size_t>(x * height + y)];
}

void AiData::addUnitToMap(Unit* unit)
{
    if (unit != nullptr) {
        addUnitToMapAt(unit, unit->getMapPositionX(), unit->getMapPositionY());
    }
}

std::vector<KnownEnemyStore> AiData::getKnownEnemies() const
{
    std::vector<KnownEnemyStore> known;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if (Unit* unit = getKnownUnitAt(x, y)) {
                known.push_back(KnownEnemyStore{unit->getID(), x, y});
            }
        }
    }
    return known;
}

void AiData::addUnitToMapAt(Unit* unit, int x, int y)
{
    if (unit == nullptr || unit->getPlayer() == nullptr) {
        return;
    }
    // Removing the old sighting may give up the last reference, so one is held until the new
    // entries are made.
    unit->retain();
    removeUnitFromMap(unit);
    if (Cell* cell = cellAt(x, y)) {
        // A cell knows one unit at a time: the previous occupant is forgotten entirely, with the
        // tiles its fire reached.
        if (cell->knownUnit != nullptr) {
            removeUnitFromMap(cell->knownUnit);
        }
        cell->knownUnit = unit;
        unit->retain();
        cellsOfUnit[unit].push_back(static_cast<size_t>(cell - cells.data()));
    }
    auto* weapon = dynamic_cast<AbstractAttack*>(unit->getCombatComp());
    if (weapon != nullptr && weapon->getFiringRange() >= 1) {
        for (HexTile* tile : unit->getFireTilesFrom(x, y, true)) {
            addAttackingUnitReferenceToMap(unit, tile->getMapPositionX(), tile->getMapPositionY());
        }
    }
    unit->release();
}

void AiData::removeUnitFromMap(Unit* unit)
{
    auto entry = unit != nullptr ? cellsOfUnit.find(unit) : cellsOfUnit.end();
    if (entry == cellsOfUnit.end()) {
        return;
    }
    // The index entry is moved out and erased first, and the unit held until the end, since the
    // loop gives up the references the grid had. A cell number occurs twice when the unit's fire
    // covers its own tile; the first visit clears both entries and the second finds nothing.
    const std::vector<size_t> indices = std::move(entry->second);
    cellsOfUnit.erase(entry);
    unit->retain();
    for (size_t index : indices) {
        Cell& cell = cells[index];
        auto found = std::find(cell.attackers.begin(), cell.attackers.end(), unit);
        if (found != cell.attackers.end()) {
            cell.attackers.erase(found);
            unit->release();
        }
        if (cell.knownUnit == unit) {
            cell.knownUnit = nullptr;
            unit->release();
        }
    }
    unit->release();
}

void AiData::resetMap(HexMap* map)
{
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            Unit* known = cellAt(x, y)->knownUnit;
            if (known == nullptr) {
                continue;
            }
            HexTile* tile = map != nullptr ? map->getTile(x, y) : nullptr;
            // A tile in view needs no memory: updateStrategicMap enters the enemies in sight again
            // right after this. Living units on fogged tiles stay where they were last known.
            if (tile == nullptr || !tile->getHasFogOfWar() || known->getCurrentHealth() <= 0) {
                removeUnitFromMap(known);
            }
        }
    }
}

void AiData::addAttackingUnitReferenceToMap(Unit* unit, int x, int y)
{
    Cell* cell = cellAt(x, y);
    // The duplicate check keeps one attacker reference per unit and cell, which removeUnitFromMap
    // relies on, as it erases a single entry.
    if (cell == nullptr || unit == nullptr ||
        std::find(cell->attackers.begin(), cell->attackers.end(), unit) != cell->attackers.end()) {
        return;
    }
    cell->attackers.push_back(unit);
    unit->retain();
    cellsOfUnit[unit].push_back(static_cast<size_t>(cell - cells.data()));
}

void AiData::removeSquad(Unit* unit)
{
    if (unit == nullptr || std::find(pendingReleases.begin(), pendingReleases.end(), unit) != pendingReleases.end()) {
        return;
    }
    pendingReleases.push_back(unit);
    unit->retain();
}

std::vector<Unit*> AiData::takePendingReleases()
{
    // The references pass to the caller, who must release each unit; the queue is left empty.
    std::vector<Unit*> taken;
    taken.swap(pendingReleases);
    return taken;
}

IMapUnit* AiData::getKnownUnit(int column, int row)
{
    return getKnownUnitAt(column, row);
}

Unit* AiData::getKnownUnitAt(int x, int y) const
{
    const Cell* cell = cellAt(x, y);
    return cell != nullptr ? cell->knownUnit : nullptr;
}

const std::vector<Unit*>& AiData::getAttackers(int x, int y) const
{
    // An empty list that outlives the call, so that a position off the grid can be answered by
    // reference too.
    static const std::vector<Unit*> none;
    const Cell* cell = cellAt(x, y);
    return cell != nullptr ? cell->attackers : none;
}

kite::KTPoint AiData::getLinkedTile(int x, int y) const
{
    const Cell* cell = cellAt(x, y);
    return cell != nullptr ? cell->linkedTile : kite::KTPoint(static_cast<float>(x), static_cast<float>(y));
}

} // namespace ashvale
