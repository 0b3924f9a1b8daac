/*
 * Checks how a game object orders its components and task handlers, delivers tasks to them and
 * takes them down again. The fixture makes one object per test, and its helper builds recording
 * components whose calls land in a shared log; a test schedules a task and compares the joined log
 * with a string such as "A.task7 B.task7". Ownership is part of what is tested: a component from
 * the factory is held by the pool until something else retains it, so a test that wants to see one
 * destroyed drains the pool first.
 */
#include <utility>

#include "engine/base/KTNode.h"
#include "game/core/BaseVisualComponent.h"
#include "game/core/Context.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/TapTaskData.h"
#include "game/core/tests/CoreTestSupport.h"

namespace ashvale {
namespace test {
namespace {

// The log shows this task as task7, the number the expected strings spell out.
constexpr TaskIdentifier kTask = kTaskSelectTile;
constexpr GameEvent kEvent = 1101;

// A visual component whose drawable is a plain node.
class TestVisual : public BaseVisualComponent {
public:
    ~TestVisual() override
    {
        if (node != nullptr) {
            node->release();
        }
    }
    bool initForObject(GameObject* object, int priority, const char* identifier) override
    {
        if (!BaseVisualComponent::initForObject(object, priority, identifier)) {
            return false;
        }
        // The node is made only after the base has accepted the object, and the reference taken
        // here is the one the destructor gives back.
        node = kite::KTNode::create();
        node->retain();
        return true;
    }
    kite::KTNode* getDrawable() override { return node; }

    kite::KTNode* node = nullptr;
};

// One sequence of additions, run both through addComponent() and through addTaskHandler(), since
// both lists must end up in the same order. orders has to hold one string per addition, because it
// is read with the same index.
struct OrderCase {
    const char* name;
    std::vector<std::pair<const char*, int>> additions;
    // The order after each addition.
    std::vector<const char*> orders;
};

// Lower priorities stand first, but equal ones do not keep the order in which they were added. The
// strings fit a list that appends the new entry and is then merge sorted from halves, taking from
// the right half on a tie: with C A B in place, D is appended, C A and B D sort to A C and D B,
// and merging these gives D B A C.
const OrderCase kOrderCases[] = {
    {"equal priorities", {{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}}, {"A", "B A", "C A B", "D B A C"}},
    {"mixed priorities",
     {{"A", 0}, {"B", 10}, {"C", 0}, {"D", -5}, {"E", 10}},
     {"A", "A B", "C A B", "D A C B", "D C A E B"}},
    {"descending priorities", {{"A", 3}, {"B", 2}, {"C", 1}}, {"A", "B A", "C B A"}},
};

// object carries a reference owned by the fixture. A test that gives that reference up itself must
// set object to null, or TearDown() would release it a second time.
class GameObjectTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        object = makeObject();
    }
    void TearDown() override
    {
        if (object != nullptr) {
            object->release();
        }
        CoreTest::TearDown();
    }

    // Makes a component that writes to the fixture's log, but adds it neither to the component
    // list nor to a handler list; a test does that itself where it needs it.
    RecordingComponent* component(const char* identifier, int priority = 0)
    {
        auto* made = Component::createComponentForObject<RecordingComponent>(object, priority, identifier);
        made->log = &log;
        return made;
    }

    std::string componentOrder() const
    {
        EventLog names;
        for (Component* c : object->getComponents()) {
            names.push_back(c->getComponentIdentifier());
        }
        return joined(names);
    }

    std::string runTask(TaskIdentifier taskId)
    {
        log.clear();
        object->scheduleTask(TaskData(taskId));
        return joined(log);
    }

    GameObject* object = nullptr;
};

TEST_F(GameObjectTest, ComponentsStandInTheMergeOrderOfTheirPriorities)
{
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.name);
        GameObject* holder = makeObject();
        for (size_t i = 0; i < c.additions.size(); ++i) {
            holder->addComponent(Component::createComponentForObject<RecordingComponent>(
                holder, c.additions[i].second, c.additions[i].first));
            EventLog names;
            for (Component* added : holder->getComponents()) {
                names.push_back(added->getComponentIdentifier());
            }
            EXPECT_EQ(joined(names), c.orders[i]) << "after " << c.additions[i].first;
        }
        holder->release();
    }
}

TEST_F(GameObjectTest, TaskHandlersRunInTheMergeOrderOfTheirPriorities)
{
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.name);
        GameObject* holder = makeObject();
        for (size_t i = 0; i < c.additions.size(); ++i) {
            auto* handler = Component::createComponentForObject<RecordingComponent>(
                holder, c.additions[i].second, c.additions[i].first);
            handler->log = &log;
            holder->addTaskHandler(kTask, handler);
            log.clear();
            holder->scheduleTask(TaskData(kTask));
            std::string expected;
            // Turns an order such as "B A" into "B.task7 A.task7". This works character by
            // character, so the identifiers in the table have to stay single letters.
            for (char name : std::string(c.orders[i])) {
                if (name != ' ') {
                    expected += (expected.empty() ? "" : " ") + std::string(1, name) + ".task7";
                }
            }
            EXPECT_EQ(joined(log), expected) << "after " << c.additions[i].first;
        }
        holder->release();
        drainPool();
    }
}

TEST_F(GameObjectTest, ATaskNobodyRegisteredForIsDropped)
{
    object->addTaskHandler(kTask, component("A"));
    EXPECT_EQ(runTask(kTaskDrag), "");
    EXPECT_EQ(runTask(kTask), "A.task7");
}

TEST_F(GameObjectTest, AHandlerAddedTwiceRunsTwiceAndIsRemovedOnceAtATime)
{
    RecordingComponent* a = component("A");
    object->addTaskHandler(kTask, a);
    object->addTaskHandler(kTask, a);
    EXPECT_EQ(runTask(kTask), "A.task7 A.task7");

    object->removeTaskHandler(a, kTask);
    EXPECT_EQ(runTask(kTask), "A.task7");
    // No entry exists under kTaskDrag, so this changes nothing; the call without a task then takes
    // out the one left under kTask.
    object->removeTaskHandler(a, kTaskDrag);
    object->removeTaskHandler(a);
    EXPECT_EQ(runTask(kTask), "");
}

TEST_F(GameObjectTest, ChangesToTheHandlersDuringATaskApplyToTheNextOne)
{
    RecordingComponent* first = component("first", 0);
    RecordingComponent* second = component("second", 1);
    RecordingComponent* late = component("late", -1);
    // Runs in the middle of a delivery: second is removed before its turn and still gets called,
    // while late, whose priority -1 would put it first, has to wait for the next task.
    first->reaction = [&](const TaskData&) {
        object->removeTaskHandler(second);
        object->addTaskHandler(kTask, late);
    };
    object->addTaskHandler(kTask, first);
    object->addTaskHandler(kTask, second);
    // late is not registered yet, so without this reference draining the pool would destroy it
    // before the reaction adds it.
    late->retain();
    drainPool();

    // The removed handler has no other owner: the delivery keeps it alive until it is called.
    EXPECT_EQ(runTask(kTask), "first.task7 second.task7 second.destroyed");
    first->reaction = nullptr;
    EXPECT_EQ(runTask(kTask), "late.task7 first.task7");
    late->release();
}

// A tap goes to the handlers in their order; the first that takes it answers for the handlers after
// it and for the sender, and a tap offered while it is being answered has an answer of its own.
TEST_F(GameObjectTest, ATapsAnswerIsTheFirstTakersAndReachesEveryoneAfterIt)
{
    RecordingComponent* before = component("before", 0);
    RecordingComponent* taker = component("taker", 1);
    RecordingComponent* after = component("after", 2);
    auto noteAnswer = [&](const TaskData& task) {
        log.push_back(static_cast<const TapTaskData&>(task).isTaken() ? "taken" : "free");
    };
    before->reaction = noteAnswer;
    after->reaction = noteAnswer;
    bool innerTaken = true;
    taker->reaction = [&](const TaskData& task) {
        // Only the outer tap, with first argument 1, is taken. Without this check the inner tap
        // would be answered by offering yet another one, and so on without end.
        if (task.getArg1() != 1) {
            return;
        }
        static_cast<const TapTaskData&>(task).take();
        const TapTaskData inner(kTaskTileTapped, 2, 0);
        object->scheduleTask(inner);
        innerTaken = inner.isTaken();
    };
    for (RecordingComponent* handler : {after, taker, before}) {
        object->addTaskHandler(kTaskTileTapped, handler);
    }

    log.clear();
    const TapTaskData tap(kTaskTileTapped, 1, 0);
    object->scheduleTask(tap);
    EXPECT_TRUE(tap.isTaken());
    EXPECT_FALSE(innerTaken);
    // Each handler logs its call before its reaction runs. The inner tap therefore shows up whole,
    // from before to after, between the taker's entry for the outer tap and the outer call of
    // after, which is the one that reads taken.
    EXPECT_EQ(joined(log), "before.task31 free taker.task31 before.task31 free taker.task31 after.task31 free "
                           "after.task31 taken");
}

TEST_F(GameObjectTest, TheObjectSurvivesAHandlerThatDropsTheLastReference)
{
    RecordingComponent* a = component("A");
    RecordingComponent* b = component("B", 1);
    a->reaction = [&](const TaskData&) {
        object->release();
        object = nullptr;
    };
    GameObject* running = object;
    // dispose() leaves the context null, so a context that is still there means the object has not
    // been taken down yet. running is needed because object is null by now.
    b->reaction = [&](const TaskData&) { log.push_back(running->getContext() != nullptr ? "alive" : "gone"); };
    running->addComponent(a);
    running->addComponent(b);
    running->addTaskHandler(kTask, a);
    running->addTaskHandler(kTask, b);

    EXPECT_EQ(runTask(kTask), "A.task7 B.task7 alive A.disable A.remove B.disable B.remove");
}

// second has the lower priority and so stands ahead of first in the list, yet the lookup returns
// first: the name stays with the component that was added first. The other one is still listed and
// still gets its tasks.
TEST_F(GameObjectTest, TheFirstComponentOfAnIdentifierKeepsTheName)
{
    RecordingComponent* first = component("fortify");
    RecordingComponent* second = component("fortify", -1);
    object->addComponent(first);
    object->addComponent(second);
    object->addTaskHandler(kTask, first);
    object->addTaskHandler(kTask, second);

    EXPECT_EQ(object->getComponent("fortify"), first);
    EXPECT_EQ(object->getComponents().size(), 2u);
    EXPECT_EQ(runTask(kTask), "fortify.task7 fortify.task7");
    EXPECT_EQ(object->getComponent(""), nullptr);
    EXPECT_EQ(object->getComponent("missing"), nullptr);
}

TEST_F(GameObjectTest, RemovingAComponentLeavesItsTaskHandlers)
{
    RecordingComponent* a = component("A");
    object->addComponent(a);
    object->addTaskHandler(kTask, a);
    drainPool();

    object->removeComponentByName("A");
    object->removeComponentByName("A");
    object->removeComponentByName("");
    EXPECT_EQ(object->getComponent("A"), nullptr);
    EXPECT_TRUE(object->getComponents().empty());
    EXPECT_EQ(runTask(kTask), "A.task7");

    // a is no longer in the component list, so this logs nothing; taking it out of the handler
    // list drops the last reference and destroys it.
    object->removeComponent(a);
    object->removeTaskHandler(a);
    EXPECT_EQ(joined(log), "A.task7 A.destroyed");
}

TEST_F(GameObjectTest, NullComponentsAndHandlersAreIgnored)
{
    EXPECT_EQ(Component::createComponentForObject<RecordingComponent>(nullptr, 0, "A"), nullptr);
    object->addComponent(nullptr);
    object->addTaskHandler(kTask, nullptr);
    EXPECT_TRUE(object->getComponents().empty());
    EXPECT_EQ(runTask(kTask), "");
}

TEST_F(GameObjectTest, ComponentsStartWithTheirInitialisationValues)
{
    RecordingComponent* unnamed = component(nullptr, 4);
    EXPECT_EQ(unnamed->getComponentIdentifier(), "");
    EXPECT_EQ(unnamed->getPriority(), 4);
    EXPECT_FALSE(unnamed->isEnabled());
    unnamed->enableComponent();
    EXPECT_TRUE(unnamed->isEnabled());
}

TEST_F(GameObjectTest, DisposeTakesEverythingDownOnceInListOrder)
{
    RecordingComponent* a = component("A", 1);
    RecordingComponent* b = component("B", 0);
    object->addComponent(a);
    object->addComponent(b);
    object->addTaskHandler(kTask, a);
    object->addTaskHandler(kTaskDrag, b);
    RecordingReceiver other("other", &log);
    GameEventDispatcher::sharedInstance()->registerEventReceiver(object, kEvent, 0);
    GameEventDispatcher::sharedInstance()->registerEventReceiver(&other, kEvent, 1);
    drainPool();
    log.clear();

    // The pool was drained above, so once dispose() lets go of the components they are destroyed
    // within the call, after both have been disabled and removed.
    object->dispose();
    EXPECT_EQ(joined(log), "B.disable B.remove A.disable A.remove A.destroyed B.destroyed");
    EXPECT_EQ(object->getContext(), nullptr);
    EXPECT_EQ(object->getComponent("A"), nullptr);

    log.clear();
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kEvent, 0, 0));
    EXPECT_EQ(joined(log), "other:1101");
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(&other);

    log.clear();
    object->dispose();
    object->release();
    object = nullptr;
    EXPECT_EQ(joined(log), "");
}

TEST_F(GameObjectTest, TheObjectsContextIsAChildOfTheGivenOne)
{
    Context* application = Utility::getApplicationContext();
    application->setInt("game.mode", 2);
    GameObject* child = makeObject(application);

    EXPECT_EQ(child->getContext()->getParent(), application);
    EXPECT_EQ(child->getContext()->getInt("game.mode"), 2);
    EXPECT_EQ(child->getAnchorPoint().x, 0.5f);
    EXPECT_EQ(child->getAnchorPoint().y, 0.5f);
    EXPECT_EQ(object->getContext()->getParent(), nullptr);
    child->release();
}

TEST_F(GameObjectTest, ThePrimaryDrawableIsCentredAndGivesTheObjectItsSize)
{
    auto* visual = Component::createComponentForObject<TestVisual>(object, 0, "drawable");
    visual->node->setPosition(1.0f, 2.0f);
    visual->node->setContentSize(kite::KTSize(20.0f, 10.0f));

    object->setPrimaryDrawable(visual);

    EXPECT_EQ(object->getPrimaryDrawable(), visual);
    // Half the content size is added to the position the node already had: 1 + 20 / 2 = 11 and 2 +
    // 10 / 2 = 7.
    EXPECT_EQ(visual->node->getPositionX(), 11.0f);
    EXPECT_EQ(visual->node->getPositionY(), 7.0f);
    EXPECT_EQ(object->getContentSize().width, 20.0f);
    EXPECT_EQ(object->getContentSize().height, 10.0f);
}

TEST_F(GameObjectTest, MapPositionAndLayerStartAtZero)
{
    EXPECT_EQ(object->getMapPositionX(), 0);
    EXPECT_EQ(object->getMapPositionY(), 0);
    EXPECT_EQ(object->getLayer(), 0);
    object->setMapPosition(4, 9);
    object->setMapPositionY(3);
    object->setLayer(2);
    EXPECT_EQ(object->getMapPositionX(), 4);
    EXPECT_EQ(object->getMapPositionY(), 3);
    EXPECT_EQ(object->getLayer(), 2);
}

} // namespace
} // namespace test
} // namespace ashvale
