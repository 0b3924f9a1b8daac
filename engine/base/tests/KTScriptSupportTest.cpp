/*
 * Tests how script engine ownership, object destruction and handler entries work together, using a
 * fake engine that records two kinds of removal call and answers the rest with fixed values. The
 * fixture owns the log and lends it to each engine, so a test can still read it after the engine
 * is gone. Engines reach the code under test through the shared manager, which the fixture purges
 * before and after each test. The tests then release objects or pop the autorelease pool and
 * compare the log with the expected calls.
 */
#include "engine/base/KTScriptSupport.h"

#include <gtest/gtest.h>

#include "engine/base/tests/RecordingObject.h"

namespace kite {
namespace test {
namespace {

// Calls made on fake engines; kept outside them so that it outlives them.
struct EngineLog {
    // Addresses serve only for identity checks. The objects are being destroyed when they are
    // recorded, so these pointers must not be dereferenced.
    std::vector<const KTObject*> removedObjects;
    // Kept in call order, which the handler test relies on.
    std::vector<int> removedHandlers;
};

// The script type is a constructor argument because the tests expect different removal calls for
// different types.
class FakeEngine : public KTScriptEngineProtocol {
public:
    FakeEngine(int type, EngineLog* engineLog) : scriptType(type), log(engineLog) {}

    int getScriptType() override { return scriptType; }
    void removeScriptObjectByKTObject(KTObject* object) override
    {
        log->removedObjects.push_back(object);
    }
    void removeScriptHandler(int handler) override { log->removedHandlers.push_back(handler); }
    // From here on the overrides ignore their arguments and record nothing, so a test about one of
    // these calls needs a new log field first.
    int reallocateScriptHandler(int) override { return -1; }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    int executeNodeEvent(KTNode*, int) override { return 0; }
    int executeMenuItemEvent(KTMenuItem*) override { return 0; }
    int executeNotificationEvent(KTNotificationCenter*, const char*) override { return 0; }
    int executeCallFuncActionEvent(KTCallFunc*, KTObject*) override { return 0; }
    int executeSchedule(int, float, KTNode*) override { return 0; }
    int executeLayerTouchesEvent(KTLayer*, int, KTSet*) override { return 0; }
    int executeLayerTouchEvent(KTLayer*, int, KTTouch*) override { return 0; }
    int executeLayerKeypadEvent(KTLayer*, int) override { return 0; }
    int executeAccelerometerEvent(KTLayer*, KTAcceleration*) override { return 0; }
    int executeEvent(int, const char*, KTObject*, const char*) override { return 0; }
    int executeEventWithArgs(int, KTArray*) override { return 0; }
    bool handleAssert(const char*) override { return false; }
    bool parseConfig(ConfigType, const std::string&) override { return false; }

private:
    int scriptType;
    // Borrowed from the fixture and never deleted here; successive engines in one test share it.
    EngineLog* log;
};

class ScriptSupportTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        KTScriptEngineManager::purgeSharedManager();
    }
    void TearDown() override
    {
        // Runs while the log member still exists, so an engine destroyed here can still write to
        // it.
        KTScriptEngineManager::purgeSharedManager();
        PoolTest::TearDown();
    }

    // Installs a new engine of the given type; the manager holds its only reference.
    FakeEngine* install(int type)
    {
        // The count goes from 1 on creation to 2 when the manager retains the engine, and back to
        // 1 after the release. The returned pointer is therefore valid only while the engine stays
        // installed.
        FakeEngine* engine = new FakeEngine(type, &log);
        KTScriptEngineManager::sharedManager()->setScriptEngine(engine);
        engine->release();
        return engine;
    }

    EngineLog log;
};

TEST_F(ScriptSupportTest, ManagerHoldsOneRetainedEngine)
{
    KTScriptEngineManager* manager = KTScriptEngineManager::sharedManager();
    EXPECT_EQ(manager->getScriptEngine(), nullptr);
    FakeEngine* engine = new FakeEngine(kScriptTypeLua, &log);
    manager->setScriptEngine(engine);
    EXPECT_EQ(manager->getScriptEngine(), engine);
    EXPECT_EQ(engine->retainCount(), 2u);
    engine->release();
    // Installing the installed engine again must not destroy it.
    manager->setScriptEngine(engine);
    EXPECT_EQ(engine->retainCount(), 1u);

    FakeEngine* replacement = new FakeEngine(kScriptTypeLua, &log);
    // The extra reference keeps the replacement alive after removal, so its count can still be
    // read: 1 on creation, 2 here, 3 once installed, 2 after removal.
    replacement->retain();
    manager->setScriptEngine(replacement);
    EXPECT_EQ(manager->getScriptEngine(), replacement);
    EXPECT_EQ(replacement->retainCount(), 3u);
    manager->removeScriptEngine();
    EXPECT_EQ(manager->getScriptEngine(), nullptr);
    EXPECT_EQ(replacement->retainCount(), 2u);

    manager->setScriptEngine(replacement);
    // Installing again made the count 3; these two releases leave 1, the manager's own, which the
    // purge drops.
    replacement->release();
    replacement->release();
    KTScriptEngineManager::purgeSharedManager();
    EXPECT_EQ(KTScriptEngineManager::sharedManager()->getScriptEngine(), nullptr);
    EXPECT_TRUE(log.removedObjects.empty());
}

TEST_F(ScriptSupportTest, DestroyedObjectsLeaveTheScriptSide)
{
    // An engineType of -1 means that no engine is installed. The rows show that a Lua engine hears
    // only of objects with a nonzero script id, while a tracking engine is told even when the id
    // is 0.
    struct Case {
        const char* what;
        int engineType;
        int scriptId;
        bool removed;
    };
    const Case cases[] = {
        {"no engine", -1, 0, false},
        {"no engine, script id", -1, 5, false},
        {"lua engine", kScriptTypeLua, 0, false},
        {"lua engine, script id", kScriptTypeLua, 5, true},
        {"tracking engine", kScriptTypeTracking, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log = EngineLog();
        if (c.engineType >= 0) {
            install(c.engineType);
        }
        KTObject* object = new KTObject();
        object->scriptId = c.scriptId;
        // Saved for comparison after the release below has destroyed the object.
        const KTObject* address = object;
        object->release();
        EXPECT_EQ(log.removedObjects, c.removed ? std::vector<const KTObject*>{address}
                                                : std::vector<const KTObject*>{});
        // Without this, the engine of one row would still be installed for a later row that
        // expects none.
        KTScriptEngineManager::purgeSharedManager();
    }
}

// The engine's own destruction happens after it left the manager, so it never calls into
// itself half-destroyed.
TEST_F(ScriptSupportTest, RemovedEngineDiesWithoutCallingItself)
{
    // The tracking type makes this check strict: it is told of objects with script id 0 too, so an
    // engine still installed during its own destruction would show up in the log.
    install(kScriptTypeTracking);
    KTScriptEngineManager::sharedManager()->removeScriptEngine();
    EXPECT_TRUE(log.removedObjects.empty());
}

TEST_F(ScriptSupportTest, HandlerEntriesCarryIdsAndDropTheirHandlers)
{
    KTScriptHandlerEntry* first = KTScriptHandlerEntry::create(11);
    KTScriptHandlerEntry* second = KTScriptHandlerEntry::create(0);
    KTTouchScriptHandlerEntry* touch = KTTouchScriptHandlerEntry::create(12, true, -5, false);
    EXPECT_EQ(first->getHandler(), 11);
    EXPECT_EQ(second->getEntryId(), first->getEntryId() + 1);
    EXPECT_EQ(touch->getEntryId(), second->getEntryId() + 1);
    EXPECT_EQ(touch->getHandler(), 12);
    EXPECT_TRUE(touch->isMultiTouches());
    EXPECT_EQ(touch->getPriority(), -5);
    EXPECT_FALSE(touch->getSwallowsTouches());

    install(kScriptTypeLua);
    // Popping the pool destroys the three entries, so first, second and touch dangle from here on.
    // Handlers are reported newest first, 12 then 11, and the entry with handler 0 reports
    // nothing.
    KTPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(log.removedHandlers, (std::vector<int>{12, 11}));

    // With no engine installed there is nobody to tell.
    KTScriptEngineManager::purgeSharedManager();
    // Clears 12 and 11, so that the final check sees only what entry 13 causes.
    log = EngineLog();
    KTScriptHandlerEntry::create(13);
    KTPoolManager::sharedPoolManager()->pop();
    EXPECT_TRUE(log.removedHandlers.empty());
}

} // namespace
} // namespace test
} // namespace kite
