#ifndef ASHVALE_MATCH_AIDATA_H
#define ASHVALE_MATCH_AIDATA_H

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"
#include "framework/core/Rand.h"
#include "game/model/IAiKnownUnits.h"
#include "game/model/PlanningCosts.h"

namespace ashvale {

class HexMap;
class HexTile;
class Player;
class Unit;
struct KnownEnemyStore;

// A computer player's strategic map: per tile the enemies whose fire reaches it, the enemy last
// known to stand on it and the partner tile of a choke pair; the squads of the side and the
// tile the acting squad heads for. Kept under "ai.data" in the player's context; never saved,
// rebuilt at every match start.
class AiData : public kite::KTObject, public IAiKnownUnits {
public:
    struct Cell {
        // Each entry holds one reference; a unit is entered at most once per cell.
        std::vector<Unit*> attackers;
        Unit* knownUnit = nullptr;
        kite::KTPoint linkedTile;
    };

    AiData();
    ~AiData() override;
    static AiData* create();

    // A fresh grid of the map's size, every cell linked to itself, then the choke pairs.
    void setupGrid(HexMap* map);
    // Links the two tiles of each one-tile gap between two obstacles.
    void calculatePathblockingTiles(HexMap* map);

    void addUnitToMap(Unit* unit);
    // As last seen at (x, y): its cell knows it, the tiles its fire reaches from there count it.
    void addUnitToMapAt(Unit* unit, int x, int y);
    // Every cell's known unit as (unit id, column, row), by column then row.
    std::vector<KnownEnemyStore> getKnownEnemies() const;
    void removeUnitFromMap(Unit* unit);
    // Forgets every known unit whose tile is seen or that is dead.
    void resetMap(HexMap* map);
    // Forgets every known unit.
    void forgetUnits();
    void addAttackingUnitReferenceToMap(Unit* unit, int x, int y);
    // Queues the unit's squad and state components to be dropped after the running squad pass.
    void removeSquad(Unit* unit);
    std::vector<Unit*> takePendingReleases();

    IMapUnit* getKnownUnit(int column, int row) override;
    Unit* getKnownUnitAt(int x, int y) const;
    // The grid's own list: a reader that may change the grid while it walks the list copies it.
    const std::vector<Unit*>& getAttackers(int x, int y) const;
    kite::KTPoint getLinkedTile(int x, int y) const;
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    HexTile* getTargetTile() const { return targetTile; }
    void setTargetTile(HexTile* tile) { targetTile = tile; }
    std::map<int, Unit*>& getSquads() { return squads; }
    Player* getPlayer() const { return player; }
    void setPlayer(Player* owner) { player = owner; }
    // Orders a player may give the side's units beyond the computer's own choices; a computer
    // opponent gives none. Spared units are never fired at (a base the side must take whole);
    // on a reserved tile only a unit that can capture may stop (a place kept for the captor).
    void setSparedUnits(const std::vector<int>& unitIds) { spared = unitIds; }
    bool isSpared(Unit* unit) const;
    void setReservedTiles(const std::vector<HexTile*>& tiles) { reserved = tiles; }
    // Units told to keep off the tiles beside a visible enemy (guns that cannot fire that close):
    // such a tile is reserved against them.
    void setKeptOffEnemy(const std::vector<int>& unitIds) { keptOff = unitIds; }
    bool isReservedAgainst(HexTile* tile, Unit* unit) const;
    // Foes the side's shots go at first where they may (the units of a group to destroy): a shot
    // that finishes one weighs twice what another kill does.
    void setPreferredFoes(const std::vector<int>& unitIds) { preferred = unitIds; }
    bool isPreferred(Unit* unit) const;
    // The side's planning-cost search, kept here so that its arrays last from decision to decision.
    PlanningCosts& getPlanningCosts() { return planningCosts; }

    // The side's chance choices draw from a generator of their own, started from the match
    // generator's state when the side's calculation starts: the match's seed (or a save) then
    // gives the same choices, and a replay, which repeats the actions but not the choices,
    // still meets the combat rolls of the turn it repeats.
    void startDecisions(unsigned long matchState);
    // True on one draw in ten.
    bool drawOneInTen();
    // For the `tied`-th of several equally good choices met one after another: true with the
    // chance 1/tied, so that keeping each one drawn true leaves every one of them alike likely.
    // Without draws (`setDrawsTies(false)`) only the first is kept.
    bool drawTie(int tied);
    // Off where the level keeps the first of equal choices (`LevelData::keepsFirstOfEqualChoices`).
    void setDrawsTies(bool draws) { drawsTies = draws; }

private:
    Cell* cellAt(int x, int y);
    const Cell* cellAt(int x, int y) const;
    void clearGrid();

    int32_t width;
    int32_t height;
    std::vector<Cell> cells;
    // Per unit, the cells that hold a reference to it, so that removing it touches only those.
    std::unordered_map<Unit*, std::vector<size_t>> cellsOfUnit;
    HexTile* targetTile;
    std::map<int, Unit*> squads;
    std::vector<Unit*> pendingReleases;
    std::vector<int> spared;
    std::vector<HexTile*> reserved;
    std::vector<int> preferred;
    std::vector<int> keptOff;
    Player* player;
    PlanningCosts planningCosts;
    qvutil::Rand decisions;
    bool drawsTies = true;
};

} // namespace ashvale

#endif
