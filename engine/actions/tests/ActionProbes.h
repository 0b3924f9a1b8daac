#ifndef KITE_ACTIONS_TESTS_ACTIONPROBES_H
#define KITE_ACTIONS_TESTS_ACTIONPROBES_H

#include <string>

#include <gtest/gtest.h>

#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTActionInterval.h"
#include "engine/base/tests/DirectorFixture.h"

namespace kite {
namespace test {

// An interval action that notes its starts, updates (with the time) and stops in a log. Copies
// carry the name with a "'", reverses with a "~".
class ProbeAction : public KTActionInterval {
public:
    static ProbeAction* create(const std::string& name, float duration, EventLog* log)
    {
        auto* probe = new ProbeAction(name, log);
        probe->initWithDuration(duration);
        probe->autorelease();
        return probe;
    }

    void startWithTarget(KTNode* node) override
    {
        note("start");
        KTActionInterval::startWithTarget(node);
    }
    void update(float t) override
    {
        lastTime = t;
        note("update(" + formatTime(t) + ")");
    }
    void stop() override
    {
        note("stop");
        KTActionInterval::stop();
    }
    KTObject* copyWithZone(KTZone*) override
    {
        auto* copy = new ProbeAction(name + "'", log);
        KTZone zone(copy);
        KTActionInterval::copyWithZone(&zone);
        return copy;
    }
    KTFiniteTimeAction* reverse() override { return create(name + "~", duration, log); }

    std::string name;
    float lastTime = -1.0f;

private:
    ProbeAction(std::string probeName, EventLog* eventLog) : name(std::move(probeName)), log(eventLog) {}
    void note(const std::string& what) { log->push_back(name + "." + what); }

    EventLog* log;
};

// An instant action that notes each run.
class ProbeInstant : public KTActionInstant {
public:
    static ProbeInstant* create(const std::string& name, EventLog* log)
    {
        auto* probe = new ProbeInstant(name, log);
        probe->autorelease();
        return probe;
    }

    void update(float) override { log->push_back(name + ".run"); }
    KTObject* copyWithZone(KTZone*) override
    {
        auto* copy = new ProbeInstant(name + "'", log);
        KTZone zone(copy);
        KTActionInstant::copyWithZone(&zone);
        return copy;
    }

    std::string name;

private:
    ProbeInstant(std::string probeName, EventLog* eventLog) : name(std::move(probeName)), log(eventLog) {}

    EventLog* log;
};

// A director per test; actions run through its action manager with fixed frame times.
class ActionTest : public DirectorFixture {
protected:
    // A node that takes part in the frame (running), owned by the pool.
    template <typename T = KTNode>
    T* runningNode()
    {
        T* node = T::create();
        node->onEnter();
        return node;
    }

    // Steps frames of dt, marking each with "frame N" in the log, until the node has no more
    // actions; answers the number of frames, or -1 when they outlast the limit.
    int runFrames(KTNode* node, float dt, int limit = 100)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            log.push_back("frame " + std::to_string(frame));
            step(dt);
            if (node->numberOfRunningActions() == 0) {
                return frame;
            }
        }
        return -1;
    }

    // Starts an action by hand and gives it its first step (whose time does not count).
    static void startByHand(KTAction* action, KTNode* node)
    {
        action->startWithTarget(node);
        action->step(0.0f);
    }
};

} // namespace test
} // namespace kite

#endif
