/*
 * Checks how a node attaches, looks up, updates and detaches its components. RecordingComponent
 * writes a "name.event" entry to the shared EventLog from its callbacks, so a test compares the
 * whole log to prove both which callbacks ran and in what order. Tests call log.clear() after
 * setup when the onEnter entries from attaching are not of interest.
 */
#include "engine/base/KTComponent.h"

#include <gtest/gtest.h>

#include "engine/base/KTComponentContainer.h"
#include "engine/base/tests/DirectorFixture.h"

namespace kite {
namespace test {
namespace {

// Notes when it is told it was added, removed or updated.
class RecordingComponent : public KTComponent {
public:
    // Returns an autoreleased component, so a test that only passes it to addComponent has nothing
    // to release.
    static RecordingComponent* create(const char* name, EventLog* log)
    {
        auto* component = new RecordingComponent(log);
        component->init();
        component->setName(name);
        component->autorelease();
        return component;
    }

    void onEnter() override { log->push_back(std::string(getName()) + ".onEnter"); }
    void onExit() override { log->push_back(std::string(getName()) + ".onExit"); }
    void update(float dt) override { log->push_back(std::string(getName()) + ".update(" + formatTime(dt) + ")"); }

private:
    explicit RecordingComponent(EventLog* eventLog) : log(eventLog) {}
    // Borrowed from the caller; it must outlive the component, because callbacks write through it.
    EventLog* log;
};

using ComponentTest = DirectorFixture;

TEST_F(ComponentTest, AttachByNameAndRefuseADuplicateName)
{
    KTNode* node = KTNode::create();
    RecordingComponent* first = RecordingComponent::create("move", &log);
    RecordingComponent* second = RecordingComponent::create("move", &log);
    EXPECT_TRUE(node->addComponent(first));
    EXPECT_FALSE(node->addComponent(second));
    EXPECT_EQ(node->getComponent("move"), first);
    EXPECT_EQ(first->getOwner(), node);
    // A refused component must stay without an owner, and the log below must show no onEnter for
    // it.
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(node->getComponent("other"), nullptr);
    EXPECT_EQ(node->getComponent(nullptr), nullptr);
    EXPECT_EQ(log, (EventLog{"move.onEnter"}));
    // Comes after the log check because detaching would add move.onExit.
    node->removeAllComponents();
}

TEST_F(ComponentTest, NamelessComponentIsRefused)
{
    KTNode* node = KTNode::create();
    KTComponent* nameless = KTComponent::create();
    EXPECT_FALSE(node->addComponent(nameless));
    EXPECT_EQ(nameless->getOwner(), nullptr);
}

TEST_F(ComponentTest, RemoveByNameOrByComponent)
{
    KTNode* node = KTNode::create();
    RecordingComponent* a = RecordingComponent::create("a", &log);
    RecordingComponent* b = RecordingComponent::create("b", &log);
    EXPECT_FALSE(node->removeComponent("a"));
    // On a node that has had no component added, removal by object answers false; the same call
    // answers true further down, while b is attached.
    EXPECT_FALSE(node->removeComponent(a));
    node->addComponent(a);
    node->addComponent(b);
    log.clear();

    EXPECT_FALSE(node->removeComponent("missing"));
    EXPECT_TRUE(node->removeComponent("a"));
    EXPECT_EQ(a->getOwner(), nullptr);
    // The node has given back its reference, leaving the one from create().
    EXPECT_EQ(a->retainCount(), 1u);
    // Removing by object answers true even for a component that is not attached.
    EXPECT_TRUE(node->removeComponent(a));
    EXPECT_TRUE(node->removeComponent(b));
    // The second removal of a adds nothing, so a.onExit appears once.
    EXPECT_EQ(log, (EventLog{"a.onExit", "b.onExit"}));
    EXPECT_EQ(node->getComponent("b"), nullptr);
}

TEST_F(ComponentTest, UpdatedInOrderOfAddingThroughTheNodesUpdate)
{
    KTNode* node = KTNode::create();
    node->addComponent(RecordingComponent::create("z", &log));
    node->addComponent(RecordingComponent::create("a", &log));
    node->addComponent(RecordingComponent::create("m", &log));
    // Disabling does not keep a component out of the node's update: a.update(0.5) is still
    // expected below.
    node->getComponent("a")->setEnabled(false);
    node->onEnter();
    node->scheduleUpdate();
    log.clear();
    step(0.5f);
    // The names z, a, m are unsorted on purpose, so sorting by name would fail here.
    EXPECT_EQ(log, (EventLog{"z.update(0.5)", "a.update(0.5)", "m.update(0.5)"}));
    node->onExit();
}

TEST_F(ComponentTest, RemoveAllStopsTheOwnersUpdate)
{
    KTNode* node = KTNode::create();
    node->addComponent(RecordingComponent::create("a", &log));
    node->addComponent(RecordingComponent::create("b", &log));
    node->scheduleUpdate();
    log.clear();
    node->removeAllComponents();
    EXPECT_EQ(log, (EventLog{"a.onExit", "b.onExit"}));
    // Only the reference from create() remains, although an update had been scheduled.
    EXPECT_EQ(node->retainCount(), 1u);
    EXPECT_EQ(node->getComponent("a"), nullptr);
}

} // namespace
} // namespace test
} // namespace kite
