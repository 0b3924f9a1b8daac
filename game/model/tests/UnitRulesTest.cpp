#include <memory>

#include <gtest/gtest.h>

#include "game/model/UnitRules.h"
#include "game/model/tests/RulesFixture.h"

namespace ashvale {
namespace {

using test::FakeAirplane;
using test::FakeAttack;
using test::FakeGrid;
using test::FakePlayer;
using test::FakeUnit;

// A tank at half health, low on fuel and rounds: fuel comes 5 a package of 20, rounds 1 of 10.
void makeDamagedTank(FakeUnit& tank)
{
    tank.maxHealth = 150;
    tank.health = 75;
    tank.type.consumesFuel = true;
    tank.type.maxFuel = 20;
    tank.type.fuelPerSupply = 5;
    tank.fuel = 18;
    tank.attack = std::make_unique<FakeAttack>();
    tank.attack->ammunition = 3;
}

void makeStore(FakeUnit& unit, UnitCategory category, int load, int maximum)
{
    unit.category = category;
    unit.store = true;
    unit.supplyLoad = load;
    unit.type.maxSupplyLoad = maximum;
}

// What a package brings is the one answer the unit in play and the match of values apply: health
// by 100, fuel and rounds by the type's amounts, never past the top; the store gives a package
// only for something missing, and a base tops up a supplied store.
TEST(UnitRulesTest, ASupplyPackageBringsTheTypesAmountsAndCostsAPackageOnlyForWhatWasMissing)
{
    FakeUnit truck;
    makeStore(truck, UNIT_CATEGORY_TRUCK, 4, 6);
    FakeUnit base;
    makeStore(base, UNIT_CATEGORY_BUILDING, 10, 10);

    FakeUnit tank;
    makeDamagedTank(tank);
    SupplyPackage after = UnitRules::supplyPackage(&truck, &tank);
    EXPECT_EQ(after.health, 150);
    EXPECT_EQ(after.fuel, 20);
    EXPECT_EQ(after.ammunition, 4);
    EXPECT_FALSE(after.fillsFlight);
    EXPECT_EQ(after.supplierLoad, 3);

    FakeUnit whole;
    whole.health = whole.maxHealth;
    after = UnitRules::supplyPackage(&truck, &whole);
    EXPECT_EQ(after.health, whole.maxHealth);
    EXPECT_EQ(after.supplierLoad, 4) << "nothing was missing";

    // A whole truck with an empty store takes the base's packages up to its top, and the base
    // spends nothing for the truck's own state.
    FakeUnit supplied;
    supplied.health = supplied.maxHealth;
    makeStore(supplied, UNIT_CATEGORY_TRUCK, 1, 6);
    after = UnitRules::supplyPackage(&base, &supplied);
    EXPECT_EQ(after.targetLoad, 6);
    EXPECT_EQ(after.supplierLoad, 5);
    // Another truck tops up nobody's store.
    after = UnitRules::supplyPackage(&truck, &supplied);
    EXPECT_EQ(after.targetLoad, 1);
    EXPECT_EQ(after.supplierLoad, 4);

    // An aircraft short only of flying time is filled and costs a package.
    FakeUnit plane;
    plane.health = plane.maxHealth;
    plane.airplane = std::make_unique<FakeAirplane>();
    plane.airplane->maxTurns = 4;
    plane.airplane->turnsLeft = 1;
    after = UnitRules::supplyPackage(&base, &plane);
    EXPECT_TRUE(after.fillsFlight);
    EXPECT_EQ(after.supplierLoad, 9);
    // Asking changed nobody.
    EXPECT_EQ(tank.health, 75);
    EXPECT_EQ(truck.supplyLoad, 4);
    EXPECT_EQ(base.supplyLoad, 10);
}

// Bought supply: one package as a supplier's, a package more in the unit's own store, or all it
// lacks; the unit pays for it, so no store is spent.
TEST(UnitRulesTest, BoughtSupplyBringsOnePackageOrFillsUp)
{
    struct Case {
        bool fill;
        int health;
        int fuel;
        int ammunition;
        int store;
    };
    const Case cases[] = {{false, 150, 20, 4, 3}, {true, 150, 20, 10, 6}};
    for (const Case& c : cases) {
        FakeUnit tank;
        makeDamagedTank(tank);
        makeStore(tank, UNIT_CATEGORY_TANK, 2, 6);
        const SupplyPackage after = UnitRules::boughtSupply(&tank, c.fill);
        EXPECT_EQ(after.health, c.health) << c.fill;
        EXPECT_EQ(after.fuel, c.fuel) << c.fill;
        EXPECT_EQ(after.ammunition, c.ammunition) << c.fill;
        EXPECT_EQ(after.targetLoad, c.store) << c.fill;
        EXPECT_FALSE(after.fillsFlight);
    }
}


// A walk's step is one answer for the unit in play and the match of values: the cell's cost off
// the moves, one fuel for a unit that uses it and never below nothing, the computer's allowances
// keeping a side's tanks full.
TEST(UnitRulesTest, AStepCostsTheCellsMovesAndOneFuel)
{
    FakeGrid grid(2, 1);
    FakePlayer person;
    FakePlayer computer;
    computer.ai = true;
    computer.setComputerAllowances(true);
    const struct {
        const char* name;
        bool usesFuel;
        int fuel;
        FakePlayer* owner;
        int movesAfter;
        int fuelAfter;
    } cases[] = {
        {"a tank", true, 5, &person, 2, 4},
        {"a tank with empty tanks", true, 0, &person, 2, 0},
        {"infantry", false, 0, &person, 2, 0},
        {"the computer's tank", true, 1, &computer, 2, 20},
    };
    for (const auto& c : cases) {
        FakeUnit unit;
        unit.type.consumesFuel = c.usesFuel;
        unit.type.maxFuel = 20;
        unit.fuel = c.fuel;
        unit.actionPoints = 3;
        unit.player = c.owner;
        const WalkStep after = UnitRules::step(&unit, grid.cell(1, 0));
        EXPECT_EQ(after.actionPoints, c.movesAfter) << c.name;
        EXPECT_EQ(after.fuel, c.fuelAfter) << c.name;
    }
}

} // namespace
} // namespace ashvale
