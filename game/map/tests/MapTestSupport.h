/*
 * Test doubles and a random map fixture for code that reads the global tile table and the current
 * grid. A test installs the table itself, since TestMap leaves it alone; TestMap then fills a grid
 * with cells and units and publishes it through HexGrid::currentGrid. The doubles answer the
 * game's virtual calls from public fields, so a test sets a field and the code under test sees it
 * on its next call. Both globals are cleared at the end, by removeTileTable and by TestMap's
 * destructor.
 */
#ifndef ASHVALE_MAP_TESTS_MAPTESTSUPPORT_H
#define ASHVALE_MAP_TESTS_MAPTESTSUPPORT_H

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/core/GameObject.h"
#include "game/map/IAirplaneComponent.h"
#include "game/model/IMatchPlayer.h"
#include "game/model/TileCategory.h"
#include "game/model/HexCell.h"
#include "game/model/HexGrid.h"
#include "game/model/IMapUnit.h"
#include "game/units/Player.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace test {

// Terrain kinds of the test tile table: 0 road, 1 field, 2 forest, 3 water, 4 open ground that
// costs nothing (so the estimate can lead the search astray, as on real maps).
inline void installTileTable()
{
    // Static because sTileCategoryData keeps pointing here after the function returns.
    static TileCategory table[5];
    const int costs[5] = {1, 2, 3, -1, 0};
    for (int i = 0; i < 5; ++i) {
        // Start from a fresh entry, so that a change an earlier test made through the global
        // pointer does not carry over.
        table[i] = TileCategory();
        table[i].cost = costs[i];
    }
    table[2].blocksSight = true;
    table[1].damageInMultiplier = 0.8f;
    sTileCategoryData = table;
    sTileCategoriesSize = 5;
}

inline void removeTileTable()
{
    sTileCategoryData = nullptr;
    sTileCategoriesSize = 0;
}

class TestSide : public Player {
public:
    bool canSeeReplay() override { return true; }
    bool getIsAI() override { return ai; }
    std::string getTBMPParticipantId() override { return ""; }
    PlayerFraction getFraction() override { return fraction; }
    bool ai = false;
    PlayerFraction fraction = PLAYER_FRACTION_GERMAN;
};

// Does no search: both airfield getters return the field the test set. maxTurns starts at 0, so
// fillTurnsLeft leaves 0 turns until a test raises it.
class TestAirplane : public IAirplaneComponent {
public:
    bool isLanded() override { return landed; }
    HexTile* recalculateNearestFriendlyAirfield() override { return airfield; }
    int getTurnsLeft() override { return turnsLeft; }
    int getMaxTurns() override { return maxTurns; }
    void fillTurnsLeft() override { turnsLeft = maxTurns; }
    HexTile* getNearestFriendlyAirfield() override { return airfield; }
    void warn() override { warned = true; }
    bool alreadyWarned() override { return warned; }
    void resetWarnings() override { warned = false; }
    bool landed = false;
    HexTile* airfield = nullptr;
    int turnsLeft = 0;
    int maxTurns = 0;
    bool warned = false;
};

// A unit with plain fields for every question the map asks.
class TestUnit : public Unit {
public:
    TestUnit() { initWithContext(nullptr); }

    GameObject* getGameObject() override { return this; }
    HexGrid* getRulesGrid() override { return rulesGrid; }
    UnitCategory getCategory() override { return category; }
    IAttackStats* getCombatComp() override { return nullptr; }
    IAirplaneComponent* getAirplaneComp() override { return airplane.get(); }
    Player* getPlayer() override { return player; }
    bool getIsFortified() override { return false; }
    // Fog is not counted here: setIsHiddenByFogOfWar only records its flag in hiddenByFog for
    // tests to read.
    bool getIsHidden() override { return hidden || hiddenByCamouflage; }
    bool IsAttackableByAI() override { return true; }
    int getAttackMode() override { return 0; }
    float getHealthDamageRatio() override { return 0.0f; }
    int getMaxHealth() override { return 10; }
    int getCurrentHealth() override { return 10; }

    int getMovementCost(int tileCategory) override
    {
        // An index outside costs gets -1, the same answer as water: with the five default entries,
        // 5 gives -1 and 2 gives 3.
        if (tileCategory < 0 || tileCategory >= static_cast<int>(costs.size())) {
            return -1;
        }
        return costs[static_cast<size_t>(tileCategory)];
    }
    bool isBase() override { return false; }
    bool getIsHiddenByCamouflage() override { return hiddenByCamouflage; }
    bool getIsCamouflaged() override { return camouflaged; }
    bool getIsMyTurn() override { return myTurn; }
    bool wasAlreadySpottedByPlayer() override { return spotted; }
    void setIsHiddenByFogOfWar(bool value, float) override { hiddenByFog = value; }
    int getCurrentActionPoints() override { return actionPoints; }
    int getMaxActionPoints() override { return maxActionPoints; }
    bool consumesFuel() override { return usesFuel; }
    int getCurrentFuel() override { return fuel; }

    HexGrid* rulesGrid = nullptr;
    UnitCategory category = UNIT_CATEGORY_TANK;
    // Indexed by terrain kind, with the same defaults as the tile table, but held per unit so that
    // one unit can differ.
    std::vector<int> costs = {1, 2, 3, -1, 0};
    std::unique_ptr<TestAirplane> airplane;
    Player* player = nullptr;
    bool hidden = false;
    bool hiddenByCamouflage = false;
    bool camouflaged = false;
    bool myTurn = false;
    bool spotted = false;
    bool hiddenByFog = false;
    int actionPoints = 6;
    int maxActionPoints = 6;
    bool usesFuel = false;
    int fuel = 0;
};

// Cells you can make clear or fogged by hand.
class TestCell : public HexCell {
public:
    // Sets the count instead of adding to it, so repeated calls do not pile up.
    void setClear(bool clear) { setVisibilityCount(clear ? 1 : 0); }
};

// A grid of plain cells with random terrain, fog and units of two sides, installed as the
// current grid for as long as it lives.
class TestMap {
public:
    // The seed fixes the sequence of draws, and every cell takes its draws from that one sequence.
    // Adding, removing or reordering a draw therefore changes the rest of the map for every seed.
    TestMap(int width, int height, unsigned seed, double unitShare = 0.1, double fogShare = 0.1)
        : cells(static_cast<size_t>(width * height))
    {
        // Must come before the loop, because addUnit finds its cell through grid.getWidth().
        grid.resize(width, height);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> share(0.0, 1.0);
        // Repeats set the odds: road and field 3 in 10 each, forest 2, water and open ground 1
        // each.
        const int terrain[10] = {0, 0, 0, 1, 1, 1, 2, 2, 3, 4};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                TestCell& cell = cells[static_cast<size_t>(y * width + x)];
                cell.initCell(&grid, terrain[random() % 10], x, y);
                // share stays below 1.0, so a fogShare of 0 clears every cell and 1 fogs every
                // cell.
                cell.setClear(share(random) >= fogShare);
                grid.setCell(&cell, x, y);
                // Terrain is not consulted, so units can stand on water too.
                if (share(random) < unitShare) {
                    TestUnit* unit = addUnit(x, y);
                    unit->player = random() % 2 == 0 ? &own : &enemy;
                    const UnitCategory kinds[4] = {UNIT_CATEGORY_INFANTRY, UNIT_CATEGORY_TRUCK, UNIT_CATEGORY_TANK,
                                                   UNIT_CATEGORY_BUILDING};
                    unit->category = kinds[random() % 4];
                    unit->camouflaged = random() % 4 == 0;
                    // The second draw happens only for camouflaged units, so about 1 unit in 8
                    // ends up hidden.
                    unit->hiddenByCamouflage = unit->camouflaged && random() % 2 == 0;
                }
            }
        }
        HexGrid::currentGrid = &grid;
    }
    // Keep one TestMap alive at a time, as this clears the current grid whichever map set it.
    // Units are released while the cells and grid still exist, because members are destroyed after
    // this body.
    ~TestMap()
    {
        HexGrid::currentGrid = nullptr;
        for (TestUnit* unit : units) {
            unit->release();
        }
    }
    // Cells lie row by row: on a map 9 wide, cell(2, 1) is index 11. Both coordinates must lie
    // inside the grid.
    TestCell& cell(int x, int y) { return cells[static_cast<size_t>(y * grid.getWidth() + x)]; }
    // The new unit has no player until the caller sets one; the map releases it, so tests must
    // not.
    TestUnit* addUnit(int x, int y)
    {
        TestUnit* unit = new TestUnit();
        unit->setMapPosition(x, y);
        units.push_back(unit);
        cell(x, y).addUnit(unit);
        return unit;
    }

    HexGrid grid;
    // Sized once in the constructor; the grid is given the addresses of these elements, so the
    // vector must not grow.
    std::vector<TestCell> cells;
    std::vector<TestUnit*> units;
    TestSide own;
    TestSide enemy;
};

} // namespace test
} // namespace ashvale

#endif
