#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/ITaskHandler.h"
#include "game/core/Message.h"
#include "game/core/TaskData.h"
#include "game/core/UnitMessage.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/units/UnitFactory.h"
#include "game/units/UnitMovement.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

// Notes the walk's events: entered tiles with the tile left, and the end with the tile reached.
class WalkLog : public IGameEventReceiver {
public:
    WalkLog()
    {
        for (GameEvent event : {kGameEventMovementStarted, kGameEventEnteredTile, kGameEventMovementFinished,
                                kGameEventOutOfFuel}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 5);
        }
    }
    ~WalkLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        lines.push_back(std::to_string(message.getEventID()) + "(" + std::to_string(message.getArg1()) + "," +
                        std::to_string(message.getArg2()) + ")");
    }
    std::vector<std::string> lines;
};

// Keeps the results of the walks of one unit (task 57) and the refused moves (task 46).
class ResultProbe : public ITaskHandler {
public:
    explicit ResultProbe(Unit* owner) : unit(owner)
    {
        unit->addTaskHandler(kTaskMovementFinished, this);
        unit->addTaskHandler(kTaskClearSelectionTargets, this);
    }
    ~ResultProbe() override { unit->removeTaskHandler(this); }
    void handleTask(const TaskData& task) override
    {
        if (task.getTaskId() == kTaskMovementFinished) {
            results.push_back(task.getArg1());
        } else {
            ++refused;
        }
    }
    int getPriority() override { return 10; }
    // Why the last walk stopped short, as the player is told.
    UnitMovement::StopCause cause() const
    {
        for (Component* component : unit->getComponents()) {
            if (const auto* movement = dynamic_cast<const UnitMovement*>(component)) {
                return movement->getStopCause();
            }
        }
        return UnitMovement::kStopNone;
    }
    Unit* unit;
    std::vector<int> results;
    int refused = 0;
};

// Columns of mixed terrain on every row: road, field, forest, road, field, road (costs 1, 2, 3,
// 1, 2, 1), so the cheapest way along a row is the row itself.
class UnitMovementTest : public test::UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        for (int type = 0; type < test::kFixtureTypeCount; ++type) {
            sUnitData[type].maxActionPoints = 10;
            sUnitData[type].sightRange = 1;
        }
        setAnimationSpeed(0.0f);
        attachPlayersToMap();
    }

    std::vector<unsigned char> levelFile() const override
    {
        return test::fixtureLevelFile(test::kMapWidth, test::kMapHeight, [](int x, int) {
            const int columns[test::kMapWidth] = {0, 1, 2, 0, 1, 0};
            return columns[x];
        });
    }

    static void setAnimationSpeed(float speed)
    {
        Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(speed));
    }

    static Unit* place(int id, int type, int owner, int x, int y)
    {
        return UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(id, type, owner, x, y, 0, 0);
    }

    static UnitMovement* movement(Unit* unit)
    {
        for (Component* component : unit->getComponents()) {
            if (auto* found = dynamic_cast<UnitMovement*>(component)) {
                return found;
            }
        }
        return nullptr;
    }

    // Lays the path to the tile and orders the walk as a player's move does.
    static void orderMove(Unit* unit, int x, int y, int unguarded = 0)
    {
        unit->getContext()->set("unit.path", Path::createPathToTargetTile(unit, x, y, true, true, false, 1));
        unit->scheduleTask(TaskData(kTaskMoveAlongPath, 0, unguarded));
    }

    void walkToTheEnd(Unit* unit)
    {
        for (int i = 0; i < 600 && movement(unit)->isMoving(); ++i) {
            frame();
        }
        ASSERT_FALSE(movement(unit)->isMoving());
    }

    static std::pair<int, int> at(Unit* unit) { return {unit->getMapPositionX(), unit->getMapPositionY()}; }
};

TEST_F(UnitMovementTest, EachEnteredTileCostsItsTerrainInActionPointsAndOneFuel)
{
    WalkLog log;
    Unit* tank = place(1, test::kTank, 0, 0, 0);
    Unit* truck = place(2, test::kTruck, 0, 0, 2);
    ResultProbe tankResults(tank);
    ResultProbe truckResults(truck);
    truck->setCurrentFuel(1);

    orderMove(tank, 4, 0);
    walkToTheEnd(tank);
    EXPECT_EQ(at(tank), std::make_pair(4, 0));
    EXPECT_EQ(tank->getCurrentActionPoints(), 10 - (2 + 3 + 1 + 2));
    EXPECT_EQ(tank->getCurrentFuel(), 50 - 4);
    EXPECT_TRUE(map->getTile(4, 0)->hasUnit(tank));
    EXPECT_FALSE(map->getTile(0, 0)->hasUnit(tank));
    EXPECT_TRUE(tank->getPosition().equals(map->getTile(4, 0)->getPosition()));
    EXPECT_EQ(tankResults.results, std::vector<int>{UnitMovement::kResultReached});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"38(0,0)", "39(0,0)", "39(1,0)", "39(2,0)", "39(3,0)",
                                                   "40(4,0)"}));
    // The path is gone with the walk's end.
    EXPECT_EQ(tank->getContext()->get("unit.path"), nullptr);

    // The last fuel takes the truck one tile on; then it is out of fuel and cannot start again.
    log.lines.clear();
    orderMove(truck, 3, 2);
    walkToTheEnd(truck);
    EXPECT_EQ(at(truck), std::make_pair(1, 2));
    EXPECT_EQ(truck->getCurrentFuel(), 0);
    EXPECT_EQ(truckResults.results, std::vector<int>{UnitMovement::kResultOutOfFuel});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"38(0,2)", "59(0,0)", "39(0,2)", "40(1,2)"}));
    orderMove(truck, 3, 2);
    EXPECT_FALSE(movement(truck)->isMoving());
    EXPECT_EQ(truckResults.refused, 1);

    // A script moves it all the same, and spends no fuel.
    truck->setIsScriptMovement(true);
    orderMove(truck, 3, 2, 1);
    walkToTheEnd(truck);
    EXPECT_EQ(at(truck), std::make_pair(3, 2));
    EXPECT_EQ(truck->getCurrentFuel(), 0);
}

TEST_F(UnitMovementTest, ASightedEnemyStopsAGuardedWalkOnTheTileItWasSeenFrom)
{
    Unit* tank = place(1, test::kTank, 0, 0, 0);
    Unit* enemy = place(2, test::kTank, 1, 3, 1);
    ResultProbe results(tank);
    ASSERT_FALSE(player(0)->canSeeEnemyUnit(enemy));

    orderMove(tank, 5, 0);
    walkToTheEnd(tank);
    // (3, 0) is the first tile from which (3, 1) is in sight.
    EXPECT_EQ(at(tank), std::make_pair(3, 0));
    EXPECT_EQ(results.results, std::vector<int>{UnitMovement::kResultStopped});
    EXPECT_EQ(results.cause(), UnitMovement::kStopSighting);
    EXPECT_TRUE(player(0)->canSeeEnemyUnit(enemy));
    EXPECT_EQ(tank->getCurrentActionPoints(), 10 - (2 + 3 + 1));

    // Walked on, the enemy is known and no longer stops it.
    orderMove(tank, 5, 0);
    walkToTheEnd(tank);
    EXPECT_EQ(at(tank), std::make_pair(5, 0));
    EXPECT_EQ(results.cause(), UnitMovement::kStopNone) << "a finished walk has nothing to explain";
}

TEST_F(UnitMovementTest, ASightingOnASharedTileStopsTheWalkOneTileLater)
{
    // The infantry sees nothing, so the tank's sighting on its tile is new.
    sUnitData[test::kInfantry].sightRange = 0;
    Unit* tank = place(1, test::kTank, 0, 0, 0);
    place(2, test::kInfantry, 0, 3, 0);
    place(3, test::kTank, 1, 3, 1);
    ResultProbe results(tank);

    orderMove(tank, 5, 0);
    walkToTheEnd(tank);
    EXPECT_EQ(at(tank), std::make_pair(4, 0));
    EXPECT_EQ(results.results, std::vector<int>{UnitMovement::kResultStopped});
}

TEST_F(UnitMovementTest, AGuardedWalkStopsBeforeAnEnemyAndAnUnguardedOneDoesNot)
{
    Unit* tank = place(1, test::kTank, 0, 0, 0);
    Unit* enemy = place(2, test::kInfantry, 1, 2, 0);
    place(3, test::kTank, 0, 1, 0);
    ResultProbe results(tank);
    // The path finder routes around units it sees; this one goes straight through.
    auto* path = Path::createEmptyPath(tank);
    for (int x = 1; x <= 3; ++x) {
        path->addTile(x, 0);
    }
    tank->getContext()->set("unit.path", path);
    tank->scheduleTask(TaskData(kTaskMoveAlongPath, 0, 0));
    walkToTheEnd(tank);
    // Through its own side's tank, then no further than the enemy.
    EXPECT_EQ(at(tank), std::make_pair(1, 0));
    EXPECT_EQ(results.results, std::vector<int>{UnitMovement::kResultStopped});
    EXPECT_EQ(results.cause(), UnitMovement::kStopNone) << "the enemy stood in plain sight";

    map->getTile(2, 0)->removeUnit(enemy);
    map->getTile(3, 0)->addUnit(enemy);
    path = Path::createEmptyPath(tank);
    path->addTile(2, 0);
    path->addTile(3, 0);
    path->addTile(4, 0);
    tank->getContext()->set("unit.path", path);
    tank->scheduleTask(TaskData(kTaskMoveAlongPath, 0, 1));
    walkToTheEnd(tank);
    EXPECT_EQ(at(tank), std::make_pair(4, 0));
}

TEST_F(UnitMovementTest, SkippingPutsTheUnitAtTheEndAndStillReportsEveryStep)
{
    setAnimationSpeed(1.0f);
    WalkLog log;
    Unit* tank = place(1, test::kTank, 0, 0, 0);
    orderMove(tank, 4, 0);
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    ASSERT_TRUE(movement(tank)->isMoving());
    // Mid-slide the unit is between its tiles.
    EXPECT_FALSE(tank->getPosition().equals(map->getTile(0, 0)->getPosition()));
    EXPECT_FALSE(tank->getPosition().equals(map->getTile(1, 0)->getPosition()));

    tank->scheduleTask(TaskData(kTaskFinishInstantly));
    EXPECT_FALSE(movement(tank)->isMoving());
    EXPECT_EQ(at(tank), std::make_pair(4, 0));
    EXPECT_TRUE(tank->getPosition().equals(map->getTile(4, 0)->getPosition()));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"38(0,0)", "39(0,0)", "39(1,0)", "39(2,0)", "39(3,0)",
                                                   "40(4,0)"}));
}

TEST_F(UnitMovementTest, TheMovementRangeShowsWhileSelectedOnTheOwnersTurn)
{
    Unit* tank = place(1, test::kTank, 0, 0, 0);
    Unit* enemy = place(2, test::kTank, 1, 0, 4);
    tank->scheduleTask(TaskData(kTaskSelected));
    // 10 points reach (5, 0) for 9; (5, 4) needs at least two more tiles.
    EXPECT_TRUE(map->getTile(4, 0)->getIsWithinCurrentPathArea());
    EXPECT_TRUE(map->getTile(5, 0)->getIsWithinCurrentPathArea());
    EXPECT_FALSE(map->getTile(5, 4)->getIsWithinCurrentPathArea());
    auto* range = dynamic_cast<kite::KTArray*>(tank->getContext()->get("movement.range"));
    ASSERT_NE(range, nullptr);
    EXPECT_TRUE(range->containsObject(map->getTile(4, 0)));
    tank->scheduleTask(TaskData(kTaskUnselected));
    EXPECT_FALSE(map->getTile(4, 0)->getIsWithinCurrentPathArea());

    // Not on the enemy's turn.
    enemy->scheduleTask(TaskData(kTaskSelected));
    EXPECT_FALSE(map->getTile(0, 3)->getIsWithinCurrentPathArea());
}

} // namespace
} // namespace ashvale
