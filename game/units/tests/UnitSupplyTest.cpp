/*
 * Tests how supply passes from trucks and bases to other units, both as a cycle in which the
 * supplier walks up and refills its target and as instant supply bought with the owner's gold. A
 * test places units on a small board, hands them tasks, runs frames until queued work is done and
 * then reads health, fuel, rounds, load or gold. SupplyLog turns announced events into strings, so
 * that their order and contents are compared in one go. The type and tile tables are shared by all
 * units, so the fixture adjusts them right after the base setup has installed them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/ObjectTaskData.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/core/UnitMessage.h"
#include "game/map/HexTile.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/units/AbstractAttack.h"
#include "game/model/SerializableUnit.h"
#include "game/units/SupplyComponent.h"
#include "game/units/UnitFactory.h"
#include "game/units/UnitSupplier.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

// Notes the supply's events: start and end with the two unit ids and the meta value, the mode
// leaving with its mode.
class SupplyLog : public IGameEventReceiver {
public:
    SupplyLog()
    {
        for (GameEvent event : {kGameEventSupplyStarted, kGameEventSupplyEnded,
                                kGameEventInteractionModeLeftByComponent}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 5);
        }
    }
    // The call names no event, so it also covers kGameEventInstantSupply, which one test registers
    // by hand. The dispatcher is shared, and a log left in it would be called after its scope had
    // ended.
    ~SupplyLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        // A line begins with the event's number: a start from unit 1 to unit 2 with meta 1 reads
        // "41(1,2,1)", and leaving mode 4 reads "57(4)". A message of neither kind is logged as
        // the bare number.
        std::string line = std::to_string(message.getEventID());
        if (const auto* supply = dynamic_cast<const UnitInteractionMessage*>(&message)) {
            line += "(" + std::to_string(supply->getActiveUnit()->getID()) + "," +
                    std::to_string(supply->getPassiveUnit()->getID()) + "," + std::to_string(supply->getMeta()) + ")";
        } else if (const auto* about = dynamic_cast<const UnitMessage*>(&message)) {
            line += "(" + std::to_string(about->getArg1()) + ")";
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

// Trucks with 5 load that supply ground units, bases with 10 that supply ground units and
// aircraft and never walk, tanks with 2 rounds and 10 fuel to a package. Column 4 is airfield.
class UnitSupplyTest : public test::UnitTest {
protected:
    void SetUp() override
    {
        // This has to run first: it installs the tables changed below and creates the map and
        // players that attachPlayersToMap() links.
        UnitTest::SetUp();
        attachPlayersToMap();
        UnitData& truck = sUnitData[test::kTruck];
        truck.maxSupplyLoad = 5;
        truck.canSupplyGroundUnits = true;
        truck.fuelPerSupply = 10;
        UnitData& base = sUnitData[test::kBase];
        base.maxActionPoints = 0;
        base.canSupplyGroundUnits = true;
        base.canSupplyAirplanes = true;
        UnitData& tank = sUnitData[test::kTank];
        tank.combat.ammoPerSupply = 2;
        tank.fuelPerSupply = 10;
        // The whole category is copied before its flag is set, so TearDown can restore it without
        // knowing what was changed.
        airfield = sTileCategoryData[4];
        sTileCategoryData[4].isAirfield = true;
        Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(0.0f));
        Utility::getApplicationContext()->set("active.selection", nullptr);
    }

    void TearDown() override
    {
        if (sTileCategoryData != nullptr) {
            // Restored before the base teardown, which takes the tile table away.
            sTileCategoryData[4] = airfield;
        }
        UnitTest::TearDown();
    }

    // The base setup calls this while it loads the level, so the columns are laid out before SetUp
    // marks category 4 as airfield. Column 4 gets category 4, column 5 gets 3 and the rest get 0.
    std::vector<unsigned char> levelFile() const override
    {
        return test::fixtureLevelFile(test::kMapWidth, test::kMapHeight,
                                      [](int x, int) { return x == 4 ? 4 : (x == 5 ? 3 : 0); });
    }

    static Unit* place(int id, int type, int owner, int x, int y)
    {
        return UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(id, type, owner, x, y, 0, 0);
    }

    // Null for a unit whose supply component is absent or of another class, so the result is used
    // unchecked only on trucks and bases.
    static SupplyComponent* stock(Unit* unit) { return dynamic_cast<SupplyComponent*>(unit->getSupplyComp()); }
    static AbstractAttack* weapon(Unit* unit) { return dynamic_cast<AbstractAttack*>(unit->getCombatComp()); }

    // Finds the supplier by its class among the unit's components; null if the unit has none.
    static UnitSupplier* supplier(Unit* unit)
    {
        for (Component* component : unit->getComponents()) {
            if (auto* found = dynamic_cast<UnitSupplier*>(component)) {
                return found;
            }
        }
        return nullptr;
    }

    // The supplier carries out the task, so it is scheduled on `from` and not on the unit being
    // refilled.
    static void supply(Unit* from, Unit* to) { from->scheduleTask(UnitInteractionTaskData(kTaskSupply, from, to)); }

    static void tap(Unit* selected, Unit* tapped)
    {
        selected->scheduleTask(ObjectTaskData(kTaskObjectTapped, tapped));
    }

    // 600 frames of 1/60 s are ten seconds of game time, enough for a walk, the refill and the
    // queued disposal of removed units.
    void settle()
    {
        for (int i = 0; i < 600; ++i) {
            frame();
        }
    }

    TileCategory airfield;
    // Outlives the units, which are disposed of after the test body.
    test::TestAirplane state;
};

// A package that restores the truck is paid from the base's load first, and only the remainder can
// top up the truck's own load. In the last case the base goes from 10 to 9 for the repair, then
// hands over the 4 that the truck lacks and ends at 5. In the second case the single load goes
// into the repair, so nothing is left to hand over.
TEST_F(UnitSupplyTest, ABaseHandsOnlyWhatIsLeftAfterThePackageToATruck)
{
    struct Case {
        const char* name;
        int baseLoad;
        int truckLoad;
        int truckHealth;
        int baseAfter;
        int truckAfter;
    };
    // The truck lacking only load costs no package; a damaged one costs one before the rest.
    const Case cases[] = {
        {"truck lacks 3 load", 5, 2, 100, 2, 5},
        {"damaged empty truck", 1, 0, 40, 0, 0},
        {"damaged truck, plenty", 10, 1, 40, 5, 5},
    };
    int id = 1;
    for (const Case& c : cases) {
        Unit* base = place(id++, test::kBase, 0, 1, 1);
        Unit* truck = place(id++, test::kTruck, 0, 2, 1);
        stock(base)->setCurrentSupplyLoad(c.baseLoad);
        stock(truck)->setCurrentSupplyLoad(c.truckLoad);
        truck->setCurrentHealth(c.truckHealth);
        supply(base, truck);
        settle();
        EXPECT_EQ(stock(base)->getCurrentSupplyLoad(), c.baseAfter) << c.name;
        EXPECT_EQ(stock(truck)->getCurrentSupplyLoad(), c.truckAfter) << c.name;
        EXPECT_EQ(truck->getCurrentHealth(), 100) << c.name;
        for (Unit* unit : {base, truck}) {
            // The next case uses the same two tiles, so the pair is taken off the board and its
            // disposal is run before the loop goes on.
            map->getTile(unit->getMapPositionX(), unit->getMapPositionY())->removeUnit(unit);
            UnitFactory::sharedInstance()->removeUnit(unit);
        }
        settle();
    }
}

TEST_F(UnitSupplyTest, InstantSupplyPricesOnePackageByKindAndTheFillByPackagesNeeded)
{
    UnitData& tank = sUnitData[test::kTank];
    tank.maxHealth = 300;
    // Without fuel use, only health and rounds decide how many packages the tank needs.
    tank.consumesFuel = false;
    Unit* damaged = place(1, test::kTank, 0, 1, 1);
    damaged->setCurrentHealth(50);
    weapon(damaged)->setCurrentAmmunition(9);
    // max(ceil(250 / 100), ceil(1 / 2)) packages at 150.
    EXPECT_EQ(damaged->getSupplyPackagesNeededToRestore(), 3);
    EXPECT_EQ(damaged->getInstantSupplySinglePackageCosts(), 150);
    EXPECT_EQ(damaged->getInstantSupplyFillPackageCosts(), 450);

    Unit* truck = place(2, test::kTruck, 0, 2, 1);
    // The truck lacks 4 of its 5 load, and 4 times 100 makes the 400 expected for the fill. The
    // base below lacks 2 of 10 and pays 180, which comes to 90 a load.
    stock(truck)->setCurrentSupplyLoad(1);
    EXPECT_EQ(truck->getInstantSupplySinglePackageCosts(), 100);
    EXPECT_EQ(truck->getInstantSupplyFillPackageCosts(), 400);
    Unit* base = place(3, test::kBase, 0, 1, 3);
    stock(base)->setCurrentSupplyLoad(8);
    EXPECT_EQ(base->getInstantSupplyFillPackageCosts(), 180);

    // A type without a package size still takes one package, not a division by zero.
    sUnitData[test::kTruck].fuelPerSupply = 0;
    // The load is filled so that it cannot be what asks for the package.
    stock(truck)->fillSupplyLoad();
    truck->setCurrentFuel(3);
    EXPECT_EQ(truck->getSupplyPackagesNeededToRestore(), 1);

    // One package adds 100 health, from 50 to 150, while the rounds stop at the maximum of 10
    // although a package holds 2. For the base, a single purchase means one load, from 8 to 9, and
    // the saved form has to carry the same number.
    damaged->performInstantSupplySingle();
    EXPECT_EQ(damaged->getCurrentHealth(), 150);
    EXPECT_EQ(weapon(damaged)->getCurrentAmmunition(), 10);
    damaged->performInstantSupplyFill();
    EXPECT_EQ(damaged->getCurrentHealth(), 300);
    EXPECT_EQ(damaged->getSupplyPackagesNeededToRestore(), 0);
    base->performInstantSupplySingle();
    EXPECT_EQ(stock(base)->getCurrentSupplyLoad(), 9);
    EXPECT_EQ(base->toSerializable().supplyLoad, 9);
}

// Health lacks 70, which is one package, but 4 missing rounds at 2 to a package need two, so the
// fill costs 300. Mode 5 buys one package and leaves 850 of 1000; mode 6 buys both and leaves 700.
// With local gold at -750 only 250 is left, less than the 300 asked, so health, gold and the log
// stay untouched.
TEST_F(UnitSupplyTest, TheInstantSupplyModesChargeTheOwnersGold)
{
    struct Case {
        const char* name;
        int mode;
        int localGold;
        int health;
        int gold;
        std::vector<std::string> events;
    };
    // A tank at 30 of 100 health and 6 of 10 rounds takes two packages at 150 each.
    const Case cases[] = {
        {"one package", 5, 0, 100, 850, {"83(0)"}},
        {"full refill", 6, 0, 100, 700, {"83(1)"}},
        {"gold short", 6, -750, 30, 250, {}},
    };
    int id = 1;
    for (const Case& c : cases) {
        SupplyLog log;
        // SupplyLog does not listen for this event by itself; the other tests compare logs without
        // it.
        GameEventDispatcher::sharedInstance()->registerEventReceiver(&log, kGameEventInstantSupply, 5);
        Unit* tank = place(id++, test::kTank, 0, 1, 1);
        tank->setCurrentHealth(30);
        weapon(tank)->setCurrentAmmunition(6);
        player(0)->addLocalGold(c.localGold);
        tank->scheduleTask(TaskData(kTaskInteractionButton, c.mode, 0));
        // No frame runs between the task and these checks, so the purchase has to be complete when
        // scheduleTask() returns.
        EXPECT_EQ(tank->getCurrentHealth(), c.health) << c.name;
        EXPECT_EQ(player(0)->getGold() + player(0)->getLocalGold(), c.gold) << c.name;
        EXPECT_EQ(log.lines, c.events) << c.name;
        // Only the player's own gold is brought back to 1000. Local gold keeps its value, so the
        // case with -750 has to stay last, or the one after it would start short.
        player(0)->addGold(1000 - player(0)->getGold());
        map->getTile(1, 1)->removeUnit(tank);
        UnitFactory::sharedInstance()->removeUnit(tank);
        settle();
    }
}

// The refill belongs to the arrival and not to the order. One package lifts health from 30 to 100
// and fuel from 5 to 15 and takes the truck from 5 to 4. A cycle that fails changes none of these
// and is announced by an end event with meta 0 and no start before it.
TEST_F(UnitSupplyTest, TheCycleRefillsOnlyWhenTheSupplierReachesItsTarget)
{
    enum Flow { kAdjacent, kWalk, kWalkStopped, kWalkSkipped, kOutOfReachThenSkip, kSkippedAtOnce };
    struct Case {
        const char* name;
        Flow flow;
        int targetColumn;
        bool refilled;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"adjacent", kAdjacent, 2, true, {"41(1,2,1)", "42(1,2,1)"}},
        {"two tiles away", kWalk, 3, true, {"41(1,2,1)", "42(1,2,1)"}},
        {"walk stopped short", kWalkStopped, 4, false, {"42(1,2,0)"}},
        {"skipped while walking", kWalkSkipped, 3, true, {"41(1,2,1)", "42(1,2,1)"}},
        {"out of reach, then skipped", kOutOfReachThenSkip, 3, false, {"42(1,2,0)"}},
        {"skipped before it started", kSkippedAtOnce, 2, true, {"41(1,2,1)", "42(1,2,1)"}},
    };
    for (const Case& c : cases) {
        SupplyLog log;
        // The expected strings contain the ids 1 and 2, so both are reused in every case and the
        // units of the last one must be gone by now.
        Unit* truck = place(1, test::kTruck, 0, 1, 1);
        Unit* tank = place(2, test::kTank, 0, c.targetColumn, 1);
        tank->setCurrentHealth(30);
        tank->setCurrentFuel(5);
        if (c.flow == kOutOfReachThenSkip) {
            // Without action points the truck cannot cover the two tiles to column 3, so the skip
            // that follows has no walk to finish.
            truck->setCurrentActionPoints(0);
        }
        supply(truck, tank);
        // Nothing is refilled before the supplier stands next to the target.
        EXPECT_EQ(tank->getCurrentHealth(), 30) << c.name;
        if (c.flow == kWalkStopped) {
            truck->scheduleTask(TaskData(kTaskStopMovement));
        }
        // The skip goes to both units, as either may have work under way. It may hurry a supply
        // that can succeed, but must not refill a target that was never reached.
        if (c.flow == kOutOfReachThenSkip || c.flow == kSkippedAtOnce || c.flow == kWalkSkipped) {
            truck->scheduleTask(TaskData(kTaskFinishInstantly));
            tank->scheduleTask(TaskData(kTaskFinishInstantly));
        }
        settle();
        EXPECT_EQ(tank->getCurrentHealth(), c.refilled ? 100 : 30) << c.name;
        EXPECT_EQ(tank->getCurrentFuel(), c.refilled ? 15 : 5) << c.name;
        EXPECT_EQ(stock(truck)->getCurrentSupplyLoad(), c.refilled ? 4 : 5) << c.name;
        EXPECT_EQ(log.lines, c.events) << c.name;
        EXPECT_FALSE(supplier(truck)->isSupplying()) << c.name;
        // A supplier that already stands next to its target must not move.
        if (c.flow == kAdjacent || c.flow == kSkippedAtOnce) {
            EXPECT_EQ(truck->getMapPositionX(), 1) << c.name;
        }
        if (c.flow == kWalk || c.flow == kWalkSkipped) {
            EXPECT_TRUE(truck->nextTo(tank)) << c.name;
        }
        for (Unit* unit : {truck, tank}) {
            map->getTile(unit->getMapPositionX(), unit->getMapPositionY())->removeUnit(unit);
            UnitFactory::sharedInstance()->removeUnit(unit);
        }
        settle();
    }
}

TEST_F(UnitSupplyTest, ABaseServesLandedAircraftOnItsAirfieldsAndItsLastLoadEndsSupplyMode)
{
    Unit* base = place(1, test::kBase, 0, 2, 2);
    Unit* aircraft = place(2, test::kAircraft, 0, 4, 2);
    Unit* enemy = place(3, test::kTank, 1, 0, 0);
    state.maxTurns = 3;
    // One turn of three is left, so the refill shows as turnsLeft returning to 3.
    state.turnsLeft = 1;
    // The aircraft uses the fixture's own object, so setting `state` later in the test changes
    // what the supplier sees.
    aircraft->setAirplaneComp(&state);
    stock(base)->setCurrentSupplyLoad(1);

    // Of column 4 only the tile in the base's row lies within 2; nobody else's base counts.
    std::vector<std::pair<int, int>> landing;
    for (HexTile* tile : stock(base)->getLandingTiles()) {
        landing.emplace_back(tile->getMapPositionX(), tile->getMapPositionY());
    }
    EXPECT_EQ(landing, (std::vector<std::pair<int, int>>{{4, 2}}));
    EXPECT_TRUE(map->getTile(4, 2)->isFriendlyAirfield(aircraft));
    EXPECT_FALSE(map->getTile(4, 2)->isFriendlyAirfield(enemy));
    EXPECT_FALSE(map->getTile(4, 1)->isFriendlyAirfield(aircraft));
    EXPECT_FALSE(map->getTile(3, 2)->isFriendlyAirfield(aircraft));
    EXPECT_TRUE(player(0)->hasBaseLeft(1));
    EXPECT_FALSE(player(0)->hasSupplyTruckLeft(0));

    // Flying over the airfield it is no candidate; landed it is.
    EXPECT_FALSE(supplier(base)->calculateSupplyTargets(true));
    // Nothing else changes between the two calls, so landing alone makes the aircraft a target.
    state.landed = true;
    EXPECT_TRUE(supplier(base)->calculateSupplyTargets(true));

    SupplyLog log;
    base->scheduleTask(TaskData(kTaskInteractionButton, 4, 0));
    // The targets are marked on the scheduler's next tick.
    frame();
    frame();
    ASSERT_EQ(supplier(base)->getSupplyTargets(), std::vector<Unit*>{aircraft});
    EXPECT_EQ(base->getContext()->getInt("unit.supplyable.targets"), 1);
    // The first tap only chooses the target; the second, on the same unit, starts the supply.
    tap(base, aircraft);
    EXPECT_EQ(supplier(base)->getChosenTarget(), aircraft);
    tap(base, aircraft);
    settle();
    EXPECT_EQ(state.turnsLeft, 3);
    EXPECT_EQ(stock(base)->getCurrentSupplyLoad(), 0);
    EXPECT_FALSE(supplier(base)->getInteractionModeActive());
    // The only load is spent once the supply has started, so supply mode is left before the end is
    // announced. The empty base then no longer counts for hasBaseLeft(1), which was true while it
    // held 1.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"41(1,2,1)", "57(4)", "42(1,2,1)"}));
    EXPECT_FALSE(player(0)->hasBaseLeft(1));
}

} // namespace
} // namespace ashvale
