/*
 * Drives scripted game tasks over a small hex map and checks when each starts, when it reports its
 * end and what state it leaves. A static factory makes a task or returns null, an owner object
 * files and retains it, and then stepped frames, sent game events or an instant finish bring it to
 * its end. The owner drops a task inside that task's own callback, so a test that uses a task
 * afterwards must first take a reference of its own. Unit data, the block count and the event
 * dispatcher are shared globals, so the fixture sets them up before units are placed.
 */
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTNode.h"
#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/IAttackStats.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/script/ScriptAttackUnit.h"
#include "game/script/ScriptCaptureUnit.h"
#include "game/script/ScriptMoveCamera.h"
#include "game/script/ScriptMoveUnit.h"
#include "game/script/ScriptRemoveUnit.h"
#include "game/script/ScriptSleep.h"
#include "game/script/ScriptSupplyUnit.h"
#include "game/script/ScriptTransportLoadUnit.h"
#include "game/script/ScriptTransportUnloadUnit.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

// Stands in for the script manager: files tasks under a key, and on a task's end notes the ids
// and drops the task, as the manager does inside the call.
class TaskOwner : public kite::KTObject {
public:
    // Tasks still filed here have not ended, so the reference taken in file() is given back now.
    ~TaskOwner() override
    {
        for (auto& entry : tasks) {
            entry.second->release();
        }
    }

    // A null task fails the test and is not stored, but the assertion only leaves this method, so
    // the calling test runs on. The key must be free, since an entry already under it is
    // overwritten without a release.
    void file(const std::string& key, AbstractScriptTask* task)
    {
        ASSERT_NE(task, nullptr) << key;
        task->retain();
        tasks[key] = task;
        keys[task] = key;
    }

    void onOne(int id) { ended(std::to_string(id)); }
    void onPair(int first, int second) { ended(std::to_string(first) + "," + std::to_string(second)); }

    // The cast turns a pointer to a TaskOwner method into the tasks' general callback type. It may
    // only be invoked on a TaskOwner, which is why the factories are given owner next to it.
    static AbstractScriptTask::SingleIdCallback one()
    {
        return static_cast<AbstractScriptTask::SingleIdCallback>(&TaskOwner::onOne);
    }
    static AbstractScriptTask::PairIdCallback pair()
    {
        return static_cast<AbstractScriptTask::PairIdCallback>(&TaskOwner::onPair);
    }

    // One entry per callback, in order of arrival: "1" from a single id, "1,2" from a pair.
    std::vector<std::string> calls;
    // Holds one reference per task. Reading a missing key with [] would insert a null entry that
    // ended() then dereferences, so look a task up only while it is filed.
    std::map<std::string, AbstractScriptTask*> tasks;

private:
    // Which task ended is not passed: the one whose end is running is the one not yet dropped
    // that says it finished.
    void ended(const std::string& ids)
    {
        calls.push_back(ids);
        // The first finished task in key order is taken. This finds the right one only because a
        // task already says it is finished when it calls back, and earlier finished ones are gone
        // from the map.
        for (auto it = tasks.begin(); it != tasks.end(); ++it) {
            if (it->second->isFinished()) {
                // The pointer is copied out because erase invalidates the iterator, which is also
                // why the loop returns at once. The release comes last, as it may free the task.
                AbstractScriptTask* task = it->second;
                keys.erase(task);
                tasks.erase(it);
                task->release();
                return;
            }
        }
    }

    std::map<AbstractScriptTask*, std::string> keys;
};

// Road with a wall of water from column 5 on, wide enough that some tiles lie more than 5 from
// any reachable one.
class ScriptTaskTest : public test::UnitTest {
protected:
    // Columns run from 0 to 11, so the unreachable target (10, 2) is still on the map.
    static const int kWidth = 12;

    void SetUp() override
    {
        UnitTest::SetUp();
        // Every type gets 20 action points, so a test can tell a turn given back by reading 20
        // again.
        for (int type = 0; type < test::kFixtureTypeCount; ++type) {
            sUnitData[type].maxActionPoints = 20;
            sUnitData[type].sightRange = 1;
        }
        // A single attack at range 1 lets neighbouring tanks fight and makes 1 the full attack
        // count that is checked later.
        sUnitData[test::kTank].combat.maxAttacks = 1;
        sUnitData[test::kTank].combat.damage = 10;
        sUnitData[test::kTank].combat.firingRange = 1;
        Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(0.0f));
        Utility::getApplicationContext()->set("active.selection", nullptr);
        attachPlayersToMap();
        // The count outlives a test, and the checks compare it with exact values such as 1 and 0.
        Utility::resetBlockCount();
        owner = new TaskOwner();
    }

    void TearDown() override
    {
        // The owner goes first, so tasks it still holds are released before the base fixture takes
        // down its own state.
        owner->release();
        UnitTest::TearDown();
    }

    std::vector<unsigned char> levelFile() const override
    {
        // Every row is alike: columns 0 to 4 get value 0 and columns 5 to 11 get value 3.
        return test::fixtureLevelFile(kWidth, test::kMapHeight, [](int x, int) { return x >= 5 ? 3 : 0; });
    }

    static Unit* place(int id, int type, int player, int x, int y)
    {
        return UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(id, type, player, x, y, 0, 0);
    }

    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    // The argument is the total number of entries in calls, not how many more to wait for: after
    // one end, pass 2 to wait for the next. The cap of 600 frames makes a task that never ends
    // fail the following check instead of hanging the run.
    void runUntilEnded(size_t calls)
    {
        for (int i = 0; i < 600 && owner->calls.size() < calls; ++i) {
            frame();
        }
    }

    // Tests read owner->calls right after this with no frame between, so they rely on delivery
    // inside the call.
    static void send(GameEvent event, Unit* active, Unit* passive)
    {
        GameEventDispatcher::sharedInstance()->sendMessage(UnitInteractionMessage(event, active, passive, 1));
    }

    static std::pair<int, int> at(Unit* unit) { return {unit->getMapPositionX(), unit->getMapPositionY()}; }

    TaskOwner* owner = nullptr;
};

// Checks the choice of path by itself, then the targets and units the factory refuses, and last a
// whole move with its callback.
TEST_F(ScriptTaskTest, AMoveGoesToTheTileOrTheNearestReachableOneWithinFive)
{
    Unit* tank = place(1, test::kTank, 0, 0, 2);
    struct Case {
        int x;
        int y;
        bool found;
        // Compared only when a path is found, so the {0, 0} of the last case is never read.
        std::pair<int, int> end;
    };
    // (5, 2) and (9, 2) are water 1 and 5 from the shore at (4, 2); (10, 2) is 6 from it.
    const Case cases[] = {{3, 2, true, {3, 2}}, {5, 2, true, {4, 2}}, {9, 2, true, {4, 2}}, {10, 2, false, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Path* path = ScriptMoveUnit::findPath(tank, c.x, c.y);
        ASSERT_EQ(path != nullptr, c.found);
        if (path != nullptr) {
            HexTile* end = path->getTargetTile();
            EXPECT_EQ(std::make_pair(end->getMapPositionX(), end->getMapPositionY()), c.end);
        }
    }
    // No path within reach and an unknown unit id both give null, so there is no task to file and
    // no callback will come.
    EXPECT_EQ(ScriptMoveUnit::createWithUnitTarget(1, 10, 2, owner, TaskOwner::one(), "", 0), nullptr);
    EXPECT_EQ(ScriptMoveUnit::createWithUnitTarget(99, 3, 2, owner, TaskOwner::one(), "", 0), nullptr);

    // The move ends on the unit's own move end and gives its turn back.
    Unit* other = place(2, test::kTank, 0, 0, 4);
    // The target is water, so the tank should stop at (4, 2). The factory itself sets the script
    // movement flag, which is checked below before any frame has run.
    owner->file("moveUnit_1", ScriptMoveUnit::createWithUnitTarget(1, 5, 2, owner, TaskOwner::one(), "done", 7));
    EXPECT_EQ(owner->tasks["moveUnit_1"]->getScriptCallbackName(), "done");
    EXPECT_EQ(owner->tasks["moveUnit_1"]->getTaskHandle(), 7);
    EXPECT_TRUE(tank->IsScriptMovement());
    // Another unit's move end must leave this task running.
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventMovementFinished, 0, 0, other));
    EXPECT_TRUE(owner->calls.empty());
    runUntilEnded(1);
    // The callback reports the unit's id, 1, and not the task handle, 7.
    EXPECT_EQ(owner->calls, std::vector<std::string>{"1"});
    EXPECT_EQ(at(tank), std::make_pair(4, 2));
    EXPECT_FALSE(tank->IsScriptMovement());
    EXPECT_EQ(tank->getCurrentActionPoints(), 20);
    EXPECT_TRUE(owner->tasks.empty());
}

TEST_F(ScriptTaskTest, AnAttackEndsOnlyOnTheCombatEndOfItsOwnPair)
{
    Unit* attacker = place(1, test::kTank, 0, 1, 2);
    Unit* target = place(2, test::kTank, 1, 2, 2);
    Unit* bystander = place(3, test::kTank, 1, 1, 3);
    owner->file("attackUnit_1_2", ScriptAttackUnit::createWithUnitIds(1, 2, owner, TaskOwner::pair(), "", 3));
    // First the right pair with its roles swapped, then the right attacker with a different
    // target. Neither may end the task, so both units and their order must match.
    send(kGameEventCombatEnded, target, attacker);
    send(kGameEventCombatEnded, attacker, bystander);
    EXPECT_TRUE(owner->calls.empty());
    runUntilEnded(1);
    EXPECT_EQ(owner->calls, std::vector<std::string>{"1,2"});
    EXPECT_LT(target->getCurrentHealth(), 100);
    // The attacker has its attacks and action points back.
    EXPECT_EQ(attacker->getCurrentActionPoints(), 20);
    EXPECT_EQ(attacker->getCombatComp()->getCurrentNumAttacks(), 1);
    // Further frames would expose a second callback from anything the fight still has under way.
    frames(20);
    EXPECT_EQ(owner->calls.size(), 1u);
}

TEST_F(ScriptTaskTest, ALoadEndsWhicheverUnitTheEventNamesActive)
{
    place(1, test::kTruck, 0, 1, 2);
    place(2, test::kInfantry, 0, 2, 2);
    place(3, test::kTank, 0, 3, 2);
    // The truck does not take the tank, so the factory refuses the pair.
    EXPECT_EQ(ScriptTransportLoadUnit::createWithUnitIds(1, 3, owner, TaskOwner::pair(), "", 0), nullptr);
    // The first pass sends the truck as the active unit, the second the infantry. Both must report
    // "1,2", the order given to the factory.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        // Emptied so that each pass counts from zero: one end for the load, two after the unload.
        owner->calls.clear();
        auto* task = ScriptTransportLoadUnit::createWithUnitIds(1, 2, owner, TaskOwner::pair(), "", 0);
        owner->file("transportLoadUnit_1_2", task);
        // Keeps the task alive when the owner drops it during the event sent below.
        task->retain();
        // Names one unit of the pair together with the unrelated tank, which must not count as
        // this load's end.
        send(kGameEventLoadingFinished, Unit::getUnitByID(reversed ? 1 : 2), Unit::getUnitByID(3));
        EXPECT_TRUE(owner->calls.empty());
        send(kGameEventLoadingFinished, Unit::getUnitByID(reversed ? 2 : 1), Unit::getUnitByID(reversed ? 1 : 2));
        EXPECT_EQ(owner->calls, std::vector<std::string>{"1,2"});
        task->release();
        frames(60);
        // The real load, started by the task, ended at nothing more.
        EXPECT_EQ(owner->calls.size(), 1u);
        // Only the first pass unloads, which frees the rider so that the second pass can load it
        // again.
        if (!reversed) {
            Unit* rider = Unit::getUnitByID(2);
            ASSERT_EQ(rider->getTransportingUnit(), Unit::getUnitByID(1));
            owner->file("transportUnloadUnit_1_2",
                        ScriptTransportUnloadUnit::createWithUnitIds(1, 2, 2, 2, owner, TaskOwner::pair(), "", 0));
            runUntilEnded(2);
            EXPECT_EQ(owner->calls.back(), "1,2");
            EXPECT_EQ(rider->getTransportingUnit(), nullptr);
            // Full points and a transport count of 0 show that the scripted ride did not use up
            // the rider's turn.
            EXPECT_EQ(rider->getCurrentActionPoints(), 20);
            EXPECT_EQ(rider->getCurrentNumTransports(), 0);
        }
    }
}

TEST_F(ScriptTaskTest, CaptureAndSupplyStartOnlyWithTheirAbilitiesAndEndOnTheirQueuedEvents)
{
    // The abilities are set before the units are placed, and they decide below whether a factory
    // returns a task or null.
    sUnitData[test::kInfantry].canCapture = true;
    sUnitData[test::kBase].isCapturable = true;
    sUnitData[test::kBase].maxActionPoints = 0;
    sUnitData[test::kTruck].maxSupplyLoad = 5;
    sUnitData[test::kTruck].canSupplyGroundUnits = true;
    place(1, test::kInfantry, 0, 1, 1);
    Unit* base = place(2, test::kBase, 1, 2, 1);
    place(3, test::kTank, 0, 1, 3);
    place(4, test::kTruck, 0, 2, 3);
    Unit* tank = Unit::getUnitByID(3);
    ASSERT_TRUE(base->isBase());
    // The tank cannot capture, the truck is no base, and a tank has nothing to supply with.
    EXPECT_EQ(ScriptCaptureUnit::createWithUnitIds(3, 2, owner, TaskOwner::pair(), "", 0), nullptr);
    EXPECT_EQ(ScriptCaptureUnit::createWithUnitIds(1, 4, owner, TaskOwner::pair(), "", 0), nullptr);
    EXPECT_EQ(ScriptSupplyUnit::createWithUnitIds(3, 4, owner, TaskOwner::pair(), "", 0), nullptr);
    // No unit has id 9, so the supply has no target.
    EXPECT_EQ(ScriptSupplyUnit::createWithUnitIds(4, 9, owner, TaskOwner::pair(), "", 0), nullptr);

    // Lowered so that the supply has health to restore, which the check against 30 then sees.
    tank->setCurrentHealth(30);
    owner->file("supplyUnit_4_3", ScriptSupplyUnit::createWithUnitIds(4, 3, owner, TaskOwner::pair(), "", 0));
    runUntilEnded(1);
    EXPECT_EQ(owner->calls, std::vector<std::string>{"4,3"});
    EXPECT_GT(tank->getCurrentHealth(), 30);

    owner->file("captureUnit_1_2", ScriptCaptureUnit::createWithUnitIds(1, 2, owner, TaskOwner::pair(), "", 0));
    runUntilEnded(2);
    EXPECT_EQ(owner->calls.back(), "1,2");
    // The base was placed for player 1, so this shows that it changed hands.
    EXPECT_EQ(base->getPlayer(), player(0));
}

TEST_F(ScriptTaskTest, AnInstantFinishEndsOnceAndALateEndIsIgnored)
{
    Unit* tank = place(1, test::kTank, 0, 0, 2);
    owner->file("moveUnit_1", ScriptMoveUnit::createWithUnitTarget(1, 4, 2, owner, TaskOwner::one(), "", 0));
    AbstractScriptTask* task = owner->tasks["moveUnit_1"];
    // The owner lets go of the task in the callback, and the test still calls it afterwards.
    task->retain();
    // No frame has run since the task was made, so the callback has to come from within this call.
    task->instantFinish();
    EXPECT_EQ(owner->calls, std::vector<std::string>{"1"});
    // A second finish and then a late move end must both find the task already over and add no
    // entry.
    task->instantFinish();
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventMovementFinished, 0, 0, tank));
    frames(30);
    EXPECT_EQ(owner->calls.size(), 1u);
    // The skipped move still puts the tank on its target, here the last land column.
    EXPECT_EQ(at(tank), std::make_pair(4, 2));
    task->release();
}

TEST_F(ScriptTaskTest, ATaskWhoseUnitIsDestroyedEndsAndAnInstantFinishAfterwardsIsSafe)
{
    place(1, test::kTank, 0, 1, 2);
    place(2, test::kTank, 1, 2, 2);
    owner->file("attackUnit_1_2", ScriptAttackUnit::createWithUnitIds(1, 2, owner, TaskOwner::pair(), "", 0));
    AbstractScriptTask* task = owner->tasks["attackUnit_1_2"];
    task->retain();
    Unit* target = Unit::getUnitByID(2);
    target->setCurrentHealth(0);
    // Destroying the target ends the task inside this call, with the same ids as a normal end.
    UnitFactory::sharedInstance()->destroyUnit(target);
    EXPECT_EQ(owner->calls, std::vector<std::string>{"1,2"});
    frames(30);
    // The destroyed unit is held by the task, so skipping it touches no freed memory.
    task->instantFinish();
    EXPECT_EQ(owner->calls.size(), 1u);
    task->release();
}

TEST_F(ScriptTaskTest, RemovingALoadedTransporterDestroysItsCargoFirstAndBlocksMeanwhile)
{
    Unit* truck = place(1, test::kTruck, 0, 1, 2);
    Unit* rider = place(2, test::kInfantry, 0, 2, 2);
    // The rider is named first here, while the load test names the truck first: the factory takes
    // the pair in either order.
    owner->file("transportLoadUnit_2_1",
                ScriptTransportLoadUnit::createWithUnitIds(2, 1, owner, TaskOwner::pair(), "", 0));
    runUntilEnded(1);
    ASSERT_EQ(rider->getTransportingUnit(), truck);

    // Declared before log so that it is destroyed after it, since log keeps a pointer to it.
    std::vector<std::string> ends;
    // Listens from construction to destruction, so it must exist before the removal starts. Both
    // events it registers for are read as UnitMessage, and a further event would have to carry one
    // too.
    struct EndLog : IGameEventReceiver {
        explicit EndLog(std::vector<std::string>* out) : lines(out)
        {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventUnitDestroyed, 5);
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventUnitRemoved, 5);
        }
        ~EndLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
        void handleEvent(const Message& message) override
        {
            const auto* about = dynamic_cast<const UnitMessage*>(&message);
            // Writes the event id, then the unit's id and health: the rider's end with health 0
            // becomes "22(2,0)".
            lines->push_back(std::to_string(message.getEventID()) + "(" + std::to_string(about->getUnit()->getID()) +
                             "," + std::to_string(about->getUnit()->getCurrentHealth()) + ")");
        }
        std::vector<std::string>* lines;
    } log(&ends);
    HexTile* tile = truck->getTile();
    owner->file("removeUnit_1", ScriptRemoveUnit::createWithUnitTarget(1, owner, TaskOwner::one(), "", 0));
    // The block is taken when the task is made, as no frame has run yet.
    EXPECT_EQ(Utility::getUIBlockCount(), 1);
    EXPECT_TRUE(truck->getIsHiddenByScript());
    // Two in total: the load's end from before and now the removal's.
    runUntilEnded(2);
    EXPECT_EQ(owner->calls.back(), "1");
    // The rider dies first, with health 0, and the truck is then removed with its health still at
    // 100. The strings hold numeric event ids, so renumbering the events changes them.
    EXPECT_EQ(ends, (std::vector<std::string>{"22(2,0)", "24(1,100)"}));
    EXPECT_FALSE(tile->hasUnit(truck));
    EXPECT_EQ(Utility::getUIBlockCount(), 0);
    EXPECT_EQ(Unit::getUnitByID(1), nullptr);
    EXPECT_EQ(ScriptRemoveUnit::createWithUnitTarget(1, owner, TaskOwner::one(), "", 0), nullptr);
}

TEST_F(ScriptTaskTest, CameraAndSleepEndWithTheirActionsOrAtOnceWhenFinished)
{
    owner->file("moveCamera_1",
                ScriptMoveCamera::createWithCoords(3, 2, 1.0f, 0.5f, owner, TaskOwner::one(), "", 1, 0));
    owner->file("moveCamera_2",
                ScriptMoveCamera::createWithCoords(0, 0, 1.0f, 5.0f, owner, TaskOwner::one(), "", 2, 0));
    auto* first = dynamic_cast<ScriptMoveCamera*>(owner->tasks["moveCamera_1"]);
    auto* second = dynamic_cast<ScriptMoveCamera*>(owner->tasks["moveCamera_2"]);
    // Making a camera task does not start it. Both are filed but only one is run, so a count of 1
    // also shows that the waiting one holds no block.
    first->runCameraAction();
    EXPECT_EQ(Utility::getUIBlockCount(), 1);
    runUntilEnded(1);
    EXPECT_EQ(owner->calls, std::vector<std::string>{"1"});
    EXPECT_EQ(Utility::getUIBlockCount(), 0);
    second->runCameraAction();
    // Cuts the move off before any frame has run, and the block it took must be given back as
    // well.
    second->instantFinish();
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Utility::getUIBlockCount(), 0);

    kite::KTNode* host = kite::KTNode::create();
    // The node is in no scene, so the test itself calls onEnter here and onExit at the end, around
    // all the sleeps run on it.
    host->onEnter();
    owner->file("sleep_3", ScriptSleep::createWithDuration(0.25f, owner, TaskOwner::one(), "", 3, 0));
    owner->file("sleep_4", ScriptSleep::createWithDuration(9.0f, owner, TaskOwner::one(), "", 4, 0));
    owner->file("sleep_5", ScriptSleep::createWithDuration(9.0f, owner, TaskOwner::one(), "", 5, 0));
    dynamic_cast<ScriptSleep*>(owner->tasks["sleep_3"])->runSleepAction(host);
    dynamic_cast<ScriptSleep*>(owner->tasks["sleep_4"])->runSleepAction(host);
    frames(10);
    // The two entries are the camera tasks: ten frames are too few for the sleep of 0.25 to end.
    EXPECT_EQ(owner->calls.size(), 2u);
    runUntilEnded(3);
    EXPECT_EQ(owner->calls.back(), "3");
    owner->tasks["sleep_4"]->instantFinish();
    EXPECT_EQ(owner->calls.back(), "4");
    // A sleep never run still ends when asked, so finishing every task empties the table.
    owner->tasks["sleep_5"]->instantFinish();
    EXPECT_EQ(owner->calls.back(), "5");
    EXPECT_TRUE(owner->tasks.empty());

    // A running sleep dropped by its owner never calls back.
    kite::KTPoolManager::sharedPoolManager()->push();
    auto* dropped = ScriptSleep::createWithDuration(0.1f, owner, TaskOwner::one(), "", 6, 0);
    dropped->retain();
    dropped->runSleepAction(host);
    kite::KTPoolManager::sharedPoolManager()->pop();
    dropped->release();
    frames(30);
    // The last entry is still that of sleep_5, so the dropped sleep, whose id is 6, added nothing.
    EXPECT_EQ(owner->calls.back(), "5");
    host->onExit();
}

} // namespace
} // namespace ashvale
