/*
 * Supplies a small hex map and field-driven versions of the unit, player, attack and airplane
 * interfaces, so that combat and sight rules can run on hand-set data. While a FakeGrid lives, the
 * global table of ground types points at its own, and units placed on it hold a plain pointer to
 * its HexGrid. A test changes a field or a cell's ground and then calls the rules, which read the
 * new value through the interfaces.
 */
#ifndef ASHVALE_MODEL_TESTS_RULESFIXTURE_H
#define ASHVALE_MODEL_TESTS_RULESFIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/HexCell.h"
#include "game/model/HexGrid.h"
#include "game/model/IAirplaneState.h"
#include "game/model/IAttackStats.h"
#include "game/model/IMapUnit.h"
#include "game/model/IMatchPlayer.h"
#include "game/model/TileCategory.h"
#include "game/model/UnitData.h"

namespace ashvale {
namespace test {

// A cell whose fog a test sets by hand.
class FakeCell : public HexCell {
public:
    // Fog is expressed through the visibility count: 0 is fogged, 1 is seen.
    void setFogged(bool fogged) { setVisibilityCount(fogged ? 0 : 1); }
};

// A grid of cells laid out as a match map with 64-point cells, each cell of a ground type of its
// own, so that a test changes one cell's ground (`ground(x, y)`) and no other.
class FakeGrid {
public:
    // Both vectors get their full size here and must not be resized later, since the grid is given
    // cell addresses and the global table points into the categories.
    FakeGrid(int width, int height)
        : width(width), height(height), cells(static_cast<size_t>(width * height)),
          categories(static_cast<size_t>(width * height))
    {
        // The old table is saved before it is replaced, so grids that overlap in time must be
        // destroyed in reverse order of creation.
        previousData = sTileCategoryData;
        previousSize = sTileCategoriesSize;
        sTileCategoryData = categories.data();
        sTileCategoriesSize = static_cast<int>(categories.size());
        grid.setCellSize(64.0f, 72.0f);
        grid.resize(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                FakeCell& cell = cells[static_cast<size_t>(y * width + x)];
                // The index passed here is the one ground() uses, which ties each cell to its own
                // category: on a 12-wide map, cell (3, 2) gets 2 * 12 + 3 = 27.
                cell.initCell(&grid, y * width + x, x, y);
                cell.setFogged(false);
                grid.setCell(&cell, x, y);
            }
        }
    }
    ~FakeGrid()
    {
        // This body runs before the members are destroyed, so the globals stop pointing at the
        // categories before their memory is freed.
        sTileCategoryData = previousData;
        sTileCategoriesSize = previousSize;
    }
    // A copy would restore the saved table a second time, and its grid would still refer to the
    // cells of the first.
    FakeGrid(const FakeGrid&) = delete;
    FakeGrid& operator=(const FakeGrid&) = delete;

    // Gives null off the map, which lets a test ask about a cell such as (-1, 5).
    FakeCell* cell(int x, int y)
    {
        return x >= 0 && y >= 0 && x < width && y < height ? &cells[static_cast<size_t>(y * width + x)] : nullptr;
    }
    // Does no range check, so x and y must lie on the map: with a width of 12, (12, 0) would give
    // the ground of (0, 1).
    TileCategory& ground(int x, int y) { return categories[static_cast<size_t>(y * width + x)]; }

    int width;
    int height;
    HexGrid grid;

private:
    std::vector<FakeCell> cells;
    std::vector<TileCategory> categories;
    TileCategory* previousData = nullptr;
    int previousSize = 0;
};

class FakePlayer : public IMatchPlayer {
public:
    bool getIsAI() override { return ai; }
    std::string getTBMPParticipantId() override { return participant; }
    PlayerFraction getFraction() override { return PLAYER_FRACTION_GERMAN; }
    int getPlayerIndex() const override { return index; }
    int getCombinedGold() const override { return gold; }
    bool hasSurrendered() const override { return surrendered; }
    bool ai = false;
    bool surrendered = false;
    std::string participant;
    int index = 0;
    int gold = 0;
};

class FakeAttack : public IAttackStats {
public:
    // The same factor applies whatever category is asked about.
    float getStrongAgainst(UnitCategory) override { return strong; }
    int getDamage() override { return damage; }
    int getFiringRange() override { return range; }
    int getMinFiringRange() override { return minRange; }
    bool getHasDirectFiring() const override { return direct; }
    int getDamageRandomizationMin() override { return randomMin; }
    int getDamageRandomizationMax() override { return randomMax; }
    int getCurrentNumAttacks() override { return attacks; }
    int getCurrentAmmunition() override { return ammunition; }
    int getMaxAmmunition() const override { return 10; }
    int getAmmoPerSupply() const override { return 1; }

    float strong = 1.5f;
    int damage = 40;
    int range = 1;
    int minRange = 0;
    // A new weapon fires over obstacles; a test of lines of fire has to set this.
    bool direct = false;
    // Equal bounds of 0 leave no random spread, so a test can expect exact damage.
    int randomMin = 0;
    int randomMax = 0;
    int attacks = 1;
    int ammunition = 1;
};

class FakeAirplane : public IAirplaneState {
public:
    bool isLanded() override { return landed; }
    int getTurnsLeft() override { return turnsLeft; }
    int getMaxTurns() override { return maxTurns; }
    bool landed = false;
    int turnsLeft = 0;
    int maxTurns = 0;
};

// A unit with a plain field for each question the rules ask.
class FakeUnit : public IMapUnit {
public:
    HexGrid* getRulesGrid() override { return grid; }
    int getMapColumn() const override { return column; }
    int getMapRow() const override { return row; }
    UnitCategory getCategory() override { return category; }
    // Null means an unarmed unit. The unit keeps ownership, so the pointer is dead once the test
    // resets the attack.
    IAttackStats* getCombatComp() override { return attack.get(); }
    IAirplaneState* getAirplaneComp() override { return airplane.get(); }
    IMatchPlayer* getPlayer() override { return player; }
    bool getIsFortified() override { return fortified; }
    bool getIsHidden() override { return hidden; }
    bool IsAttackableByAI() override { return attackableByAI; }
    int getAttackMode() override { return attackMode; }
    float getHealthDamageRatio() override { return ratio; }
    int getMaxHealth() override { return maxHealth; }
    int getCurrentHealth() override { return health; }

    int getID() const override { return id; }
    int getTemplateID() const override { return 0; }
    const UnitData& getUnitData() const override { return type; }
    IMapUnit* getCarrier() override { return nullptr; }
    std::vector<IMapUnit*> getCargo() override { return {}; }
    int getSupplyLoad() override { return supplyLoad; }
    bool hasSupplyStore() override { return store; }
    int getCurrentNumTransports() const override { return 0; }
    bool getIsAttackable() const override { return true; }
    const std::vector<int>& getRemovedReinforcements() const override { return removed; }
    bool getCanSupplyAirplanes() override { return false; }
    std::vector<HexCell*> getLandingCells() override { return {}; }
    // Derived from the same flag as getIsHidden, so the two cannot disagree.
    bool isSeenBySideOnTurn() override { return !hidden; }
    int getMovementCost(int) override { return 1; }
    bool isBase() override { return false; }
    bool getIsHiddenByCamouflage() override { return false; }
    bool getIsCamouflaged() override { return false; }
    bool getIsMyTurn() override { return false; }
    bool wasAlreadySpottedByPlayer() override { return false; }
    int getCurrentActionPoints() override { return actionPoints; }
    int getMaxActionPoints() override { return 0; }
    // Read from the unit data, while the fuel amount is a field of the unit: a fuel test sets
    // both.
    bool consumesFuel() override { return type.consumesFuel; }
    int getCurrentFuel() override { return fuel; }

    // Stands the unit on a cell of the grid.
    void placeOn(FakeGrid& on, int x, int y)
    {
        // Only the unit is changed: the cell is not told of it, and the coordinates are not
        // checked. The FakeGrid must outlive the use of this pointer.
        grid = &on.grid;
        column = x;
        row = y;
    }

    HexGrid* grid = nullptr;
    // Together with the null grid, -1 marks a unit not yet placed.
    int column = -1;
    int row = -1;
    int id = 1;
    UnitCategory category = UNIT_CATEGORY_TANK;
    std::unique_ptr<FakeAttack> attack;
    std::unique_ptr<FakeAirplane> airplane;
    IMatchPlayer* player = nullptr;
    bool fortified = false;
    bool hidden = false;
    bool attackableByAI = true;
    int attackMode = 0;
    // Not computed from health: the defaults agree (5 of 10 is 0.5), but a test that changes
    // health must set this as well.
    float ratio = 0.5f;
    int maxHealth = 10;
    int health = 5;
    int fuel = 0;
    int actionPoints = 0;
    bool store = false;
    int supplyLoad = 0;
    std::vector<int> removed;
    UnitData type;
};

// An attacker beside its defender on a small map; the defender's ground takes a fifth off a hit.
class RulesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        attacker.attack = std::make_unique<FakeAttack>();
        attacker.placeOn(map, 2, 2);
        defender.placeOn(map, 3, 2);
        // Units start with id 1, so the defender needs another to be told apart from the attacker.
        defender.id = 2;
        map.ground(3, 2).damageInMultiplier = 0.8f;
    }

    // Declared before the units, so it is destroyed after them. GoogleTest builds a new fixture
    // for each test, so ground changes do not carry over.
    FakeGrid map{12, 12};
    FakeUnit attacker;
    FakeUnit defender;
};

} // namespace test
} // namespace ashvale

#endif
