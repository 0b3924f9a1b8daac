/*
 * Checks the life of a singleton: creation on first use, optional init, registration, purge, and
 * release in reverse order of creation at exit or shutdown. The shared instances and
 * SingletonRegistry::instance outlive a single test, so the fixture purges the two classes that
 * tests create in this process. Destructors make deletions visible, by an entry in g_events or by
 * a line on stderr. Tests about the list alone use a local registry, which leaves the global one
 * untouched.
 */
#include "framework/core/KTSingleton.h"

#include "framework/core/Framework.h"

#include "engine/base/KTObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

namespace qvutil {
namespace {

using qvinternal::SingletonRegistry;

// Filled by destructors in the order they run. The purge in TearDown may add entries after a
// test's checks, which is why SetUp clears the list.
std::vector<std::string> g_events;

// Counts entries, so a double registration gives 2. The address is compared and not followed, so
// it may belong to an object already deleted.
long registrations(kite::KTObject* object)
{
    const auto& list = SingletonRegistry::instance.singletons();
    return std::count(list.begin(), list.end(), object);
}

class Plain : public KTSingleton<Plain>, public kite::KTObject {
public:
    ~Plain() override { g_events.push_back("plain deleted"); }
};

// The second template argument true makes sharedInstance() call init() on the new object.
class Initialised : public KTSingleton<Initialised, true>, public kite::KTObject {
public:
    virtual bool init()
    {
        ++initCalls;
        // The shared pointer must be set before init() runs; otherwise this call would make
        // another instance, whose init() would do the same without end.
        sawItself = sharedInstance() == this;
        registeredDuringInit = registrations(this);
        // The tests still get the instance, so a false result does not discard it.
        return false;
    }
    int initCalls = 0;
    bool sawItself = false;
    // -1 means init() has not run, which a count of 0 could not tell.
    long registeredDuringInit = -1;
};

class KTSingletonTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    // Purging lets the next test see a first creation again. It does nothing for a class that has
    // no instance.
    void TearDown() override
    {
        Plain::purgeInstance();
        Initialised::purgeInstance();
    }
};

TEST_F(KTSingletonTest, SharedInstanceIsMadeOnceAndRegisteredOnce)
{
    Plain* first = Plain::sharedInstance();
    EXPECT_EQ(first, Plain::sharedInstance());
    EXPECT_EQ(1, registrations(first));
    // The single reference is the one from creation. The registry adds none of its own; its entry
    // stands for that reference.
    EXPECT_EQ(1u, first->retainCount());
}

TEST_F(KTSingletonTest, InitRunsOnceBeforeRegistrationAndSeesTheInstance)
{
    Initialised* instance = Initialised::sharedInstance();
    Initialised::sharedInstance();
    EXPECT_EQ(1, instance->initCalls);
    EXPECT_TRUE(instance->sawItself);
    EXPECT_EQ(0, instance->registeredDuringInit);
    EXPECT_EQ(1, registrations(instance));
}

TEST_F(KTSingletonTest, PurgeDeletesAndARecreatedInstanceGoesToTheEnd)
{
    Plain::purgeInstance();
    Plain::purgeInstance();
    EXPECT_TRUE(g_events.empty());

    Plain* plain = Plain::sharedInstance();
    Initialised* initialised = Initialised::sharedInstance();
    Plain::purgeInstance();
    EXPECT_EQ(std::vector<std::string>{"plain deleted"}, g_events);
    EXPECT_EQ(0, registrations(plain));

    // The list goes from [plain, initialised] to [initialised] and then to [initialised, again].
    // The new object may get the old address, so the test compares positions and not pointers.
    Plain* again = Plain::sharedInstance();
    const auto& list = SingletonRegistry::instance.singletons();
    auto initialisedAt = std::find(list.begin(), list.end(), initialised);
    auto againAt = std::find(list.begin(), list.end(), again);
    EXPECT_LT(initialisedAt, againAt);
}

class Noisy : public kite::KTObject {
public:
    explicit Noisy(std::string name) : name_(std::move(name)) {}
    ~Noisy() override { g_events.push_back(name_); }

private:
    std::string name_;
};

TEST_F(KTSingletonTest, RegistryReleasesInReverseAndSparesObjectsHeldElsewhere)
{
    SingletonRegistry registry;
    Noisy* a = new Noisy("a");
    Noisy* b = new Noisy("b");
    Noisy* c = new Noisy("c");
    Noisy* stranger = new Noisy("stranger");
    registry.addSingleton(a);
    registry.addSingleton(b);
    registry.addSingleton(c);
    // Removing an object that was never added changes nothing and does not release it.
    registry.removeSingleton(stranger);
    EXPECT_EQ(3u, registry.singletons().size());
    // Now b has two references. The registry drops one, so b survives with a count of 1 and is
    // missing from the events.
    b->retain();

    registry.removeAllSingletons();
    EXPECT_EQ((std::vector<std::string>{"c", "a"}), g_events);
    EXPECT_TRUE(registry.singletons().empty());
    // Emptying a registry by hand does not count as the exit of the process.
    EXPECT_FALSE(SingletonRegistry::isExiting());
    EXPECT_EQ(1u, b->retainCount());
    b->release();
    stranger->release();
}

TEST_F(KTSingletonTest, RemovingTakesOnlyTheFirstEntry)
{
    SingletonRegistry registry;
    Noisy* a = new Noisy("a");
    Noisy* b = new Noisy("b");
    registry.addSingleton(a);
    registry.addSingleton(b);
    // The list is [a, b, a], and removing the first a leaves [b, a]. That also leaves one entry
    // for the one reference a has; with two entries it would be released twice.
    registry.addSingleton(a);
    registry.removeSingleton(a);
    EXPECT_EQ((std::vector<kite::KTObject*>{b, a}), registry.singletons());
    registry.removeAllSingletons();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), g_events);
}

// This class and the next two print to stderr because EXPECT_EXIT runs its statement in a child
// process and matches that process's stderr; events recorded there would be lost to the parent.
// They are created just in such children, so the fixture need not purge them.
class First : public KTSingleton<First>, public kite::KTObject {
public:
    ~First() override { fprintf(stderr, "released first\n"); }
};
class Second : public KTSingleton<Second>, public kite::KTObject {
public:
    ~Second() override { fprintf(stderr, "released second\n"); }
};
class Third : public KTSingleton<Third>, public kite::KTObject {
public:
    ~Third() override { fprintf(stderr, "released third\n"); }
};

TEST_F(KTSingletonTest, ExitReleasesSingletonsInReverseOrderOfCreation)
{
    // exit() runs the exit handlers and static destructors, and the release has to happen among
    // them.
    EXPECT_EXIT(
        {
            First::sharedInstance();
            Second::sharedInstance();
            Third::sharedInstance();
            exit(0);
        },
        ::testing::ExitedWithCode(0), "released third\nreleased second\nreleased first\n");
}

// A static of this file, made before any singleton, as a service's backends or the main queue's
// tasks are; the registry's own static is older, so its destructor would come after this one's.
struct Ledger {
    std::vector<std::string> entries{"open"};
    // Emptying the list lets a singleton released after this destructor print "gone".
    ~Ledger() { entries.clear(); }
};
Ledger g_ledger;

class WritesToTheLedger : public KTSingleton<WritesToTheLedger>, public kite::KTObject {
public:
    ~WritesToTheLedger() override
    {
        fprintf(stderr, "released with the ledger %s\n", g_ledger.entries.empty() ? "gone" : "there");
    }
};

// The exit release once ran when the registry itself was destroyed, after statics such as these:
// a service's destructor then freed its backend into a destroyed map.
TEST_F(KTSingletonTest, ExitReleasesSingletonsBeforeTheStaticsTheyUseAreDestroyed)
{
    EXPECT_EXIT(
        {
            WritesToTheLedger::sharedInstance();
            exit(0);
        },
        ::testing::ExitedWithCode(0), "released with the ledger there\n");
}

}  // namespace
}  // namespace qvutil

namespace qvutil {
namespace {

TEST_F(KTSingletonTest, AnInstanceReleasedByTheRegistryIsForgotten)
{
    Plain* first = Plain::sharedInstance();
    SingletonRegistry::instance.removeSingleton(first);
    // The object dies by release() and not by purgeInstance(). The shared pointer must be cleared
    // in this case too, or the next sharedInstance() would return the deleted object.
    first->release();
    EXPECT_EQ((std::vector<std::string>{"plain deleted"}), g_events);

    Plain* second = Plain::sharedInstance();
    EXPECT_EQ(1, registrations(second));
    EXPECT_EQ(1u, second->retainCount());
}

TEST_F(KTSingletonTest, ShutdownReleasesSingletonsInReverseOrderBeforeStaticDestruction)
{
    // _exit() skips exit handlers and static destructors, so the three lines can come only from
    // Framework::shutdown(). The closing 1 says that the global list was empty afterwards.
    EXPECT_EXIT(
        {
            First::sharedInstance();
            Second::sharedInstance();
            Third::sharedInstance();
            Framework::shutdown();
            fprintf(stderr, "after shutdown %d\n", SingletonRegistry::instance.singletons().empty() ? 1 : 0);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "released third\nreleased second\nreleased first\nafter shutdown 1\n");
}

}  // namespace
}  // namespace qvutil
