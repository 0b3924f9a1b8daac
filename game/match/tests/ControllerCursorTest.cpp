/*
 * Drives the controller cursor of a running match and checks what comes out of it: the tile it
 * stands on, the tasks it sends the map, the tile events and the calls on the display. Except for
 * Tab and the virtual pad, input goes straight into the scene's gamepad handlers, and time passes
 * when a test steps the scheduler, so delays and throttles are counted in steps. The recorders
 * register themselves on construction and unregister on destruction; the one on the map has to go
 * before the scene does. Tasks and events are compared as text with their numeric ids, so
 * renumbering those enums changes the expected strings.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/base/KTScheduler.h"
#include "engine/platform/testing/KTVirtualGamepad.h"
#include "framework/core/Framework.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/input/InputManager.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/ITaskHandler.h"
#include "game/core/Message.h"
#include "game/core/TaskData.h"
#include "game/core/ControllerManager.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/core/UnitMessage.h"
#include "game/match/ControllerCursor.h"
#include "game/core/IGlobalHud.h"
#include "game/units/Player.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace {

namespace Keys = qvutil::InputTypes;

// Columns run from 0 to 15. With water in column 15 the cursor gets no further right than 14,
// which still leaves room for the eleven steps of the repeat test.
const int kMapWidth = 16;
// The cursor's own unit type: it crosses everything but water.
const int kCursorType = 65;

// Notes the tasks the map receives from the cursor, and the cursor's tile events.
class MapTaskLog : public ITaskHandler, public IGameEventReceiver {
public:
    // Registers for three tasks on the map and for the two tile events on the shared dispatcher,
    // so the map must already exist, which means after the match has started.
    explicit MapTaskLog(HexMap* observed) : map(observed)
    {
        for (TaskIdentifier task : {kTaskSelectTile, kTaskGamepadLongPress, kTaskGamepadLongPressReleased}) {
            map->addTaskHandler(task, this);
        }
        for (GameEvent event : {kGameEventCursorEnteredTile, kGameEventCursorLeftTile}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 5);
        }
    }
    // Uses the map once more, so the log has to be deleted while the scene still holds it. Without
    // the second call the shared dispatcher would keep a pointer to a deleted receiver.
    ~MapTaskLog() override
    {
        map->removeTaskHandler(this);
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
    void handleTask(const TaskData& task) override
    {
        // Writes id(x,y): a tap on tile (3, 2) becomes "7(3,2)", a long press there "9(3,2)" and
        // the release after it "11(3,2)".
        tasks.push_back(std::to_string(task.getTaskId()) + "(" + std::to_string(task.getArg1()) + "," +
                        std::to_string(task.getArg2()) + ")");
    }
    int getPriority() override { return 0; }
    void handleEvent(const Message& message) override
    {
        // Same form as the tasks: "105(0,2)" is the cursor leaving tile (0, 2), "104(1,2)" its
        // entering (1, 2).
        events.push_back(std::to_string(message.getEventID()) + "(" + std::to_string(message.getArg1()) + "," +
                         std::to_string(message.getArg2()) + ")");
    }

    // Borrowed from the scene, not owned.
    HexMap* map;
    std::vector<std::string> tasks;
    std::vector<std::string> events;
};

// Notes the display's clicks and calls; the cutscene and end-turn answers are the test's.
class FakeHud : public IGlobalHud {
public:
    bool isCutScene() override { return cutScene; }
    bool isReplay() override { return false; }
    bool isEndTurnAvailable() override { return endTurnAvailable; }
    // Follows the cutscene flag, so a test turns on the cutscene and its skip button together.
    bool isSkipCutsceneButtonEnabled() override { return cutScene; }
    void performSkipCutsceneButtonClick() override { calls.push_back("skipCutscene"); }
    void performSkipReplayButtonClick() override { calls.push_back("skipReplay"); }
    void onPauseClicked() override { calls.push_back("pause"); }
    void onEndTurnClicked() override { calls.push_back("endTurn"); }
    void stopGameAndStartHudControlHandler() override { calls.push_back("hudControl"); }
    // std::to_string gives six decimals and the first four characters are kept, so 0.04 is noted
    // as "zoomIn 0.04". This cuts rather than rounds: a step of 0.046 would read the same.
    void zoomIn(float step) override { calls.push_back("zoomIn " + std::to_string(step).substr(0, 4)); }
    void zoomOut(float step) override { calls.push_back("zoomOut " + std::to_string(step).substr(0, 4)); }
    void startControlHandler() override { calls.push_back("controlHandler"); }
    void resetInteractionButtonStates(bool) override { calls.push_back("resetButtons"); }
    MenuButton* getInteractionButtons(int) override { return nullptr; }
    void update(float) override {}

    bool cutScene = false;
    bool endTurnAvailable = true;
    std::vector<std::string> calls;
};

// Notes the interaction modes left, with their mode.
class ModeLog : public IGameEventReceiver {
public:
    // Listens from construction to the end of the enclosing scope, so a test creates it just
    // before the action whose mode change it wants to see.
    ModeLog() { GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventInteractionModeLeft, 5); }
    ~ModeLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override { modes.push_back(message.getArg1()); }
    std::vector<int> modes;
};

// A pass-and-play match on a 16 x 5 map, water along the last column, with a German tank at
// (1, 1), a German base at (6, 2) and a Soviet tank at (10, 4), played with a connected
// controller in steps of 1/64 s.
class ControllerCursorTest : public test::GameSceneTest {
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        useMapOfSize(kMapWidth, test::kMapHeight);
        // Works on a copy of the fixture's unit table, since the cursor's type lies beyond its
        // end. Index 65 needs 66 entries, and the pointer is taken only after the resize, which
        // may move the storage. The table has to be in place before the match is created.
        types.assign(sUnitData, sUnitData + sUnitDataSize);
        types.resize(kCursorType + 1);
        // The -1 in the fourth place is the terrain that cannot be entered, the water; the zeros
        // let the cursor cross the rest at no cost.
        types[kCursorType].movementCosts = {0, 0, 0, -1, 0};
        sUnitData = types.data();
        sUnitDataSize = static_cast<int>(types.size());
        addSide(PLAYER_FRACTION_GERMAN, 0, 0);
        addSide(PLAYER_FRACTION_SOVIET, 4, 4);
        addUnit(1, test::kTank, 0, 1, 1);
        addUnit(2, test::kTank, 1, 10, 4);
        addUnit(3, test::kBase, 0, 6, 2);
        start(GameScene::createWithLevelId(test::kFixtureLevel,
                                           settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN), nullptr, false));
        // Lets the match handle its first frames; if the turn screen is up by then, it has to be
        // dismissed before the cursor can be tried.
        frames(2);
        if (scene->getTurnHandler()->isCurrentlyVisible()) {
            pressPlay();
        }
        ControllerManager::createControllerManager();
        ControllerManager::sharedInstance()->inputEnabled = true;
        // Announces a controller without any device behind it; the handlers are called with an
        // empty name and a null device throughout.
        scene->onDeviceConnected("", nullptr);
        cursor = scene->getControllerCursor();
        // A fatal failure here skips the test body, but TearDown still runs; the log is then still
        // null and deleting it does nothing.
        ASSERT_TRUE(cursor->getControllerPresent());
        log = new MapTaskLog(scene->getMap());
        // Long enough for the button throttle and the cursor's repeat delay.
        steps(32);
    }

    void TearDown() override
    {
        // The tests put their display on the stack, so it is already gone here; the static pointer
        // is cleared before closing the match could use it.
        GameScene::setGlobalHud(nullptr);
        // Must come before the base TearDown, because the log's destructor removes itself from the
        // scene's map.
        delete log;
        GameSceneTest::TearDown();
    }

    // Advances the scheduler alone, without drawing a frame or reading platform events, so a test
    // decides exactly how much time passes.
    static void step() { kite::KTDirector::sharedDirector()->getScheduler()->update(kStep); }
    static void steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            step();
        }
    }

    void press(Keys::KeyCodes key) { scene->onGamepadButtonPressed("", nullptr, key); }
    // Also called without a press before it: the display's keys and the back button act on
    // release.
    void release(Keys::KeyCodes key) { scene->onGamepadButtonReleased("", nullptr, key); }

    // Drops the tile events noted so far, including those from the placement, so that a test sees
    // just the moves that follow. The noted tasks are kept.
    void placeCursor(int x, int y)
    {
        scene->setControllerCursorPosition(x, y);
        log->events.clear();
    }

    // Gives (-1, -1) when the cursor has no tile, a pair that no tile of the map has.
    std::pair<int, int> cursorAt() const
    {
        HexTile* tile = cursor->getCursorTile();
        return tile != nullptr ? std::make_pair(tile->getMapPositionX(), tile->getMapPositionY())
                               : std::make_pair(-1, -1);
    }

    // A power of two, so adding up steps gives exact floats. 16 steps are 0.25 s, 20 are 0.3125 s
    // and 64 are one second.
    static constexpr float kStep = 1.0f / 64.0f;
    // Backs sUnitData during the test, so it must not be resized once the match runs.
    std::vector<UnitData> types;
    ControllerCursor* cursor = nullptr;
    MapTaskLog* log = nullptr;
};

TEST_F(ControllerCursorTest, HoldingRightStepsSoonerEachTimeDownToATenthAndReleasingRestoresTheDelay)
{
    placeCursor(0, 2);
    press(Keys::KEY_DPAD_RIGHT);
    std::vector<float> stepTimes;
    float time = 0.0f;
    int column = 0;
    // Eleven moves take about 1.64 s after the first; the limit of 200 steps, 3.125 s, ends the
    // loop if the cursor gets stuck.
    for (int i = 0; i < 200 && column < 11; ++i) {
        step();
        time += kStep;
        if (cursorAt().first != column) {
            column = cursorAt().first;
            stepTimes.push_back(time);
        }
    }
    // The wait shrinks by 0.02 s with each move and stops at 0.1: after 0.11 the next would be
    // 0.09, so 0.1 is used from there on.
    const std::vector<float> gaps = {0.25f, 0.23f, 0.21f, 0.19f, 0.17f, 0.15f, 0.13f, 0.11f, 0.1f, 0.1f};
    // Eleven moves have ten gaps between them. Being fatal, the check also keeps the index i + 1
    // below within bounds.
    ASSERT_EQ(stepTimes.size(), gaps.size() + 1);
    for (size_t i = 0; i < gaps.size(); ++i) {
        // A move is noticed only at the end of a step, so a measured gap can be off by up to 1/64
        // s.
        EXPECT_NEAR(stepTimes[i + 1] - stepTimes[i], gaps[i], kStep) << "step " << i + 1;
    }
    EXPECT_EQ(cursorAt(), std::make_pair(11, 2));
    // Each step leaves one tile and enters the next.
    ASSERT_EQ(log->events.size(), 22u);
    EXPECT_EQ(log->events[0], "105(0,2)");
    EXPECT_EQ(log->events[1], "104(1,2)");
    release(Keys::KEY_DPAD_RIGHT);
    step();
    EXPECT_FLOAT_EQ(cursor->getRepeatDelay(), 0.25f);
}

TEST_F(ControllerCursorTest, TheCameraFollowsEverySecondStep)
{
    HexMap* map = scene->getMap();
    placeCursor(2, 2);
    // Clears any scrolling started by the placement, which would otherwise count as following the
    // first step.
    map->stopAllActions();
    press(Keys::KEY_DPAD_RIGHT);
    std::vector<bool> following;
    int column = 2;
    for (int i = 0; i < 120 && following.size() < 4; ++i) {
        step();
        if (cursorAt().first != column) {
            column = cursorAt().first;
            // The scroll runs on the map as the action with tag 1. It is looked up right after a
            // move and then stopped, so an action found at the next move was started by that move.
            following.push_back(map->getActionByTag(1) != nullptr);
            map->stopAllActions();
        }
    }
    release(Keys::KEY_DPAD_RIGHT);
    EXPECT_EQ(following, (std::vector<bool>{false, true, false, true}));
}

TEST_F(ControllerCursorTest, DiagonalAndStraightStepsTakeTheHexNeighbourOfTheirDirection)
{
    struct Case {
        const char* name;
        std::pair<int, int> from;
        std::vector<Keys::KeyCodes> keys;
        std::pair<int, int> to;
    };
    // Rows grow upwards and odd rows are shifted right.
    const std::vector<Case> cases = {
        {"right from an even row", {2, 2}, {Keys::KEY_DPAD_RIGHT}, {3, 2}},
        {"right from an odd row", {2, 3}, {Keys::KEY_DPAD_RIGHT}, {3, 3}},
        {"right and up, even row", {2, 2}, {Keys::KEY_DPAD_RIGHT, Keys::KEY_DPAD_UP}, {2, 3}},
        {"right and up, odd row", {2, 3}, {Keys::KEY_DPAD_RIGHT, Keys::KEY_DPAD_UP}, {3, 4}},
        {"right and down, odd row", {2, 3}, {Keys::KEY_DPAD_RIGHT, Keys::KEY_DPAD_DOWN}, {3, 2}},
        {"left and up, even row", {2, 2}, {Keys::KEY_DPAD_LEFT, Keys::KEY_DPAD_UP}, {1, 3}},
        {"left and down, odd row", {2, 3}, {Keys::KEY_DPAD_LEFT, Keys::KEY_DPAD_DOWN}, {2, 2}},
        {"up only", {2, 2}, {Keys::KEY_DPAD_UP}, {2, 3}},
        {"water to the right", {14, 2}, {Keys::KEY_DPAD_RIGHT}, {14, 2}},
        {"left edge", {0, 2}, {Keys::KEY_DPAD_LEFT}, {0, 2}},
        {"top edge", {3, 4}, {Keys::KEY_DPAD_UP}, {3, 4}},
        {"bottom edge", {3, 0}, {Keys::KEY_DPAD_DOWN}, {3, 0}},
    };
    // On a shifted map the column of a diagonal neighbour depends on the row: right and up from
    // (2, 2) keeps column 2, while from (2, 3) it gives column 3. Cases whose start and end are
    // equal are blocked moves.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeCursor(c.from.first, c.from.second);
        // 0.3125 s, longer than the first repeat delay of 0.25 s, so a wait left over from the
        // previous case cannot swallow this one's single step.
        steps(20);
        for (Keys::KeyCodes key : c.keys) {
            press(key);
        }
        // The keys are all down before the step, so it sees the combined direction instead of
        // moving once for each key.
        step();
        for (Keys::KeyCodes key : c.keys) {
            release(key);
        }
        steps(2);
        EXPECT_EQ(cursorAt(), c.to);
        // A blocked move must not leave and re-enter its own tile: events appear exactly when the
        // tile changes.
        EXPECT_EQ(log->events.empty(), c.from == c.to);
    }
    // The left stick moves the cursor as the pad does; up is positive.
    placeCursor(2, 2);
    steps(20);
    scene->onGamepadAxisChanged("", nullptr, Keys::AXIS_LEFT_Y, 1.0f, 0.0f);
    step();
    // Puts the stick back to rest, so that the direction does not stay held.
    scene->onGamepadAxisChanged("", nullptr, Keys::AXIS_LEFT_Y, 0.0f, 1.0f);
    EXPECT_EQ(cursorAt(), std::make_pair(2, 3));
}

TEST_F(ControllerCursorTest, WithoutTheCursorTypeInTheUnitTableTheCursorStays)
{
    // Makes 65 the size of the table, so index 65, the cursor's type, is just outside it.
    sUnitDataSize = kCursorType;
    placeCursor(2, 2);
    press(Keys::KEY_DPAD_RIGHT);
    steps(40);
    release(Keys::KEY_DPAD_RIGHT);
    EXPECT_EQ(cursorAt(), std::make_pair(2, 2));
    // Restores the full size for the match's closing.
    sUnitDataSize = static_cast<int>(types.size());
}

TEST_F(ControllerCursorTest, HoldingConfirmASecondLongPressesOnceAndItsReleaseIsNoTap)
{
    placeCursor(3, 2);
    press(Keys::KEY_BUTTON_A);
    // 80 steps are 1.25 s, past the one second of a long press; a single entry shows that holding
    // on does not repeat it.
    steps(80);
    EXPECT_EQ(log->tasks, std::vector<std::string>{"9(3,2)"});
    release(Keys::KEY_BUTTON_A);
    EXPECT_EQ(log->tasks, (std::vector<std::string>{"9(3,2)", "11(3,2)"}));

    // A short press taps; a second release within 0.2 s is not taken.
    log->tasks.clear();
    steps(16);
    press(Keys::KEY_BUTTON_A);
    release(Keys::KEY_BUTTON_A);
    press(Keys::KEY_BUTTON_A);
    // Only 0.0625 s after the first release, inside the 0.2 s throttle, so the second release adds
    // no task. The 16 steps used elsewhere are 0.25 s and clear it.
    steps(4);
    release(Keys::KEY_BUTTON_A);
    EXPECT_EQ(log->tasks, std::vector<std::string>{"7(3,2)"});
    steps(16);
    press(Keys::KEY_BUTTON_A);
    release(Keys::KEY_BUTTON_A);
    EXPECT_EQ(log->tasks, (std::vector<std::string>{"7(3,2)", "7(3,2)"}));
}

TEST_F(ControllerCursorTest, TheScriptsTileFiltersHoldForTheCursorToo)
{
    Unit* tank = Unit::getUnitByID(1);
    tank->scheduleTask(TaskData(kTaskTap));
    // Enabling a single tile, (3, 3), shuts out the others, among them (2, 1) where the cursor is
    // put next.
    scene->getMap()->scheduleTask(TaskData(kTaskEnableTile, 3, 3));
    placeCursor(2, 1);
    // The tile is within the selected tank's reach, so the filter is what keeps the confirm from
    // producing a task.
    ASSERT_TRUE(scene->getMap()->getTile(2, 1)->getIsWithinCurrentPathArea());
    press(Keys::KEY_BUTTON_A);
    release(Keys::KEY_BUTTON_A);
    EXPECT_TRUE(log->tasks.empty());

    scene->getMap()->scheduleTask(TaskData(kTaskEnableAllTiles));
    steps(16);
    press(Keys::KEY_BUTTON_A);
    release(Keys::KEY_BUTTON_A);
    EXPECT_EQ(log->tasks, std::vector<std::string>{"7(2,1)"});
}

TEST_F(ControllerCursorTest, ConfirmOnTheSelectedUnitsTileUnselectsItWithNoTileAndKeepsTheCursorThere)
{
    Unit* tank = Unit::getUnitByID(1);
    tank->scheduleTask(TaskData(kTaskTap));
    // Confirm means unselect only on the tile of the selected unit, so the selection has to hold
    // before the key is pressed.
    ASSERT_EQ(Utility::getApplicationContext()->get("active.selection"), tank);
    placeCursor(1, 1);
    press(Keys::KEY_BUTTON_A);
    release(Keys::KEY_BUTTON_A);
    // (-1, -1) lies outside every map, so the corner tile stays a tile of its own.
    EXPECT_EQ(log->tasks, std::vector<std::string>{"7(-1,-1)"});
    EXPECT_EQ(cursorAt(), std::make_pair(1, 1));

    // With the unit selected again, a reachable tile is tapped instead.
    steps(16);
    tank->scheduleTask(TaskData(kTaskTap));
    placeCursor(2, 1);
    ASSERT_TRUE(scene->getMap()->getTile(2, 1)->getIsWithinCurrentPathArea());
    press(Keys::KEY_BUTTON_A);
    release(Keys::KEY_BUTTON_A);
    EXPECT_EQ(log->tasks, (std::vector<std::string>{"7(-1,-1)", "7(2,1)"}));

    // Back with no interaction mode unselects as well.
    steps(16);
    release(Keys::KEY_BUTTON_B);
    EXPECT_EQ(log->tasks.back(), "7(-1,-1)");
}

TEST_F(ControllerCursorTest, TheDisplaysButtonsRunFromTheirKeysAndACutsceneTakesThemForItsSkip)
{
    FakeHud hud;
    GameScene::setGlobalHud(&hud);
    release(Keys::KEY_BUTTON_Y);
    steps(16);
    hud.endTurnAvailable = false;
    // Leaves no entry in the calls: the list below has one "endTurn", from the release while
    // ending the turn was available.
    release(Keys::KEY_BUTTON_Y);
    steps(16);
    release(static_cast<Keys::KeyCodes>(14));
    steps(16);
    press(Keys::KEY_SHOULDER_RIGHT);
    // Zooming goes on for as long as the shoulder key is held, one call a step: two steps give two
    // "zoomIn", the single step with the left key one "zoomOut". The step after that release adds
    // nothing.
    steps(2);
    release(Keys::KEY_SHOULDER_RIGHT);
    press(Keys::KEY_SHOULDER_LEFT);
    step();
    release(Keys::KEY_SHOULDER_LEFT);
    step();
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"endTurn", "pause", "zoomIn 0.04", "zoomIn 0.04", "zoomOut 0.04"}));

    // During a cutscene the three skip keys skip it and the cursor rests.
    hud.calls.clear();
    hud.cutScene = true;
    placeCursor(2, 2);
    press(Keys::KEY_DPAD_RIGHT);
    steps(20);
    // Releases four keys with no time between them. Y, A and B each skip, while the direction key
    // adds no call, hence three entries.
    for (Keys::KeyCodes key : {Keys::KEY_BUTTON_Y, Keys::KEY_BUTTON_A, Keys::KEY_BUTTON_B, Keys::KEY_DPAD_RIGHT}) {
        release(key);
    }
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"skipCutscene", "skipCutscene", "skipCutscene"}));
    EXPECT_EQ(cursorAt(), std::make_pair(2, 2));
    hud.cutScene = false;
    // Long enough for a direction still held to move the cursor now that the cutscene is over.
    steps(20);
    EXPECT_EQ(cursorAt(), std::make_pair(2, 2)) << "the direction was released";

    // The pause button opens the pause popup, not while the interface is blocked.
    int pauses = 0;
    cursor->setPausePopupToggle([&pauses] { ++pauses; });
    scene->onPausePressed("", nullptr);
    Utility::incrementBlockCount();
    scene->onPausePressed("", nullptr);
    // The block count is shared through static calls, so it has to be balanced or the block would
    // outlast this check.
    Utility::decrementBlockCount();
    EXPECT_EQ(pauses, 1);
}

TEST_F(ControllerCursorTest, ConfirmOnABaseAndLeavingAModeHandTheControllerToTheDisplay)
{
    FakeHud hud;
    GameScene::setGlobalHud(&hud);
    placeCursor(6, 2);
    press(Keys::KEY_BUTTON_A);
    release(Keys::KEY_BUTTON_A);
    EXPECT_EQ(log->tasks, std::vector<std::string>{"7(6,2)"});
    EXPECT_EQ(hud.calls, std::vector<std::string>{"controlHandler"});
    // The display has taken over the controller, so the scene no longer counts as the one handling
    // it.
    EXPECT_FALSE(scene->getControlerActive());

    // Back in a supply mode leaves it, and the cursor returns to the unit.
    hud.calls.clear();
    Unit* tank = Unit::getUnitByID(1);
    tank->scheduleTask(TaskData(kTaskTap));
    // Sets the mode directly in the tank's context instead of going through the display. Leaving
    // it reports the old mode, 4, in the event and stores -1 for none.
    tank->getContext()->setInt("unit.interactionmode", 4);
    placeCursor(3, 3);
    ModeLog modes;
    steps(16);
    release(Keys::KEY_BUTTON_B);
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"controlHandler", "resetButtons"}));
    EXPECT_EQ(modes.modes, std::vector<int>{4});
    EXPECT_EQ(tank->getContext()->getInt("unit.interactionmode"), -1);
    // The cursor was put on (3, 3), away from the tank at (1, 1), so its return can be seen.
    EXPECT_EQ(cursorAt(), std::make_pair(1, 1));
}

// The right trigger and Tab step through the own units that can still act, round again; the left
// trigger picks the own base. The cursor follows each pick.
TEST_F(ControllerCursorTest, TheTriggersAndTabPickTheNextUnit)
{
    auto selection = [] { return Utility::getApplicationContext()->get("active.selection"); };
    auto trigger = [this](Keys::Axes axis, float value) { scene->onGamepadAxisChanged("", nullptr, axis, value, 0.0f); };
    Unit* tank = Unit::getUnitByID(1);
    Unit* base = Unit::getUnitByID(3);
    ASSERT_EQ(selection(), nullptr);

    trigger(Keys::AXIS_RIGHT_TRIGGER, 1.0f);
    EXPECT_EQ(selection(), tank);
    EXPECT_EQ(cursorAt(), std::make_pair(1, 1));
    // Held, or let go only part of the way, the trigger does not pick again.
    trigger(Keys::AXIS_RIGHT_TRIGGER, 0.5f);
    trigger(Keys::AXIS_RIGHT_TRIGGER, 0.9f);
    EXPECT_EQ(selection(), tank);
    // Only a full return to 0 arms the trigger again, so the next pull picks the following unit,
    // the base.
    trigger(Keys::AXIS_RIGHT_TRIGGER, 0.0f);
    trigger(Keys::AXIS_RIGHT_TRIGGER, 1.0f);
    EXPECT_EQ(selection(), base);
    EXPECT_EQ(cursorAt(), std::make_pair(6, 2));
    trigger(Keys::AXIS_RIGHT_TRIGGER, 0.0f);

    // A unit without action points is passed over.
    base->setCurrentActionPoints(0);
    // Tab arrives through the director's keypad dispatcher, as a real key press does, not through
    // the gamepad handlers.
    kite::KTDirector::sharedDirector()->getKeypadDispatcher()->dispatchKeypadDown(kite::kKTKeyTab);
    EXPECT_EQ(selection(), tank);

    trigger(Keys::AXIS_LEFT_TRIGGER, 1.0f);
    trigger(Keys::AXIS_LEFT_TRIGGER, 0.0f);
    // The base still has no action points here; unlike the stepping, the left trigger picks it all
    // the same.
    EXPECT_EQ(selection(), base);
    EXPECT_EQ(cursorAt(), std::make_pair(6, 2));

    // Nothing is picked while the interface is blocked.
    tank->scheduleTask(TaskData(kTaskTap));
    Utility::incrementBlockCount();
    trigger(Keys::AXIS_LEFT_TRIGGER, 1.0f);
    trigger(Keys::AXIS_LEFT_TRIGGER, 0.0f);
    Utility::decrementBlockCount();
    EXPECT_EQ(selection(), tank);

    // The tile step starts at the selected unit and then goes on from the last tile.
    Player* german = tank->getPlayer();
    // With no last tile the first call starts from the selected tank at (1, 1) and stores its
    // result under this key; the second call goes on from there.
    german->getContext()->set("game.last.tile", nullptr);
    german->selectNextTile(2, true);
    german->selectNextTile(0, false);
    auto* last = dynamic_cast<HexTile*>(german->getContext()->get("game.last.tile"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::make_pair(last->getMapPositionX(), last->getMapPositionY()), std::make_pair(2, 2));
}

TEST_F(ControllerCursorTest, AVirtualPadsDirectionAndConfirmButtonsReachTheMatch)
{
    qvutil::Framework::startup();
    qvutil::InputManager* input = qvutil::InputManager::sharedInstance();
    // The input manager has to be running and its queued work done before the scene's controller
    // handling starts, since this test goes through the real input path.
    input->init();
    qvplatform::MainQueue::run();
    scene->startControler();
    // Carries input through in order: platform events are read, the framework passes them on,
    // calls queued for the main thread run, and then the cursor gets its step.
    auto pump = [] {
        kite::testing::GLTestEnvironment::view()->processEvents();
        qvutil::Framework::processFrameworkUpdates();
        qvplatform::MainQueue::run();
        step();
    };
    {
        // The pad lives for this block only; its destruction is the unplugging that the last check
        // relies on.
        kite::testing::KTVirtualGamepad pad;
        ASSERT_TRUE(pad.isAttached());
        // Takes back the controller announced in SetUp, so that its presence below can only come
        // from the virtual pad.
        scene->onDeviceDisconnected("", nullptr);
        for (int i = 0; i < 3; ++i) {
            pump();
        }
        EXPECT_TRUE(cursor->getControllerPresent());
        placeCursor(2, 2);
        steps(20);
        pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        // Three rounds are under 0.05 s, well short of the 0.25 s repeat delay, so the held
        // direction moves the cursor exactly one tile.
        for (int i = 0; i < 3; ++i) {
            pump();
        }
        pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
        for (int i = 0; i < 3; ++i) {
            pump();
        }
        EXPECT_EQ(cursorAt(), std::make_pair(3, 2));
        steps(20);
        pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
        // Two rounds stay far below the second of a long press, so the release counts as a tap.
        pump();
        pump();
        pad.setButton(SDL_CONTROLLER_BUTTON_A, false);
        pump();
        pump();
        EXPECT_EQ(log->tasks, std::vector<std::string>{"7(3,2)"});
    }
    pump();
    pump();
    EXPECT_FALSE(cursor->getControllerPresent());
    // Stops the scene's use of the input manager before the instance is purged; the last run of
    // the queue then handles what is still waiting in it, so that nothing is left for the next
    // test.
    scene->stopControler();
    qvutil::InputManager::purgeInstance();
    qvplatform::MainQueue::run();
}

} // namespace
} // namespace ashvale
