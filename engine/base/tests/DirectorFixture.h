/*
 * Test support that turns engine activity into an ordered list of short strings, which tests
 * compare with what they expect. Targets, nodes and a script engine append to one log owned by the
 * fixture, so entries from different objects keep their relative order. A test usually makes
 * recording objects with the address of that log, schedules or runs them, and advances time with
 * step(). The recorders keep a plain pointer to the log, so it must outlive them.
 */
#ifndef KITE_BASE_TESTS_DIRECTORFIXTURE_H
#define KITE_BASE_TESTS_DIRECTORFIXTURE_H

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/KTActionManager.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTNode.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTScriptSupport.h"

namespace kite {
namespace test {

// A shared list of what happened, in order.
using EventLog = std::vector<std::string>;

// %g keeps six significant digits and drops trailing zeros, which hides float noise: 0.1f prints
// as 0.1 and 1.0f as 1.
inline std::string formatTime(float dt)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", dt);
    return text;
}

// Writes its per-frame updates and timer calls into a log, with the time each received.
class RecordingTarget : public KTObject {
public:
    RecordingTarget(std::string targetName, EventLog* eventLog) : name(std::move(targetName)), log(eventLog) {}

    void update(float dt) override { record("update", dt); }
    void tick(float dt) { record("tick", dt); }
    void tock(float dt) { record("tock", dt); }

    // An entry reads like "A.update(0.5)": name, call, then the time it received.
    void record(const char* what, float dt) { log->push_back(name + "." + what + "(" + formatTime(dt) + ")"); }

    std::string name;
    EventLog* log;
};

// Notes every life-cycle call and draw, top-down as they are made.
class RecordingNode : public KTNode {
public:
    // Returns an autoreleased node: a caller that needs it after the pool is drained must retain
    // it or add it to a parent.
    static RecordingNode* create(const std::string& name, EventLog* log)
    {
        auto* node = new RecordingNode(name, log);
        node->init();
        node->autorelease();
        return node;
    }

    // Each override notes the call before passing it to KTNode, so whatever the base class sets
    // off is logged after this node's own entry. The base call must stay, or the node's real state
    // would not change.
    void onEnter() override { note("onEnter"); KTNode::onEnter(); }
    void onEnterTransitionDidFinish() override { note("onEnterTransitionDidFinish"); KTNode::onEnterTransitionDidFinish(); }
    void onExitTransitionDidStart() override { note("onExitTransitionDidStart"); KTNode::onExitTransitionDidStart(); }
    void onExit() override { note("onExit"); KTNode::onExit(); }
    void cleanup() override { note("cleanup"); KTNode::cleanup(); }
    void draw() override { note("draw"); }
    void tick(float dt) { note("tick(" + formatTime(dt) + ")"); }

    // Opens the node's cached-transform flags to tests, which can then check when a matrix is due
    // for recomputing.
    bool isTransformDirty() const { return transformDirty; }
    bool isInverseDirty() const { return inverseDirty; }

    std::string name;

private:
    RecordingNode(std::string nodeName, EventLog* eventLog) : name(std::move(nodeName)), log(eventLog) {}
    void note(const std::string& what) { log->push_back(name + "." + what); }

    EventLog* log;
};

// A script engine that notes node events and scheduled calls; node names come from a map.
class RecordingScriptEngine : public KTScriptEngineProtocol {
public:
    explicit RecordingScriptEngine(EventLog* eventLog) : log(eventLog) {}

    int getScriptType() override { return 1; }
    void removeScriptObjectByKTObject(KTObject*) override {}
    void removeScriptHandler(int handler) override { log->push_back("removeScriptHandler(" + std::to_string(handler) + ")"); }
    int reallocateScriptHandler(int) override { return -1; }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    // `event` indexes the table directly, so it must be 0 to 4, and the table's order must match
    // the engine's event numbers.
    int executeNodeEvent(KTNode* node, int event) override
    {
        static const char* const names[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart",
                                            "cleanup"};
        // Looking up a node that has no name adds an empty one, so its entry starts with the
        // colon.
        log->push_back(nodeNames[node] + ":" + names[event]);
        return 0;
    }
    int executeMenuItemEvent(KTMenuItem*) override { return 0; }
    int executeNotificationEvent(KTNotificationCenter*, const char*) override { return 0; }
    int executeCallFuncActionEvent(KTCallFunc*, KTObject*) override { return 0; }
    int executeSchedule(int handler, float dt, KTNode* node) override
    {
        // Reads "script7(0.5,A)" for a call with a node named A, and "script7(0.5)" when the node
        // is null.
        log->push_back("script" + std::to_string(handler) + "(" + formatTime(dt) + (node ? "," + nodeNames[node] : "") +
                       ")");
        return 0;
    }
    int executeLayerTouchesEvent(KTLayer*, int, KTSet*) override { return 0; }
    int executeLayerTouchEvent(KTLayer*, int, KTTouch*) override { return 0; }
    int executeLayerKeypadEvent(KTLayer*, int) override { return 0; }
    int executeAccelerometerEvent(KTLayer*, KTAcceleration*) override { return 0; }
    int executeEvent(int, const char*, KTObject*, const char*) override { return 0; }
    int executeEventWithArgs(int, KTArray*) override { return 0; }
    bool handleAssert(const char*) override { return false; }
    bool parseConfig(ConfigType, const std::string&) override { return false; }

    // Tests fill this in. The keys are plain addresses and keep no node alive.
    std::map<const KTNode*, std::string> nodeNames;

private:
    EventLog* log;
};

// A fresh director per test, driven by hand with fixed time steps; everything scheduled is
// removed and the pool drained afterwards.
class DirectorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scheduler and action manager are borrowed from the director and hold good until
        // TearDown purges it.
        director = KTDirector::sharedDirector();
        scheduler = director->getScheduler();
        actionManager = director->getActionManager();
    }

    // Order matters here. The script engine goes first, so the later steps no longer report to it.
    // Actions and timers are then removed, and the pool is drained while the director still
    // exists, since objects dying in that drain may reach for its scheduler or action manager. The
    // director and the pool manager go last.
    void TearDown() override
    {
        if (KTScriptEngineManager::sharedManager()->getScriptEngine()) {
            KTScriptEngineManager::sharedManager()->removeScriptEngine();
        }
        actionManager->removeAllActions();
        scheduler->unscheduleAll();
        KTPoolManager::sharedPoolManager()->pop();
        director->purgeDirector();
        KTPoolManager::purgePoolManager();
    }

    // Drives the scheduler alone, without the director's main loop, so time moves by exactly dt
    // per call and nothing is drawn.
    void step(float dt, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            scheduler->update(dt);
        }
    }

    // Installs a recording script engine; nodes made afterwards send their events to it.
    RecordingScriptEngine* installScriptEngine()
    {
        auto* engine = new RecordingScriptEngine(&log);
        KTScriptEngineManager::sharedManager()->setScriptEngine(engine);
        // Gives up the creating reference and leaves the manager as owner. The returned pointer is
        // good until the engine is removed or replaced.
        engine->release();
        return engine;
    }

    // Null until SetUp runs.
    KTDirector* director = nullptr;
    KTScheduler* scheduler = nullptr;
    KTActionManager* actionManager = nullptr;
    EventLog log;
};

} // namespace test
} // namespace kite

#endif
