#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTDirector.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/ITaskHandler.h"
#include "game/core/Message.h"
#include "game/core/TapTaskData.h"
#include "game/core/TaskData.h"
#include "game/core/UnitMessage.h"
#include "game/map/HexMap.h"
#include "game/model/TileCategory.h"
#include "game/model/UnitData.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/model/PathFinder.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/units/HandleNewMapSelection.h"
#include "game/units/Unit.h"
#include "game/units/UnitSelection.h"

namespace ashvale {
namespace {

// Notes the selection and path events with their tile or unit.
class SelectionLog : public IGameEventReceiver {
public:
    SelectionLog()
    {
        for (GameEvent event : {kGameEventSelectionChanged, kGameEventUnitSelected, kGameEventUnitUnselected,
                                kGameEventPathTargetChosen, kGameEventPathCleared, kGameEventMovementStarted,
                                kGameEventMovementFinished}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 5);
        }
    }
    ~SelectionLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        const auto* about = dynamic_cast<const UnitMessage*>(&message);
        std::string line = std::to_string(message.getEventID()) + "(";
        if (about != nullptr) {
            line += about->getUnit() != nullptr ? std::to_string(about->getUnit()->getID()) : "-";
        } else {
            line += std::to_string(message.getArg1()) + "," + std::to_string(message.getArg2());
        }
        lines.push_back(line + ")");
    }
    std::vector<std::string> lines;
};

// Claims every tile tap, as an attack component does with a target.
class ClaimingComponent : public Component {
public:
    bool initForObject(GameObject* object, int priority, const char* identifier) override
    {
        if (!Component::initForObject(object, priority, identifier)) {
            return false;
        }
        owner = object;
        owner->addTaskHandler(kTaskTileTapped, this);
        owner->addTaskHandler(kTaskObjectTapped, this);
        return true;
    }
    void handleTask(const TaskData& task) override
    {
        if (const auto* tap = dynamic_cast<const TapTaskData*>(&task)) {
            tap->take();
        }
    }
    GameObject* owner = nullptr;
};

// A pass-and-play match of the German tank at (1, 1) and a second German tank at (3, 1)
// against a Soviet tank at (4, 4), played by touches on the window.
class MapSelectionTest : public test::GameSceneTest {
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        addSide(PLAYER_FRACTION_GERMAN, 0, 0);
        addSide(PLAYER_FRACTION_SOVIET, 4, 4);
        addUnit(1, test::kTank, 0, 1, 1);
        addUnit(2, test::kTank, 0, 3, 1);
        addUnit(3, test::kTank, 1, 4, 4);
        start(GameScene::createWithLevelId(test::kFixtureLevel,
                                           settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN), nullptr, false));
        frames(2);
        // A quick step: a tenth of a second per tile.
        Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(0.1f));
    }

    // A finger down and up on the tile's centre, through the window.
    void touch(int column, int row)
    {
        HexMap* map = scene->getMap();
        kite::KTDirector* director = kite::KTDirector::sharedDirector();
        const kite::KTPoint world = map->convertToWorldSpace(map->getTile(column, row)->getPosition());
        const kite::KTPoint ui = director->convertToUI(world);
        kite::KTEGLViewProtocol* view = director->getOpenGLView();
        float x = ui.x * view->getScaleX() + view->getViewPortRect().origin.x;
        float y = ui.y * view->getScaleY() + view->getViewPortRect().origin.y;
        unsigned long id = 1;
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
    }

    static GameObject* selection()
    {
        return dynamic_cast<GameObject*>(Utility::getApplicationContext()->get("active.selection"));
    }

    static Path* shownPath(Unit* unit) { return dynamic_cast<Path*>(unit->getContext()->get("unit.path")); }

    HexTile* tile(int column, int row) const { return scene->getMap()->getTile(column, row); }
};

TEST_F(MapSelectionTest, ATapSelectsTheFirstTapOnATileShowsThePathAndTheSecondWalksIt)
{
    SelectionLog log;
    Unit* tank = Unit::getUnitByID(1);
    touch(1, 1);
    EXPECT_EQ(selection(), tank);
    // 4 action points on road reach (4, 2), three tiles away; column 5 is water.
    EXPECT_TRUE(tile(4, 2)->getIsWithinCurrentPathArea());
    EXPECT_FALSE(tile(5, 1)->getIsWithinCurrentPathArea());

    // The first tap shows the path; a tap on another reachable tile moves the target.
    touch(2, 3);
    ASSERT_NE(shownPath(tank), nullptr);
    EXPECT_EQ(shownPath(tank)->getTargetTile(), tile(2, 3));
    touch(0, 2);
    ASSERT_NE(shownPath(tank), nullptr);
    EXPECT_EQ(shownPath(tank)->getTargetTile(), tile(0, 2));
    EXPECT_EQ(tank->getMapPositionX(), 1);
    EXPECT_EQ(tank->getMapPositionY(), 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"13(1)", "12(1)", "18(2,3)", "19(2,3)", "18(0,2)"}));

    // The second tap on the target walks it two tiles, a step at a time; taps wait meanwhile.
    log.lines.clear();
    touch(0, 2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"19(0,2)", "38(1)"}));
    touch(3, 1);
    EXPECT_EQ(selection(), tank);
    frames(8);
    EXPECT_EQ(tank->getCurrentActionPoints(), 3);
    EXPECT_FALSE(tank->getMapPositionX() == 1 && tank->getMapPositionY() == 1);
    EXPECT_FALSE(tank->getMapPositionX() == 0 && tank->getMapPositionY() == 2);
    frames(12);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"19(0,2)", "38(1)", "40(1)"}));
    EXPECT_TRUE(tank->getPosition().equals(tile(0, 2)->getPosition()));
    EXPECT_TRUE(tile(0, 2)->hasUnit(tank));
    EXPECT_EQ(tank->getMapPositionX(), 0);
    EXPECT_EQ(tank->getMapPositionY(), 2);
    EXPECT_EQ(tank->getCurrentActionPoints(), 2);
    EXPECT_EQ(tank->getCurrentFuel(), 48);
    EXPECT_EQ(shownPath(tank), nullptr);
    // Still selected, with what is left of its range shown again.
    EXPECT_EQ(selection(), tank);
    EXPECT_TRUE(tile(2, 2)->getIsWithinCurrentPathArea());
    EXPECT_FALSE(tile(3, 2)->getIsWithinCurrentPathArea());

    // A tap out of reach keeps it selected, its range shown (the display says why, below); a
    // tap on the unit unselects it.
    log.lines.clear();
    touch(5, 4);
    EXPECT_EQ(selection(), tank);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(tile(2, 2)->getIsWithinCurrentPathArea());
    touch(0, 2);
    EXPECT_EQ(selection(), nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"14(1)", "12(-)"}));
    EXPECT_FALSE(tile(2, 2)->getIsWithinCurrentPathArea());
}

// Notes why the selected unit did not go where the player tapped.
class RefusalLog : public IGameEventReceiver {
public:
    RefusalLog() { GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventMoveRefused, 5); }
    ~RefusalLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        const auto* about = dynamic_cast<const UnitMessage*>(&message);
        unit = about != nullptr ? about->getUnit() : nullptr;
        reasons.push_back(message.getArg1());
        need = message.getArg2();
    }
    std::vector<int> reasons;
    int need = -1;
    Unit* unit = nullptr;
};

// The German tank at (1, 1) alone on its side; Soviet tanks stand on every tile around the
// corner (0, 4), which nobody reaches past them.
class MoveRefusalTest : public MapSelectionTest {
protected:
    void SetUp() override
    {
        test::GameSceneTest::SetUp();
        addSide(PLAYER_FRACTION_GERMAN, 0, 0);
        addSide(PLAYER_FRACTION_SOVIET, 4, 4);
        addUnit(1, test::kTank, 0, 1, 1);
        int id = 10;
        PathFinder::forEachTileInRange(0, 4, 1, [&](int column, int row) {
            if ((column != 0 || row != 4) && column >= 0 && row >= 0 && column < test::kMapWidth &&
                row < test::kMapHeight) {
                addUnit(id++, test::kTank, 1, column, row);
            }
        });
        start(GameScene::createWithLevelId(test::kFixtureLevel,
                                           settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN), nullptr, false));
        frames(2);
    }
};

// A tap on a tile the selected unit cannot go to keeps it selected with its range, shows no
// path, and says why: no way there (water), units on the way, too few action points or too
// little fuel for the way (with what the way needs).
TEST_F(MoveRefusalTest, ATileTheUnitCannotGoToKeepsItSelectedAndSaysWhy)
{
    Unit* tank = Unit::getUnitByID(1);
    const struct {
        const char* name;
        int actionPoints;
        int fuel;
        int column;
        int row;
        MoveRefusal reason;
    } cases[] = {
        {"water", 4, 50, 5, 1, kMoveOutOfReach},
        {"behind the enemy", 4, 50, 0, 4, kMoveBlocked},
        {"too few action points", 1, 50, 3, 1, kMoveShortOfActionPoints},
        {"too little fuel", 4, 1, 3, 1, kMoveShortOfFuel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (selection() == tank) {
            touch(1, 1);
        }
        tank->setCurrentActionPoints(c.actionPoints);
        tank->setCurrentFuel(c.fuel);
        touch(1, 1);
        ASSERT_EQ(selection(), tank);
        RefusalLog log;
        touch(c.column, c.row);
        EXPECT_EQ(selection(), tank) << "still selected";
        EXPECT_EQ(shownPath(tank), nullptr);
        EXPECT_EQ(log.reasons, std::vector<int>{c.reason});
        EXPECT_EQ(log.unit, tank);
        if (c.reason == kMoveShortOfActionPoints) {
            EXPECT_GT(log.need, c.actionPoints) << "what the way costs";
        } else if (c.reason == kMoveShortOfFuel) {
            EXPECT_GT(log.need, c.fuel) << "what the way needs";
            EXPECT_LE(log.need, c.actionPoints);
        }
        EXPECT_EQ(tank->getMapPositionX(), 1);
        EXPECT_EQ(tank->getMapPositionY(), 1);
    }
}

TEST_F(MapSelectionTest, TapsOnUnitsMoveTheSelectionUnlessAComponentClaimsThem)
{
    SelectionLog log;
    Unit* first = Unit::getUnitByID(1);
    Unit* second = Unit::getUnitByID(2);
    Unit* enemy = Unit::getUnitByID(3);
    touch(1, 1);
    touch(1, 1);
    EXPECT_EQ(selection(), nullptr);
    touch(1, 1);
    EXPECT_EQ(selection(), first);

    log.lines.clear();
    touch(3, 1);
    EXPECT_EQ(selection(), second);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"14(1)", "12(-)", "13(2)", "12(2)"}));

    // A component of the selected unit that takes the tap keeps the selection where it is, and
    // no path is shown; the tapped tile is remembered all the same.
    second->addComponent(Component::createComponentForObject<ClaimingComponent>(second, 0, nullptr));
    log.lines.clear();
    touch(4, 4);
    touch(2, 2);
    EXPECT_EQ(selection(), second);
    EXPECT_EQ(shownPath(second), nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(second->getPlayer()->getContext()->get("game.last.tile"), tile(2, 2));
    EXPECT_NE(selection(), enemy);
}

TEST_F(MapSelectionTest, TheOtherSidesUnitIsUnselectedByATileTap)
{
    Unit* enemy = Unit::getUnitByID(3);
    touch(4, 4);
    EXPECT_EQ(selection(), enemy);
    // Its range is not shown, and a tap on a tile only unselects it.
    EXPECT_FALSE(tile(3, 4)->getIsWithinCurrentPathArea());
    touch(3, 4);
    EXPECT_EQ(selection(), nullptr);
    EXPECT_EQ(shownPath(enemy), nullptr);
}

// Counts the tasks a unit receives of the kinds it was made for.
class TaskCounter : public ITaskHandler {
public:
    TaskCounter(Unit* owner, std::vector<TaskIdentifier> kinds) : unit(owner)
    {
        for (TaskIdentifier kind : kinds) {
            unit->addTaskHandler(kind, this);
        }
    }
    ~TaskCounter() override { unit->removeTaskHandler(this); }
    void handleTask(const TaskData& task) override { received.push_back(task.getTaskId()); }
    int getPriority() override { return 10; }
    Unit* unit;
    std::vector<TaskIdentifier> received;
};

TEST_F(MapSelectionTest, LongPressesLoadsAndInteractionModesReachTheSelection)
{
    Unit* tank = Unit::getUnitByID(1);
    Unit* enemy = Unit::getUnitByID(3);
    TaskCounter tankTasks(tank, {kTaskSelectedLongPress, kTaskSelectedLongPressReleased, kTaskCamouflage,
                                 kTaskFortify});
    TaskCounter enemyTasks(enemy, {kTaskSelectedLongPress});

    // A long press selects a visible unit and asks for its ranges; the release ends that.
    tank->scheduleTask(TaskData(kTaskLongPress, 0.0f, 0.0f));
    EXPECT_EQ(selection(), tank);
    tank->scheduleTask(TaskData(kTaskTouchReleased, 0.0f, 0.0f));
    EXPECT_EQ(tankTasks.received, (std::vector<TaskIdentifier>{kTaskSelectedLongPress, kTaskSelectedLongPressReleased}));
    // A hidden enemy is not pressed at all.
    enemy->setIsHiddenByScript(true, 0.0f);
    enemy->scheduleTask(TaskData(kTaskLongPress, 0.0f, 0.0f));
    EXPECT_EQ(selection(), tank);
    EXPECT_TRUE(enemyTasks.received.empty());

    // The interaction modes camouflage (1) and fortify (0) the unit where the order rules allow it
    // (a type that can, on ground that lets it); others ask for nothing.
    touch(2, 2);
    ASSERT_NE(shownPath(tank), nullptr);
    tankTasks.received.clear();
    tank->scheduleTask(TaskData(kTaskInteractionButton, 1, 0));
    tank->scheduleTask(TaskData(kTaskInteractionButton, 0, 0));
    EXPECT_TRUE(tankTasks.received.empty());
    sUnitData[test::kTank].canFortify = true;
    sUnitData[test::kTank].canCamouflage = true;
    for (int category = 0; category < sTileCategoriesSize; ++category) {
        sTileCategoryData[category].canFortify = true;
        sTileCategoryData[category].canCamouflage = true;
    }
    tank->getPlayer()->setGoldSilent(1000);
    tank->scheduleTask(TaskData(kTaskInteractionButton, 1, 0));
    tank->scheduleTask(TaskData(kTaskInteractionButton, 0, 0));
    tank->scheduleTask(TaskData(kTaskInteractionButton, 3, 0));
    EXPECT_EQ(tankTasks.received, (std::vector<TaskIdentifier>{kTaskCamouflage, kTaskFortify}));

    // A finished load selects the carrier on its owner's turn only, and not in a cutscene.
    touch(1, 1);
    ASSERT_EQ(selection(), nullptr);
    enemy->scheduleTask(TaskData(kTaskCargoLoadingFinished));
    EXPECT_EQ(selection(), nullptr);
    Utility::getApplicationContext()->setInt("cutscene.mode", 1);
    tank->scheduleTask(TaskData(kTaskCargoLoadingFinished));
    EXPECT_EQ(selection(), nullptr);
    Utility::getApplicationContext()->setInt("cutscene.mode", 0);
    tank->scheduleTask(TaskData(kTaskCargoLoadingFinished));
    EXPECT_EQ(selection(), tank);
}

TEST_F(MapSelectionTest, TheLastTappedTileIsRememberedExceptTheCorner)
{
    Unit* tank = Unit::getUnitByID(1);
    Context* sideContext = tank->getPlayer()->getContext();
    touch(1, 1);
    EXPECT_EQ(sideContext->get("game.last.tile"), tile(1, 1));
    touch(2, 1);
    EXPECT_EQ(sideContext->get("game.last.tile"), tile(2, 1));
    // (0, 0) keeps what was there; the tap still shows the path.
    touch(0, 0);
    EXPECT_EQ(sideContext->get("game.last.tile"), tile(2, 1));
    ASSERT_NE(shownPath(tank), nullptr);
    EXPECT_EQ(shownPath(tank)->getTargetTile(), tile(0, 0));
}

} // namespace
} // namespace ashvale
