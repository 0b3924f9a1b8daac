#ifndef ASHVALE_CORE_TESTS_CORETESTSUPPORT_H
#define ASHVALE_CORE_TESTS_CORETESTSUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "game/core/Component.h"
#include "game/core/GameObject.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/Message.h"
#include "game/core/TaskData.h"
#include "game/core/Utility.h"

namespace ashvale {
namespace test {

using EventLog = std::vector<std::string>;

inline std::string joined(const EventLog& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

// Every test starts without autorelease pools and ends with them drained and the application
// context purged. The director lives on across tests: the shared game event dispatcher stays
// scheduled with its scheduler for the whole process.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { kite::KTPoolManager::purgePoolManager(); }
    void TearDown() override
    {
        kite::KTPoolManager::purgePoolManager();
        Utility::purgeApplicationContext();
    }

    // One frame of game time, driven by hand.
    static void frame() { kite::KTDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f); }

    static void drainPool() { kite::KTPoolManager::sharedPoolManager()->pop(); }

    EventLog log;
};

// A game object made for a test: the caller owns its one reference.
inline GameObject* makeObject(Context* parent = nullptr)
{
    GameObject* object = new GameObject();
    object->initWithContext(parent);
    return object;
}

// Logs every event it receives as "name:event" and then runs its optional reaction.
class RecordingReceiver : public IGameEventReceiver {
public:
    RecordingReceiver(std::string receiverName, EventLog* eventLog) : name(std::move(receiverName)), log(eventLog) {}

    void handleEvent(const Message& message) override
    {
        log->push_back(name + ":" + std::to_string(message.getEventID()));
        if (reaction) {
            reaction(message);
        }
    }

    std::string name;
    EventLog* log;
    std::function<void(const Message&)> reaction;
};

// A component that logs its life-cycle calls and the tasks it handles, and notes its
// destruction.
class RecordingComponent : public Component {
public:
    void enableComponent() override
    {
        note("enable");
        Component::enableComponent();
    }
    void disableComponent() override
    {
        note("disable");
        Component::disableComponent();
    }
    void removeComponent() override { note("remove"); }
    void handleTask(const TaskData& task) override
    {
        note("task" + std::to_string(task.getTaskId()));
        if (reaction) {
            reaction(task);
        }
    }
    ~RecordingComponent() override { note("destroyed"); }

    void note(const std::string& what)
    {
        if (log != nullptr) {
            log->push_back(getComponentIdentifier() + "." + what);
        }
    }

    EventLog* log = nullptr;
    std::function<void(const TaskData&)> reaction;
};

} // namespace test
} // namespace ashvale

#endif
