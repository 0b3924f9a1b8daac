/*
 * Plays scripted gestures through the touch dispatcher into a PlayerTouchInputComponent and
 * compares the tasks that come out. A GestureCase lists Steps; run turns a step into a dispatcher
 * call, a timer frame or a change of the block count, and TaskRecorder writes what the map and the
 * unit receive into one shared list. TouchTimer reads the fixture's own clock, so long presses
 * depend on the steps and not on real time. Two more tests cover what holds input back: paired
 * game events, and a notification on the screen.
 */
#include "game/map/PlayerTouchInputComponent.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/Context.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/GameObject.h"
#include "game/core/ITaskHandler.h"
#include "game/core/Message.h"
#include "game/core/TaskData.h"
#include "game/core/Utility.h"
#include "game/core/ZoomTaskData.h"
#include "game/map/TouchTimer.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

// Rounded to hundredths: points pass through the view's transform.
double hundredths(float value)
{
    return std::round(value * 100.0) / 100.0;
}

// Writes the map tasks an object receives, with their points: "6(100,100)", "15(1.167@150,100)".
class TaskRecorder : public ITaskHandler {
public:
    TaskRecorder(GameObject* object, const std::string& prefix) : owner(object), name(prefix)
    {
        for (TaskIdentifier task : {kTaskTap, kTaskLongPress, kTaskTouchReleased, kTaskDrag, kTaskDragEnded,
                                    kTaskPinchZoom, kTaskPanMap, kTaskGlideMap}) {
            owner->addTaskHandler(task, this);
        }
    }
    // Unregisters from the object, so a recorder must be destroyed while its object is alive; as a
    // local of the test body it goes before TearDown.
    ~TaskRecorder() override { owner->removeTaskHandler(this); }
    int getPriority() override { return 0; }
    void handleTask(const TaskData& task) override
    {
        char line[96];
        // A pinch carries a factor and a centre; the other tasks are written with two floats,
        // either a point or a movement.
        if (const auto* zoom = dynamic_cast<const ZoomTaskData*>(&task)) {
            std::snprintf(line, sizeof line, "%s%d(%.3f@%g,%g)", name.c_str(), task.getTaskId(), zoom->getFactor(),
                          hundredths(zoom->getCentre().x), hundredths(zoom->getCentre().y));
        } else {
            std::snprintf(line, sizeof line, "%s%d(%g,%g)", name.c_str(), task.getTaskId(),
                          hundredths(task.getFloatArg1()), hundredths(task.getFloatArg2()));
        }
        // lines has to be set before the first task arrives. The map's and the unit's recorder
        // share one vector, so the order between them is checked too.
        lines->push_back(line);
        // A unit takes over the long press it was sent, as the unit selection does.
        if (task.getTaskId() == kTaskLongPress && delegate != nullptr) {
            // Happens while the long press is still being handled, so the timer knows the receiver
            // before the finger moves or lifts.
            TouchTimer::sharedInstance()->registerDelegatedTouchReceiver(delegate);
        }
    }
    GameObject* owner;
    std::string name;
    std::vector<std::string>* lines = nullptr;
    GameObject* delegate = nullptr;
};

// One step of a gesture: a phase of fingers at GL points, or a frame of the timer. A late frame
// steps `seconds` while only `held` seconds passed since the last step.
struct Step {
    enum Kind { Begin, Move, End, Cancel, Wait, LateFrame, Block, Unblock } kind;
    // ids[i] is the finger at points[i]; both stay empty for steps that are no touch.
    std::vector<int> ids;
    std::vector<kite::KTPoint> points;
    // seconds is what the timer is told; held is read only for LateFrame and is what the clock
    // moves by.
    float seconds = 0.0f;
    float held = 0.0f;
};

Step begin(int id, float x, float y) { return {Step::Begin, {id}, {kite::KTPoint(x, y)}}; }
Step move(int id, float x, float y) { return {Step::Move, {id}, {kite::KTPoint(x, y)}}; }
Step end(int id, float x, float y) { return {Step::End, {id}, {kite::KTPoint(x, y)}}; }
Step cancel(int id, float x, float y) { return {Step::Cancel, {id}, {kite::KTPoint(x, y)}}; }
// Both fingers move in one event. This matters, as an event that moves only one of two fingers
// sends nothing.
Step move2(float ax, float ay, float bx, float by)
{
    return {Step::Move, {0, 1}, {kite::KTPoint(ax, ay), kite::KTPoint(bx, by)}};
}
Step wait(float seconds) { return {Step::Wait, {}, {}, seconds}; }
Step lateFrame(float seconds, float held) { return {Step::LateFrame, {}, {}, seconds, held}; }
Step block() { return {Step::Block, {}, {}}; }
Step unblock() { return {Step::Unblock, {}, {}}; }

struct GestureCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> tasks;
    // Above 0 where a case ends with fingers still down; SetUp clears them for the next case.
    int activeTouchesAfter;
    // Whether a unit takes over the long press, as a visible unit does.
    bool taker = true;
};

// Finger 1 moves from (200, 100) by 10 points at `degrees` from finger 0's move of (10, 0).
Step angled(float degrees, float ax, float bx, float by)
{
    // 57.29578 is the number of degrees in a radian. At 25 degrees finger 1 moves by (9.06, 4.23);
    // with finger 0's (10, 0) the mean is (9.53, 2.11), which the pan reports.
    const float radians = degrees / 57.29578f;
    return move2(ax, 100.0f, bx + 10.0f * std::cos(radians), by + 10.0f * std::sin(radians));
}

const std::vector<GestureCase>& gestureCases()
{
    // With two fingers the first joint move only sets the reference. After it, moves 25 degrees
    // apart pan and moves 35 degrees apart pinch. Fingers going from 120 to 140 points apart give
    // 140 / 120 = 1.167 about their midpoint (150, 100), then a pan by their mean movement, here
    // 0. When one of two fingers lifts, the other is ignored until a new touch begins. A third
    // finger stops the tasks, and a touch begun under a block is not counted even once the block
    // is gone.
    static const std::vector<GestureCase> cases = {
        {"TapReportsTheStartPoint",
         {begin(0, 100, 100), move(0, 105, 100), end(0, 106, 100)},
         {"6(100,100)"},
         0},
        {"JustUnderTenPointsIsStillATap",
         {begin(0, 100, 100), move(0, 109.99f, 100), end(0, 109.99f, 100)},
         {"6(100,100)"},
         0},
        {"TenPointsStartADragThatSendsNothingYet",
         {begin(0, 100, 100), move(0, 110, 100), end(0, 110, 100)},
         {"14(0,0)", "17(0,0)"},
         0},
        {"DragMovesSendDragAndPan",
         {begin(0, 100, 100), move(0, 110, 100), move(0, 120, 105), end(0, 120, 105)},
         {"13(120,105)", "16(10,5)", "14(0,0)", "17(0,0)"},
         0},
        {"LongPressWithoutATakerReleasesNothing",
         {begin(0, 100, 100), wait(0.2f), wait(0.1f), end(0, 100, 100)},
         {"8(100,100)"},
         0,
         false},
        // The frame after the touch began came half a second after the one before it: only the
        // time since the touch counts, and a quick tap stays a tap.
        {"AFrameThatBeganBeforeTheTouchCountsOnlyTheTimeSinceIt",
         {begin(0, 100, 100), lateFrame(0.5f, 0.02f), wait(0.05f), end(0, 100, 100)},
         {"6(100,100)"},
         0},
        {"LongPressThenDragThenLiftReleasesToTheTaker",
         {begin(0, 300, 100), wait(0.3f), move(0, 315, 100), move(0, 325, 100), end(0, 325, 100)},
         {"8(300,100)", "13(325,100)", "16(10,0)", "u10(325,100)"},
         0},
        {"DragBeforeTheLongPressCancelsIt",
         {begin(0, 100, 100), move(0, 120, 100), wait(0.5f), end(0, 120, 100)},
         {"14(0,0)", "17(0,0)"},
         0},
        {"CancelSendsNoTapNorGlide",
         {begin(0, 100, 100), move(0, 120, 100), move(0, 130, 100), cancel(0, 130, 100)},
         {"13(130,100)", "16(10,0)"},
         0},
        {"FirstTwoFingerMoveOnlyRecords",
         {begin(0, 100, 100), begin(1, 200, 100), move2(90, 100, 210, 100)},
         {},
         2},
        {"PinchZoomsByTheDistanceRatioAboutTheMidpoint",
         {begin(0, 100, 100), begin(1, 200, 100), move2(90, 100, 210, 100), move2(80, 100, 220, 100)},
         {"15(1.167@150,100)", "16(0,0)"},
         2},
        {"FingersMovingTogetherPanByTheirMeanMove",
         {begin(0, 100, 100), begin(1, 200, 100), move2(100, 110, 200, 110), move2(105, 120, 205, 121)},
         {"16(5,10.5)"},
         2},
        {"MovesTwentyFiveDegreesApartPan",
         {begin(0, 100, 100), begin(1, 200, 100), move2(100, 100, 200, 100), angled(25, 110, 200, 100)},
         {"16(9.53,2.11)"},
         2},
        {"MovesThirtyFiveDegreesApartPinch",
         {begin(0, 100, 100), begin(1, 200, 100), move2(100, 100, 200, 100), angled(35, 110, 200, 100)},
         {"15(0.984@159.1,102.87)", "16(9.1,2.87)"},
         2},
        {"AMoveOfOneOfTwoFingersSendsNothing",
         {begin(0, 100, 100), begin(1, 200, 100), move2(90, 100, 210, 100), move(1, 230, 100)},
         {},
         2},
        {"TheFingerLeftAfterTwoSendsNothingUntilTheNextTouch",
         {begin(0, 100, 100), begin(1, 200, 100), end(1, 200, 100), move(0, 150, 100), move(0, 170, 100),
          end(0, 170, 100), begin(0, 50, 60), end(0, 50, 60)},
         {"6(50,60)"},
         0},
        {"ASecondFingerReleasesAFiredLongPressOnce",
         {begin(0, 300, 100), wait(0.3f), begin(1, 200, 100), end(0, 300, 100), end(1, 200, 100)},
         {"8(300,100)", "u10(300,100)"},
         0},
        {"AThirdFingerStopsAllTasks",
         {begin(0, 100, 100), begin(1, 200, 100), begin(2, 300, 100), move2(90, 100, 210, 100),
          move2(80, 100, 220, 100), move(2, 320, 100)},
         {},
         3},
        {"TouchesBegunUnderAPopupAreNeverCounted",
         {block(), begin(0, 100, 100), unblock(), end(0, 100, 100), begin(1, 40, 40), end(1, 40, 40)},
         {"6(40,40)"},
         0},
        {"AClaimOnAHighIdIsDroppedByASecondFinger",
         {begin(7, 100, 100), begin(1, 200, 100), end(1, 200, 100), end(7, 100, 100), begin(7, 60, 60),
          end(7, 60, 60)},
         {"6(60,60)"},
         0},
    };
    return cases;
}

class PlayerTouchInputTest : public test::UiSceneTest, public ::testing::WithParamInterface<GestureCase> {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        // The block count and the active touches are shared by the whole process, so leftovers of
        // another test would change this one.
        Utility::resetBlockCount();
        BaseInputComponent::disposeActiveTouches();
        // The lambda holds this, so TearDown has to take the clock away before the fixture is
        // gone.
        TouchTimer::sharedInstance()->setClock([this] { return now; });
        map = new GameObject();
        map->initWithContext(nullptr);
        unit = new GameObject();
        unit->initWithContext(nullptr);
        input = BaseInputComponent::createInputComponentForObject<PlayerTouchInputComponent>(map, 0, nullptr, 10,
                                                                                            false, true);
        ASSERT_NE(input, nullptr);
        // The test's own reference keeps input valid until TearDown releases it, even after the
        // map is disposed.
        input->retain();
        map->addComponent(input);
        input->enableComponent();
    }

    void TearDown() override
    {
        map->dispose();
        input->release();
        unit->dispose();
        map->release();
        unit->release();
        for (auto& entry : fingers) {
            entry.second->release();
        }
        BaseInputComponent::disposeActiveTouches();
        TouchTimer::sharedInstance()->setClock(nullptr);
        Utility::resetBlockCount();
        UiSceneTest::TearDown();
    }

    void run(const Step& step)
    {
        kite::KTTouchDispatcher* dispatcher = director->getTouchDispatcher();
        kite::KTSet* set = kite::KTSet::create();
        for (size_t i = 0; i < step.ids.size(); ++i) {
            // One touch object per finger id, made at first use and stored through the reference,
            // so begin, move and end concern the same object.
            kite::KTTouch*& finger = fingers[step.ids[i]];
            if (finger == nullptr) {
                finger = new kite::KTTouch();
            }
            // Steps use GL points with y going up, so y is flipped here: 100 becomes the design
            // height less 100.
            finger->setTouchInfo(step.ids[i], step.points[i].x, kite::testing::kTestDesignHeight - step.points[i].y);
            set->addObject(finger);
        }
        switch (step.kind) {
        case Step::Begin:
            dispatcher->touchesBegan(set, nullptr);
            break;
        case Step::Move:
            dispatcher->touchesMoved(set, nullptr);
            break;
        case Step::End:
            dispatcher->touchesEnded(set, nullptr);
            break;
        case Step::Cancel:
            dispatcher->touchesCancelled(set, nullptr);
            break;
        case Step::Wait:
            // The clock moves before the frame, so the timer already reads the new time during
            // update.
            now += step.seconds;
            TouchTimer::sharedInstance()->update(step.seconds);
            break;
        case Step::LateFrame:
            // With 0.5 and 0.02 the frame claims half a second while the clock moves 0.02; a
            // further wait of 0.05 makes 0.07 since the touch, still a tap.
            now += step.held;
            TouchTimer::sharedInstance()->update(step.seconds);
            break;
        case Step::Block:
            Utility::incrementBlockCount();
            break;
        case Step::Unblock:
            Utility::decrementBlockCount();
            break;
        }
    }

    GameObject* map = nullptr;
    GameObject* unit = nullptr;
    PlayerTouchInputComponent* input = nullptr;
    std::map<int, kite::KTTouch*> fingers;
    // The timer's clock: it moves with the steps.
    double now = 0.0;
};

TEST_P(PlayerTouchInputTest, GesturesBecomeMapTasks)
{
    std::vector<std::string> lines;
    TaskRecorder onMap(map, "");
    TaskRecorder onUnit(unit, "u");
    onMap.lines = &lines;
    // Without a taker no delegate is registered, so the lift after a long press reports nothing.
    onMap.delegate = GetParam().taker ? unit : nullptr;
    onUnit.lines = &lines;
    for (const Step& step : GetParam().steps) {
        run(step);
    }
    EXPECT_EQ(lines, GetParam().tasks);
    EXPECT_EQ(BaseInputComponent::getActiveTouches(), GetParam().activeTouchesAfter);
}

// googletest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Gestures, PlayerTouchInputTest, ::testing::ValuesIn(gestureCases()),
                         [](const ::testing::TestParamInfo<GestureCase>& info) { return info.param.name; });

using InterfaceBlockTest = PlayerTouchInputTest;

TEST_F(InterfaceBlockTest, BeginAndEndEventsPairUpAndNeverGoBelowZero)
{
    GameEventDispatcher* events = GameEventDispatcher::sharedInstance();
    // The event that begins a block, then the one that ends it. They need not be neighbours: 38
    // ends with 40, and 39 does nothing.
    const int pairs[][2] = {{2, 3}, {10, 11}, {33, 34}, {36, 37}, {38, 40}, {41, 42}, {43, 44}, {45, 46}, {47, 48}};
    for (const auto& pair : pairs) {
        events->sendMessage(Message(static_cast<GameEvent>(pair[0]), 0, 0));
        EXPECT_EQ(Utility::getUIBlockCount(), 1) << pair[0];
        EXPECT_TRUE(Utility::isUIBlocked());
        events->sendMessage(Message(static_cast<GameEvent>(pair[1]), 0, 0));
        EXPECT_EQ(Utility::getUIBlockCount(), 0) << pair[1];
        // An end without its begin leaves the count at 0.
        events->sendMessage(Message(static_cast<GameEvent>(pair[1]), 0, 0));
        EXPECT_EQ(Utility::getUIBlockCount(), 0) << pair[1];
    }
    // Events outside the table, even those of the same kind of numbers, change nothing.
    for (int event : {39, 49, 50, 12}) {
        events->sendMessage(Message(static_cast<GameEvent>(event), 0, 0));
        EXPECT_EQ(Utility::getUIBlockCount(), 0) << event;
    }
    // A removed component no longer counts.
    map->dispose();
    // Would raise the count to 1 if the component still listened. TearDown disposes the map a
    // second time, which dispose has to bear.
    events->sendMessage(Message(static_cast<GameEvent>(38), 0, 0));
    EXPECT_EQ(Utility::getUIBlockCount(), 0);
}

// A notification on the screen holds the map's taps; once it is gone they pass again.
TEST_F(PlayerTouchInputTest, ANotificationOnTheScreenHoldsTheMapsTaps)
{
    // Being a TEST_F on a parameterised fixture, this body must not call GetParam, which has no
    // value here.
    std::vector<std::string> lines;
    TaskRecorder onMap(map, "");
    onMap.lines = &lines;
    kite::KTNode* notice = kite::KTNode::create();
    NotificationManager::sharedInstance()->addChild(notice);
    // The whole tap falls under the notification; the later one starts with a fresh begin under
    // another finger id.
    for (const Step& step : {begin(0, 100, 100), end(0, 100, 100)}) {
        run(step);
    }
    EXPECT_TRUE(lines.empty());
    notice->removeFromParent();
    for (const Step& step : {begin(1, 40, 40), end(1, 40, 40)}) {
        run(step);
    }
    EXPECT_EQ(lines, std::vector<std::string>{"6(40,40)"});
    // Drops the shared manager, so that it does not carry over into the next test.
    NotificationManager::purgeInstance();
}

} // namespace
} // namespace ashvale
