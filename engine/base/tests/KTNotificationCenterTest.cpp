/*
 * Posts notifications through the shared center and compares what two observers wrote into one
 * log, so both the choice of receivers and their order are checked. Observers write their name and
 * a small sender number, and take() empties the log between posts. Script observers are checked
 * through an engine that records the handler it looks up. The center is a singleton, so the
 * fixture purges it after each test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTNotificationCenter.h"
#include "engine/base/KTScriptSupport.h"
#include "engine/base/tests/DirectorFixture.h"

namespace kite {
namespace {

using Log = std::vector<std::string>;

class Observer : public KTObject {
public:
    Observer(std::string observerName, Log* observerLog) : name(std::move(observerName)), log(observerLog) {}

    void heard(KTObject* sender)
    {
        // The number is the sender's id relative to base. With base one below senderA's id,
        // senderA prints as 1 and senderB, created right after it, as 2, whatever ids were used up
        // before.
        log->push_back(name + "<" + (sender ? std::to_string(sender->objectId - base) : "null") + ">");
        // The removal happens while the center is still in the middle of the post that called this
        // method.
        if (removeSelf) {
            KTNotificationCenter::sharedNotificationCenter()->removeObserver(this, "ping");
        }
    }
    void other(KTObject*) { log->push_back(name + ".other"); }

    std::string name;
    Log* log;
    uint32_t base = 0;
    bool removeSelf = false;
};

class NotificationScriptEngine : public test::RecordingScriptEngine {
public:
    explicit NotificationScriptEngine(test::EventLog* log) : RecordingScriptEngine(log), events(log) {}
    int executeNotificationEvent(KTNotificationCenter* center, const char* name) override
    {
        // The handler is looked up by name, so the entry shows what the center finds first for
        // that name, not which registration caused the call.
        events->push_back(std::string("script:") + name + "=" +
                          std::to_string(center->getObserverHandlerByName(name)));
        return 0;
    }
    test::EventLog* events;
};

class KTNotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        a.base = b.base = senderA.objectId - 1;
    }

    void TearDown() override
    {
        KTScriptEngineManager::sharedManager()->removeScriptEngine();
        KTNotificationCenter::purgeNotificationCenter();
        KTPoolManager::purgePoolManager();
    }

    Log take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }

    KTNotificationCenter* center = KTNotificationCenter::sharedNotificationCenter();
    Log log;
    KTObject senderA;
    KTObject senderB;
    Observer a{"a", &log};
    Observer b{"b", &log};
};

TEST_F(KTNotificationCenterTest, PostsReachObserversWhoseSenderMatches)
{
    center->addObserver(&a, static_cast<SEL_CallFuncO>(&Observer::heard), "ping", &senderA);
    center->addObserver(&b, static_cast<SEL_CallFuncO>(&Observer::heard), "ping", nullptr);
    // A target can hold one registration per name. This one is dropped although its selector and
    // sender differ from the first, so "a.other" never shows up below.
    center->addObserver(&a, static_cast<SEL_CallFuncO>(&Observer::other), "ping", nullptr);

    center->postNotification("ping", &senderA);
    EXPECT_EQ((Log{"a<1>", "b<1>"}), take());
    center->postNotification("ping", &senderB);
    EXPECT_EQ((Log{"b<2>"}), take());
    // Without a sender the observer's own object is passed.
    center->postNotification("ping");
    EXPECT_EQ((Log{"a<1>", "b<null>"}), take());
    center->postNotification("pong");
    EXPECT_TRUE(take().empty());
}

TEST_F(KTNotificationCenterTest, RemovingObserversAndRemovingDuringAPost)
{
    center->addObserver(&a, static_cast<SEL_CallFuncO>(&Observer::heard), "ping", nullptr);
    center->addObserver(&b, static_cast<SEL_CallFuncO>(&Observer::heard), "ping", nullptr);
    center->addObserver(&a, static_cast<SEL_CallFuncO>(&Observer::other), "pong", nullptr);
    a.removeSelf = true;
    // a leaves during this post, yet b behind it must still be called, and a's registration for
    // "pong" must stay.
    center->postNotification("ping");
    EXPECT_EQ((Log{"a<null>", "b<null>"}), take());
    EXPECT_FALSE(center->observerExisted(&a, "ping"));
    EXPECT_TRUE(center->observerExisted(&a, "pong"));

    center->removeObserver(&b, "nothing");
    // The result is the number of registrations removed: only "pong" is left for a, and a second
    // call finds none.
    EXPECT_EQ(1, center->removeAllObservers(&a));
    EXPECT_EQ(0, center->removeAllObservers(&a));
    center->postNotification("pong");
    EXPECT_TRUE(take().empty());
}

TEST_F(KTNotificationCenterTest, ScriptObserversRunTheFirstHandlerOfTheName)
{
    test::EventLog events;
    auto* engine = new NotificationScriptEngine(&events);
    KTScriptEngineManager::sharedManager()->setScriptEngine(engine);
    // Gives up the test's own reference; the manager keeps the engine until TearDown removes it.
    engine->release();

    EXPECT_EQ(-1, center->getObserverHandlerByName(""));
    EXPECT_EQ(-1, center->getObserverHandlerByName(nullptr));
    EXPECT_EQ(-1, center->getObserverHandlerByName("ping"));
    center->addObserver(&a, static_cast<SEL_CallFuncO>(&Observer::heard), "ping", nullptr);
    center->registerScriptObserver(&b, 17, "ping");
    center->registerScriptObserver(&b, 18, "ping");
    // The first entry for the name is a's native one, which has handler 0, so neither 17 nor 18 is
    // returned.
    EXPECT_EQ(0, center->getObserverHandlerByName("ping"));
    center->postNotification("ping");
    EXPECT_EQ((Log{"a<null>"}), take());
    // Both script registrations share target and name, so a single event arrives, and its lookup
    // gives 0 as above.
    EXPECT_EQ((test::EventLog{"script:ping=0"}), events);
    center->unregisterScriptObserver(&b, "ping");
    EXPECT_FALSE(center->observerExisted(&b, "ping"));
}

} // namespace
} // namespace kite
